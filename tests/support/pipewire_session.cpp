/*
 * Builds a private PipeWire session: its own folders, a bus, the daemon and then the session
 * manager, each step needing the one before. environment() ties it together: the daemon, the
 * session manager, pw-dump and the rerun test get it and so meet at the same socket and bus.
 * rerunThisTestInPipeWireSession() runs the current test again in a child process with that
 * environment. VirtualCamera and pipeWireVideoSources() take the environment of the process they
 * run in, so in the child they work on the private session without being handed it.
 */
#include "support/pipewire_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <utility>

#include <gtest/gtest.h>

#include "support/private_bus.h"
#include "support/rerun_in_child.h"
#include "support/stop_process.h"

namespace {

constexpr const char *kGstInspect = "/usr/bin/gst-inspect-1.0";

// Whether GStreamer has `element` (the virtual cameras are made of pipewiresink).
bool hasGstElement(const char *element)
{
    QProcess inspect;
    inspect.start(kGstInspect, {element});
    // waitForFinished() is also false when the program cannot start. The exit status comes before
    // the exit code, which means nothing after a crash.
    return inspect.waitForFinished(10000) && inspect.exitStatus() == QProcess::NormalExit &&
           inspect.exitCode() == 0;
}

// What pw-dump lists in the session of `environment`: its objects, or none when the daemon
// cannot be asked within 5 s.
std::optional<QJsonArray> dumpObjects(const QProcessEnvironment &environment)
{
    QProcess dump;
    dump.setProcessEnvironment(environment);
    dump.start(PipeWireSession::kDump, {"--no-colors"});
    if (!dump.waitForFinished(5000)) {
        // Ends and reaps a dump that hangs, so that the QProcess is not destroyed while its
        // program still runs.
        dump.kill();
        dump.waitForFinished(1000);
        return std::nullopt;
    }
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(dump.readAllStandardOutput());
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

// The properties of each object of `type` ("Node", "Client" …) in `objects`.
std::vector<QJsonObject> propertiesOf(const QJsonArray &objects, const QString &type)
{
    std::vector<QJsonObject> found;
    for (const QJsonValue &object : objects) {
        // "Node" matches "PipeWire:Interface:Node". A missing key reads as an empty value in Qt's
        // JSON classes, so an object without info or props adds an empty set of properties rather
        // than failing.
        if (object["type"].toString() == "PipeWire:Interface:" + type)
            found.push_back(object["info"]["props"].toObject());
    }
    return found;
}

// The node names of the cameras in the session of `environment`. No value means that the daemon
// gave no usable answer; an empty list means that it answered and has no camera.
std::optional<std::vector<std::string>> videoSources(const QProcessEnvironment &environment)
{
    const std::optional<QJsonArray> objects = dumpObjects(environment);
    if (!objects)
        return std::nullopt;
    std::vector<std::string> names;
    for (const QJsonObject &props : propertiesOf(*objects, "Node")) {
        if (props["media.class"].toString() == "Video/Source")
            names.push_back(props["node.name"].toString().toStdString());
    }
    return names;
}

// Counts a missing answer as "not listed": the wait for a new camera then goes on, while the wait
// for a removed one ends.
bool contains(const std::optional<std::vector<std::string>> &names, const std::string &name)
{
    return names && std::find(names->begin(), names->end(), name) != names->end();
}

// A GStreamer string value in double quotes, for the launch line's parser.
std::string gstQuoted(const std::string &text)
{
    // Quotes and backslashes inside get a backslash, so quoted text can be quoted again: a "b"
    // becomes "a \"b\"".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// `line` as gst-launch's arguments: split at the spaces outside double quotes. gst-launch
// escapes the spaces inside each argument before it parses their join, so a launch line given as
// one argument would be one word.
QStringList launchArguments(const std::string &line)
{
    QStringList arguments;
    QString word;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // An escaped character is copied together with its backslash, so an escaped quote does not
        // switch `quoted`. Backslashes and quotes stay in the word because GStreamer's parser
        // still needs them: name="a b" ! sink gives the three arguments name="a b", ! and sink.
        if (c == '\\' && i + 1 < line.size()) {
            word += c;
            word += line[++i];
        } else if (c == '"') {
            quoted = !quoted;
            word += c;
        } else if (c == ' ' && !quoted) {
            // Several spaces in a row add no empty argument.
            if (!word.isEmpty())
                arguments << std::exchange(word, QString());
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        arguments << word;
    return arguments;
}

} // namespace

bool PipeWireSession::installed()
{
    // The file checks come first, so gst-inspect is started just when all the programs are there.
    return QFileInfo(kDaemon).isExecutable() && QFileInfo(kSessionManager).isExecutable() &&
           QFileInfo(kDump).isExecutable() && QFileInfo(kGstLaunch).isExecutable() &&
           QFileInfo(kGstInspect).isExecutable() && hasGstElement("pipewiresink");
}

PipeWireSession::PipeWireSession(std::chrono::milliseconds timeout)
{
    if (!installed()) {
        failure_ = "pipewire, wireplumber, pw-dump or GStreamer's PipeWire elements are missing";
        return;
    }
    // The runtime folder is open to its owner alone (0700), as the XDG rules ask of
    // XDG_RUNTIME_DIR.
    if (!dir_.isValid() || !QDir().mkpath(dir_.filePath("runtime")) ||
        !QFile::setPermissions(dir_.filePath("runtime"),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        !QDir().mkpath(dir_.filePath("home")) || !QDir().mkpath(dir_.filePath("scratch"))) {
        failure_ = "cannot make the session's folders";
        return;
    }
    bus_ = std::make_unique<PrivateBus>(PrivateBus::Kind::session);
    if (!bus_->isRunning()) {
        failure_ = bus_->failure();
        return;
    }

    // Taken after the bus is up, because environment() adds the bus address only once bus_ is set.
    const QProcessEnvironment session = environment();
    daemon_.setProcessEnvironment(session);
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    daemon_.start(kDaemon, {});
    daemon_.waitForStarted(5000);
    // Covers both waits below: time spent on the daemon's socket is no longer there for the
    // session manager.
    QDeadlineTimer deadline(timeout);
    const QString socket = dir_.filePath("runtime/pipewire-0");
    // The socket file shows that the daemon can be reached; the session manager started below has
    // to connect to it.
    while (!QFileInfo::exists(socket)) {
        if (daemon_.state() == QProcess::NotRunning || deadline.hasExpired()) {
            failure_ = "the PipeWire daemon did not come up: " + output();
            return;
        }
        QThread::msleep(20);
    }

    sessionManager_.setProcessEnvironment(session);
    sessionManager_.setProcessChannelMode(QProcess::MergedChannels);
    sessionManager_.start(kSessionManager, {});
    sessionManager_.waitForStarted(5000);
    // The session manager makes no file to wait for, so the daemon is asked for its clients until
    // WirePlumber is among them. A dump that fails counts as "not yet".
    for (;;) {
        if (const std::optional<QJsonArray> objects = dumpObjects(session)) {
            for (const QJsonObject &props : propertiesOf(*objects, "Client")) {
                if (props["application.name"].toString() == "WirePlumber")
                    return;
            }
        }
        if (sessionManager_.state() == QProcess::NotRunning || deadline.hasExpired()) {
            failure_ = "the session manager did not join the PipeWire daemon: " + output();
            return;
        }
        QThread::msleep(50);
    }
}

PipeWireSession::~PipeWireSession()
{
    // The session manager goes before the daemon it is connected to; bus_ is destroyed after this
    // body, so both still have their bus while they stop.
    stopProcess(sessionManager_);
    stopProcess(daemon_);
}

bool PipeWireSession::isRunning() const
{
    return failure_.empty() && daemon_.state() == QProcess::Running &&
           sessionManager_.state() == QProcess::Running;
}

QProcessEnvironment PipeWireSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = dir_.filePath("home");
    environment.insert("XDG_RUNTIME_DIR", dir_.filePath("runtime"));
    environment.insert("PIPEWIRE_RUNTIME_DIR", dir_.filePath("runtime"));
    // An inherited value would lead clients to a daemon other than the one in this runtime folder.
    environment.remove("PIPEWIRE_REMOTE");
    // HOME and the XDG folders move together, since a set XDG variable takes precedence over the
    // default under HOME and would lead back to the user's own files.
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("XDG_STATE_HOME", home + "/.local/state");
    environment.insert("XDG_CACHE_HOME", home + "/.cache");
    if (bus_)
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    // Without a display, programs in the session cannot open windows on the desktop that runs the
    // tests.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    return environment;
}

QString PipeWireSession::scratch() const
{
    return dir_.filePath("scratch");
}

std::string PipeWireSession::output()
{
    // Reading uses the output up, so a second call returns just what was printed since.
    return "\n[pipewire]\n" + daemon_.readAll().toStdString() + "\n[wireplumber]\n" +
           sessionManager_.readAll().toStdString();
}

void rerunThisTestInPipeWireSession(std::chrono::milliseconds timeout)
{
    if (!PipeWireSession::installed())
        GTEST_SKIP() << "pipewire, wireplumber, pw-dump or GStreamer's PipeWire elements are "
                        "missing (scripts/install-deps installs pipewire, pipewire-bin, "
                        "wireplumber, gstreamer1.0-tools and gstreamer1.0-pipewire)";
    PipeWireSession session;
    // The GoogleTest macros here return from this function and not from the test that called it,
    // so code after the call still runs.
    ASSERT_TRUE(session.isRunning()) << session.failure();
    // `session` has to outlive this call, as its destructor stops the daemons that the child uses.
    const ChildTestRun run = rerunThisTestInChild(session.environment(), timeout);
    ASSERT_TRUE(run.finished) << run.output << session.output();
    // A skipped test exits with 0, so without this check it would count as passed here.
    if (run.skipped)
        GTEST_SKIP() << "skipped in the child process:\n" << run.output;
    EXPECT_EQ(run.exitCode, 0) << "the child process failed:\n" << run.output;
}

VirtualCamera::VirtualCamera(Setup setup, std::chrono::milliseconds timeout)
    : setup_(std::move(setup))
{
    const std::string size = "width=" + std::to_string(setup_.size.width) +
                             ",height=" + std::to_string(setup_.size.height) +
                             ",framerate=" + std::to_string(setup_.framesPerSecond) + "/1";
    // A live source paces its frames by the clock, as a camera does, instead of making them as
    // fast as it can.
    std::string source = "videotestsrc is-live=true";
    if (setup_.pattern == "solid") {
        char colour[16];
        // The colour is ARGB with full opacity in front: 0x00ff00 becomes "0xff00ff00". Its 10
        // characters and the final zero fit the buffer.
        std::snprintf(colour, sizeof colour, "0xff%06x", unsigned(setup_.colour & 0xffffff));
        source += std::string(" pattern=solid-color foreground-color=") + colour;
    } else {
        source += " pattern=" + setup_.pattern;
    }
    std::string caps;
    // MJPG is not a raw format, so raw frames go through a JPEG encoder; other format names go
    // into the raw caps as they are.
    if (setup_.format == "MJPG")
        caps = "video/x-raw," + size + " ! jpegenc quality=95 ! image/jpeg," + size;
    else
        caps = "video/x-raw,format=" + setup_.format + "," + size;
    // The leading "p" is the name that GStreamer's structure syntax asks for. videoSources()
    // filters by this media.class, so the wait below depends on it.
    std::string properties = "p,media.class=Video/Source,media.role=Camera";
    if (!setup_.description.empty())
        properties += ",node.description=" + gstQuoted(setup_.description);
    for (const auto &[key, value] : setup_.properties)
        properties += "," + key + "=" + gstQuoted(value);
    // The properties already hold quoted values and are quoted once more as a whole, which
    // gstQuoted()'s backslashes make possible.
    const std::string launch = source + " ! " + caps + " ! pipewiresink mode=provide client-name=" +
                               gstQuoted(setup_.name) +
                               " stream-properties=" + gstQuoted(properties);

    pipeline_.setProcessChannelMode(QProcess::MergedChannels);
    pipeline_.start(PipeWireSession::kGstLaunch, QStringList{"-q"} + launchArguments(launch));
    pipeline_.waitForStarted(5000);
    QDeadlineTimer deadline(timeout);
    // A started process is not yet a camera: the node has to be in the daemon's list before
    // clients can find it.
    while (!contains(pipeWireVideoSources(), setup_.name)) {
        if (pipeline_.state() == QProcess::NotRunning || deadline.hasExpired()) {
            failure_ = "the virtual camera " + setup_.name + " did not appear (" + launch +
                       "): " + pipeline_.readAll().toStdString();
            // Stopped at once, so that a camera reported as failed does not turn up later.
            stopProcess(pipeline_);
            return;
        }
        QThread::msleep(50);
    }
}

VirtualCamera::~VirtualCamera()
{
    remove();
}

bool VirtualCamera::isRunning() const
{
    return failure_.empty() && pipeline_.state() == QProcess::Running;
}

void VirtualCamera::remove()
{
    // Makes a second call harmless, such as the destructor's after an explicit remove().
    if (pipeline_.state() == QProcess::NotRunning)
        return;
    stopProcess(pipeline_);
    // Waits up to 5 s for the node to leave the daemon's list, so that the caller does not
    // normally still see the camera afterwards.
    QDeadlineTimer deadline(5000);
    while (contains(pipeWireVideoSources(), setup_.name) && !deadline.hasExpired())
        QThread::msleep(50);
}

std::optional<std::vector<std::string>> pipeWireVideoSources()
{
    return videoSources(QProcessEnvironment::systemEnvironment());
}
