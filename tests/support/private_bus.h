#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <string>

// A private D-Bus daemon for one test, on a socket in a temporary folder: a session bus or a
// system bus on which the test's processes may own any name and send anything. It activates no
// service (its configuration names no service folders), so a name is on it only when a test
// puts it there. The daemon is stopped when the object goes.
class PrivateBus {
public:
    static constexpr const char *kBusDaemon = "/usr/bin/dbus-daemon";

    enum class Kind { session, system };

    // Starts the daemon and waits, at most `timeout`, until it accepts connections.
    explicit PrivateBus(Kind kind, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return failure_.empty() && daemon_.state() == QProcess::Running; }
    // Why the daemon did not come up, with what it printed; empty when it runs.
    const std::string &failure() const { return failure_; }
    // Its D-Bus address ("unix:path=…"); empty when it does not run.
    const QString &address() const { return address_; }
    // What the daemon printed since it came up.
    std::string output();

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    std::string failure_;
};
