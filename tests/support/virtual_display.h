#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <string>

// A private X server for one test: Xvfb with one 1280 × 1024 screen of 24-bit colour, on a
// display number the server picks itself (it binds the first free one and reports it), so tests
// running side by side never race for a number.
//
// Window tests need it: QML's VideoOutput shows its frames in window grabs on X only, not on the
// offscreen platform. A process picks its platform when its QGuiApplication starts: a process
// that should draw on this display must have environment() from its start (see
// rerun_in_child.h). The server is stopped when the object goes.
class VirtualDisplay {
public:
    static constexpr const char *kServer = "/usr/bin/Xvfb";

    // Whether the server is installed.
    static bool installed();

    // Starts the server and waits, at most `timeout`, until it accepts clients.
    explicit VirtualDisplay(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    bool isRunning() const;
    // Why the server did not come up, with what it printed; empty when it runs.
    const std::string &failure() const { return failure_; }
    // The display's name, ":N"; empty when the server does not run.
    const QString &name() const { return name_; }

    // The environment of this process with Qt pointed at this display: DISPLAY, the xcb
    // platform, no Wayland display.
    QProcessEnvironment environment() const;

private:
    QProcess server_;
    QString name_;
    std::string failure_;
};

// In a test's parent process: starts a private X server, runs the current test again in a child
// process that draws on it (waiting at most `timeout`), and passes on the child's result. Skips
// the test without Xvfb.
void rerunThisTestOnVirtualDisplay(std::chrono::milliseconds timeout);
