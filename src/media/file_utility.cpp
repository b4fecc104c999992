/*
 * Finds the media folder under the application support folder and creates it on demand, checking
 * afresh at each call, so a folder deleted meanwhile comes back.
 */
#include "media/file_utility.h"

#include <filesystem>
#include <system_error>

#include <QDebug>

#include "platform/paths.h"

namespace fs = std::filesystem;

FileUtility &FileUtility::shared()
{
    static FileUtility utility;
    return utility;
}

std::optional<std::string> FileUtility::mediaFolderURL() const
{
    const std::string support = paths::applicationSupportDir();
    if (support.empty())
        return std::nullopt;
    const std::string folder = support + "/popop";
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        // If another caller creates the folder after the check above, this reports no error.
        fs::create_directories(folder, ec);
        if (ec)
            qWarning().noquote() << QStringLiteral("cannot create folder %1: %2")
                                        .arg(QString::fromStdString(folder),
                                             QString::fromStdString(ec.message()));
    }
    return folder;
}
