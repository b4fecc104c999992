#pragma once

#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>

// A fresh home for one test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and
// NOCTERRA_HOME point into a temporary folder, and user-dirs.dirs names the Pictures folder
// "<home>/Photo Folder" and the Videos folder "<home>/Clips" (not the usual names, so that a
// test shows they are followed). NOCTERRA_PHOTO_ACCESS is unset. The folder is removed and the
// old environment comes back when the object goes.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    std::string home() const;
    std::string picturesDir() const; // what user-dirs.dirs names, not created
    std::string videosDir() const;   // what user-dirs.dirs names, not created
    std::string mediaFolder() const; // where the app keeps its items, not created
    std::string scratch() const;     // an existing folder for test inputs

private:
    QTemporaryDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};
