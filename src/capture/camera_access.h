#pragma once

#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "capture/camera_portal.h"
#include "capture/unique_fd.h"

class QDBusConnection;

// Whether this app may use cameras, one answer for the whole process, and the way to them.
//
// Where the XDG desktop portal offers its camera interface (GNOME and KDE desktops; the only way
// out of a Flatpak sandbox), request() asks it: the desktop asks the user, or answers from their
// privacy settings, and hands over a PipeWire remote through which PipeWire camera sources
// connect. Without a portal, access is granted at once and sources connect to the user's
// PipeWire daemon directly.
//
// request() and forget() run on the main thread, which never waits for the user; the readers
// run on any thread. A camera's delivery thread that needs the answer waits in
// waitUntilDecided() while the user is still answering the desktop's dialog.
class CameraAccess {
public:
    enum class State {
        Undecided, // not asked yet, or the user is still answering
        Granted,   // through the portal's remote, or directly where there is no portal
        Denied,    // the user said no or cancelled, or their privacy settings say no
        NoCamera,  // the portal sees no camera on the machine
        Failed,    // the portal failed or did not answer in time; request() asks again
    };
    // Runs on the main thread with the state decided.
    using Decided = std::function<void(State state)>;

    // What the camera screen says when there is no access (untranslated: userMessage()
    // translates them in the context "CameraAccess").
    static constexpr const char *kDeniedMessage = QT_TRANSLATE_NOOP(
        "CameraAccess",
        "Nocterra may not use the camera. You can allow it in your system's privacy settings.");
    static constexpr const char *kNoCameraMessage =
        QT_TRANSLATE_NOOP("CameraAccess", "No camera found.");
    static constexpr const char *kFailedMessage = QT_TRANSLATE_NOOP(
        "CameraAccess", "Nocterra cannot reach the camera through the system's camera service.");

    // The process's access, made at its first use and never destroyed: a camera's delivery
    // thread may read it until the process ends.
    static CameraAccess &shared();

    // Undecided; each call to the portal must be answered within `callTimeout`.
    explicit CameraAccess(std::chrono::milliseconds callTimeout = CameraPortal::kCallTimeout);
    // A request under way ends unheard.
    ~CameraAccess();
    CameraAccess(const CameraAccess &) = delete;
    CameraAccess &operator=(const CameraAccess &) = delete;

    // Decides the access, through the portal on the session bus (or on `bus`), and tells
    // `decided` once, never before this returns. Undecided or Failed: asks the portal, one
    // request for every caller while it runs. Otherwise the decision stands until forget().
    void request(Decided decided);
    void request(const QDBusConnection &bus, Decided decided);

    // Drops the decision and the portal's remote, so that the next request() asks the portal
    // again (the user has changed their privacy settings, or plugged a camera in). Sources
    // already connected keep their connection. Does nothing while a request runs.
    void forget();

    // Any thread.
    State state() const;
    // Any thread. For the camera screen: why the camera cannot be used, in one sentence
    // (kDeniedMessage, kNoCameraMessage, kFailedMessage); empty when granted or undecided.
    QString userMessage() const;
    // Any thread. For a PipeWire camera source's connection, a descriptor that the caller owns
    // (pw_context_connect_fd takes it over): a new copy of the portal's remote at each call, or
    // -1 to connect to the PipeWire daemon directly. None when the app may not use cameras
    // (not granted): the source must not connect, and userMessage() says why.
    std::optional<int> newRemoteFd() const;
    // Any thread but the main one, whose event loop brings the answer: waits until the state is
    // no longer Undecided, or until `stop` is requested, and returns the state then.
    State waitUntilDecided(std::stop_token stop) const;

private:
    void decide(CameraPortal::Outcome outcome);

    std::chrono::milliseconds callTimeout_;
    mutable std::mutex mutex_; // guards state_, remote_ and direct_
    mutable std::condition_variable_any decided_;
    State state_ = State::Undecided;
    UniqueFd remote_;     // Granted through the portal: its PipeWire remote
    bool direct_ = false; // Granted without a portal: connect to the daemon directly
    // Main thread only: the request under way (none when none runs), those who wait for it,
    // and since when it runs.
    std::unique_ptr<CameraPortal> portal_;
    std::vector<Decided> waiting_;
    QElapsedTimer asking_;
};
