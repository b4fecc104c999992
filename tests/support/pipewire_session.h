#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <opencv2/core/types.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PrivateBus;

// A private desktop session's camera stack for one test, as Linux phones and desktops run it: a
// session bus, the PipeWire daemon and its session manager (WirePlumber, which links streams to
// cameras), on a runtime folder and home of their own, so that nothing of the user's session is
// seen or disturbed. Cameras are VirtualCamera objects made in the session.
//
// libpipewire and Qt's D-Bus find the session through the environment when they are first used:
// a process that should use it must have environment() from its start (see rerun_in_child.h).
// The processes are stopped when the object goes.
class PipeWireSession {
public:
    static constexpr const char *kDaemon = "/usr/bin/pipewire";
    static constexpr const char *kSessionManager = "/usr/bin/wireplumber";
    static constexpr const char *kDump = "/usr/bin/pw-dump";
    static constexpr const char *kGstLaunch = "/usr/bin/gst-launch-1.0";

    // Whether the daemon, the session manager, pw-dump and GStreamer's pipewiresink are
    // installed.
    static bool installed();

    // Starts the bus, the daemon and the session manager, and waits, at most `timeout`, until
    // the session manager has joined the daemon.
    explicit PipeWireSession(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    ~PipeWireSession();
    PipeWireSession(const PipeWireSession &) = delete;
    PipeWireSession &operator=(const PipeWireSession &) = delete;

    bool isRunning() const;
    // Why the session did not come up, with what its processes printed; empty when it runs.
    const std::string &failure() const { return failure_; }

    // The environment of this process pointed at this session only: XDG_RUNTIME_DIR and
    // PIPEWIRE_RUNTIME_DIR, HOME and the XDG folders, DBUS_SESSION_BUS_ADDRESS; no display.
    QProcessEnvironment environment() const;
    // A folder of the session's own, for files a test or its helpers need.
    QString scratch() const;
    // What the daemon and the session manager printed so far.
    std::string output();

private:
    QTemporaryDir dir_;
    std::unique_ptr<PrivateBus> bus_;
    QProcess daemon_;
    QProcess sessionManager_;
    std::string failure_;
};

// In a test's parent process: starts a private PipeWire session, runs the current test again in
// a child process that uses it (waiting at most `timeout`), and passes on the child's result.
// Skips the test where PipeWire, WirePlumber or GStreamer's PipeWire elements are missing.
void rerunThisTestInPipeWireSession(std::chrono::milliseconds timeout);

// A camera in the PipeWire session this process's environment names: GStreamer's test source
// into pipewiresink, a Video/Source node with the role Camera, as a webcam or a phone's sensor
// appears to applications. The camera goes (its node is removed, as when it is unplugged) when
// the object goes or remove() is called.
class VirtualCamera {
public:
    struct Setup {
        std::string name = "TestCam"; // its node.name
        std::string description;      // its node.description; none: left out
        std::string format = "YUY2";  // a GStreamer raw format (YUY2, NV12, I420, RGBx,
                                      // BGRx, RGB …) or "MJPG" for JPEG frames
        cv::Size size{1280, 720};
        int framesPerSecond = 30;
        // videotestsrc's picture: "smpte" (colour bars), or a solid colour given as 0xRRGGBB in
        // `colour`.
        std::string pattern = "smpte";
        std::uint32_t colour = 0;
        // Further node properties, e.g. {"api.libcamera.rotation", "90"},
        // {"api.libcamera.location", "front"}.
        std::map<std::string, std::string> properties;
    };

    // Starts the camera and waits, at most `timeout`, until its node is listed.
    explicit VirtualCamera(Setup setup,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~VirtualCamera();
    VirtualCamera(const VirtualCamera &) = delete;
    VirtualCamera &operator=(const VirtualCamera &) = delete;

    bool isRunning() const;
    // Why the camera did not come up, with what GStreamer printed; empty when it runs.
    const std::string &failure() const { return failure_; }
    const Setup &setup() const { return setup_; }
    // Removes the camera and waits, at most 5 s, until its node is gone.
    void remove();

private:
    Setup setup_;
    QProcess pipeline_;
    std::string failure_;
};

// The node.name of every Video/Source node in the session this process's environment names, in
// the daemon's order; none when the daemon cannot be asked.
std::optional<std::vector<std::string>> pipeWireVideoSources();
