#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <string>

// A private PulseAudio sound server for one test, in a temporary folder, whose only microphone
// (the default input) hears a steady sine tone. The tone is played into a null sink whose monitor
// is remapped to an ordinary source, since Qt Multimedia offers no monitor as an input; unlike
// the sine source module, that source hands out its sound in pieces of some 50 ms as it runs,
// from the start of a recording on, as a microphone does.
//
// Qt Multimedia connects to the sound server once per process, when it is first used: a process
// that should use this server must have environment() from its start (see rerun_in_child.h).
// The daemon is killed when the object goes.
class PulseAudioServer {
public:
    static constexpr const char *kDaemon = "/usr/bin/pulseaudio";
    static constexpr const char *kControl = "/usr/bin/pactl";
    static constexpr const char *kRecorder = "/usr/bin/parec";
    static constexpr int kToneHz = 440;
    static constexpr const char *kMicrophone = "nocterra_test_microphone";

    // Whether the daemon and its control and recording programs are installed.
    static bool installed();

    // Starts the daemon and waits, at most `timeout`, until it answers and its microphone hears
    // the tone.
    explicit PulseAudioServer(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer &) = delete;
    PulseAudioServer &operator=(const PulseAudioServer &) = delete;

    bool isRunning() const;
    // Why the daemon did not come up, with what it printed; empty when it runs.
    const std::string &failure() const { return failure_; }

    // The environment of this process, pointed at this server only (PULSE_SERVER, and a runtime
    // folder, home and client configuration of its own so that no other server is found or
    // started).
    QProcessEnvironment environment() const;

    // --- calls on the server that the environment of this process points at ---
    // Runs pactl with `arguments`; its output, or none when it failed or took more than 5 s.
    static std::optional<std::string> control(const QStringList &arguments);
    // Mutes or unmutes the tone; the microphone goes on delivering sound (silence while muted).
    static bool setToneMuted(bool muted);
    // How many streams record from the microphone; -1 when the server cannot be asked.
    static int microphoneRecordings();
    // Removes the microphone, as when it is unplugged; the server goes on.
    static bool unplugMicrophone();
    // Makes the server exit, as when the sound system goes away under a running program.
    static bool shutDown();

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    std::string failure_;
};

// In a test's parent process: starts a private sound server, runs the current test again in a
// child process that uses it (waiting at most `timeout`), and passes on the child's result.
// Skips the test without PulseAudio.
void rerunThisTestWithSoundServer(std::chrono::milliseconds timeout);
