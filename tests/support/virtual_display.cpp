/*
 * The constructor starts the X server and reads the display number from its standard output,
 * leaving either name_ or failure_ set. environment() then carries that name to a child process,
 * and the destructor stops the server. The rerun function ties these together for one test,
 * keeping the display alive until the child's result is in.
 */
#include "support/virtual_display.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "support/rerun_in_child.h"
#include "support/stop_process.h"

bool VirtualDisplay::installed()
{
    return QFileInfo(kServer).isExecutable();
}

VirtualDisplay::VirtualDisplay(std::chrono::milliseconds timeout)
{
    if (!installed()) {
        failure_ = std::string(kServer) + " is not installed";
        return;
    }
    // -displayfd: the server takes the first free display number and writes it, with a newline,
    // to that descriptor (here its standard output) once it accepts clients. No TCP port, and
    // no reset when the last client leaves.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start(kServer, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                            "-noreset"});
    if (!server_.waitForStarted(5000)) {
        failure_ =
            "cannot start " + std::string(kServer) + ": " + server_.errorString().toStdString();
        return;
    }
    QDeadlineTimer deadline(timeout);
    QByteArray reported;
    // The number may arrive in pieces, so output is gathered until the newline shows it is
    // complete; "12\n" then gives 12 and the name ":12".
    while (!reported.contains('\n')) {
        if (server_.state() != QProcess::Running || deadline.hasExpired()) {
            failure_ = server_.state() != QProcess::Running
                           ? "the X server exited: "
                           : "the X server did not report its display within " +
                                 std::to_string(timeout.count()) + " ms: ";
            failure_ += server_.readAllStandardError().toStdString();
            return;
        }
        // The wait is at least 1 ms and otherwise lasts no longer than the time left; the loop
        // then checks the server and the deadline again.
        server_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        reported += server_.readAllStandardOutput();
    }
    bool isNumber = false;
    const int number = reported.left(reported.indexOf('\n')).trimmed().toInt(&isNumber);
    if (!isNumber) {
        failure_ = "the X server reported no display number but \"" + reported.toStdString() + '"';
        return;
    }
    name_ = QStringLiteral(":%1").arg(number);
}

VirtualDisplay::~VirtualDisplay()
{
    stopProcess(server_);
}

bool VirtualDisplay::isRunning() const
{
    // Both checks are needed: after a timeout the server process may still run though its display
    // is unknown, and a server that came up may exit later.
    return failure_.empty() && server_.state() == QProcess::Running;
}

QProcessEnvironment VirtualDisplay::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", name_);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("WAYLAND_DISPLAY");
    // The server checks no cookies; a user's authority file would only name other displays.
    environment.remove("XAUTHORITY");
    return environment;
}

void rerunThisTestOnVirtualDisplay(std::chrono::milliseconds timeout)
{
    // The skip, like a failed ASSERT below, returns from this function only, so the calling test
    // continues after the call.
    if (!VirtualDisplay::installed())
        GTEST_SKIP() << VirtualDisplay::kServer
                     << " is missing (scripts/install-deps installs xvfb)";
    VirtualDisplay display;
    ASSERT_TRUE(display.isRunning()) << display.failure();
    const ChildTestRun run = rerunThisTestInChild(display.environment(), timeout);
    ASSERT_TRUE(run.finished) << run.output;
    // A skipped GoogleTest run can still exit with 0, so the skip is checked apart from the exit
    // code.
    ASSERT_FALSE(run.skipped) << "skipped on the virtual display:\n" << run.output;
    EXPECT_EQ(run.exitCode, 0) << "the child process failed:\n" << run.output;
}
