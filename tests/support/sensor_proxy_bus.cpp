#include "support/sensor_proxy_bus.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include "support/stop_process.h"

namespace {

constexpr const char *kProxyName = "net.hadess.SensorProxy";
constexpr const char *kProxyPath = "/net/hadess/SensorProxy";

// Runs dbus-send on the system bus of `environment`; true when it answered within 5 s.
bool send(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(SensorProxyBus::kSend, QStringList{"--system", "--print-reply"} + arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    // dbus-send exits with an error when the reply is an error, so a proxy not yet on the bus
    // counts as no answer.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

std::string SensorProxyBus::missing()
{
    for (const char *program : {kBusDaemon, kSend, kPython}) {
        if (!QFileInfo(program).isExecutable())
            return std::string(program) + " is not installed";
    }
    // An installed Python says nothing about the module, so it is imported for real. This may take
    // up to 10 s, which the constructor's timeout does not include.
    QProcess probe;
    probe.start(kPython, {"-c", "import dbusmock"});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        return "python3-dbusmock is not installed";
    return {};
}

SensorProxyBus::SensorProxyBus(std::chrono::milliseconds timeout)
{
    if (const std::string reason = missing(); !reason.empty()) {
        failure_ = reason;
        return;
    }
    // bus_ is a member with its own initializer, so it was constructed before this body began,
    // even when missing() gave a reason.
    if (!bus_.isRunning()) {
        failure_ = bus_.failure();
        return;
    }
    // --system makes dbusmock use the system bus, and this environment makes that the private one.
    proxy_.setProcessEnvironment(environment());
    proxy_.setProcessChannelMode(QProcess::MergedChannels);
    proxy_.start(kPython,
                 {"-m", "dbusmock", "--system", "--template", "iio-sensors-proxy", "-p",
                  R"({"has_accelerometer": true, "accelerometer_orientation": "normal"})"});
    if (!proxy_.waitForStarted(5000)) {
        failure_ =
            "cannot start " + std::string(kPython) + ": " + proxy_.errorString().toStdString();
        return;
    }

    // The proxy is ready when it answers for its accelerometer.
    const QStringList ask{QStringLiteral("--dest=%1").arg(kProxyName), kProxyPath,
                          "org.freedesktop.DBus.Properties.Get",
                          QStringLiteral("string:%1").arg(kProxyName), "string:HasAccelerometer"};
    // The time runs from here, after the proxy's process has started. An attempt can take up to 5
    // s itself, so the wait may end somewhat after the deadline.
    QDeadlineTimer deadline(timeout);
    while (!send(ask, environment())) {
        if (!bus_.isRunning() || proxy_.state() != QProcess::Running || deadline.hasExpired()) {
            // Stopped before its output is read for the message; the destructor calls
            // stopProcess() on it again.
            stopProcess(proxy_);
            failure_ = "the sensor proxy on a private system bus did not come up; the bus said: " +
                       bus_.output() + "; the proxy said: " + proxy_.readAll().toStdString();
            return;
        }
        QThread::msleep(50);
    }
}

SensorProxyBus::~SensorProxyBus()
{
    stopProcess(proxy_); // before the bus it talks on
}

QProcessEnvironment SensorProxyBus::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", bus_.address());
    return environment;
}

bool SensorProxyBus::setAccelerometerOrientation(const std::string &orientation)
{
    return send({QStringLiteral("--dest=%1").arg(kProxyName), kProxyPath,
                 "org.freedesktop.DBus.Mock.SetInternalProperty",
                 QStringLiteral("string:%1").arg(kProxyName), "string:AccelerometerOrientation",
                 "variant:string:" + QString::fromStdString(orientation)},
                QProcessEnvironment::systemEnvironment());
}
