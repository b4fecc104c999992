/*
 * Brings up a private session bus with the AT-SPI launcher on it, and reads or drives an
 * application's accessible tree there through a Python script. The constructor starts the bus,
 * then the launcher, and polls until the launcher hands out an address; a step that fails leaves
 * its reason in `failure_`. A test's parent process passes environment() to a child run, and the
 * tree functions called in that child reach the buses through the environment it inherited. Those
 * functions all go through runScript(), which keeps the event loop turning and reports failure
 * through `error`; the two that return nodes then parse its output as JSON.
 */
#include "support/accessibility_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>

#include <gtest/gtest.h>

#include "support/event_loop.h"
#include "support/private_bus.h"
#include "support/rerun_in_child.h"
#include "support/stop_process.h"
#include "support/virtual_display.h"

namespace {

const QString kScript = QStringLiteral(NOCTERRA_TEST_SUPPORT_DIR "/accessible_tree.py");

// The accessibility bus's address as the launcher on `session` gives it; empty until it has one.
QString askForAddress(const QString &session)
{
    // Qt keeps its connections in a table by name, so the name must be the same here and in
    // disconnectFromBus() below. Since it is removed each time, a later try under the same name
    // opens a new connection instead of getting the old one back.
    const QString name = QStringLiteral("accessibility-bus-%1").arg(quintptr(&session));
    QString address;
    {
        // The inner scope lets go of `bus` before disconnectFromBus(): Qt closes a connection only
        // once no QDBusConnection object refers to it.
        QDBusConnection bus = QDBusConnection::connectToBus(session, name);
        if (bus.isConnected()) {
            const QDBusMessage reply =
                bus.call(QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                        "org.a11y.Bus", "GetAddress"),
                         QDBus::Block, 2000);
            // An error reply, a timeout after 2 s or a failed connection all leave `address`
            // empty, which the constructor's loop takes as "not yet" and tries again.
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                address = reply.arguments().constFirst().toString();
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return address;
}

// Runs the tree script with `arguments` while the main thread's event loop turns; its output,
// or none with `error` set.
std::optional<QByteArray> runScript(const QStringList &arguments, std::string &error,
                                    std::chrono::milliseconds timeout)
{
    QProcess script;
    script.start(AccessibilityBus::kPython, QStringList{kScript} + arguments);
    if (!script.waitForStarted(5000)) {
        error = "cannot start " + kScript.toStdString() + ": " + script.errorString().toStdString();
        return std::nullopt;
    }
    // Not waitForFinished(): the application asked may be this process, answering from its
    // event loop.
    if (!waitUntil([&] { return script.state() == QProcess::NotRunning; }, timeout)) {
        stopProcess(script);
        error = "the accessible tree was not read within " + std::to_string(timeout.count()) +
                " ms: " + script.readAllStandardError().toStdString();
        return std::nullopt;
    }
    // The exit status is asked first because the exit code means nothing after a crash. What the
    // script wrote to its standard error becomes the caller's reason.
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        error = script.readAllStandardError().trimmed().toStdString();
        return std::nullopt;
    }
    // The channels are not merged, so a warning on standard error cannot get into the JSON that
    // the callers parse.
    return script.readAllStandardOutput();
}

// A missing key or a value that is not an array gives an empty list, since toArray() then returns
// an empty array.
std::vector<std::string> strings(const QJsonValue &value)
{
    std::vector<std::string> out;
    for (const QJsonValue &item : value.toArray())
        out.push_back(item.toString().toStdString());
    return out;
}

std::vector<AccessibleNode> nodesOf(const QJsonArray &array)
{
    std::vector<AccessibleNode> nodes;
    for (const QJsonValue &value : array) {
        const QJsonObject node = value.toObject();
        // The values are matched to the fields by position, so their order must follow the
        // declaration of AccessibleNode. A key that is missing reads as an empty string or list.
        AccessibleNode read{node["role"].toString().toStdString(),
                            node["name"].toString().toStdString(),
                            strings(node["actions"]),
                            strings(node["states"]),
                            node["description"].toString().toStdString(),
                            std::nullopt};
        if (node["value"].isDouble()) // null: the node has no value
            read.value = node["value"].toDouble();
        nodes.push_back(std::move(read));
    }
    return nodes;
}

} // namespace

bool AccessibilityBus::installed()
{
    if (!QFileInfo(kLauncher).isExecutable() || !QFileInfo(kPython).isExecutable())
        return false;
    QProcess probe;
    // Only a real import shows that this interpreter finds pyatspi. waitForFinished() is false
    // both when Python cannot start and when it takes over 10 s, so either counts as not
    // installed.
    probe.start(kPython, {"-c", "import pyatspi"});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

AccessibilityBus::AccessibilityBus(const QProcessEnvironment &base,
                                   std::chrono::milliseconds timeout)
    : base_(base)
{
    if (!installed()) {
        failure_ = std::string(kLauncher) + " or pyatspi is missing";
        return;
    }
    // The folder is for its owner alone (mode 0700), as XDG_RUNTIME_DIR is required to be.
    if (!dir_.isValid() || !QDir().mkpath(dir_.filePath("runtime")) ||
        !QFile::setPermissions(dir_.filePath("runtime"),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        failure_ = "cannot make the accessibility bus's runtime folder";
        return;
    }
    bus_ = std::make_unique<PrivateBus>(PrivateBus::Kind::session);
    if (!bus_->isRunning()) {
        failure_ = bus_->failure();
        return;
    }
    QProcessEnvironment environment = base_;
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    environment.insert("XDG_RUNTIME_DIR", dir_.filePath("runtime"));
    launcher_.setProcessEnvironment(environment);
    // With the channels merged, output() also gives what the launcher writes to its standard
    // error.
    launcher_.setProcessChannelMode(QProcess::MergedChannels);
    launcher_.start(kLauncher, {"--launch-immediately"});
    // The result needs no check: a launcher that did not start is in state NotRunning, which the
    // loop below reports.
    launcher_.waitForStarted(5000);
    QDeadlineTimer deadline(timeout);
    for (;;) {
        address_ = askForAddress(bus_->address());
        if (!address_.isEmpty())
            return;
        // Checked only after a try, so even a zero timeout asks once. A try that begins just
        // before the deadline still runs to its end, so the wait can exceed `timeout` by the
        // length of that call.
        if (launcher_.state() == QProcess::NotRunning || deadline.hasExpired()) {
            failure_ = "the accessibility bus did not come up: " + output();
            return;
        }
        QThread::msleep(50);
    }
}

AccessibilityBus::~AccessibilityBus()
{
    // The launcher ends the accessibility bus it started, and the registry ends with that bus.
    stopProcess(launcher_);
}

// Both conditions count: after a timeout the launcher may still be running although `failure_` is
// set, and it may also end later, after a good start.
bool AccessibilityBus::isRunning() const
{
    return failure_.empty() && launcher_.state() == QProcess::Running;
}

QProcessEnvironment AccessibilityBus::environment() const
{
    QProcessEnvironment environment = base_;
    // `bus_` is null when the constructor gave up before making it; the session address of `base_`
    // then stays as it was.
    if (bus_)
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    // Both Qt and pyatspi ask the session bus's launcher for the address. Qt 6.4 given it in
    // AT_SPI_BUS_ADDRESS instead never shows up in the registry.
    environment.remove("AT_SPI_BUS_ADDRESS");
    environment.insert("XDG_RUNTIME_DIR", dir_.filePath("runtime"));
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return environment;
}

std::string AccessibilityBus::output()
{
    // Reading takes the text out of the process's buffer, so a second call gives only what was
    // printed since. A failure message built by the constructor has already used up the text it
    // quotes.
    return launcher_.readAll().toStdString();
}

// GTEST_SKIP and the ASSERT macros return from this function only, so the calling test should do
// nothing more in the parent after it.
void rerunThisTestWithAccessibilityBus(std::chrono::milliseconds timeout)
{
    if (!VirtualDisplay::installed())
        GTEST_SKIP() << VirtualDisplay::kServer
                     << " is missing (scripts/install-deps installs xvfb)";
    if (!AccessibilityBus::installed())
        GTEST_SKIP() << AccessibilityBus::kLauncher << " or pyatspi is missing "
                     << "(scripts/install-deps installs at-spi2-core and python3-pyatspi)";
    // The display comes first because the bus builds its environment on the display's; being
    // declared first, it is also destroyed last, after the launcher has been stopped.
    VirtualDisplay display;
    ASSERT_TRUE(display.isRunning()) << display.failure();
    AccessibilityBus bus(display.environment());
    ASSERT_TRUE(bus.isRunning()) << bus.failure();
    const ChildTestRun run = rerunThisTestInChild(bus.environment(), timeout);
    ASSERT_TRUE(run.finished) << run.output << bus.output();
    // A skipped test exits with 0, so the exit code alone would let a child that tested nothing
    // pass.
    ASSERT_FALSE(run.skipped) << "skipped with the accessibility bus:\n" << run.output;
    EXPECT_EQ(run.exitCode, 0) << "the child process failed:\n" << run.output;
}

bool AccessibleNode::has(const std::string &state) const
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

std::string describeShowing(const std::vector<AccessibleNode> &tree)
{
    std::string text;
    // Each entry starts with its own line break, so the text can follow directly on a message; it
    // is empty when no node is showing.
    for (const AccessibleNode &node : tree) {
        if (node.has("showing"))
            text += "\n  " + node.role + " '" + node.name + "'";
    }
    return text;
}

std::optional<std::vector<AccessibleNode>> readAccessibleTree(qint64 pid, std::string &error,
                                                              std::chrono::milliseconds timeout)
{
    const std::optional<QByteArray> json =
        runScript({QString::number(pid), QStringLiteral("dump")}, error, timeout);
    if (!json)
        return std::nullopt;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(*json, &parse);
    // An empty JSON list is a valid answer and gives an empty vector; only output that is no list
    // gives none.
    if (!document.isArray()) {
        error = "the accessible tree is not a JSON list: " + parse.errorString().toStdString();
        return std::nullopt;
    }
    return nodesOf(document.array());
}

std::optional<std::vector<AccessibleNode>>
watchAccessibleNames(qint64 pid, std::chrono::milliseconds duration, std::string &error)
{
    // The script gets the duration in seconds, so 1500 ms is passed as "1.5". The time limit adds
    // 30 s for starting Python and reading the result: 31.5 s in that case.
    const std::optional<QByteArray> json = runScript(
        {QString::number(pid), QStringLiteral("watch"), QString::number(duration.count() / 1000.0)},
        error, duration + std::chrono::seconds(30));
    if (!json)
        return std::nullopt;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(*json, &parse);
    if (!document.isArray()) {
        error = "the name changes are not a JSON list: " + parse.errorString().toStdString();
        return std::nullopt;
    }
    return nodesOf(document.array());
}

bool doAccessibleAction(qint64 pid, const std::string &name, const std::string &action,
                        std::string &error, std::chrono::milliseconds timeout)
{
    // Only the script's success matters here: its output is dropped, and a non-zero exit becomes
    // false with `error` filled in.
    return runScript({QString::number(pid), QStringLiteral("do"), QString::fromStdString(name),
                      QString::fromStdString(action)},
                     error, timeout)
        .has_value();
}

bool doTopAccessibleAction(qint64 pid, const std::string &name, const std::string &action,
                           std::string &error, std::chrono::milliseconds timeout)
{
    // The extra argument "last" is the sole difference from doAccessibleAction().
    return runScript({QString::number(pid), QStringLiteral("do"), QString::fromStdString(name),
                      QString::fromStdString(action), QStringLiteral("last")},
                     error, timeout)
        .has_value();
}
