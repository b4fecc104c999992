#include "support/sensor_proxy_bus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

namespace {

constexpr const char *kProxyName = "net.hadess.SensorProxy";
constexpr const char *kProxyPath = "/net/hadess/SensorProxy";

// A system bus that lets everyone own any name and send anything: the test's processes only.
constexpr const char *kBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="method_return"/>
    <allow send_type="signal"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="signal"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
)";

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
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Ends `process`: politely, then for sure.
void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

std::string SensorProxyBus::missing()
{
    for (const char *program : {kBusDaemon, kSend, kPython}) {
        if (!QFileInfo(program).isExecutable())
            return std::string(program) + " is not installed";
    }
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
    const QString config = dir_.filePath("system-bus.conf");
    const QString socket = dir_.filePath("system_bus_socket");
    QFile file(config);
    if (!dir_.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(QString::fromLatin1(kBusConfig).arg(socket).toUtf8()) < 0) {
        failure_ = "cannot write the bus configuration into " + dir_.path().toStdString();
        return;
    }
    file.close();
    address_ = "unix:path=" + socket;

    bus_.setProcessChannelMode(QProcess::MergedChannels);
    bus_.start(kBusDaemon, {"--nofork", "--nopidfile", "--nosyslog", "--config-file=" + config});
    if (!bus_.waitForStarted(5000)) {
        failure_ =
            "cannot start " + std::string(kBusDaemon) + ": " + bus_.errorString().toStdString();
        return;
    }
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
    QDeadlineTimer deadline(timeout);
    while (!send(ask, environment())) {
        if (bus_.state() != QProcess::Running || proxy_.state() != QProcess::Running ||
            deadline.hasExpired()) {
            end(proxy_);
            end(bus_);
            failure_ = "the sensor proxy on a private system bus did not come up; the bus said: " +
                       bus_.readAll().toStdString() +
                       "; the proxy said: " + proxy_.readAll().toStdString();
            return;
        }
        QThread::msleep(50);
    }
}

SensorProxyBus::~SensorProxyBus()
{
    end(proxy_);
    end(bus_);
}

QProcessEnvironment SensorProxyBus::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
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
