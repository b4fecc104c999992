#include <gtest/gtest.h>

#include "filter_test_support.h"
#include "filters/point_pipeline.h"

namespace {

// Every pixel through `op` alone, written plainly: the definition the pipeline must match.
cv::Mat reference(const PointOperation &op, const cv::Mat &picture)
{
    cv::Mat out = picture.clone();
    out.forEach<cv::Vec4b>([&](cv::Vec4b &p, const int *) {
        if (op.isPerChannel()) {
            for (int c = 0; c < 3; ++c)
                p[c] = op.apply(p[c]);
            return;
        }
        const cv::Matx33f &m = op.matrix();
        const float b = p[0], g = p[1], r = p[2];
        for (int c = 0; c < 3; ++c)
            p[c] = cv::saturate_cast<uchar>(m(c, 0) * b + m(c, 1) * g + m(c, 2) * r);
    });
    return out;
}

std::vector<PointOperation> someOperations()
{
    return {
        PointOperation::channelTable([](double c) { return 255.0 - c; }),
        PointOperation::colourMatrix({0.2f, 0.7f, 0.1f, -0.5f, 1.3f, 0.4f, 1.1f, 0.05f, -0.2f}),
        PointOperation::channelAffine(1.37, -12.25), // alone between matrices: computed as is
        PointOperation::colourMatrix({0.9f, 0.1f, 0.0f, 0.0f, 0.8f, 0.2f, 0.3f, 0.3f, 0.4f}),
        PointOperation::channelTable([](double c) { return c * 1.7 - 20.0; }),
        PointOperation::channelTable([](double c) { return c * c / 255.0; }),
        PointOperation::colourMatrix(
            {1.5f, -0.25f, -0.25f, -0.25f, 1.5f, -0.25f, -0.25f, -0.25f, 1.5f}),
    };
}

} // namespace

// One pass equals the operations one by one, whatever the row length (the vector code works in
// 16-pixel steps and 256-pixel blocks; the rest goes pixel by pixel).
TEST(PointPipeline, OnePassEqualsOperationsOneByOne)
{
    const std::vector<PointOperation> ops = someOperations();
    for (int width : {1, 15, 16, 17, 255, 256, 257, 300}) {
        const cv::Mat picture = noisePicture({width, 3}, width);
        cv::Mat expected = picture;
        for (const PointOperation &op : ops)
            expected = reference(op, expected);
        cv::Mat out;
        PointPipeline(ops).run(picture, out);
        EXPECT_EQ(largestDifference(out, expected), 0) << width;
        // In place too.
        cv::Mat inPlace = picture.clone();
        PointPipeline(ops).run(inPlace, inPlace);
        EXPECT_EQ(largestDifference(inPlace, expected), 0) << width;
    }
}

TEST(PointPipeline, SplitsRowsOverThreadsWithoutChangingBytes)
{
    const std::vector<PointOperation> ops = someOperations();
    const cv::Mat picture = noisePicture({640, 480}, 4);
    const int threads = cv::getNumThreads();
    cv::Mat one, two;
    cv::setNumThreads(1);
    PointPipeline(ops).run(picture, one);
    cv::setNumThreads(2);
    PointPipeline(ops).run(picture, two);
    cv::setNumThreads(threads);
    EXPECT_EQ(largestDifference(one, two), 0);
}

// Per-channel operations in a row become one table; the affine one rounds like its vector code.
TEST(PointPipeline, PerChannelRunsBecomeOneTable)
{
    const auto invert = PointOperation::channelTable([](double c) { return 255.0 - c; });
    const auto half = PointOperation::channelTable([](double c) { return c / 2.0; });
    const PointOperation both = invert.followedBy(half);
    EXPECT_EQ(both.table()[0], 128); // 255 / 2 = 127.5, ties to even
    EXPECT_EQ(both.table()[255], 0);
    EXPECT_EQ(both.table()[100], 78); // 155 / 2 = 77.5
    const auto affine = PointOperation::channelAffine(0.5, 0.25);
    EXPECT_EQ(affine.apply(3), 2);     // 1.75
    EXPECT_EQ(affine.apply(255), 128); // 127.75
    EXPECT_EQ(affine.followedBy(invert).kind(), PointOperation::Kind::Table);
    EXPECT_EQ(affine.followedBy(invert).table()[3], 253);
}
