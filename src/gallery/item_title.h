#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string>

#include "media/gallery_item.h"

// What a kept item is called where the user reads or hears it: "Photo, 2 Jan 2027 21:04",
// "Video, 0:12". Kept items are named by the seconds since 1970 at which they were kept
// ("<T>.jpeg"), so the name says when. Dates and times follow the user's locale (its month
// names); lengths read minutes and seconds. Any thread.
class ItemTitle {
    Q_DECLARE_TR_FUNCTIONS(ItemTitle)

public:
    // When the item at `path` was kept, read from its file's name; none when it names no time.
    static std::optional<QDateTime> keptAt(const std::string &path);
    // "2 Jan 2027 21:04" in the user's locale.
    static QString timeText(const QDateTime &time);
    // "Photo, <when kept>" or "Video, <when kept>"; the file's name when it names no time.
    static QString title(const std::string &path, GalleryItemType type);
    // "Video, 0:12": a video by its length in seconds.
    static QString videoTitle(double seconds);
    // "0:12", "12:05", "1:02:03" of the whole seconds in `seconds`; negative or non-finite
    // lengths read "0:00".
    static QString lengthText(double seconds);
};
