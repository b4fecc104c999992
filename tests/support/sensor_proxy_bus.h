#pragma once

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <string>

#include "support/private_bus.h"

// A private system bus for one test, with a stand-in for iio-sensor-proxy on it: python3-dbusmock's
// "iio-sensors-proxy" template with an accelerometer, held upright ("normal") at the start. It is
// the path by which a phone's orientation reaches QtSensors.
//
// QtSensors looks for the proxy once per process, when its plugins load: a process that should
// read this bus must have environment() from its start (see rerun_in_child.h). The bus and the
// proxy are stopped when the object goes.
class SensorProxyBus {
public:
    static constexpr const char *kBusDaemon = PrivateBus::kBusDaemon;
    static constexpr const char *kSend = "/usr/bin/dbus-send";
    static constexpr const char *kPython = "/usr/bin/python3";

    // Why the bus or the stand-in cannot run here (a program or python3-dbusmock is missing);
    // empty when they can.
    static std::string missing();

    // Starts the bus and the proxy and waits, at most `timeout`, until the proxy answers.
    explicit SensorProxyBus(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    ~SensorProxyBus();
    SensorProxyBus(const SensorProxyBus &) = delete;
    SensorProxyBus &operator=(const SensorProxyBus &) = delete;

    bool isRunning() const { return failure_.empty(); }
    // Why the bus or the proxy did not come up, with what they printed; empty when they run.
    const std::string &failure() const { return failure_; }

    // The environment of this process with DBUS_SYSTEM_BUS_ADDRESS pointed at this bus.
    QProcessEnvironment environment() const;

    // On the system bus this process's environment names: turns the stand-in's accelerometer to
    // `orientation` ("normal", "bottom-up", "left-up", "right-up"). False when the call failed.
    static bool setAccelerometerOrientation(const std::string &orientation);

private:
    PrivateBus bus_{PrivateBus::Kind::system};
    QProcess proxy_;
    std::string failure_;
};
