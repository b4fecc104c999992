/*
 * Settles whether the program may use the camera by asking the desktop portal, and hands out
 * connections to PipeWire once it may. request() starts a question or joins the one running;
 * decide() takes the answer, publishes it, wakes blocked threads and then runs the queued
 * callbacks. state_, remote_ and direct_ are shared between threads under mutex_, while portal_,
 * waiting_ and asking_ are used without it and belong to the main thread. An answer other than a
 * failure stays in force until forget().
 */
#include "capture/camera_access.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

CameraAccess &CameraAccess::shared()
{
    // Allocated once and not deleted, so threads still running at exit do not meet a destroyed
    // object.
    static CameraAccess *const access = new CameraAccess;
    return *access;
}

CameraAccess::CameraAccess(std::chrono::milliseconds callTimeout) : callTimeout_(callTimeout)
{
}

CameraAccess::~CameraAccess() = default;

void CameraAccess::request(Decided decided)
{
    request(QDBusConnection::sessionBus(), std::move(decided));
}

void CameraAccess::request(const QDBusConnection &bus, Decided decided)
{
    Q_ASSERT(onMainThread());
    const State now = state();
    // Granted, Denied and NoCamera are answered from memory, but through the event loop, so the
    // callback does not run inside request(). Undecided and Failed go on to ask the portal.
    if (!portal_ && now != State::Undecided && now != State::Failed) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [decided = std::move(decided), now] { decided(now); },
            Qt::QueuedConnection);
        return;
    }
    waiting_.push_back(std::move(decided));
    // A question is already running, and its answer will serve this caller too.
    if (portal_)
        return;
    {
        const std::lock_guard lock(mutex_);
        // Clears an earlier Failed, so that waitUntilDecided() waits for the new answer instead of
        // returning the old one.
        state_ = State::Undecided;
    }
    asking_.start();
    portal_ = std::make_unique<CameraPortal>(bus, callTimeout_);
    // portal_ and waiting_ are filled before this call because decide() uses both.
    portal_->requestAccess([this](CameraPortal::Outcome outcome) { decide(std::move(outcome)); });
}

void CameraAccess::decide(CameraPortal::Outcome outcome)
{
    // The portal is inside its callback: it goes once that has returned.
    portal_.release()->deleteLater();
    const qint64 milliseconds = asking_.elapsed();
    State state = State::Failed;
    bool direct = false;
    switch (outcome.answer) {
    case CameraPortal::Answer::Granted:
        state = State::Granted;
        qInfo().noquote() << QStringLiteral(
                                 "camera access granted by the desktop portal (in %1 ms)")
                                 .arg(milliseconds);
        break;
    case CameraPortal::Answer::NoPortal:
        // No portal counts as granted; direct_ then makes newRemoteFd() return -1 instead of a
        // descriptor.
        state = State::Granted;
        direct = true;
        qInfo().noquote() << "no camera portal (" + outcome.reason +
                                 "): connecting to PipeWire directly";
        break;
    case CameraPortal::Answer::Denied:
        state = State::Denied;
        qInfo().noquote() << QStringLiteral("camera access denied by the desktop portal (in %1 ms)")
                                 .arg(milliseconds);
        break;
    case CameraPortal::Answer::NoCamera:
        state = State::NoCamera;
        qInfo().noquote() << "the desktop portal sees no camera";
        break;
    case CameraPortal::Answer::Failed:
        break; // the portal has said why
    }
    {
        // The three fields change under one lock, so a thread that sees Granted also sees the
        // remote that goes with it.
        const std::lock_guard lock(mutex_);
        state_ = state;
        remote_ = std::move(outcome.remote);
        direct_ = direct;
    }
    decided_.notify_all();
    // The list is emptied before the calls: a callback that asks again after a failure adds to a
    // fresh list, not the one being walked. The lock is free by now, so callbacks may call state()
    // or newRemoteFd().
    for (const Decided &decided : std::exchange(waiting_, {}))
        decided(state);
}

void CameraAccess::forget()
{
    Q_ASSERT(onMainThread());
    // A running question is left alone, and its answer will still be recorded.
    if (portal_)
        return;
    const std::lock_guard lock(mutex_);
    state_ = State::Undecided;
    remote_.reset();
    direct_ = false;
}

CameraAccess::State CameraAccess::state() const
{
    const std::lock_guard lock(mutex_);
    return state_;
}

QString CameraAccess::userMessage() const
{
    switch (state()) {
    case State::Undecided:
    case State::Granted:
        // Empty means there is nothing to report, which covers Undecided as well as Granted.
        return {};
    case State::Denied:
        return QCoreApplication::translate("CameraAccess", kDeniedMessage);
    case State::NoCamera:
        return QCoreApplication::translate("CameraAccess", kNoCameraMessage);
    case State::Failed:
        return QCoreApplication::translate("CameraAccess", kFailedMessage);
    }
    return {};
}

std::optional<int> CameraAccess::newRemoteFd() const
{
    const std::lock_guard lock(mutex_);
    if (state_ != State::Granted)
        return std::nullopt;
    if (direct_)
        return -1;
    // remote_ is kept for later calls; each caller gets a copy of its own and has to close it.
    UniqueFd copy = remote_.duplicate();
    if (!copy.isValid()) {
        // Saved first, since the logging calls may overwrite errno.
        const int error = errno;
        qWarning().noquote() << "cannot copy the camera portal's PipeWire remote: " +
                                    QString::fromLocal8Bit(std::strerror(error));
        return std::nullopt;
    }
    return copy.release();
}

CameraAccess::State CameraAccess::waitUntilDecided(std::stop_token stop) const
{
    std::unique_lock lock(mutex_);
    // Failed ends the wait too; a stop request ends it with Undecided. This starts no question
    // itself, and it must not block the main thread, where request() has to run.
    decided_.wait(lock, stop, [this] { return state_ != State::Undecided; });
    return state_;
}
