/*
 * Checks that deepimage::write() stores pictures as 16-bit PNG and TIFF without changing a level,
 * and that a refused write gives its reason. Both tests walk a table of rows and write each one to
 * its own path under a temporary folder. The first reads the file back through OpenCV and compares
 * pixels; the second looks at the error text and at the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "mediaio/deep_image_file.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// Every level of a 16-bit picture comes back as written, read by OpenCV's own decoders (libpng
// and libtiff behind another reader), in both formats; an 8-bit picture is widened exactly.
TEST(DeepImageFileTest, SixteenBitFilesReadBackLevelForLevel)
{
    TempHome home;
    cv::Mat deep(37, 53, CV_16UC3);
    cv::RNG(5).fill(deep, cv::RNG::UNIFORM, 0, 65536);
    deep.at<cv::Vec3w>(0, 0) = cv::Vec3w(1, 2, 65535); // B, G, R in their places
    cv::Mat shallow(20, 30, CV_8UC3);
    cv::RNG(6).fill(shallow, cv::RNG::UNIFORM, 0, 256);
    cv::Mat widened;
    // A factor of 257 maps the 8-bit range exactly onto the 16-bit one: 1 becomes 257 and 255
    // becomes 65535.
    shallow.convertTo(widened, CV_16U, 257.0);

    struct Row {
        const char *name;
        deepimage::Format format;
        const cv::Mat &pixels;
        const cv::Mat &expected;
    };
    const std::vector<Row> rows = {
        {"deep.png", deepimage::Format::png, deep, deep},
        {"deep.tiff", deepimage::Format::tiff, deep, deep},
        {"shallow.png", deepimage::Format::png, shallow, widened},
        {"shallow.tiff", deepimage::Format::tiff, shallow, widened},
    };
    for (const Row &row : rows) {
        const std::string path = home.scratch() + "/" + row.name;
        std::string error;
        ASSERT_TRUE(deepimage::write(path, row.pixels, row.format, error)) << error;
        // Without IMREAD_UNCHANGED OpenCV would reduce the picture to 8 bits. An unreadable file
        // gives an empty Mat, which the type check stops.
        const cv::Mat read = cv::imread(path, cv::IMREAD_UNCHANGED);
        // Type and size must match before cv::norm() runs, as it throws on arrays that differ in
        // either.
        ASSERT_EQ(read.type(), CV_16UC3) << row.name;
        ASSERT_EQ(read.size(), row.expected.size()) << row.name;
        EXPECT_EQ(cv::norm(read, row.expected, cv::NORM_INF), 0.0) << row.name;
    }
}

TEST(DeepImageFileTest, FailuresSayWhyAndLeaveNoFile)
{
    TempHome home;
    const cv::Mat picture(8, 8, CV_16UC3, cv::Scalar::all(1000));
    struct Row {
        const char *what;
        std::string path;
        cv::Mat pixels;
        deepimage::Format format;
        const char *reason;
    };
    // The first two rows pair a good picture with an unusable path, the last two a usable path
    // with pixels the writer must refuse.
    const std::vector<Row> rows = {
        {"a missing folder, PNG", home.scratch() + "/nowhere/a.png", picture,
         deepimage::Format::png, "No such file"},
        {"a missing folder, TIFF", home.scratch() + "/nowhere/a.tiff", picture,
         deepimage::Format::tiff, "nowhere"},
        {"four channels", home.scratch() + "/b.png", cv::Mat(8, 8, CV_16UC4),
         deepimage::Format::png, "no 8- or 16-bit B, G, R picture"},
        {"nothing", home.scratch() + "/c.tiff", cv::Mat(), deepimage::Format::tiff,
         "no 8- or 16-bit B, G, R picture"},
    };
    for (const Row &row : rows) {
        std::string error;
        EXPECT_FALSE(deepimage::write(row.path, row.pixels, row.format, error)) << row.what;
        EXPECT_NE(error.find("cannot write " + row.path), std::string::npos) << error;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.what << ": " << error;
        EXPECT_FALSE(fs::exists(row.path)) << row.what;
    }
}

} // namespace
