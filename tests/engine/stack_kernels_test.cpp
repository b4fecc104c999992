#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/stack_kernels.h"

namespace {

// Empty when the two matrices hold the same bytes, otherwise where they first differ.
std::string difference(const cv::Mat &actual, const cv::Mat &expected)
{
    if (actual.size() != expected.size() || actual.type() != expected.type())
        return "size or type differs";
    const std::size_t rowBytes = actual.cols * actual.elemSize();
    for (int y = 0; y < actual.rows; ++y) {
        if (std::memcmp(actual.ptr(y), expected.ptr(y), rowBytes) != 0)
            return "row " + std::to_string(y) + " differs";
    }
    return {};
}

cv::Mat randomFrame(cv::Size size, cv::RNG &rng, int low = 0, int high = 256)
{
    cv::Mat frame(size, CV_8UC4);
    rng.fill(frame, cv::RNG::UNIFORM, low, high);
    return frame;
}

// Frames whose widths leave every tail length after the vector loops, and one camera size.
const cv::Size kSizes[] = {{1, 1}, {17, 5}, {63, 9}, {64, 3}, {101, 7}, {1920, 4}};
const int kThreadCounts[] = {1, 2, 3};

// Runs the kernels with OpenCV's optimisations on and off (off: the universal vectors' baseline
// is still used; the check is that both give the reference's bytes either way).
class StackKernelsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { cv::setUseOptimized(GetParam()); }
    void TearDown() override { cv::setUseOptimized(true); }
};

TEST_P(StackKernelsTest, MeanSumsEqualTheReference)
{
    cv::RNG rng(1);
    for (const cv::Size size : kSizes) {
        for (const int threads : kThreadCounts) {
            stacking::MeanState fast, plain;
            fast.reset(size);
            plain.reset(size);
            for (int frame = 0; frame < 5; ++frame) {
                const cv::Mat f = randomFrame(size, rng);
                stacking::addToMean(f, fast, threads);
                stacking::addToMeanReference(f, plain);
            }
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(difference(fast.sums[c], plain.sums[c]), "")
                    << size << " threads " << threads << " colour " << c;
        }
    }
}

// The clipped update on sequences that take every branch: first samples, samples let in, lights
// refused, pixels that start over, and counts at their 16-bit limit.
TEST_P(StackKernelsTest, ClippedMeanEqualsTheReferenceFrameByFrame)
{
    struct Row {
        const char *what;
        int low, high;    // the range of the scene's levels
        int lightEvery;   // every how many frames a pixel may be a light (0: never)
        ushort startKept; // counts the state starts with after its first frame
        stacking::ClipRule rule;
    };
    const std::vector<Row> rows = {
        {"a noisy scene", 30, 70, 0, 0, {3.0f, 100.0f, 4.0f}},
        {"lights passing now and then", 30, 70, 3, 0, {3.0f, 100.0f, 4.0f}},
        {"a tight rule: many refusals and restarts", 0, 256, 2, 0, {1.0f, 4.0f, 1.0f}},
        {"counts at the limit", 30, 70, 4, 65534, {2.5f, 25.0f, 4.0f}},
    };
    cv::RNG rng(2);
    for (const Row &row : rows) {
        for (const cv::Size size : kSizes) {
            for (const int threads : kThreadCounts) {
                stacking::ClippedState fast, plain;
                fast.reset(size);
                plain.reset(size);
                for (int frame = 0; frame < 12; ++frame) {
                    cv::Mat f = randomFrame(size, rng, row.low, row.high);
                    if (row.lightEvery > 0) {
                        cv::Mat lights = randomFrame(size, rng);
                        for (int i = 0; i < int(f.total()); ++i) {
                            if (lights.data[4 * i] % row.lightEvery == 0)
                                f.at<cv::Vec4b>(i / size.width, i % size.width) =
                                    cv::Vec4b(250, 251, 252, 255);
                        }
                    }
                    stacking::addClipped(f, fast, row.rule, threads);
                    stacking::addClippedReference(f, plain, row.rule);
                    if (frame == 0 && row.startKept > 0) {
                        fast.kept.setTo(row.startKept);
                        plain.kept.setTo(row.startKept);
                    }
                    const std::string where = std::string(row.what) + ", " +
                                              std::to_string(size.width) + " wide, threads " +
                                              std::to_string(threads) + ", frame " +
                                              std::to_string(frame);
                    for (int c = 0; c < 3; ++c) {
                        ASSERT_EQ(difference(fast.means[c], plain.means[c]), "") << where;
                        ASSERT_EQ(difference(fast.deviations[c], plain.deviations[c]), "") << where;
                    }
                    ASSERT_EQ(difference(fast.kept, plain.kept), "") << where;
                    ASSERT_EQ(difference(fast.refused, plain.refused), "") << where;
                }
            }
        }
    }
}

// The update itself, on one pixel: a light is refused, the mean and variance are Welford's, and a
// pixel whose first sample was the light starts over once it has refused more than it kept.
TEST(ClippedMeanTest, RefusesALightAndStartsOverAfterAFirstSampleThatWasOne)
{
    const stacking::ClipRule rule{3.0f, 25.0f, 4.0f};
    stacking::ClippedState state;
    state.reset({1, 1});
    const auto feed = [&](int level) {
        cv::Mat f(1, 1, CV_8UC4, cv::Scalar(level, level, level, 255));
        stacking::addClipped(f, state, rule);
    };
    for (const int level : {40, 50, 240, 45})
        feed(level);
    EXPECT_FLOAT_EQ(state.means[1].at<float>(0, 0), 45.0f);      // (40 + 50 + 45) / 3
    EXPECT_FLOAT_EQ(state.deviations[1].at<float>(0, 0), 50.0f); // 25 + 25 + 0
    EXPECT_EQ(state.kept.at<ushort>(0, 0), 3);
    EXPECT_EQ(state.refused.at<ushort>(0, 0), 1);

    state.reset({1, 1});
    feed(240); // the light, first
    feed(46);  // refused: 1 refused, 1 kept
    EXPECT_FLOAT_EQ(state.means[0].at<float>(0, 0), 240.0f);
    feed(47); // refused again: more than kept, so it starts over from 47
    EXPECT_FLOAT_EQ(state.means[0].at<float>(0, 0), 47.0f);
    EXPECT_EQ(state.kept.at<ushort>(0, 0), 1);
    EXPECT_EQ(state.refused.at<ushort>(0, 0), 0);
}

TEST_P(StackKernelsTest, RenderEqualsTheReference)
{
    cv::RNG rng(3);
    for (const cv::Size size : kSizes) {
        std::array<cv::Mat, 3> planes;
        for (cv::Mat &plane : planes) {
            plane.create(size, CV_32FC1);
            rng.fill(plane, cv::RNG::UNIFORM, -20.0, 300.0);
        }
        // Exact halves after scaling: ties round to even.
        planes[1].at<float>(0, 0) = 2.5f;
        for (const float scale : {1.0f, 0.5f, 1.0f / 7.0f, 3.3f}) {
            for (const int depth : {CV_8U, CV_16U}) {
                for (const int channels : {3, 4}) {
                    for (const cv::Rect area :
                         {cv::Rect(cv::Point(), size),
                          cv::Rect(size.width / 3, size.height / 2, size.width - size.width / 3,
                                   size.height - size.height / 2)}) {
                        for (const int threads : kThreadCounts) {
                            cv::Mat fast, plain;
                            stacking::render(planes, scale, area, depth, channels, fast, threads);
                            stacking::renderReference(planes, scale, area, depth, channels, plain);
                            ASSERT_EQ(difference(fast, plain), "")
                                << size << " scale " << scale << " depth " << depth << " channels "
                                << channels << " area " << area;
                        }
                    }
                }
            }
        }
    }
}

TEST_P(StackKernelsTest, SpikesFoundEqualTheReference)
{
    cv::RNG rng(4);
    for (const cv::Size size :
         {cv::Size(3, 3), cv::Size(21, 6), cv::Size(70, 9), cv::Size(1920, 5)}) {
        cv::Mat frame = randomFrame(size, rng, 20, 60);
        for (int i = 0; i < 40; ++i) // spikes in single colours and whole pixels
            frame.at<cv::Vec4b>(rng.uniform(0, size.height),
                                rng.uniform(0, size.width))[rng.uniform(0, 4)] =
                uchar(rng.uniform(100, 256));
        for (const int threshold : {-1, 0, 30, 48, 200, 255}) {
            std::vector<cv::Point> fast, plain;
            stacking::findSpikes(frame, threshold, fast);
            stacking::findSpikesReference(frame, threshold, plain);
            EXPECT_EQ(fast, plain) << size << " threshold " << threshold;
        }
    }
}

// Shifts along rows and columns: constant ones (a frame moved), shears (a frame turned), shifts
// past the frame's edge, on frames of every tail length.
TEST_P(StackKernelsTest, RowAndColumnShiftsEqualTheReference)
{
    struct Row {
        const char *what;
        float base, slope; // shift = base + slope * (index - half the count)
    };
    const std::vector<Row> rows = {
        {"no shift", 0.0f, 0.0f},
        {"whole pixels", -3.0f, 0.0f},
        {"a half", 0.5f, 0.0f},
        {"a fraction just below one", 2.999f, 0.0f},
        {"a large shift, past the edge", -40.7f, 0.0f},
        {"a shear of a turn", 1.3f, -0.0087f},
        {"a steep shear", -2.2f, 0.2f},
    };
    cv::RNG rng(5);
    for (const cv::Size size :
         {cv::Size(1, 1), cv::Size(3, 5), cv::Size(17, 9), cv::Size(101, 33), cv::Size(640, 7)}) {
        const cv::Mat frame = randomFrame(size, rng);
        for (const Row &row : rows) {
            std::vector<float> alongRows(std::size_t(size.height)),
                alongColumns(std::size_t(size.width));
            for (int i = 0; i < size.height; ++i)
                alongRows[std::size_t(i)] = row.base + row.slope * (i - size.height / 2.0f);
            for (int i = 0; i < size.width; ++i)
                alongColumns[std::size_t(i)] = row.base + row.slope * (i - size.width / 2.0f);
            for (const int threads : kThreadCounts) {
                cv::Mat fast, plain;
                stacking::shiftRows(frame, alongRows, fast, threads);
                stacking::shiftRowsReference(frame, alongRows, plain);
                ASSERT_EQ(difference(fast, plain), "") << "rows, " << row.what << ", " << size;
                stacking::shiftColumns(frame, alongColumns, fast, threads);
                stacking::shiftColumnsReference(frame, alongColumns, plain);
                ASSERT_EQ(difference(fast, plain), "") << "columns, " << row.what << ", " << size;
            }
        }
    }
}

// The interpolation itself: whole shifts copy, a half shift of a ramp lands between its levels,
// and the weights sum to one.
TEST(ShiftTest, CubicShiftsCopyWholePixelsAndInterpolateFractions)
{
    cv::Mat ramp(1, 32, CV_8UC4);
    for (int x = 0; x < 32; ++x)
        ramp.at<cv::Vec4b>(0, x) = cv::Vec4b(uchar(8 * x), uchar(8 * x), uchar(8 * x), 255);
    cv::Mat moved;
    stacking::shiftRows(ramp, {2.0f}, moved);
    EXPECT_EQ(moved.at<cv::Vec4b>(0, 10), ramp.at<cv::Vec4b>(0, 12));
    stacking::shiftRows(ramp, {0.5f}, moved);
    EXPECT_EQ(moved.at<cv::Vec4b>(0, 10)[0], 84); // halfway between 80 and 88
    EXPECT_EQ(moved.at<cv::Vec4b>(0, 10)[3], 255);
    for (const float t : {0.0f, 0.1f, 0.5f, 0.77f, 0.9999f}) {
        const std::array<short, 4> w = stacking::cubicWeights(t);
        EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 1 << 14) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(OptimisedAndNot, StackKernelsTest, ::testing::Bool());

} // namespace
