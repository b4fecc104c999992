/*
 * Checks the Exif facts of a JPEG from both sides: what jpegData writes is read back by the exiv2
 * program and by readPhotoFacts, and what exiv2 writes is read by readPhotoFactsOfFile. PhotoFacts
 * is the value that travels between them, with unset members standing for facts that are not
 * known. PhotoFacts::editedFrom sits between reading and writing when a picture is edited. The
 * files live in the scratch folder of a TempHome, so each test keeps its home alive until its last
 * read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "mediaio/image_file.h"
#include "mediaio/photo_facts.h"
#include "support/exif_probe.h"
#include "support/sample_media.h"
#include "support/temp_home.h"

namespace {

// The facts as written into a JPEG, read back by the exiv2 program: what other photo tools see.
TEST(PhotoFacts, EveryFactSetIsWrittenAndNoOtherAsOtherToolsReadIt)
{
    const TempHome home;
    PhotoFacts full;
    full.taken = PhotoFacts::Moment{1798894800, 60}; // 2027-01-02 13:00:00 UTC, seen at +01:00
    full.make = "Purism";
    full.model = "Integrated Camera";
    full.software = "Nocterra 9.9";
    full.exposureSeconds = 12.5;
    full.isoSpeed = 1600;
    full.description = "Long exposure of 375 frames, each added at weight 0.050 (1.5/30)";
    PhotoFacts shortExposure;
    // The fraction has to come out as 1/12, while the 12.5 seconds above become 25/2: the time is
    // stored as a ratio in lowest terms, not as a decimal.
    shortExposure.exposureSeconds = 1.0 / 12.0;
    // The same instant as above, 13:00 UTC. The offset is in minutes, so 330 minutes less gives
    // 07:30 local time, written with the offset -05:30.
    shortExposure.taken = PhotoFacts::Moment{1798894800, -330}; // seen at -05:30
    const struct {
        const char *what;
        PhotoFacts facts;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"every fact",
         full,
         {{"Exif.Image.Orientation", "1"},
          {"Exif.Image.Make", "Purism"},
          {"Exif.Image.Model", "Integrated Camera"},
          {"Exif.Image.Software", "Nocterra 9.9"},
          {"Exif.Image.ImageDescription", *full.description},
          {"Exif.Photo.DateTimeOriginal", "2027:01:02 14:00:00"},
          {"Exif.Photo.OffsetTimeOriginal", "+01:00"},
          {"Exif.Photo.ExposureTime", "25/2"},
          {"Exif.Photo.ISOSpeedRatings", "1600"}}},
        {"a short exposure west of Greenwich",
         shortExposure,
         {{"Exif.Image.Orientation", "1"},
          {"Exif.Photo.DateTimeOriginal", "2027:01:02 07:30:00"},
          {"Exif.Photo.OffsetTimeOriginal", "-05:30"},
          {"Exif.Photo.ExposureTime", "1/12"}}},
        {"no facts: the orientation alone", PhotoFacts{}, {{"Exif.Image.Orientation", "1"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = home.scratch() + "/facts.jpeg";
        const std::optional<std::vector<std::uint8_t>> jpeg =
            jpegData(Image(sample::markedPicture({32, 24})), 1.0, c.facts);
        ASSERT_TRUE(jpeg);
        ASSERT_TRUE(sample::writeFile(path, *jpeg));
        std::map<std::string, std::string> seen = exifOf(path);
        seen.erase("Exif.Image.ExifTag"); // the pointer to the Exif directory
        // The maps are compared whole, so a tag written for an unset fact fails the test just as a
        // missing one does.
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(readPhotoFacts(*jpeg), c.facts) << "our reader agrees";
    }
}

// The editor's copy: the original's date and shot stay, whoever wrote them (here the exiv2
// program, as a camera would), and the software becomes this program.
TEST(PhotoFacts, AnEditedCopyKeepsTheOriginalsShotAndNamesThisProgram)
{
    const TempHome home;
    const std::string original = home.scratch() + "/camera.jpeg";
    ASSERT_TRUE(sample::writeFile(original, sample::jpeg(sample::markedPicture({32, 24}))));
    // The single quotes keep each exiv2 command, which contains spaces, one shell argument. The
    // path is appended without quotes, so the scratch folder's name must hold no spaces.
    ASSERT_EQ(std::system(("exiv2 -q -M'set Exif.Photo.DateTimeOriginal 2026:12:24 18:30:00' "
                           "-M'set Exif.Photo.OffsetTimeOriginal +02:00' "
                           "-M'set Exif.Image.Model Pinephone' -M'set Exif.Image.Software Other' " +
                           original)
                              .c_str()),
              0);
    const PhotoFacts edited = PhotoFacts::editedFrom(readPhotoFactsOfFile(original));
    const std::string copy = home.scratch() + "/edited.jpeg";
    // The copy is encoded from a new, smaller picture, so the tags found in it can have come only
    // through the facts passed here.
    ASSERT_TRUE(
        sample::writeFile(copy, *jpegData(Image(sample::markedPicture({16, 12})), 1.0, edited)));
    // Looking up a tag that is absent yields an empty string, so a lost fact shows up below as a
    // failed comparison.
    std::map<std::string, std::string> seen = exifOf(copy);
    EXPECT_EQ(seen["Exif.Photo.DateTimeOriginal"], "2026:12:24 18:30:00");
    EXPECT_EQ(seen["Exif.Photo.OffsetTimeOriginal"], "+02:00");
    EXPECT_EQ(seen["Exif.Image.Model"], "Pinephone");
    EXPECT_EQ(seen["Exif.Image.Software"], PhotoFacts::thisSoftware());

    // A photograph without facts gets the time of its editing.
    const PhotoFacts fromNothing = PhotoFacts::editedFrom(readPhotoFactsOfFile(home.scratch()));
    // The path read was a folder, which holds no facts, so the date must come from editedFrom
    // itself.
    EXPECT_TRUE(fromNothing.taken.has_value());
}

} // namespace
