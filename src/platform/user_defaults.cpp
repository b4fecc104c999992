/*
 * Reads and writes string values through a QSettings made for each call; the class has no fields
 * of its own. stringForKey() and setString() do the file work, both under one mutex, and the truth
 * values are text on top of them. The mutex is not recursive, so boolForKey() and setBool() must
 * not hold it when they call down.
 */
#include "platform/user_defaults.h"

#include <mutex>

#include <QDebug>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Guards the defaults file: one reader or writer at a time, so that writes from service threads
// and reads from the main thread never interleave.
std::mutex fileMutex;

const char *statusText(QSettings::Status status)
{
    switch (status) {
    case QSettings::AccessError:
        return "access denied";
    case QSettings::FormatError:
        return "malformed file";
    case QSettings::NoError:
        break;
    }
    return "no error";
}

} // namespace

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

std::string UserDefaults::filePath() const
{
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/nocterra/nocterra.conf"))
        .toStdString();
}

std::optional<std::string> UserDefaults::stringForKey(const std::string &key) const
{
    std::lock_guard lock(fileMutex);
    QSettings settings(QString::fromStdString(filePath()), QSettings::IniFormat);
    const QVariant value = settings.value(QString::fromStdString(key));
    // A missing key gives an invalid variant, which keeps "none" apart from a stored empty string.
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

bool UserDefaults::setString(const std::string &key, const std::string &value)
{
    std::lock_guard lock(fileMutex);
    QSettings settings(QString::fromStdString(filePath()), QSettings::IniFormat);
    settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    // Without this the write would wait for the destructor, and status() would be asked before a
    // failure could show.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qWarning().noquote() << QStringLiteral("cannot write user defaults %1: %2")
                                    .arg(settings.fileName(), statusText(settings.status()));
        return false;
    }
    return true;
}

bool UserDefaults::boolForKey(const std::string &key, bool fallback) const
{
    const std::optional<std::string> value = stringForKey(key);
    // An empty optional equals neither text, and the match is exact: a stored "True" or "1" gives
    // the fallback.
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    return fallback;
}

bool UserDefaults::setBool(const std::string &key, bool value)
{
    return setString(key, value ? "true" : "false");
}
