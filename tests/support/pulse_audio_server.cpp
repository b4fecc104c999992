#include "support/pulse_audio_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "support/rerun_in_child.h"
#include "support/stop_process.h"

namespace {

// The server's sink that the tone plays into, and the one its steady listener plays into.
constexpr const char *kToneSink = "nocterra_test_tone";
constexpr const char *kDrainSink = "nocterra_test_drain";

// The startup script and environment() both take the path from here, so that the server listens
// where its clients look.
QString socketPath(const QTemporaryDir &dir)
{
    return dir.filePath("native");
}

bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    // The count is compared with the UTF-8 size, as write() counts bytes while QString::size()
    // counts UTF-16 units.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// Runs pactl with `arguments` in `environment`: its output, or none when it failed or took more
// than 5 s (it is killed then).
std::optional<std::string> runControl(const QStringList &arguments,
                                      const QProcessEnvironment &environment)
{
    QProcess pactl;
    pactl.setProcessEnvironment(environment);
    pactl.start(PulseAudioServer::kControl, arguments);
    // This is false as well when pactl could not be started, so that case also ends in no output.
    if (!pactl.waitForFinished(5000)) {
        pactl.kill();
        pactl.waitForFinished(1000);
        return std::nullopt;
    }
    // The exit code means something only after a normal exit, so the exit status is tested first.
    if (pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
        return std::nullopt;
    return pactl.readAllStandardOutput().toStdString();
}

} // namespace

bool PulseAudioServer::installed()
{
    return QFileInfo(kDaemon).isExecutable() && QFileInfo(kControl).isExecutable() &&
           QFileInfo(kRecorder).isExecutable();
}

PulseAudioServer::PulseAudioServer(std::chrono::milliseconds timeout)
{
    if (!installed()) {
        failure_ =
            std::string(kDaemon) + ", " + kControl + " or " + kRecorder + " is not installed";
        return;
    }
    if (!dir_.isValid()) {
        failure_ = "cannot make a temporary folder for the sound server";
        return;
    }
    const QString runtime = dir_.filePath("runtime");
    const QString home = dir_.filePath("home");
    const QString script = dir_.filePath("server.pa");
    // The steps run left to right and stop at the first failure; the folder must exist before its
    // permissions can be set. It is open to its owner only, as the XDG base directory rules ask of
    // XDG_RUNTIME_DIR. The order within the script matters too: a sink has to be loaded before the
    // modules that name it or its monitor. The arguments fill the lowest numbers left: socket and
    // tone sink become %1 and %2, the frequency %3, microphone and drain sink %4 and %5.
    if (!QDir().mkpath(runtime) || !QDir().mkpath(home) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        !writeText(dir_.filePath("client.conf"), "autospawn = no\n") ||
        !writeText(script,
                   QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 "
                                  "socket=%1\n"
                                  "load-module module-null-sink sink_name=%2 rate=48000 "
                                  "channels=1\n"
                                  "load-module module-sine sink=%2 frequency=%3\n"
                                  "load-module module-remap-source master=%2.monitor "
                                  "source_name=%4\n"
                                  "set-default-source %4\n"
                                  // A steady listener that asks for little latency keeps the
                                  // null sink producing in pieces of milliseconds; alone, it
                                  // works ahead in blocks of up to 2 s, and a new recording
                                  // would wait up to that long for its first sound.
                                  "load-module module-null-sink sink_name=%5\n"
                                  "load-module module-loopback source=%2.monitor sink=%5 "
                                  "latency_msec=20 source_dont_move=true sink_dont_move=true\n")
                       .arg(socketPath(dir_), kToneSink)
                       .arg(kToneHz)
                       .arg(kMicrophone, kDrainSink))) {
        failure_ = "cannot write the sound server's files into " + dir_.path().toStdString();
        return;
    }

    // The daemon runs in the foreground as our child, with its own runtime folder and home, so
    // that it neither finds nor disturbs another server of this user.
    QProcessEnvironment daemonEnvironment = QProcessEnvironment::systemEnvironment();
    daemonEnvironment.insert("XDG_RUNTIME_DIR", runtime);
    daemonEnvironment.insert("HOME", home);
    daemonEnvironment.remove("PULSE_SERVER");
    daemon_.setProcessEnvironment(daemonEnvironment);
    // The log goes to standard error; with the channels merged, one readAll() serves for the
    // failure messages.
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    // -n leaves out the default startup script, so that only the modules of our own script are
    // loaded. An idle time of -1 keeps the daemon up while no client is connected, as between two
    // recordings.
    daemon_.start(kDaemon, {"-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1",
                            "--use-pid-file=false", "--realtime=false", "--high-priority=false",
                            "--log-target=stderr"});
    if (!daemon_.waitForStarted(5000)) {
        failure_ =
            "cannot start " + std::string(kDaemon) + ": " + daemon_.errorString().toStdString();
        return;
    }

    // pactl and the recorder below must get this environment, or they would ask the server this
    // process itself points at. The deadline is shared by both waits: when the daemon takes 3 s of
    // a 10 s timeout to answer, 7 s are left for the tone.
    const QProcessEnvironment clients = environment();
    QDeadlineTimer deadline(timeout);
    // What counts is that pactl succeeded, not what it printed: an optional holding an empty
    // string would also end the loop.
    while (!runControl({"info"}, clients)) {
        if (daemon_.state() != QProcess::Running || deadline.hasExpired()) {
            failure_ = daemon_.state() != QProcess::Running
                           ? "the sound server exited: "
                           : "the sound server did not answer within " +
                                 std::to_string(timeout.count()) + " ms: ";
            failure_ += daemon_.readAll().toStdString();
            return;
        }
        QThread::msleep(50);
    }

    // A fresh server takes a moment before its microphone hears the tone; recordings made
    // before that would start late.
    QProcess listener;
    listener.setProcessEnvironment(clients);
    // With --raw there is no file header, so the bytes are 16-bit samples from the first one on,
    // two bytes each in one channel.
    listener.start(kRecorder, {"--device", kMicrophone, "--format=s16le", "--rate=48000",
                               "--channels=1", "--latency-msec=20", "--raw"});
    bool heard = false;
    QByteArray bytes; // what the recorder gave, up to a whole sample
    // Each wait gets what is left of the deadline, at least 1 ms. A wait that brings no data ends
    // the loop with `heard` still false.
    while (!heard &&
           listener.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
        bytes += listener.readAllStandardOutput();
        qsizetype i = 0;
        // Only whole samples are read. Of 5 bytes, those at 0 to 3 make two samples and i stops at
        // 4; the fifth byte stays in `bytes` and is joined by the first byte of the next piece.
        for (; i + 1 < bytes.size() && !heard; i += 2) {
            std::int16_t sample;
            std::memcpy(&sample, bytes.constData() + i, sizeof sample);
            // One sample beyond about a quarter of full scale (8000 of 32768) is enough. std::abs
            // works on an int here, so -32768 does not overflow.
            heard = std::abs(sample) > 8000;
        }
        bytes.remove(0, i);
    }
    // The recorder would go on for ever, and while it is connected microphoneRecordings() would
    // count it as a recording of the test.
    listener.kill();
    listener.waitForFinished(5000);
    // The daemon may well be alive at this point; the failure text alone makes isRunning() false,
    // and the destructor still stops the process.
    if (!heard)
        failure_ = "the sound server's microphone did not hear the tone within " +
                   std::to_string(timeout.count()) + " ms: " + daemon_.readAll().toStdString();
}

// Runs after a failed start too, since the constructor returns instead of throwing. dir_ is
// declared before daemon_ and so is destroyed after it: the folder with the socket and script
// outlasts the process.
PulseAudioServer::~PulseAudioServer()
{
    stopProcess(daemon_);
}

bool PulseAudioServer::isRunning() const
{
    return failure_.empty() && daemon_.state() == QProcess::Running;
}

// Needs only dir_, so the constructor can call it before the daemon answers. The client
// configuration turns autospawn off; otherwise a client could start a server of its own once this
// one has gone, for example after shutDown().
QProcessEnvironment PulseAudioServer::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", "unix:" + socketPath(dir_));
    environment.insert("PULSE_CLIENTCONFIG", dir_.filePath("client.conf"));
    environment.insert("XDG_RUNTIME_DIR", dir_.filePath("runtime"));
    return environment;
}

// Static, because the child process that runs the test has no PulseAudioServer object, only the
// environment it was started with.
std::optional<std::string> PulseAudioServer::control(const QStringList &arguments)
{
    return runControl(arguments, QProcessEnvironment::systemEnvironment());
}

// Joins two listings by the source's index, as a recording stream names its source by number. With
// the source line "3, nocterra_test_microphone, ..." a stream line "7, 3, 12, ..." is counted. The
// steady listener records from the tone sink's monitor, another source, and so is not counted.
int PulseAudioServer::microphoneRecordings()
{
    // Lines of "index name driver format state" and "index source client driver format".
    const std::optional<std::string> sources = control({"list", "short", "sources"});
    const std::optional<std::string> outputs = control({"list", "short", "source-outputs"});
    if (!sources || !outputs)
        return -1;
    QString microphone;
    for (const QString &line : QString::fromStdString(*sources).split('\n')) {
        const QStringList fields = line.split('\t');
        // The text after the last newline is an empty line with a single field, hence the size
        // check before fields[1].
        if (fields.size() > 1 && fields[1] == kMicrophone)
            microphone = fields[0];
    }
    // After unplugMicrophone() the name is no longer listed: that gives -1, not 0, which stands
    // for a microphone nobody records from.
    if (microphone.isEmpty())
        return -1;
    int count = 0;
    for (const QString &line : QString::fromStdString(*outputs).split('\n')) {
        const QStringList fields = line.split('\t');
        if (fields.size() > 1 && fields[1] == microphone)
            ++count;
    }
    return count;
}

bool PulseAudioServer::setToneMuted(bool muted)
{
    // The sink is muted, not the source, so the microphone's own mute setting stays as it was.
    // Success is has_value(), since pactl prints nothing when this works.
    return control({"set-sink-mute", kToneSink, muted ? "1" : "0"}).has_value();
}

bool PulseAudioServer::unplugMicrophone()
{
    // Unloading by name removes each module of that name; the startup script loads just one, the
    // microphone.
    return control({"unload-module", "module-remap-source"}).has_value();
}

bool PulseAudioServer::shutDown()
{
    return control({"exit"}).has_value();
}

void rerunThisTestWithSoundServer(std::chrono::milliseconds timeout)
{
    if (!PulseAudioServer::installed())
        GTEST_SKIP() << PulseAudioServer::kDaemon << ", " << PulseAudioServer::kControl << " or "
                     << PulseAudioServer::kRecorder
                     << " is missing (scripts/install-deps installs pulseaudio and "
                        "pulseaudio-utils)";
    PulseAudioServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure();
    const ChildTestRun run = rerunThisTestInChild(server.environment(), timeout);
    // A crash says so: it is not a child that ran out of time (that output ends "killed after").
    ASSERT_TRUE(run.finished) << (run.crashed ? "the child process crashed:\n" : "") << run.output;
    if (run.skipped)
        GTEST_SKIP() << "skipped in the child process:\n" << run.output;
    EXPECT_EQ(run.exitCode, 0) << "the child process failed:\n" << run.output;
}
