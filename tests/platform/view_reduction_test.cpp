#include "platform/view_reduction.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <string>

using viewreduction::Fill;

// The reduction follows the area's size: as many halvings as still leave a picture pixel per
// device pixel, and none while the area is unknown.
TEST(ViewReduction, FactorFollowsTheAreaAndIsOneWhileItIsUnknown)
{
    struct Row {
        std::string what;
        cv::Size picture, area;
        Fill fill;
        cv::Size reduced;
    };
    const Row rows[] = {
        {"unknown area: the whole picture", {1920, 1080}, {0, 0}, Fill::whole, {1920, 1080}},
        {"an area of no height", {1920, 1080}, {500, 0}, Fill::whole, {1920, 1080}},
        {"portrait 1080p in the 519 x 922 live area",
         {1080, 1920},
         {519, 922},
         Fill::whole,
         {540, 960}},
        {"landscape 1080p fitted in it: bars, twice halved would be too small",
         {1920, 1080},
         {519, 922},
         Fill::whole,
         {960, 540}},
        {"exactly half the picture", {1920, 1080}, {960, 540}, Fill::whole, {960, 540}},
        {"a pixel more than half", {1920, 1080}, {961, 541}, Fill::whole, {1920, 1080}},
        {"a quarter and less", {3840, 2160}, {900, 500}, Fill::whole, {960, 540}},
        {"a larger area: never enlarged", {640, 480}, {1280, 1024}, Fill::whole, {640, 480}},
        {"filling the area: the shorter ratio counts",
         {1920, 1080},
         {519, 922},
         Fill::covering,
         {1920, 1080}},
        {"filling a small square", {1920, 1080}, {200, 200}, Fill::covering, {480, 270}},
        {"odd sides are never split", {1281, 721}, {320, 180}, Fill::whole, {1281, 721}},
        {"a side that halves once only", {1920, 1350}, {200, 200}, Fill::whole, {960, 675}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const int factor = viewreduction::factor(row.picture, row.area, row.fill);
        EXPECT_EQ(viewreduction::reducedSize(row.picture, factor), row.reduced);
    }
}

// A halving averages whole 2 x 2 blocks: every pixel counts, the picture stays whole, and
// grey and R-G-B pictures come out as B, G, R, A.
TEST(ViewReduction, HalvingsAverageBlocksIntoBgra)
{
    cv::Mat bgra(4, 8, CV_8UC4);
    cv::Mat rgb(4, 8, CV_8UC3);
    cv::Mat grey(4, 8, CV_8UC1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const auto v = static_cast<std::uint8_t>(10 * x + 40 * y);
            bgra.at<cv::Vec4b>(y, x) = cv::Vec4b(v, 1, 2, 255);
            rgb.at<cv::Vec3b>(y, x) = cv::Vec3b(2, 1, v); // R, G, B: blue varies
            grey.at<std::uint8_t>(y, x) = v;
        }
    viewreduction::Scratch scratch;
    for (const cv::Mat *picture : {&bgra, &rgb, &grey}) {
        SCOPED_TRACE(picture->channels());
        cv::Mat out;
        viewreduction::reduceToBgra(*picture, 2, out, scratch);
        ASSERT_EQ(out.size(), cv::Size(4, 2));
        ASSERT_EQ(out.type(), CV_8UC4);
        // The top-left block holds 0, 10, 40, 50: 25. The bottom-right one 140, 150, 180, 190.
        EXPECT_EQ(out.at<cv::Vec4b>(0, 0)[0], 25);
        EXPECT_EQ(out.at<cv::Vec4b>(1, 3)[0], 165);
        EXPECT_EQ(out.at<cv::Vec4b>(1, 3)[3], 255);
        if (picture->channels() > 1) {
            EXPECT_EQ(out.at<cv::Vec4b>(0, 0)[2], 2) << "red stays red";
        }

        cv::Mat quarter;
        viewreduction::reduceToBgra(*picture, 4, quarter, scratch);
        ASSERT_EQ(quarter.size(), cv::Size(2, 1));
        EXPECT_NEAR(quarter.at<cv::Vec4b>(0, 0)[0], 15 + 60, 1) << "the left 4 x 4 block";

        cv::Mat whole;
        viewreduction::reduceToBgra(*picture, 1, whole, scratch);
        ASSERT_EQ(whole.size(), picture->size());
        EXPECT_EQ(whole.at<cv::Vec4b>(3, 7)[0], 70 + 120);
    }
}

// A matrix over memory of the reduced size (a video frame's) is written in place.
TEST(ViewReduction, WritesIntoMemoryOfTheReducedSize)
{
    const cv::Mat picture(8, 8, CV_8UC4, cv::Scalar(9, 8, 7, 255));
    std::vector<std::uint8_t> memory(4 * 4 * 4 + 16, 0); // rows padded to 20 bytes
    cv::Mat target(4, 4, CV_8UC4, memory.data(), 20);
    viewreduction::Scratch scratch;
    viewreduction::reduceToBgra(picture, 2, target, scratch);
    EXPECT_EQ(target.data, memory.data());
    EXPECT_EQ(memory[20], 9) << "the second row starts after the padding";
    EXPECT_EQ(memory[16], 0) << "the padding is left alone";
}
