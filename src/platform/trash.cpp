/*
 * Moves a file to the desktop's trash by one of two ways: inside a sandbox through the portal over
 * D-Bus, otherwise through Qt. Only the second way learns where the file went, and restore() needs
 * that to bring it back. Failures come back as false or an empty optional, with the reason in
 * `error`.
 */
#include "platform/trash.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QString>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// Asks the portal to trash the file at `path`, which it reaches through a descriptor.
bool trashThroughPortal(const std::string &path, std::string &error)
{
    // O_PATH needs no read permission on the file itself, and together with O_NOFOLLOW it opens a
    // symbolic link rather than its target.
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Trash"), QStringLiteral("TrashFile"));
    call << QVariant::fromValue(QDBusUnixFileDescriptor(fd));
    ::close(fd); // the descriptor object holds its own duplicate
    // Blocks the calling thread until the portal answers or the call times out.
    const QDBusReply<uint> reply = QDBusConnection::sessionBus().call(call);
    if (!reply.isValid()) {
        error = reply.error().message().toStdString();
        return false;
    }
    if (reply.value() != 1) {
        error = "the desktop's trash refused it";
        return false;
    }
    return true;
}

} // namespace

namespace trash {

bool insideSandbox()
{
    // Looked up once and kept for the life of the process; a failed lookup counts as being
    // outside.
    static const bool inside = [] {
        std::error_code ignored;
        return fs::exists("/.flatpak-info", ignored);
    }();
    return inside;
}

std::optional<Trashed> moveToTrash(const std::string &path, std::string &error)
{
    std::error_code ec;
    // Looks at the link itself, so a symbolic link whose target is gone can still be trashed.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) {
        error = ec ? ec.message() : "no such file";
        return std::nullopt;
    }
    if (insideSandbox()) {
        if (!trashThroughPortal(path, error))
            return std::nullopt;
        // The portal's reply is only a number, so both trash paths stay empty.
        return Trashed{path, {}, {}};
    }
    QString inTrash;
    if (!QFile::moveToTrash(QString::fromStdString(path), &inTrash)) {
        error = "the trash cannot take it";
        return std::nullopt;
    }
    // For example, /t/files/a.jpg gives /t/info/a.jpg.trashinfo; the suffix follows the full name,
    // extension included.
    const fs::path file = inTrash.toStdString();
    // <trash>/files/<name> is recorded in <trash>/info/<name>.trashinfo.
    const fs::path info =
        file.parent_path().parent_path() / "info" / (file.filename().string() + ".trashinfo");
    return Trashed{path, file.string(), info.string()};
}

bool restore(const Trashed &trashed, std::string &error)
{
    if (!trashed.restorable()) {
        error = "the trash did not say where it keeps the file";
        return false;
    }
    std::error_code moveError;
    if (!files::moveNew(trashed.file, trashed.original, moveError)) {
        error = moveError.message();
        return false;
    }
    // The record goes only after the file is back, since a failed move must leave the trash entry
    // whole. Failing to remove it does not undo the restore, so that error is dropped.
    std::error_code ignored;
    fs::remove(trashed.info, ignored);
    return true;
}

} // namespace trash
