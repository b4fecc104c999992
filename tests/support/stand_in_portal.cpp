/*
 * Plays a failing portal on a bus: it stays silent, answers only GetAll, or returns an error to
 * every call. The constructor opens a connection, registers the object and claims the service
 * name; from then on handleMessage records each call's member name before choosing a reply. The
 * mutex lets calls() copy that list from another thread.
 */
#include "support/stand_in_portal.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace {

constexpr const char *kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char *kPortalPath = "/org/freedesktop/portal/desktop";

QString nextConnectionName()
{
    // Qt hands back the existing connection when a name is reused, so each instance needs a fresh
    // one.
    static int count = 0;
    return QStringLiteral("stand-in portal %1").arg(++count);
}

} // namespace

StandInPortal::StandInPortal(const QString &address, Behaviour behaviour)
    : behaviour_(behaviour),
      connection_(QDBusConnection::connectToBus(address, nextConnectionName()))
{
    // The object goes up before the name, so a client that sees the name also finds the object.
    owned_ = connection_.isConnected() && connection_.registerVirtualObject(kPortalPath, this) &&
             connection_.registerService(kPortalName);
}

StandInPortal::~StandInPortal()
{
    connection_.unregisterObject(kPortalPath);
    QDBusConnection::disconnectFromBus(connection_.name());
}

std::vector<QString> StandInPortal::calls() const
{
    const std::lock_guard lock(mutex_);
    return calls_;
}

QString StandInPortal::introspect(const QString &) const
{
    return {};
}

bool StandInPortal::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    {
        const std::lock_guard lock(mutex_);
        calls_.push_back(message.member());
    }
    const bool properties = message.member() == QStringLiteral("GetAll");
    switch (behaviour_) {
    case Behaviour::Silent:
        // Returning false instead would make Qt send an error reply, and the caller would not be
        // left waiting.
        return true; // taken, never answered
    case Behaviour::SilentOnAccess:
        if (properties)
            connection.send(message.createReply(
                QVariant::fromValue(QVariantMap{{"IsCameraPresent", true}, {"version", 1u}})));
        return true;
    case Behaviour::WithoutCamera:
        // What GDBus answers for an interface the object does not have.
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                     QStringLiteral("No such interface \"%1\"")
                                         .arg(message.arguments().value(0).toString())));
        return true;
    }
    return false;
}
