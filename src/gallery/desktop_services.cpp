#include "gallery/desktop_services.h"

#include <QClipboard>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QVariantMap>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char *kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char *kOpenUriInterface = "org.freedesktop.portal.OpenURI";
constexpr const char *kFileManagerService = "org.freedesktop.FileManager1";
constexpr const char *kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr const char *kFileManagerInterface = "org.freedesktop.FileManager1";
// The list of copied files that GNOME's and other file managers paste: "copy" and the URIs.
constexpr const char *kCopiedFilesType = "x-special/gnome-copied-files";

// The file's absolute path when it is a file (after links), else empty.
QString existingFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

// A read-only descriptor of the regular file at `path` for handing to another process; invalid
// (with the reason logged) when it cannot be opened. It never blocks: a FIFO put in the file's
// place is opened without waiting for a writer and then refused.
QDBusUnixFileDescriptor readOnlyDescriptor(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        qWarning().noquote() << "cannot open " + path + ": " +
                                    QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        qWarning().noquote() << "cannot open " + path + ": not a regular file";
        ::close(fd);
        return {};
    }
    QDBusUnixFileDescriptor descriptor;
    descriptor.giveFileDescriptor(fd);
    return descriptor;
}

} // namespace

DesktopServices::DesktopServices(QObject *parent) : QObject(parent)
{
}

DesktopServices::DesktopServices(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus_(bus)
{
}

DesktopServices::~DesktopServices() = default;

QDBusConnection &DesktopServices::bus()
{
    if (!bus_)
        bus_ = QDBusConnection::sessionBus();
    return *bus_;
}

void DesktopServices::openWith(const QString &path, Done done)
{
    const QString file = existingFile(path);
    if (file.isEmpty()) {
        done(tr("Cannot open the file: it is no longer there"));
        return;
    }
    const QUrl fallback = QUrl::fromLocalFile(file);
    const QString failure = tr("Cannot open the file: no application is set up for it");
    if (!bus().isConnected() ||
        !(bus().connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
        done(QDesktopServices::openUrl(fallback) ? QString() : failure);
        return;
    }
    const QDBusUnixFileDescriptor descriptor = readOnlyDescriptor(file);
    if (!descriptor.isValid()) {
        done(tr("Cannot open the file: it cannot be read"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kOpenUriInterface, QStringLiteral("OpenFile"));
    // No parent window: the chooser is placed by the desktop. "ask" shows the chooser even
    // when an application is set up for the file's type.
    call << QString() << QVariant::fromValue(descriptor)
         << QVariantMap{{QStringLiteral("ask"), true}};
    callOrOpen(call, "open " + file + " with the desktop portal", fallback, failure,
               std::move(done));
}

void DesktopServices::showInFolder(const QString &path, Done done)
{
    const QString file = existingFile(path);
    if (file.isEmpty()) {
        done(tr("Cannot show the file: it is no longer there"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kFileManagerService, kFileManagerPath, kFileManagerInterface, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
    // Without a file manager on the bus: the file's folder, in whatever opens folders.
    callOrOpen(call, "show " + file + " in the file manager",
               QUrl::fromLocalFile(QFileInfo(file).absolutePath()),
               tr("Cannot show the file: no file manager is set up"), std::move(done));
}

QString DesktopServices::copy(const QString &path, const QImage &picture)
{
    const QString file = existingFile(path);
    if (file.isEmpty())
        return tr("Cannot copy: the file is no longer there");
    // The clipboard belongs to a QGuiApplication; a QCoreApplication has none.
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard) {
        qWarning().noquote() << "cannot copy " + file + ": there is no clipboard";
        return tr("Cannot copy: the clipboard is not available");
    }
    const QUrl url = QUrl::fromLocalFile(file);
    auto data = new QMimeData; // the clipboard takes it
    data->setUrls({url});
    data->setData(kCopiedFilesType, "copy\n" + url.toEncoded());
    if (picture.isNull())
        data->setText(url.toString(QUrl::FullyEncoded));
    else
        data->setImageData(picture);
    clipboard->setMimeData(data);
    return {};
}

void DesktopServices::callOrOpen(const QDBusMessage &call, const QString &what,
                                 const QUrl &fallback, const QString &failure, Done done)
{
    auto fallBack = [what, fallback, failure, done](const QString &why) {
        qWarning().noquote() << "cannot " + what + ": " + why;
        done(QDesktopServices::openUrl(fallback) ? QString() : failure);
    };
    if (!bus().isConnected()) {
        fallBack(QStringLiteral("there is no session bus"));
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done, fallBack](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                if (!finished->isError()) {
                    done({});
                    return;
                }
                const QDBusError error = finished->error();
                fallBack(error.name() + ": " + error.message());
            });
}
