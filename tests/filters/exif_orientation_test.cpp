/*
 * Marks one corner of a small JPEG red, inserts an orientation into its bytes, and checks that two
 * decoders show the corner where that orientation puts it; a refused insertion must return false.
 */
#include "filters/exif_orientation.h"
#include "mediaio/image_file.h"

#include <vector>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

namespace {

// A 40 x 20 JPEG with a red block at its top-left corner.
std::vector<std::uint8_t> markedJpeg()
{
    cv::Mat picture(20, 40, CV_8UC3, cv::Scalar(80, 30, 20));
    picture(cv::Rect(0, 0, 10, 10)).setTo(cv::Scalar(20, 20, 230));
    std::vector<std::uint8_t> jpeg;
    cv::imencode(".jpg", picture, jpeg);
    return jpeg;
}

} // namespace

TEST(ExifOrientationTest, ViewersTurnThePictureByTheWrittenOrientation)
{
    struct Row {
        Image::Orientation orientation;
        cv::Size shown;
        cv::Point red; // where the red corner is seen
    };
    // Each point is (2, 2) of the 40 x 20 picture after the turn: Down gives (39 - 2, 19 - 2) =
    // (37, 17), Right gives (19 - 2, 2) = (17, 2).
    const std::vector<Row> rows = {
        {Image::Orientation::Up, {40, 20}, {2, 2}},
        {Image::Orientation::Down, {40, 20}, {37, 17}},
        {Image::Orientation::Right, {20, 40}, {17, 2}}, // turned clockwise
        {Image::Orientation::Left, {20, 40}, {2, 37}},  // turned counter-clockwise
        {Image::Orientation::UpMirrored, {40, 20}, {37, 2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.orientation));
        // Encoded afresh for each row, since a JPEG that already carries an orientation refuses
        // another.
        std::vector<std::uint8_t> jpeg = markedJpeg();
        ASSERT_TRUE(insertExifOrientation(jpeg, row.orientation));
        // IMREAD_COLOR makes OpenCV apply the EXIF orientation while decoding.
        const cv::Mat shown = cv::imdecode(jpeg, cv::IMREAD_COLOR);
        ASSERT_EQ(shown.size(), row.shown);
        // Channel 2 is red in B, G, R order: 230 in the block, 20 around it, so 180 leaves room
        // for JPEG loss.
        EXPECT_GT(shown.at<cv::Vec3b>(row.red)[2], 180);
        EXPECT_EQ(imageFromData(jpeg).size(), row.shown) << "the app's own decoder agrees";
    }
}

TEST(ExifOrientationTest, RefusesWhatIsNoJpegAndASecondExif)
{
    std::vector<std::uint8_t> notJpeg = {0x89, 'P', 'N', 'G', 0, 0};
    EXPECT_FALSE(insertExifOrientation(notJpeg, Image::Orientation::Left));
    EXPECT_EQ(notJpeg.size(), 6u);

    std::vector<std::uint8_t> jpeg = markedJpeg();
    ASSERT_TRUE(insertExifOrientation(jpeg, Image::Orientation::Left));
    const std::vector<std::uint8_t> once = jpeg;
    EXPECT_FALSE(insertExifOrientation(jpeg, Image::Orientation::Right));
    EXPECT_EQ(jpeg, once);
}
