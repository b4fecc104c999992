#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "mediaio/image_file.h"

TEST(ImageFile, JpegRoundTripKeepsTheUprightPicture)
{
    cv::Mat pixels(40, 60, CV_8UC3, cv::Scalar(30, 90, 160));
    const Image image(pixels, Image::Orientation::Right);
    const auto jpeg = jpegData(image, 1.0);
    ASSERT_TRUE(jpeg.has_value());
    const Image decoded = imageFromData(*jpeg);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), cv::Size(40, 60));
    const cv::Scalar mean = cv::mean(decoded.pixels());
    EXPECT_NEAR(mean[0], 30, 2);
    EXPECT_NEAR(mean[2], 160, 2);
}

TEST(ImageFile, QualityOneEncodesAtTheHighestLevel)
{
    cv::Mat noise(64, 64, CV_8UC3);
    cv::randu(noise, 0, 256);
    const Image image(noise);
    EXPECT_GT(jpegData(image, 1.0)->size(), jpegData(image, 0.5)->size());
    std::vector<std::uint8_t> reference;
    cv::imencode(".jpeg", noise, reference, {cv::IMWRITE_JPEG_QUALITY, 100});
    // Ours carries an Exif segment after the JFIF one; the rest is libjpeg's at quality 100.
    const auto withoutExif = [](std::vector<std::uint8_t> jpeg) {
        const std::size_t at = 2 + 2 + (std::size_t(jpeg[4]) << 8 | jpeg[5]);
        EXPECT_EQ(jpeg[at + 1], 0xE1);
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        jpeg.erase(jpeg.begin() + long(at), jpeg.begin() + long(at + 2 + length));
        return jpeg;
    };
    EXPECT_EQ(withoutExif(*jpegData(image, 1.0)), reference);
    cv::Mat withAlpha;
    cv::cvtColor(noise, withAlpha, cv::COLOR_BGR2BGRA);
    EXPECT_EQ(withoutExif(*jpegData(Image(withAlpha), 1.0)), reference) << "alpha is left out";
}

TEST(ImageFile, BadInputGivesANullImage)
{
    EXPECT_TRUE(imageFromData({}).isNull());
    EXPECT_TRUE(imageFromData({0xff, 0xd8, 0x00, 0x01}).isNull());
    EXPECT_TRUE(imageFromFile("/nonexistent/picture.jpeg").isNull());
    EXPECT_FALSE(jpegData(Image(), 1.0).has_value());
}

// Reduced decoding for tiles (cover the box) and pages (fit in it with all the pixels its fitted
// picture takes), whichever way the box is turned: a JPEG takes the smallest DCT scale that
// still does, a PNG is shrunk to exactly that.
TEST(ImageFile, ReducedDecodingStillFillsTheBoxByItsRule)
{
    const cv::Mat pixels(300, 400, CV_8UC3, cv::Scalar(30, 60, 90));
    std::vector<std::uint8_t> jpeg, png;
    ASSERT_TRUE(cv::imencode(".jpeg", pixels, jpeg));
    ASSERT_TRUE(cv::imencode(".png", pixels, png));
    struct Case {
        const std::vector<std::uint8_t> *bytes;
        cv::Size box;
        Image::Fill fill;
        cv::Size expected;
    };
    const Case cases[] = {
        // A 40-pixel tile: 1/8 would leave 38 rows, 1/4 keeps 75.
        {&jpeg, {40, 40}, Image::Fill::cover, {100, 75}},
        // A portrait page 108 x 192: the picture fitted turned needs 108 rows; 1/2 keeps 150.
        {&jpeg, {108, 192}, Image::Fill::fit, {200, 150}},
        // A page larger than the picture: decoded whole, never enlarged.
        {&jpeg, {800, 800}, Image::Fill::fit, {400, 300}},
        {&png, {100, 100}, Image::Fill::fit, {100, 75}},
        {&png, {100, 100}, Image::Fill::cover, {134, 100}},
    };
    for (const Case &c : cases) {
        const Image decoded = imageFromDataReduced(*c.bytes, c.box, c.fill);
        EXPECT_EQ(decoded.size(), c.expected)
            << (c.bytes == &jpeg ? "JPEG" : "PNG") << " in " << c.box << " by "
            << (c.fill == Image::Fill::fit ? "fit" : "cover");
    }
    EXPECT_EQ(Image(pixels).reduced({108, 192}, Image::Fill::fit).size(), cv::Size(144, 108));
}
