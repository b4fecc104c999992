/*
 * Writes a bus configuration into a temporary folder, starts the daemon on it and waits for the
 * address line that tells it is ready. Each way the constructor can give up fills failure_ and
 * leaves address_ empty, so callers check isRunning() before using the address.
 */
#include "support/private_bus.h"

#include <QDeadlineTimer>
#include <QFile>

#include "support/stop_process.h"

namespace {

// Anyone may own any name and send anything: the bus serves the test's processes only. No
// <servicedir>: nothing is activated.
constexpr const char *kBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>%1</type>
  <listen>unix:path=%2</listen>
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

} // namespace

PrivateBus::PrivateBus(Kind kind, std::chrono::milliseconds timeout)
{
    const QString config = dir_.filePath("bus.conf");
    QFile file(config);
    const QString text =
        QString::fromLatin1(kBusConfig)
            .arg(kind == Kind::session ? "session" : "system", dir_.filePath("bus_socket"));
    if (!dir_.isValid() || !file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        failure_ = "cannot write the bus configuration into " + dir_.path().toStdString();
        return;
    }
    // Closing flushes the buffered text, which the daemon is about to read.
    file.close();

    // The daemon prints its address once it accepts connections.
    daemon_.start(kBusDaemon, {"--nofork", "--nopidfile", "--nosyslog", "--print-address",
                               "--config-file=" + config});
    QDeadlineTimer deadline(timeout);
    // Loops because a read may bring only part of the line. A wait that fails ends it only when
    // the daemon is no longer running or the time is up.
    while (!daemon_.canReadLine()) {
        if (deadline.hasExpired() || (!daemon_.waitForReadyRead(int(deadline.remainingTime())) &&
                                      daemon_.state() != QProcess::Running)) {
            // A program that never started has printed nothing, so the reason comes from QProcess
            // instead.
            failure_ = "the private bus did not come up: " +
                       (daemon_.error() == QProcess::FailedToStart
                            ? daemon_.errorString().toStdString()
                            : daemon_.readAllStandardError().toStdString());
            stopProcess(daemon_);
            return;
        }
    }
    // Takes the address line out of the buffer, so output() does not return it.
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    stopProcess(daemon_);
}

std::string PrivateBus::output()
{
    // Reading empties both buffers: each call gives only what came since the last, standard output
    // first.
    return (daemon_.readAllStandardOutput() + daemon_.readAllStandardError()).toStdString();
}
