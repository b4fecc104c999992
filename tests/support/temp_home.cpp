/*
 * The constructor saves the environment variables it is about to change, builds a folder tree
 * under the temporary directory and points the variables into it. The destructor puts the saved
 * values back. The path methods only join strings onto the temporary root, so their suffixes have
 * to match what the constructor creates and writes.
 */
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <optional>

namespace {

const char *const kVariables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                  "XDG_CACHE_HOME", "NOCTERRA_HOME",   "NOCTERRA_PHOTO_ACCESS"};

} // namespace

TempHome::TempHome()
{
    for (const char *name : kVariables) {
        const char *value = std::getenv(name);
        // The value is copied because later changes to the environment can invalidate getenv's
        // pointer; nullopt keeps "unset" apart from "set but empty".
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    const QString root = dir_.path();
    QDir().mkpath(root + "/home/.config");
    QDir().mkpath(root + "/home/.local/share");
    QDir().mkpath(root + "/home/.cache");
    QDir().mkpath(root + "/scratch");
    qputenv("HOME", (root + "/home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + "/home/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + "/home/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (root + "/home/.cache").toLocal8Bit());
    qputenv("NOCTERRA_HOME", (root + "/home/.local/share/nocterra").toLocal8Bit());
    qunsetenv("NOCTERRA_PHOTO_ACCESS");
    QFile dirs(root + "/home/.config/user-dirs.dirs");
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_PICTURES_DIR=\"$HOME/Photo Folder\"\nXDG_VIDEOS_DIR=\"$HOME/Clips\"\n");
}

TempHome::~TempHome()
{
    // This runs before the members are destroyed, so the environment no longer points into the
    // folder when dir_ removes it.
    for (const auto &[name, value] : saved_) {
        if (value)
            qputenv(name.c_str(), QByteArray::fromStdString(*value));
        else
            qunsetenv(name.c_str());
    }
}

std::string TempHome::home() const
{
    return (dir_.path() + "/home").toStdString();
}

std::string TempHome::picturesDir() const
{
    return home() + "/Photo Folder";
}

std::string TempHome::videosDir() const
{
    return home() + "/Clips";
}

std::string TempHome::mediaFolder() const
{
    return home() + "/.local/share/nocterra/Library/Application Support/popop";
}

std::string TempHome::scratch() const
{
    return (dir_.path() + "/scratch").toStdString();
}
