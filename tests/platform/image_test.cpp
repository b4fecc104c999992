#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/image.h"

namespace {

// A 3 x 2 picture whose top-left pixel is white, the rest black.
cv::Mat marked()
{
    cv::Mat pixels(2, 3, CV_8UC3, cv::Scalar(0, 0, 0));
    pixels.at<cv::Vec3b>(0, 0) = cv::Vec3b(255, 255, 255);
    return pixels;
}

} // namespace

TEST(Image, OrientationsTurnTheStoredPixelsUpright)
{
    struct Case {
        Image::Orientation orientation;
        cv::Size size;
        cv::Point marked;
    };
    const Case cases[] = {
        {Image::Orientation::Up, {3, 2}, {0, 0}},
        {Image::Orientation::UpMirrored, {3, 2}, {2, 0}},
        {Image::Orientation::Down, {3, 2}, {2, 1}},
        {Image::Orientation::DownMirrored, {3, 2}, {0, 1}},
        {Image::Orientation::LeftMirrored, {2, 3}, {0, 0}},
        {Image::Orientation::Right, {2, 3}, {1, 0}},
        {Image::Orientation::RightMirrored, {2, 3}, {1, 2}},
        {Image::Orientation::Left, {2, 3}, {0, 2}},
    };
    for (const Case &c : cases) {
        const Image image(marked(), c.orientation);
        const cv::Mat upright = image.uprightPixels();
        EXPECT_EQ(image.size(), c.size) << int(c.orientation);
        ASSERT_EQ(upright.size(), c.size) << int(c.orientation);
        EXPECT_EQ(upright.at<cv::Vec3b>(c.marked)[0], 255) << int(c.orientation);
    }
}

TEST(Image, JpegRoundTripKeepsTheUprightPicture)
{
    cv::Mat pixels(40, 60, CV_8UC3, cv::Scalar(30, 90, 160));
    const Image image(pixels, Image::Orientation::Right);
    const auto jpeg = image.jpegData(1.0);
    ASSERT_TRUE(jpeg.has_value());
    const Image decoded = Image::fromData(*jpeg);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), cv::Size(40, 60));
    const cv::Scalar mean = cv::mean(decoded.pixels());
    EXPECT_NEAR(mean[0], 30, 2);
    EXPECT_NEAR(mean[2], 160, 2);
}

TEST(Image, QualityOneEncodesAtTheHighestLevel)
{
    cv::Mat noise(64, 64, CV_8UC3);
    cv::randu(noise, 0, 256);
    const Image image(noise);
    EXPECT_GT(image.jpegData(1.0)->size(), image.jpegData(0.5)->size());
    std::vector<std::uint8_t> reference;
    cv::imencode(".jpeg", noise, reference, {cv::IMWRITE_JPEG_QUALITY, 100});
    EXPECT_EQ(*image.jpegData(1.0), reference);
    cv::Mat withAlpha;
    cv::cvtColor(noise, withAlpha, cv::COLOR_BGR2BGRA);
    EXPECT_EQ(*Image(withAlpha).jpegData(1.0), reference) << "alpha is left out";
}

TEST(Image, BadInputGivesANullImage)
{
    EXPECT_TRUE(Image::fromData({}).isNull());
    EXPECT_TRUE(Image::fromData({0xff, 0xd8, 0x00, 0x01}).isNull());
    EXPECT_TRUE(Image::fromFile("/nonexistent/picture.jpeg").isNull());
    EXPECT_FALSE(Image().jpegData(1.0).has_value());
}

// Reduced decoding for tiles (cover the box) and pages (fit in it with all the pixels its fitted
// picture takes), whichever way the box is turned: a JPEG takes the smallest DCT scale that
// still does, a PNG is shrunk to exactly that.
TEST(Image, ReducedDecodingStillFillsTheBoxByItsRule)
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
        const Image decoded = Image::fromDataReduced(*c.bytes, c.box, c.fill);
        EXPECT_EQ(decoded.size(), c.expected)
            << (c.bytes == &jpeg ? "JPEG" : "PNG") << " in " << c.box << " by "
            << (c.fill == Image::Fill::fit ? "fit" : "cover");
    }
    EXPECT_EQ(Image(pixels).reduced({108, 192}, Image::Fill::fit).size(), cv::Size(144, 108));
}
