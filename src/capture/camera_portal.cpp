#include "capture/camera_portal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDebug>
#include <QMetaObject>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr const char *kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char *kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char *kCameraInterface = "org.freedesktop.portal.Camera";
constexpr const char *kRequestInterface = "org.freedesktop.portal.Request";
constexpr const char *kPropertiesInterface = "org.freedesktop.DBus.Properties";
// Where the portal puts the Request object of a call: this, the caller's unique name without
// its ':' and with '_' for '.', then the call's handle_token.
constexpr const char *kRequestPathPrefix = "/org/freedesktop/portal/desktop/request/";

// Request::Response's codes.
constexpr uint kResponseSuccess = 0;
constexpr uint kResponseCancelled = 1;
constexpr uint kResponseOther = 2;

// Errors that mean the bus has no portal with the camera interface: the name is neither owned
// nor can it be started, or its owner has no such interface (a portal built without PipeWire).
bool meansNoPortal(const QString &error)
{
    static const QStringList names = {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
        QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
    };
    return names.contains(error) ||
           error.startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn.")) ||
           error.startsWith(QStringLiteral("org.freedesktop.systemd1."));
}

bool isTimeout(const QString &error)
{
    return error == QStringLiteral("org.freedesktop.DBus.Error.NoReply") ||
           error == QStringLiteral("org.freedesktop.DBus.Error.Timeout") ||
           error == QStringLiteral("org.freedesktop.DBus.Error.TimedOut");
}

// An error reply in one line: what was asked, then the error.
QString describe(const char *what, const QDBusMessage &error, std::chrono::milliseconds timeout)
{
    if (isTimeout(error.errorName()))
        return QStringLiteral("%1: the portal did not answer within %2 ms")
            .arg(QLatin1String(what))
            .arg(timeout.count());
    return QStringLiteral("%1: %2: %3")
        .arg(QLatin1String(what), error.errorName(), error.errorMessage());
}

// A handle_token no other request of this process uses: an object path element.
QString nextHandleToken()
{
    static std::uint64_t count = 0;
    return QStringLiteral("nocterra_camera_%1").arg(++count);
}

} // namespace

CameraPortal::CameraPortal(QObject *parent)
    : CameraPortal(QDBusConnection::sessionBus(), kCallTimeout, parent)
{
}

CameraPortal::CameraPortal(const QDBusConnection &bus, std::chrono::milliseconds callTimeout,
                           QObject *parent)
    : QObject(parent), bus_(std::make_unique<QDBusConnection>(bus)), callTimeout_(callTimeout)
{
    // A portal that leaves the bus (it crashed, the session ends) answers nothing more: the
    // request under way ends then, instead of waiting for a Response that never comes.
    portalWatcher_ = new QDBusServiceWatcher(QString::fromLatin1(kPortalService), *bus_,
                                             QDBusServiceWatcher::WatchForUnregistration, this);
    connect(portalWatcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (isRequesting())
            finish(Answer::Failed, QStringLiteral("the portal left the bus"));
    });
}

CameraPortal::~CameraPortal()
{
    stopListening(true);
}

void CameraPortal::requestAccess(Done done)
{
    if (isRequesting()) {
        const QString reason = QStringLiteral("a request is already under way");
        qWarning().noquote() << "cannot get camera access from the desktop portal: " + reason;
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done), reason] {
                done({Answer::Failed, {}, 0, reason});
            },
            Qt::QueuedConnection);
        return;
    }
    done_ = std::move(done);
    version_ = 0;
    const std::uint64_t number = ++requestNumber_;
    if (!bus_->isConnected()) {
        // Not before this returns.
        QMetaObject::invokeMethod(
            this,
            [this, number] {
                if (number == requestNumber_ && isRequesting())
                    finish(Answer::NoPortal, QStringLiteral("the bus is not connected"));
            },
            Qt::QueuedConnection);
        return;
    }
    // GetAll starts the portal where the bus can, and tells whether it has the camera
    // interface: an error, or no IsCameraPresent, when it has not.
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kPropertiesInterface, QStringLiteral("GetAll"));
    call << QString::fromLatin1(kCameraInterface);
    send(call, [this](const QDBusMessage &reply) { onProperties(reply); });
}

void CameraPortal::send(const QDBusMessage &call, std::function<void(const QDBusMessage &)> onReply)
{
    const std::uint64_t number = requestNumber_;
    auto *watcher =
        new QDBusPendingCallWatcher(bus_->asyncCall(call, int(callTimeout_.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, number, onReply = std::move(onReply)](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                if (number == requestNumber_ && isRequesting())
                    onReply(finished->reply());
            });
}

void CameraPortal::onProperties(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString reason = describe("read the camera properties", reply, callTimeout_);
        finish(meansNoPortal(reply.errorName()) ? Answer::NoPortal : Answer::Failed, reason);
        return;
    }
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    if (!properties.contains(QStringLiteral("IsCameraPresent"))) {
        finish(Answer::NoPortal, QStringLiteral("the portal has no camera interface"));
        return;
    }
    version_ = properties.value(QStringLiteral("version")).toUInt();
    if (!properties.value(QStringLiteral("IsCameraPresent")).toBool()) {
        finish(Answer::NoCamera);
        return;
    }
    if (!(bus_->connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
        finish(Answer::Failed,
               QStringLiteral("the bus cannot pass the PipeWire remote's file descriptor"));
        return;
    }
    accessCamera();
}

void CameraPortal::accessCamera()
{
    const QString token = nextHandleToken();
    const QString sender = bus_->baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    if (!listenToRequest(QLatin1String(kRequestPathPrefix) + sender + QLatin1Char('/') + token))
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kCameraInterface, QStringLiteral("AccessCamera"));
    call << QVariantMap{{QStringLiteral("handle_token"), token}};
    send(call, [this](const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            finish(Answer::Failed, describe("ask for camera access", reply, callTimeout_));
            return;
        }
        // A portal older than handle_token puts the Request elsewhere; its Response cannot have
        // come before the path was known.
        const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
        if (path != requestPath_)
            listenToRequest(path);
    });
}

void CameraPortal::onResponse(uint response, const QVariantMap &results)
{
    Q_UNUSED(results);
    if (!isRequesting())
        return;
    // The Request object is gone once it has answered: nothing to close.
    stopListening(false);
    switch (response) {
    case kResponseSuccess:
        openRemote();
        return;
    case kResponseCancelled:
    case kResponseOther:
        finish(Answer::Denied);
        return;
    default:
        finish(Answer::Failed,
               QStringLiteral("the portal answered the access request with %1").arg(response));
    }
}

void CameraPortal::openRemote()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kCameraInterface, QStringLiteral("OpenPipeWireRemote"));
    call << QVariantMap();
    send(call, [this](const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // Access taken back between the answer and this call.
            if (reply.errorName() == QStringLiteral("org.freedesktop.portal.Error.NotAllowed")) {
                finish(Answer::Denied);
                return;
            }
            finish(Answer::Failed, describe("open the PipeWire remote", reply, callTimeout_));
            return;
        }
        // The descriptor in the message is closed with its last copy: keep one of our own.
        const auto received = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().value(0));
        if (!received.isValid()) {
            finish(Answer::Failed, QStringLiteral("the portal gave no PipeWire remote"));
            return;
        }
        UniqueFd remote = UniqueFd::copyOf(received.fileDescriptor());
        if (!remote.isValid()) {
            const int error = errno;
            finish(Answer::Failed, QStringLiteral("cannot keep the PipeWire remote: ") +
                                       QString::fromLocal8Bit(std::strerror(error)));
            return;
        }
        finish({Answer::Granted, std::move(remote), version_, {}});
    });
}

bool CameraPortal::listenToRequest(const QString &path)
{
    stopListening(false);
    if (!bus_->connect(QString::fromLatin1(kPortalService), path,
                       QString::fromLatin1(kRequestInterface), QStringLiteral("Response"), this,
                       SLOT(onResponse(uint, QVariantMap)))) {
        finish(Answer::Failed, QStringLiteral("cannot listen to the access request at ") + path +
                                   QStringLiteral(": ") + bus_->lastError().message());
        return false;
    }
    requestPath_ = path;
    return true;
}

void CameraPortal::stopListening(bool closeRequest)
{
    if (requestPath_.isEmpty())
        return;
    const QString path = std::exchange(requestPath_, QString());
    bus_->disconnect(QString::fromLatin1(kPortalService), path,
                     QString::fromLatin1(kRequestInterface), QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
    // An unanswered request's dialog would stay open for nobody: the portal closes it. The
    // call may come before the portal has made the Request; its error does not matter.
    if (closeRequest && bus_->isConnected()) {
        QDBusMessage close = QDBusMessage::createMethodCall(kPortalService, path, kRequestInterface,
                                                            QStringLiteral("Close"));
        close.setAutoStartService(false);
        bus_->send(close);
    }
}

void CameraPortal::finish(Answer answer, QString reason)
{
    finish({answer, {}, version_, std::move(reason)});
}

void CameraPortal::finish(Outcome outcome)
{
    stopListening(true);
    ++requestNumber_; // late replies of this request are left unread
    if (outcome.answer == Answer::Failed)
        qWarning().noquote() << "cannot get camera access from the desktop portal: " +
                                    outcome.reason;
    // The callback may end this object: nothing of it is touched after the call.
    Done done = std::move(done_);
    done_ = nullptr;
    done(std::move(outcome));
}
