#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

#include <mutex>
#include <vector>

// A stand-in for the desktop portal on a bus, for the ways a real one fails: it owns
// org.freedesktop.portal.Desktop on a connection of its own and answers the camera interface's
// calls the way it was made to. It records the name of every call it gets.
class StandInPortal : public QDBusVirtualObject {
    Q_OBJECT

public:
    enum class Behaviour {
        Silent,         // answers nothing, as a portal that hangs
        SilentOnAccess, // has a camera, but never answers AccessCamera
        WithoutCamera,  // a portal built without the camera interface (no PipeWire)
    };

    // On the bus at `address`.
    StandInPortal(const QString &address, Behaviour behaviour);
    ~StandInPortal() override;
    StandInPortal(const StandInPortal &) = delete;
    StandInPortal &operator=(const StandInPortal &) = delete;

    // Whether it owns the portal's name.
    bool isRunning() const { return owned_; }

    // The member names of the calls it got so far ("GetAll", "AccessCamera" …).
    std::vector<QString> calls() const;

    QString introspect(const QString &path) const override;
    // Runs on the connection's thread.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    Behaviour behaviour_;
    QDBusConnection connection_;
    bool owned_ = false;
    mutable std::mutex mutex_; // guards calls_
    std::vector<QString> calls_;
};
