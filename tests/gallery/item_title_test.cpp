/*
 * Checks the wording of item titles: lengths as clock text, and file names as a kind plus a date
 * in the default locale.
 */
#include "gallery/item_title.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Hours appear only when there are some, and minutes then take two digits: 3723 = 3600 + 2 × 60 +
// 3 gives 1:02:03. Negative and non-finite lengths read as zero.
TEST(ItemTitleTest, LengthsReadMinutesAndSeconds)
{
    struct Row {
        double seconds;
        const char *text;
    };
    const Row rows[] = {
        {0, "0:00"},
        {12.9, "0:12"}, // whole seconds: the fraction is dropped
        {65, "1:05"},
        {605, "10:05"},
        {3723, "1:02:03"},
        {-1, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ItemTitle::lengthText(row.seconds), QString::fromLatin1(row.text)) << row.seconds;
}

// Kept items are named by the second they were kept; other names are shown as they are.
TEST(ItemTitleTest, TitlesSayWhatAndWhenFromTheFilesName)
{
    // Holds the current default for the restore at the end, which a failed EXPECT still reaches.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    // In local time; second 59 shows that the minute is cut, not rounded up to 21:05.
    const QDateTime kept(QDate(2027, 1, 2), QTime(21, 4, 59));
    const std::string seconds = std::to_string(kept.toSecsSinceEpoch());
    EXPECT_EQ(ItemTitle::title("/m/" + seconds + ".jpeg", GalleryItemType::image),
              "Photo, 2 Jan 2027 21:04");
    EXPECT_EQ(ItemTitle::title("/m/" + seconds + ".25.m4v", GalleryItemType::video),
              "Video, 2 Jan 2027 21:04");
    EXPECT_EQ(ItemTitle::title("/m/holiday.jpeg", GalleryItemType::image), "holiday.jpeg");
    // A negative number does not count as a time.
    EXPECT_EQ(ItemTitle::title("/m/-5.jpeg", GalleryItemType::image), "-5.jpeg");
    EXPECT_EQ(ItemTitle::videoTitle(12.4), "Video, 0:12");
    QLocale::setDefault(before);
}

} // namespace
