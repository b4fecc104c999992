#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "capture/unique_fd.h"

class QDBusConnection;
class QDBusMessage;
class QDBusServiceWatcher;

// The XDG desktop portal's camera (org.freedesktop.portal.Camera), by which sandboxed apps
// reach cameras: the desktop asks the user (or answers from its privacy settings) and hands the
// app a PipeWire remote that shows it the cameras only.
//
// A request goes through these steps, each answered by the portal asynchronously:
// 1. its camera properties (the portal is on the bus, or can be started there, and has the
//    camera interface; IsCameraPresent and version),
// 2. AccessCamera with a handle_token of ours, whose answer comes as the Response signal of the
//    Request object the portal makes for it; the signal is listened to on the path the portal
//    will use before the call, so that an answer from the settings is not missed,
// 3. OpenPipeWireRemote, whose file descriptor the outcome owns.
//
// Main thread only. Nothing blocks: calls return at once and the outcome comes to a callback on
// the main thread, never before the call returns. Each call to the portal must be answered
// within a time limit, so that a portal that hangs ends the request as failed; the user's
// answer in the access dialog has no limit. A request whose object goes before it ends never
// calls back, and its access dialog is closed.
class CameraPortal : public QObject {
    Q_OBJECT

public:
    // How long the portal may take to answer one call (not the user's answer).
    static constexpr std::chrono::milliseconds kCallTimeout{10000};

    enum class Answer {
        Granted,  // `remote` is the PipeWire remote
        Denied,   // the user said no or cancelled, or their privacy settings say no
        NoCamera, // the portal sees no camera on the machine
        NoPortal, // no portal with the camera interface on the bus: use PipeWire directly
        Failed,   // the portal failed or did not answer in time
    };

    struct Outcome {
        Answer answer = Answer::Failed;
        // Granted: the remote, for pw_context_connect_fd; none otherwise.
        UniqueFd remote;
        // The portal's camera interface version; 0 without one.
        unsigned version = 0;
        // NoPortal, Failed: why, in one line for the log; empty otherwise.
        QString reason;
    };
    using Done = std::function<void(Outcome outcome)>;

    // The portal on the session bus.
    explicit CameraPortal(QObject *parent = nullptr);
    // The portal on `bus`, each of its calls answered within `callTimeout`.
    explicit CameraPortal(const QDBusConnection &bus,
                          std::chrono::milliseconds callTimeout = kCallTimeout,
                          QObject *parent = nullptr);
    // Closes the access dialog of a request under way.
    ~CameraPortal() override;

    // Asks for access to the cameras and, when granted, opens the PipeWire remote; `done` hears
    // the outcome once. Failed is logged ("cannot get camera access from the desktop portal:
    // <reason>"). One request at a time: another while one runs is refused (Failed).
    void requestAccess(Done done);

    bool isRequesting() const { return static_cast<bool>(done_); }

private slots:
    // The Response signal of the AccessCamera request.
    void onResponse(uint response, const QVariantMap &results);

private:
    // Sends `call` and gives its reply (or error) to `onReply`, unless the request has ended
    // by then.
    void send(const QDBusMessage &call, std::function<void(const QDBusMessage &)> onReply);
    void onProperties(const QDBusMessage &reply);
    void accessCamera();
    void openRemote();
    // Listens to the Response signal of the Request object at `path` (no longer to another);
    // false, and the request failed, when it cannot.
    bool listenToRequest(const QString &path);
    // Stops listening to the Request object, and with `closeRequest` asks the portal to close
    // it (and its dialog).
    void stopListening(bool closeRequest);
    void finish(Answer answer, QString reason = {});
    void finish(Outcome outcome);

    std::unique_ptr<QDBusConnection> bus_;
    std::chrono::milliseconds callTimeout_;
    QDBusServiceWatcher *portalWatcher_ = nullptr; // child: the portal leaving the bus
    // The request under way: its callback (empty when none runs), its number (replies to an
    // ended request carry an older one), the Request object listened to, and the version read.
    Done done_;
    std::uint64_t requestNumber_ = 0;
    QString requestPath_;
    unsigned version_ = 0;
};
