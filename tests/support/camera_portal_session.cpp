/*
 * Brings up three processes on the session bus in turn: the permission store, a Python access
 * dialog and the portal. Each must own its bus name before the next one starts, and one deadline
 * covers them all. The first step that fails leaves its reason in failure_ and ends the
 * constructor, so an empty failure_ means that the whole start succeeded. The dialog reports on
 * its standard output, one line per event with a tab after the event's name; these bytes gather in
 * dialogLines_, from which the event lists and output() are drawn.
 */
#include "support/camera_portal_session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include "support/stop_process.h"

namespace {

constexpr const char *kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char *kPermissionStoreName = "org.freedesktop.impl.portal.PermissionStore";
// Has to equal DBusName in kPortalFile: the script is told to take this name, while the portal
// calls the one in the file.
constexpr const char *kDialogName = "org.freedesktop.impl.portal.desktop.nocterratest";
constexpr const char *kDialogScript = NOCTERRA_TEST_SUPPORT_DIR "/access_dialog_backend.py";
constexpr const char *kDesktop = "test";

// The portal implementation file that names the dialog as the Access back end of `kDesktop`.
constexpr const char *kPortalFile = R"([portal]
DBusName=org.freedesktop.impl.portal.desktop.nocterratest
Interfaces=org.freedesktop.impl.portal.Access;
UseIn=test
)";

bool hasOwner(const char *name)
{
    const QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(QString::fromLatin1(name));
}

// Starts `process` and waits until `name` has an owner on the bus; false when it ended first or
// `deadline` passed.
bool startAndWaitForName(QProcess &process, const QString &program, const QStringList &arguments,
                         const char *name, const QDeadlineTimer &deadline)
{
    // A program that cannot be executed is NotRunning after waitForStarted(), so the loop below
    // gives up on its first turn instead of using up the deadline.
    process.start(program, arguments);
    process.waitForStarted(5000);
    while (!hasOwner(name)) {
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

std::string CameraPortalSession::missing()
{
    for (const char *program : {kPortal, kPermissionStore, kPython}) {
        if (!QFileInfo(program).isExecutable())
            return std::string(program) + " is not installed";
    }
    // Tries the imports in a throwaway interpreter: a failed import ends Python with a non-zero
    // exit code.
    QProcess probe;
    probe.start(kPython, {"-c", "import dbus, dbus.service, dbus.mainloop.glib; "
                                "from gi.repository import GLib"});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        return "python3-dbus or python3-gi is not installed";
    return {};
}

CameraPortalSession::CameraPortalSession() : CameraPortalSession(Dialog{})
{
}

CameraPortalSession::CameraPortalSession(Dialog dialog, std::chrono::milliseconds timeout)
{
    if (const std::string reason = missing(); !reason.empty()) {
        failure_ = reason;
        return;
    }
    if (!QDBusConnection::sessionBus().isConnected()) {
        failure_ = "there is no session bus";
        return;
    }
    QFile portalFile(dir_.filePath("nocterratest.portal"));
    if (!dir_.isValid() || !portalFile.open(QIODevice::WriteOnly) ||
        portalFile.write(kPortalFile) < 0) {
        failure_ = "cannot write the portal file into " + dir_.path().toStdString();
        return;
    }
    // Closing flushes QFile's buffer, so the portal finds the whole text when it starts.
    portalFile.close();

    // Shared by the three waits: of the default 15 s, a store that takes 4 s leaves 11 s for the
    // dialog and the portal together.
    QDeadlineTimer deadline(timeout);
    permissionStore_.setProcessChannelMode(QProcess::MergedChannels);
    if (!startAndWaitForName(permissionStore_, kPermissionStore, {"--replace"},
                             kPermissionStoreName, deadline)) {
        failure_ = "the permission store did not come up: " + output();
        return;
    }
    // The dialog's channels stay apart, unlike the other two processes', so that its error
    // messages cannot land among the event lines. The answer travels as its number: Deny with a
    // delay of 300 ms becomes "--answer 2 --delay-ms 300".
    if (!startAndWaitForName(dialog_, kPython,
                             {kDialogScript, "--name", kDialogName, "--answer",
                              QString::number(int(dialog.answer)), "--delay-ms",
                              QString::number(dialog.delay.count())},
                             kDialogName, deadline)) {
        failure_ = "the access dialog did not come up: " + output();
        return;
    }
    // Must be set before the portal starts. It makes the portal look for portal files in dir_ and,
    // as "test" matches UseIn there, choose the dialog for Access.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DESKTOP_PORTAL_DIR", dir_.path());
    environment.insert("XDG_CURRENT_DESKTOP", kDesktop);
    portal_.setProcessEnvironment(environment);
    portal_.setProcessChannelMode(QProcess::MergedChannels);
    if (!startAndWaitForName(portal_, kPortal, {"--replace", "--verbose"}, kPortalName, deadline)) {
        failure_ = "the portal did not come up: " + output();
        return;
    }
}

CameraPortalSession::~CameraPortalSession()
{
    // In reverse of the start order, so the portal does not outlive the back ends it calls.
    stopProcess(portal_);
    stopProcess(dialog_);
    stopProcess(permissionStore_);
}

bool CameraPortalSession::isRunning() const
{
    // failure_ stays empty after stopPortal(), so the process states have to be asked too.
    return failure_.empty() && portal_.state() == QProcess::Running &&
           dialog_.state() == QProcess::Running && permissionStore_.state() == QProcess::Running;
}

std::vector<std::string> CameraPortalSession::dialogs()
{
    return events("asked");
}

std::vector<std::string> CameraPortalSession::closedDialogs()
{
    return events("closed");
}

std::vector<std::string> CameraPortalSession::events(const std::string &event)
{
    // Output is added and not taken away, so each call goes through the whole history and returns
    // earlier events again. "asked", a tab and "org.example.App" give "org.example.App"; nothing
    // after the tab gives "".
    dialogLines_ += dialog_.readAllStandardOutput();
    std::vector<std::string> found;
    const QByteArray prefix = QByteArray::fromStdString(event) + '\t';
    for (const QByteArray &line : dialogLines_.split('\n')) {
        if (line.startsWith(prefix))
            found.push_back(line.mid(prefix.size()).toStdString());
    }
    return found;
}

bool CameraPortalSession::setStoredPermission(bool allowed)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPermissionStoreName, "/org/freedesktop/impl/portal/PermissionStore",
        "org.freedesktop.impl.portal.PermissionStore", "SetPermission");
    // The devices table, made if missing; the camera; apps outside a sandbox have the empty id.
    call << QString("devices") << true << QString("camera") << QString()
         << QStringList{allowed ? "yes" : "no"};
    // Blocks for up to 5 s. An error reply, a time-out or a lost connection gives a message of
    // another type, hence false.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000).type() ==
           QDBusMessage::ReplyMessage;
}

void CameraPortalSession::stopPortal()
{
    stopProcess(portal_);
}

std::string CameraPortalSession::output()
{
    // QProcess hands out each byte once, so the event lines are saved in dialogLines_ before they
    // are printed and later dialogs() calls still find them. The other streams are used up: a
    // second call shows just what came since.
    dialogLines_ += dialog_.readAllStandardOutput();
    return "\n[permission store]\n" + permissionStore_.readAll().toStdString() +
           "\n[access dialog]\n" + dialogLines_.toStdString() +
           dialog_.readAllStandardError().toStdString() + "\n[portal]\n" +
           portal_.readAll().toStdString();
}
