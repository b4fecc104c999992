/*
 * Runs exiv2 on a picture and splits its output into a map, which stays empty if the program
 * cannot start or takes over 30 s.
 */
#include "support/exif_probe.h"

#include <QProcess>
#include <QString>

std::map<std::string, std::string> exifOf(const std::string &path)
{
    QProcess exiv2;
    exiv2.start(QStringLiteral("exiv2"),
                {QStringLiteral("-q"), QStringLiteral("-Pkv"), QString::fromStdString(path)});
    std::map<std::string, std::string> facts;
    if (!exiv2.waitForFinished(30000))
        return facts;
    for (const QByteArray &line : exiv2.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromUtf8(line);
        // The key ends at the first space; trimming removes the padding before the value. A
        // repeated key keeps its last value.
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        if (space <= 0)
            continue;
        facts[text.left(space).toStdString()] = text.mid(space).trimmed().toStdString();
    }
    return facts;
}
