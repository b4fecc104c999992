#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PrivateBus;

// A private accessibility bus for one test, as a desktop session runs it for screen readers: a
// session bus of its own, and on it AT-SPI's bus launcher, which starts the accessibility bus
// (and, on demand, its registry of applications) on a runtime folder of its own. An application
// started with environment() puts its accessible tree on that bus; a screen reader, or
// readAccessibleTree() below, reads it there.
//
// Qt's D-Bus and its accessibility bridge find the buses through the environment when they are
// first used: a process that should use them must have environment() from its start (see
// rerun_in_child.h). The processes are stopped when the object goes.
class AccessibilityBus {
public:
    static constexpr const char *kLauncher = "/usr/libexec/at-spi-bus-launcher";
    // The system's Python, where Debian's python3-pyatspi lives.
    static constexpr const char *kPython = "/usr/bin/python3";

    // Whether the launcher and pyatspi are installed.
    static bool installed();

    // Starts the buses for processes with `base` (a display's environment, say) and waits, at
    // most `timeout`, until the accessibility bus has an address.
    explicit AccessibilityBus(const QProcessEnvironment &base,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    bool isRunning() const;
    // Why the buses did not come up, with what the launcher printed; empty when they run.
    const std::string &failure() const { return failure_; }

    // `base` pointed at these buses: DBUS_SESSION_BUS_ADDRESS (whose launcher gives the
    // accessibility bus's address), XDG_RUNTIME_DIR, and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, so
    // that Qt applications put their tree on the bus although no screen reader said it runs.
    QProcessEnvironment environment() const;
    // What the launcher printed so far.
    std::string output();

private:
    QProcessEnvironment base_;
    QTemporaryDir dir_;
    std::unique_ptr<PrivateBus> bus_;
    QProcess launcher_;
    QString address_;
    std::string failure_;
};

// In a test's parent process: starts a private X display and an accessibility bus for it, runs
// the current test again in a child process that draws there and puts its accessible tree on
// the bus (waiting at most `timeout`), and passes on the child's result. Skips the test where
// Xvfb, AT-SPI's bus launcher or pyatspi is missing.
void rerunThisTestWithAccessibilityBus(std::chrono::milliseconds timeout);

// One node of an application's accessible tree, as AT-SPI gives it to a screen reader.
struct AccessibleNode {
    std::string role;                 // "push button", "check box" …
    std::string name;                 // what a screen reader says
    std::vector<std::string> actions; // "Press", "Toggle" …
    std::vector<std::string> states;  // "showing", "checked" …
    std::string description;          // what it says after its name; often empty
    std::optional<double> value;      // a slider's value; none for nodes without one

    bool has(const std::string &state) const;
};

// The showing nodes of `tree`, a line each ("push button 'Back'"), for a failure's message.
std::string describeShowing(const std::vector<AccessibleNode> &tree);

// The accessible tree of the process `pid` on the accessibility bus this process's environment
// names, depth first, read through pyatspi (support/accessible_tree.py). The main thread's event
// loop runs meanwhile, so `pid` may be this process: its tree is served from that loop. None,
// with the reason in `error`, when it cannot be read within `timeout`.
std::optional<std::vector<AccessibleNode>>
readAccessibleTree(qint64 pid, std::string &error,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The name changes `pid` announces during `duration` (what a screen reader speaks of a live
// status, an object:property-change:accessible-name event each), in order, each with the role
// and new name of its node (no actions or states), read through pyatspi while the main thread's
// event loop runs. None, with the reason in `error`, when they cannot be read.
std::optional<std::vector<AccessibleNode>>
watchAccessibleNames(qint64 pid, std::chrono::milliseconds duration, std::string &error);

// Calls the action `action` of the first showing node named `name` in the tree of `pid`,
// through pyatspi, as a screen reader does when its user presses a control. False, with the
// reason in `error`, when there is no such node or action, or it failed.
bool doAccessibleAction(qint64 pid, const std::string &name, const std::string &action,
                        std::string &error,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30));
// As doAccessibleAction(), on the last showing node named `name`: the one drawn on top, such as
// a dialog's button over a screen's button of the same name.
bool doTopAccessibleAction(qint64 pid, const std::string &name, const std::string &action,
                           std::string &error,
                           std::chrono::milliseconds timeout = std::chrono::seconds(30));
