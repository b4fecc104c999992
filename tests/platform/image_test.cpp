/*
 * Follows one white pixel through each orientation to check the size and the turning of upright
 * pictures.
 */
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/image.h"

namespace {

// A 3 x 2 picture whose top-left pixel is white, the rest black.
cv::Mat marked()
{
    // Rows come first here, while cv::Size below takes the width first. Unequal sides make a
    // quarter turn visible in the size.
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
    // No two rows share both size and corner, so mixed-up orientations cannot pass. Right, a
    // clockwise quarter turn, takes (0, 0) to (1, 0) in a picture 2 wide.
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
