/*
 * Builds the readable names of kept items from the time in their file names or from a length in
 * seconds. title() falls back to the plain file name when keptAt() finds no time.
 */
#include "gallery/item_title.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <cstdint>

std::optional<QDateTime> ItemTitle::keptAt(const std::string &path)
{
    const QFileInfo file(QString::fromStdString(path));
    bool isTime = false;
    // Only the last suffix is cut off, so "1700000000.25.jpeg" still yields 1700000000.25.
    const double seconds = file.completeBaseName().toDouble(&isTime);
    // The negated comparison also rejects NaN, and the upper bound rejects infinity and keeps the
    // milliseconds well within qint64.
    if (!isTime || !(seconds > 0) || seconds > 1e11)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0));
}

QString ItemTitle::timeText(const QDateTime &time)
{
    return QLocale().toString(
        time, tr("d MMM yyyy HH:mm", "when the item was kept, as a QDateTime format"));
}

QString ItemTitle::title(const std::string &path, GalleryItemType type)
{
    const std::optional<QDateTime> kept = keptAt(path);
    if (!kept)
        return QFileInfo(QString::fromStdString(path)).fileName();
    return (type == GalleryItemType::video ? tr("Video, %1") : tr("Photo, %1"))
        .arg(timeText(*kept));
}

QString ItemTitle::videoTitle(double seconds)
{
    return tr("Video, %1").arg(lengthText(seconds));
}

QString ItemTitle::lengthText(double seconds)
{
    // Checked before the cast, since converting NaN or infinity to an integer is undefined.
    const std::int64_t whole =
        std::isfinite(seconds) && seconds > 0 ? std::int64_t(std::floor(seconds)) : 0;
    const std::int64_t hours = whole / 3600;
    // For 3723 seconds: 1 hour, 62 % 60 = 2 minutes and 3 seconds, read as "1:02:03". For 725 it
    // is "12:05", with the minutes unpadded.
    const std::int64_t minutes = whole / 60 % 60;
    const std::int64_t rest = whole % 60;
    const QChar zero(QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, zero)
            .arg(rest, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, zero);
}
