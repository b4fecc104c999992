/*
 * Derives the app's folders as path text from one home, which an environment variable can move.
 */
#include "platform/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace paths {

std::string appHome()
{
    const QByteArray override = qgetenv("NOCTERRA_HOME");
    // An empty variable counts as unset. Cleaning turns "/data/app/" into "/data/app", ready for a
    // suffix.
    if (!override.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(override)).toStdString();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(data + QStringLiteral("/nocterra")).toStdString();
}

std::string documentsDir()
{
    return appHome() + "/Documents";
}

std::string applicationSupportDir()
{
    return appHome() + "/Library/Application Support";
}

} // namespace paths
