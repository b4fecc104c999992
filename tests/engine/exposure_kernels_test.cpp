#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/exposure_kernels.h"

namespace {

// Empty when `actual` equals `expected` bit for bit, otherwise where and how they first differ.
std::string difference(const cv::Mat &actual, const cv::Mat &expected)
{
    if (actual.size() != expected.size() || actual.type() != expected.type())
        return "size or type differs";
    for (int y = 0; y < actual.rows; ++y) {
        const uchar *a = actual.ptr(y);
        const uchar *e = expected.ptr(y);
        for (size_t i = 0; i < actual.cols * actual.elemSize(); ++i) {
            if (a[i] != e[i]) {
                return "row " + std::to_string(y) + " byte " + std::to_string(i) + ": " +
                       std::to_string(a[i]) + " instead of " + std::to_string(e[i]);
            }
        }
    }
    return {};
}

cv::Mat randomImage(cv::Size size, int type, unsigned seed)
{
    cv::Mat image(size, type);
    cv::RNG rng(seed);
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

// Every (accumulator, frame) byte pair once in every channel: channel c of pixel (x, y) holds
// y + 64c in the accumulator and x + 96c in the frame (mod 256), so channels differ.
void everyBytePair(cv::Mat &accumulator, cv::Mat &frame)
{
    accumulator.create(256, 256, CV_8UC4);
    frame.create(256, 256, CV_8UC4);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            for (int c = 0; c < 4; ++c) {
                accumulator.at<cv::Vec4b>(y, x)[c] = static_cast<uchar>(y + 64 * c);
                frame.at<cv::Vec4b>(y, x)[c] = static_cast<uchar>(x + 96 * c);
            }
        }
    }
}

// Every B, G, R colour once (the last row filled up with the first colours again), in rows of
// `width` pixels, with alpha values that vary.
cv::Mat everyColour(int width = 4096)
{
    cv::Mat image(((1 << 24) + width - 1) / width, width, CV_8UC4);
    for (int y = 0; y < image.rows; ++y) {
        auto *row = image.ptr<cv::Vec4b>(y);
        for (int x = 0; x < image.cols; ++x) {
            const int i = (y * image.cols + x) & 0xffffff;
            row[x] = cv::Vec4b(i & 255, (i >> 8) & 255, i >> 16, (i * 7) & 255);
        }
    }
    return image;
}

// The reference result of saturate() as B, G, R, A with alpha 255.
cv::Mat saturatedReference(const cv::Mat &frame, double saturation)
{
    cv::Mat expected;
    cv::cvtColor(exposure::saturateReference(frame, saturation), expected, cv::COLOR_RGB2BGRA);
    return expected;
}

const int kThreadCounts[] = {1, 2};

// Runs the fused kernels on the widest vectors the processor has, then at most on AVX2, then,
// with OpenCV's optimisations switched off, on the baseline vectors every processor of the
// platform has.
enum class Vectors { widest, avx2, baseline };
const Vectors kVectors[] = {Vectors::widest, Vectors::avx2, Vectors::baseline};

class UseVectors {
public:
    explicit UseVectors(Vectors vectors) : saved_(cv::useOptimized())
    {
        cv::setUseOptimized(vectors != Vectors::baseline);
        exposure::limitVectors(vectors == Vectors::avx2 ? exposure::VectorLimit::avx2
                                                        : exposure::VectorLimit::none);
    }
    ~UseVectors()
    {
        cv::setUseOptimized(saved_);
        exposure::limitVectors(exposure::VectorLimit::none);
    }

private:
    bool saved_;
};

std::string variant(int threads, Vectors vectors)
{
    return "threads " + std::to_string(threads) +
           (vectors == Vectors::widest ? ", widest vectors"
            : vectors == Vectors::avx2 ? ", at most AVX2"
                                       : ", baseline");
}

} // namespace

// accumulate() column by column: every row of a one-pixel column is a run too short for vectors,
// so every pixel takes the scalar path.
void accumulateByColumns(cv::Mat &accumulator, const cv::Mat &frame, double beta, cv::Mat &preview,
                         int threads)
{
    preview.create(accumulator.size(), CV_8UC3);
    for (int x = 0; x < accumulator.cols; ++x) {
        cv::Mat column = accumulator.col(x);
        cv::Mat previewColumn = preview.col(x);
        exposure::accumulate(column, frame.col(x), beta, previewColumn, threads);
    }
}

// Runs `check(threads)` on every vector choice and thread count, with the vectors in force and
// both named in the trace.
template <typename Check> void forEachVariant(Check check)
{
    for (Vectors vectors : kVectors) {
        for (int threads : kThreadCounts) {
            SCOPED_TRACE(variant(threads, vectors));
            UseVectors use(vectors);
            check(threads);
        }
    }
}

// The weights the camera screen can set (1.5 … 30), the frozen accumulator (0), weights between,
// one whose products land next to halves so that the look-up tables cannot hold it (2.025), an
// overshooting one (31: k > 1, results clamp at 255, and double arithmetic would round some
// differently) and a negative one (−3: a fused multiply-add would round some differently).
class AccumulateEveryBytePair : public ::testing::TestWithParam<double> {};

TEST_P(AccumulateEveryBytePair, MatchesOpenCvBitForBitWithItsPreview)
{
    const double beta = GetParam() * exposure::kThirtieth;
    cv::Mat start, frame;
    everyBytePair(start, frame);
    cv::Mat expected = start.clone();
    cv::Mat expectedPreview;
    exposure::accumulateReference(expected, frame, beta, expectedPreview);

    forEachVariant([&](int threads) {
        cv::Mat accumulator = start.clone();
        cv::Mat preview;
        exposure::accumulate(accumulator, frame, beta, preview, threads);
        EXPECT_EQ(difference(accumulator, expected), "");
        EXPECT_EQ(difference(preview, expectedPreview), "");
    });
    SCOPED_TRACE("pixel by pixel");
    cv::Mat accumulator = start.clone();
    cv::Mat preview;
    accumulateByColumns(accumulator, frame, beta, preview, 1);
    EXPECT_EQ(difference(accumulator, expected), "");
    EXPECT_EQ(difference(preview, expectedPreview), "");
}

INSTANTIATE_TEST_SUITE_P(BrightFactors, AccumulateEveryBytePair,
                         ::testing::Values(0.0, 1.5, 2.025, 3.0, 7.77, 15.0, 29.9, 30.0, 31.0,
                                           -3.0));

// Fades between the least one (every level falls by one) and all, at weights of the slider's
// ends and the near-tie one; beside the full step, the one without a preview.
class AccumulateFadingEveryBytePair : public ::testing::TestWithParam<std::tuple<double, double>> {
};

TEST_P(AccumulateFadingEveryBytePair, MatchesOpenCvBitForBitWithOrWithoutItsPreview)
{
    const auto [fade, bright] = GetParam();
    const exposure::Step step{bright * exposure::kThirtieth, fade};
    cv::Mat start, frame;
    everyBytePair(start, frame);
    cv::Mat expected = start.clone();
    cv::Mat expectedPreview;
    exposure::accumulateReference(expected, frame, step, expectedPreview);

    forEachVariant([&](int threads) {
        cv::Mat accumulator = start.clone();
        cv::Mat preview;
        exposure::accumulate(accumulator, frame, step, &preview, threads);
        EXPECT_EQ(difference(accumulator, expected), "");
        EXPECT_EQ(difference(preview, expectedPreview), "");
        accumulator = start.clone();
        exposure::accumulate(accumulator, frame, step, nullptr, threads);
        EXPECT_EQ(difference(accumulator, expected), "") << "without a preview";
    });
    SCOPED_TRACE("pixel by pixel");
    cv::Mat accumulator = start.clone();
    for (int x = 0; x < accumulator.cols; ++x) {
        cv::Mat column = accumulator.col(x);
        exposure::accumulate(column, frame.col(x), step, nullptr);
    }
    EXPECT_EQ(difference(accumulator, expected), "");
}

INSTANTIATE_TEST_SUITE_P(FadesAndBrightFactors, AccumulateFadingEveryBytePair,
                         ::testing::Combine(::testing::Values(1e-9, 0.01, 0.05, 0.3, 1.0),
                                            ::testing::Values(1.5, 2.025, 30.0)));

// A light that passes a pixel leaves a tail that loses the same share every frame, and ends; with
// no fade the light stays, as in the plain step.
TEST(AccumulateFading, APassingLightLeavesATailThatFadesGeometricallyAndEnds)
{
    constexpr int kLight = 200;
    for (double fade : {0.05, 0.1, 0.5}) {
        SCOPED_TRACE("fade " + std::to_string(fade));
        cv::Mat accumulator(1, 8, CV_8UC4, cv::Scalar::all(0));
        // The light is there for one frame, folded in whole (bright factor 30), then gone.
        exposure::accumulate(accumulator, cv::Mat(1, 8, CV_8UC4, cv::Scalar::all(kLight)),
                             exposure::Step{30 * exposure::kThirtieth, fade}, nullptr);
        const cv::Mat dark(1, 8, CV_8UC4, cv::Scalar::all(0));
        // Rounding to whole levels strays at most half a level a frame from the exact decay,
        // which the decay itself shrinks: at most 0.5 / fade in all.
        const double slack = 0.5 / fade + 0.5;
        int level = kLight;
        int frames = 0;
        while (level > 0 && frames < 1000) {
            exposure::accumulate(accumulator, dark,
                                 exposure::Step{1.5 * exposure::kThirtieth, fade}, nullptr);
            ++frames;
            const int now = accumulator.at<cv::Vec4b>(0, 3)[1];
            ASSERT_LT(now, level) << "frame " << frames << ": the tail did not fade";
            EXPECT_NEAR(now, kLight * std::pow(1 - fade, frames), slack) << "frame " << frames;
            level = now;
        }
        // It ends within the frames the exact decay takes to fall below one level, and the
        // frames its last levels take one by one.
        EXPECT_LE(frames, std::log(kLight) / -std::log(1 - fade) + 0.5 / fade + 1);
        EXPECT_EQ(cv::countNonZero(accumulator.reshape(1)), 0);
    }
    cv::Mat accumulator(1, 8, CV_8UC4, cv::Scalar::all(kLight));
    for (int frame = 0; frame < 50; ++frame)
        exposure::accumulate(accumulator, cv::Mat(1, 8, CV_8UC4, cv::Scalar::all(0)),
                             exposure::Step{1.5 * exposure::kThirtieth, 0.0}, nullptr);
    EXPECT_EQ(accumulator.at<cv::Vec4b>(0, 3), cv::Vec4b::all(kLight))
        << "no fade: the light stays";
}

// A light moving along a row draws a comet: brightest where it is, dimmer the longer ago it
// passed, nothing far behind. Without a fade the whole trail stays alike.
TEST(AccumulateFading, AMovingLightDrawsACometTail)
{
    constexpr int kWidth = 64, kFrames = 60;
    const auto trailAfter = [&](double fade) {
        cv::Mat accumulator(1, kWidth, CV_8UC4, cv::Scalar::all(0));
        for (int x = 0; x < kFrames; ++x) {
            cv::Mat frame(1, kWidth, CV_8UC4, cv::Scalar::all(10));
            frame.at<cv::Vec4b>(0, x) = cv::Vec4b::all(250);
            exposure::accumulate(accumulator, frame,
                                 exposure::Step{30 * exposure::kThirtieth, fade}, nullptr);
        }
        std::vector<int> green(kFrames);
        for (int x = 0; x < kFrames; ++x)
            green[x] = accumulator.at<cv::Vec4b>(0, x)[1];
        return green;
    };
    const std::vector<int> comet = trailAfter(0.1);
    EXPECT_EQ(comet[kFrames - 1], 250) << "the head";
    for (int x = kFrames - 20; x < kFrames - 1; ++x)
        EXPECT_LT(comet[x], comet[x + 1]) << "behind the head at " << x;
    EXPECT_EQ(comet[0], 10) << "far behind: only the scene, which every frame brings back";
    const std::vector<int> trail = trailAfter(0.0);
    for (int x = 0; x < kFrames; ++x)
        EXPECT_EQ(trail[x], 250) << x;
}

TEST(Accumulate, MatchesOpenCvOnWidthsThatLeaveAScalarTail)
{
    // Widths around the vector steps (8 and 16 pixels) and the last full-width preview store.
    const cv::Size sizes[] = {{1, 1},  {3, 7},  {8, 1},  {10, 3},  {11, 1},  {15, 2},
                              {16, 1}, {17, 5}, {19, 1}, {33, 31}, {1921, 3}};
    for (cv::Size size : sizes) {
        const cv::Mat start = randomImage(size, CV_8UC4, size.width);
        const cv::Mat frame = randomImage(size, CV_8UC4, size.height + 1000);
        cv::Mat expected = start.clone();
        cv::Mat expectedPreview;
        exposure::accumulateReference(expected, frame, 0.2, expectedPreview);
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        forEachVariant([&](int threads) {
            cv::Mat accumulator = start.clone();
            cv::Mat preview;
            exposure::accumulate(accumulator, frame, 0.2, preview, threads);
            EXPECT_EQ(difference(accumulator, expected), "");
            EXPECT_EQ(difference(preview, expectedPreview), "");
        });
    }
}

TEST(Accumulate, WorksOnRegionsOfLargerMatricesAndLeavesTheRestAlone)
{
    // 40 pixels: the last wide vector ends exactly where a row of the region ends.
    const cv::Rect region(3, 2, 40, 11);
    const cv::Rect previewRegion(1, 1, 40, 11);
    const cv::Mat startParent = randomImage({50, 20}, CV_8UC4, 1);
    const cv::Mat frameParent = randomImage({45, 17}, CV_8UC4, 2);
    const cv::Mat frame = frameParent(cv::Rect(4, 4, 40, 11));
    cv::Mat expected = startParent(region).clone();
    cv::Mat expectedPreview;
    exposure::accumulateReference(expected, frame, 0.5, expectedPreview);
    const cv::Mat previewStart(30, 60, CV_8UC3, cv::Scalar::all(7));

    forEachVariant([&](int threads) {
        cv::Mat parent = startParent.clone();
        cv::Mat accumulator = parent(region);
        cv::Mat previewParent = previewStart.clone();
        cv::Mat preview = previewParent(previewRegion);
        exposure::accumulate(accumulator, frame, 0.5, preview, threads);

        EXPECT_EQ(difference(accumulator, expected), "");
        EXPECT_EQ(difference(preview, expectedPreview), "");
        EXPECT_EQ(preview.data, previewParent.ptr(1, 1)) << "the preview was reallocated";
        startParent(region).copyTo(parent(region));
        EXPECT_EQ(difference(parent, startParent), "") << "accumulator bytes outside changed";
        previewStart(previewRegion).copyTo(previewParent(previewRegion));
        EXPECT_EQ(difference(previewParent, previewStart), "") << "preview bytes outside changed";
    });
}

TEST(Accumulate, ReusesThePreviewBufferWhileTheSizeStaysTheSame)
{
    cv::Mat accumulator = randomImage({64, 48}, CV_8UC4, 3);
    const cv::Mat frame = randomImage({64, 48}, CV_8UC4, 4);
    cv::Mat preview;
    exposure::accumulate(accumulator, frame, 0.1, preview);
    const uchar *buffer = preview.data;
    exposure::accumulate(accumulator, frame, 0.1, preview);
    EXPECT_EQ(preview.data, buffer);
}

TEST(Saturate, MatchesOpenCvOnEveryColour)
{
    // OpenCV converts H, S, V back in blocks of pixels and the rest of each row by other code
    // that rounds differently: every colour goes through each.
    struct Layout {
        const char *what;
        int width;
    };
    const Layout layouts[] = {{"all in whole blocks", 4096},
                              {"all after the last whole block", 31},
                              {"both in every row", 4095}};
    for (const Layout &layout : layouts) {
        const cv::Mat colours = everyColour(layout.width);
        // In bands of about a million pixels, so that the reference's temporary matrices stay
        // small.
        const int bandRows = (1 << 20) / layout.width;
        cv::Mat frame;
        for (double saturation : {0.0, 0.5, 1.3, 2.0, 3.7, -1.0}) {
            SCOPED_TRACE(std::string(layout.what) + ", saturation " + std::to_string(saturation));
            for (int y = 0; y < colours.rows; y += bandRows) {
                const cv::Mat band = colours.rowRange(y, std::min(y + bandRows, colours.rows));
                band.copyTo(frame);
                exposure::saturate(frame, saturation, 2);
                ASSERT_EQ(difference(frame, saturatedReference(band, saturation)), "")
                    << "band " << y;
            }
        }
    }
}

TEST(Saturate, MatchesOpenCvOnOddSizesRegionsAndEitherThreadCount)
{
    struct Case {
        const char *what;
        cv::Size size;
        cv::Rect region; // empty: the whole matrix
    };
    const Case cases[] = {
        {"one pixel", {1, 1}, {}},
        {"width that leaves a scalar tail", {37, 5}, {}},
        {"narrower than one block", {20, 3}, {}},
        {"more rows than one strip", {1921, 40}, {}},
        {"region of a larger matrix", {70, 90}, {3, 5, 61, 77}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat parentStart = randomImage(c.size, CV_8UC4, c.size.area());
        const cv::Rect region = c.region.empty() ? cv::Rect({}, c.size) : c.region;
        for (Vectors vectors : kVectors) {
            SCOPED_TRACE(variant(1, vectors));
            UseVectors use(vectors);
            // OpenCV's own rounding follows the vectors it may use.
            const cv::Mat expected = saturatedReference(parentStart(region), 1.7);
            for (int threads : kThreadCounts) {
                cv::Mat parent = parentStart.clone();
                cv::Mat frame = parent(region);
                exposure::saturate(frame, 1.7, threads);
                EXPECT_EQ(difference(frame, expected), "") << "threads " << threads;
                parentStart(region).copyTo(parent(region));
                EXPECT_EQ(difference(parent, parentStart), "")
                    << "pixels outside the region changed";
            }
        }
    }
}

namespace {

// Y, U and V planes of `size` with every row padded, filled with random values that reach both
// ends of the range.
struct Planes {
    cv::Mat y, u, v;
    YuvFrame frame;

    Planes(cv::Size size, YuvWeights weights, unsigned seed)
    {
        const cv::Size colour((size.width + 1) / 2, (size.height + 1) / 2);
        cv::RNG rng(seed);
        for (auto [plane, planeSize] : {std::pair{&y, size}, std::pair{&u, colour},
                                        std::pair{&v, colour}}) {
            cv::Mat padded(planeSize.height, planeSize.width + 9, CV_8UC1);
            rng.fill(padded, cv::RNG::UNIFORM, 0, 256);
            *plane = padded.colRange(0, planeSize.width);
        }
        frame.y = y.data;
        frame.u = u.data;
        frame.v = v.data;
        frame.yStride = int(y.step);
        frame.uStride = int(u.step);
        frame.vStride = int(v.step);
        frame.size = size;
        frame.weights = weights;
    }
};

} // namespace

TEST(AccumulatePlanar, MatchesConvertingThenAccumulatingBitForBit)
{
    const YuvWeights weights[] = {
        YuvWeights::of(YuvWeights::Matrix::bt601, false),
        YuvWeights::of(YuvWeights::Matrix::bt709, false),
        YuvWeights::of(YuvWeights::Matrix::bt601, true),
        YuvWeights::of(YuvWeights::Matrix::bt2020, false),
    };
    // The slider's first weight (the tables hold it), a near-tie one and one that clamps (they
    // do not), and a fading step.
    const exposure::Step steps[] = {{0.05, 0.0},
                                    {2.025 * exposure::kThirtieth, 0.0},
                                    {31 * exposure::kThirtieth, 0.0},
                                    {0.05, 0.1}};
    // Widths around the 16- and 32-pixel steps and their tails, odd heights (the last colour row
    // serves one).
    const cv::Size sizes[] = {{1, 1},  {15, 2}, {17, 1}, {31, 3},
                              {32, 2}, {33, 5}, {65, 1}, {1921, 3}};
    unsigned seed = 1;
    for (Vectors vectors : {Vectors::widest, Vectors::avx2}) {
        UseVectors use(vectors);
        for (const YuvWeights &w : weights) {
            for (const exposure::Step &step : steps) {
                for (const cv::Size size : sizes) {
                    for (const int threads : kThreadCounts) {
                        SCOPED_TRACE(testing::Message()
                                     << size << " weights " << &w - weights << " step "
                                     << &step - steps << " " << variant(threads, vectors));
                        const Planes planes(size, w, ++seed);
                        const cv::Mat start = randomImage(size, CV_8UC4, seed);
                        cv::Mat expected = start.clone(), expectedPreview, bgra;
                        exposure::yuvToBgraReference(planes.frame, bgra);
                        exposure::accumulateReference(expected, bgra, step, expectedPreview);

                        cv::Mat accumulator = start.clone(), preview;
                        if (!exposure::accumulatePlanar(accumulator, planes.frame, step, &preview,
                                                        threads))
                            GTEST_SKIP() << "no AVX2 on this processor";
                        EXPECT_EQ(difference(accumulator, expected), "");
                        EXPECT_EQ(difference(preview, expectedPreview), "");
                        accumulator = start.clone();
                        ASSERT_TRUE(exposure::accumulatePlanar(accumulator, planes.frame, step,
                                                               nullptr, threads));
                        EXPECT_EQ(difference(accumulator, expected), "") << "without a preview";
                    }
                }
            }
        }
    }
}

// Changed with the AVX2 path: planes used to fold by table look-up alone, and weights the tables
// cannot hold were declined; now only a processor without AVX2 (or OpenCV's optimisations off)
// declines them.
TEST(AccumulatePlanar, LeavesTheAccumulatorAloneWhereNoVectorPathServes)
{
    const Planes planes({64, 4}, YuvWeights::of(YuvWeights::Matrix::bt709, false), 3);
    const cv::Mat start = randomImage({64, 4}, CV_8UC4, 5);
    UseVectors baseline(Vectors::baseline);
    for (const double bright : {1.5, 2.025, 31.0}) {
        cv::Mat accumulator = start.clone(), preview;
        EXPECT_FALSE(exposure::accumulatePlanar(accumulator, planes.frame,
                                                bright * exposure::kThirtieth, preview));
        EXPECT_EQ(difference(accumulator, start), "") << bright;
    }
}

// The fixed-point conversion stays within one level of the standards' exact arithmetic, for
// every luma value and a grid of colour values reaching both ends.
TEST(YuvToBgraReference, IsWithinOneLevelOfExactArithmetic)
{
    struct Standard {
        YuvWeights::Matrix matrix;
        double kr, kb;
    };
    const Standard standards[] = {{YuvWeights::Matrix::bt601, 0.299, 0.114},
                                  {YuvWeights::Matrix::bt709, 0.2126, 0.0722},
                                  {YuvWeights::Matrix::bt2020, 0.2627, 0.0593}};
    for (const Standard &s : standards) {
        for (const bool full : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(s.matrix) << (full ? " full" : " limited"));
            std::vector<std::uint8_t> ys, us, vs;
            for (int y = 0; y < 256; ++y) {
                for (int c = 0; c < 256; c += 15) {
                    ys.push_back(std::uint8_t(y));
                    us.push_back(std::uint8_t(c));
                    vs.push_back(std::uint8_t(255 - c));
                }
            }
            // One row, two pixels per colour value: every luma value once with each.
            std::vector<std::uint8_t> luma(2 * ys.size());
            for (std::size_t i = 0; i < ys.size(); ++i)
                luma[2 * i] = luma[2 * i + 1] = ys[i];
            YuvFrame frame;
            frame.y = luma.data();
            frame.u = us.data();
            frame.v = vs.data();
            frame.size = cv::Size(int(luma.size()), 1);
            frame.weights = YuvWeights::of(s.matrix, full);
            cv::Mat bgra;
            exposure::yuvToBgraReference(frame, bgra);

            const double kg = 1 - s.kr - s.kb;
            const double yScale = full ? 1.0 : 255.0 / 219.0;
            const double c = full ? 1.0 : 255.0 / 224.0;
            int worst = 0;
            for (std::size_t i = 0; i < ys.size(); ++i) {
                const double y = (ys[i] - (full ? 0 : 16)) * yScale;
                const double u = (us[i] - 128) * c, v = (vs[i] - 128) * c;
                const double exact[3] = {y + 2 * (1 - s.kb) * u,
                                         y - 2 * s.kb * (1 - s.kb) / kg * u -
                                             2 * s.kr * (1 - s.kr) / kg * v,
                                         y + 2 * (1 - s.kr) * v};
                const cv::Vec4b got = bgra.at<cv::Vec4b>(0, int(2 * i));
                for (int ch = 0; ch < 3; ++ch) {
                    const int want = std::clamp(int(std::lround(exact[ch])), 0, 255);
                    worst = std::max(worst, std::abs(got[ch] - want));
                }
                EXPECT_EQ(got[3], 255);
            }
            EXPECT_LE(worst, 1);
        }
    }
}
