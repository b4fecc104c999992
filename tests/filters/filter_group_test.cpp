#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "filter_test_support.h"
#include "filters/filter_group.h"
#include "support/log_capture.h"

namespace {

// Filters connected one after the other in a group whose target records what comes out.
class Chain {
public:
    explicit Chain(std::vector<std::unique_ptr<FusableFilter>> filters)
        : filters_(std::move(filters))
    {
        for (std::size_t i = 0; i + 1 < filters_.size(); ++i)
            filters_[i]->addTarget(filters_[i + 1].get());
        if (!filters_.empty()) {
            group.setInitialFilters({filters_.front().get()});
            group.setTerminalFilter(filters_.back().get());
        }
        group.addTarget(&sink);
    }

    template <typename Filter> Filter &at(std::size_t i)
    {
        return static_cast<Filter &>(*filters_.at(i));
    }
    FusableFilter &operator[](std::size_t i) { return *filters_.at(i); }

    // The filters run one by one, each through its own process().
    cv::Mat oneByOne(const cv::Mat &picture)
    {
        cv::Mat current = picture.clone();
        for (auto &filter : filters_)
            current = processed(*filter, current);
        return current;
    }

    // One picture through the group; what its target got.
    cv::Mat run(const cv::Mat &picture)
    {
        const std::size_t before = sink.count();
        group.newFrame(picture, 0.0);
        EXPECT_EQ(sink.count(), before + 1);
        return sink.count() > before ? sink.frames.back() : cv::Mat();
    }

    RecordingConsumer sink;

private:
    std::vector<std::unique_ptr<FusableFilter>> filters_;

public:
    FilterGroup group; // declared last: goes first, while the filters still exist
};

template <typename... Filters> std::vector<std::unique_ptr<FusableFilter>> make()
{
    std::vector<std::unique_ptr<FusableFilter>> filters;
    (filters.push_back(std::make_unique<Filters>()), ...);
    return filters;
}

// The camera's green chain with a square crop: monochrome, gamma, sharpen, transform,
// saturation, exposure, crop. The crop keeps the top-left square of side min(width, height),
// as the camera's square mode does, or the fractions `crop` when given.
std::unique_ptr<Chain> greenSquareChain(double zoom, std::optional<cv::Rect2d> crop = {})
{
    auto chain =
        std::make_unique<Chain>(make<MonochromeFilter, GammaFilter, SharpenFilter, TransformFilter,
                                     SaturationFilter, ExposureFilter, CropFilter>());
    chain->at<MonochromeFilter>(0).setColor(0.0, 1.0, 0.0, 1.0);
    chain->at<GammaFilter>(1).setGamma(1.2);
    chain->at<SharpenFilter>(2).setSharpness(0.5);
    chain->at<TransformFilter>(3).setScale(zoom, zoom);
    chain->at<SaturationFilter>(4).setSaturation(1.3);
    chain->at<ExposureFilter>(5).setExposure(0.7);
    if (crop)
        chain->at<CropFilter>(6).setCropRegion(*crop);
    else
        chain->at<CropFilter>(6).setSquare(true);
    return chain;
}

std::unique_ptr<Chain> colourChain()
{
    return std::make_unique<Chain>(
        make<SharpenFilter, TransformFilter, SaturationFilter, ExposureFilter>());
}

// A chain's group output and process() for two pictures, against its filters one by one.
void expectFusedEqualsOneByOne(Chain &chain, cv::Size size, const std::string &what)
{
    for (int seed : {11, 12}) {
        const cv::Mat picture = noisePicture(size, seed);
        const cv::Mat expected = chain.oneByOne(picture);
        EXPECT_EQ(largestDifference(chain.run(picture), expected), 0) << what << " " << seed;
        cv::Mat viaProcess;
        chain.group.process(picture, viaProcess);
        EXPECT_EQ(largestDifference(viaProcess, expected), 0) << what << " " << seed;
    }
}

} // namespace

// The fused green square chain gives exactly the bytes of its filters run one by one: every
// rounding step of a filter alone happens in the fused pass too, and only the kept part is
// computed.
TEST(FilterGroup, FusedGreenSquareEqualsItsFiltersOneByOne)
{
    const std::optional<cv::Rect2d> square;
    struct Case {
        const char *what;
        double zoom;
        std::optional<cv::Rect2d> crop; // none: the square
        cv::Size picture;
    };
    const Case cases[] = {
        {"portrait square, zoom 1.5", 1.5, square, {97, 171}},
        {"landscape square, zoom 1.5", 1.5, square, {171, 97}},
        {"square of a square picture", 1.2, square, {64, 64}},
        {"zoomed out to 0.7 (black border)", 0.7, square, {97, 171}},
        {"the top 0.55 of a portrait picture", 1.5, cv::Rect2d(0, 0, 1, 0.55), {97, 171}},
        {"strong zoom on a crop inside", 3.25, cv::Rect2d(0.3, 0.2, 0.4, 0.5), {120, 90}},
        // Wide pictures run in bands of rows (about 64 K pixels each), on several threads.
        {"in bands, landscape square", 1.5, square, {1200, 320}},
        {"in bands, portrait square, zoomed out", 0.8, square, {400, 1000}},
        {"in bands, the left 0.55", 0.8, cv::Rect2d(0, 0, 0.55, 1), {1000, 400}},
        {"in bands, crop inside", 2.0, cv::Rect2d(0.3, 0.2, 0.4, 0.5), {1200, 320}},
    };
    for (const Case &c : cases) {
        auto chain = greenSquareChain(c.zoom, c.crop);
        if (!c.crop) {
            const int side = std::min(c.picture.width, c.picture.height);
            EXPECT_EQ(chain->run(noisePicture(c.picture)).size(), cv::Size(side, side)) << c.what;
        }
        expectFusedEqualsOneByOne(*chain, c.picture, c.what);
    }
}

TEST(FilterGroup, FusedColourAndEditorChainsEqualTheirFiltersOneByOne)
{
    auto colour = colourChain();
    colour->at<SharpenFilter>(0).setSharpness(-1.5);
    colour->at<TransformFilter>(1).setAffineTransform({1.2, 0.3, 0.05, -0.2, 1.1, 0});
    colour->at<SaturationFilter>(2).setSaturation(0.4);
    colour->at<ExposureFilter>(3).setExposure(-0.6);
    expectFusedEqualsOneByOne(*colour, {64, 48}, "colour chain with a turn");
    expectFusedEqualsOneByOne(*colour, {900, 300}, "colour chain with a turn, in bands");

    auto pointOnly = colourChain();
    pointOnly->at<SaturationFilter>(2).setSaturation(1.3);
    pointOnly->at<ExposureFilter>(3).setExposure(0.7);
    expectFusedEqualsOneByOne(*pointOnly, {240, 135}, "colour chain, saturation and exposure");

    Chain editor(make<BrightnessFilter, ContrastFilter, SaturationFilter, HueFilter>());
    editor.at<BrightnessFilter>(0).setBrightness(0.1);
    editor.at<ContrastFilter>(1).setContrast(1.4);
    editor.at<SaturationFilter>(2).setSaturation(1.6);
    editor.at<HueFilter>(3).setHue(-40);
    expectFusedEqualsOneByOne(editor, {50, 33}, "editor chain");
}

// Values moved between pictures apply from the next picture on, also when the zoom changes the
// size of the intermediate pictures.
TEST(FilterGroup, ParameterChangesBetweenPicturesApply)
{
    auto chain = greenSquareChain(1.5);
    const cv::Mat picture = noisePicture({80, 120}, 5);
    for (double zoom : {1.0, 2.5, 1.1, 0.8}) {
        chain->at<TransformFilter>(3).setScale(zoom, zoom);
        chain->at<ExposureFilter>(5).setExposure(zoom - 1.0);
        EXPECT_EQ(largestDifference(chain->run(picture), chain->oneByOne(picture)), 0) << zoom;
    }
}

// The camera's colour chain as built: everything neutral hands on the camera's own picture.
TEST(FilterGroup, NeutralChainHandsOnThePictureItself)
{
    auto chain = colourChain();
    EXPECT_TRUE(chain->group.isNeutral());
    const cv::Mat picture = noisePicture({64, 36});
    chain->run(picture);
    EXPECT_EQ(chain->sink.addresses.back(), picture.data);

    // With the square crop: a view of the camera's picture, still no copy.
    Chain square(
        make<SharpenFilter, TransformFilter, SaturationFilter, ExposureFilter, CropFilter>());
    square.at<CropFilter>(4).setSquare(true);
    EXPECT_FALSE(square.group.isNeutral());
    const cv::Mat out = square.run(picture);
    EXPECT_EQ(square.sink.addresses.back(), picture.data);
    EXPECT_EQ(largestDifference(out, picture.colRange(0, 36)), 0);
}

// A second target on a filter inside the chain (a capture "up to this filter") makes the group
// run filter by filter: both targets get their pictures, and the result is unchanged.
TEST(FilterGroup, ExtraTargetInsideRunsFilterByFilter)
{
    auto chain = greenSquareChain(1.5);
    RecordingConsumer afterGamma;
    (*chain)[1].addTarget(&afterGamma);
    const cv::Mat picture = noisePicture({60, 90}, 8);
    EXPECT_EQ(largestDifference(chain->run(picture), chain->oneByOne(picture)), 0);
    ASSERT_EQ(afterGamma.count(), 1u);
    MonochromeFilter mono;
    mono.setColor(0.0, 1.0, 0.0, 1.0);
    GammaFilter gamma;
    gamma.setGamma(1.2);
    EXPECT_EQ(largestDifference(afterGamma.frames[0], processed(gamma, processed(mono, picture))),
              0);

    // process() in that arrangement still returns the chain's output.
    cv::Mat viaProcess;
    chain->group.process(picture, viaProcess);
    EXPECT_EQ(largestDifference(viaProcess, chain->oneByOne(picture)), 0);
    (*chain)[1].removeTarget(&afterGamma);
}

TEST(FilterGroup, TargetsAreAddedAndRemoved)
{
    auto chain = colourChain();
    chain->at<ExposureFilter>(3).setExposure(1.0);
    RecordingConsumer second;
    chain->group.addTarget(&second);
    chain->group.addTarget(&second); // once only
    const cv::Mat picture = noisePicture({16, 16});
    chain->group.newFrame(picture, 2.0);
    EXPECT_EQ(chain->sink.count(), 1u);
    EXPECT_EQ(second.count(), 1u);
    EXPECT_EQ(second.times[0], 2.0);
    chain->group.removeTarget(&second);
    chain->group.newFrame(picture, 3.0);
    EXPECT_EQ(chain->sink.count(), 2u);
    EXPECT_EQ(second.count(), 1u);
    chain->group.removeAllTargets();
    chain->group.newFrame(picture, 4.0);
    EXPECT_EQ(chain->sink.count(), 2u);
}

TEST(FilterGroup, TerminalFilterLendsItsOutputOnlyWhileTerminal)
{
    ExposureFilter first, second;
    first.addTarget(&second);
    {
        FilterGroup group;
        group.setInitialFilters({&first});
        group.setTerminalFilter(&first);
        EXPECT_EQ(first.targets().size(), 2u);
        group.setTerminalFilter(&second);
        EXPECT_EQ(first.targets().size(), 1u);
        EXPECT_EQ(second.targets().size(), 1u);
    }
    EXPECT_TRUE(second.targets().empty());
}

TEST(FilterGroup, EmptyGroupHandsPicturesOn)
{
    FilterGroup group;
    RecordingConsumer sink;
    group.addTarget(&sink);
    EXPECT_TRUE(group.isNeutral());
    const cv::Mat picture = noisePicture({8, 8});
    group.newFrame(picture, 0.0);
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_EQ(sink.addresses[0], picture.data);
}

// A filter of another kind in the chain (here a group inside the group) runs filter by filter.
TEST(FilterGroup, OtherFiltersRunOneByOne)
{
    SaturationFilter saturation;
    saturation.setSaturation(0.2);
    FilterGroup inner;
    inner.setInitialFilters({&saturation});
    inner.setTerminalFilter(&saturation);
    ExposureFilter exposure;
    exposure.setExposure(-0.5);
    inner.addTarget(&exposure);

    FilterGroup outer;
    outer.setInitialFilters({&inner});
    outer.setTerminalFilter(&exposure);
    RecordingConsumer sink;
    outer.addTarget(&sink);
    EXPECT_FALSE(outer.isNeutral());
    const cv::Mat picture = noisePicture({20, 10});
    outer.newFrame(picture, 0.0);
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_EQ(
        largestDifference(sink.frames[0], processed(exposure, processed(saturation, picture))), 0);
}

TEST(FilterGroup, PictureItCannotTakeIsDroppedAndLogged)
{
    auto chain = colourChain();
    chain->at<SaturationFilter>(2).setSaturation(2.0);
    LogCapture log;
    const cv::Mat grey(4, 4, CV_8UC1, cv::Scalar(1));
    chain->group.newFrame(grey, 0.0);
    EXPECT_EQ(chain->sink.count(), 0u);
    cv::Mat out = noisePicture({2, 2});
    chain->group.process(grey, out);
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(log.lines().size(), 2u);
    for (const std::string &line : log.lines())
        EXPECT_EQ(line.rfind("cannot filter picture:", 0), 0u) << line;
}

// Values set on the main thread while pictures flow on another never give a picture of a
// wrong size or a torn read of the zoom (each picture reads one frozen set of values).
TEST(FilterGroup, ValuesChangeWhilePicturesFlow)
{
    auto chain = greenSquareChain(1.5, cv::Rect2d(0, 0, 0.5, 1));
    const cv::Mat picture = noisePicture({64, 96}, 2);
    std::atomic<bool> done{false};
    std::thread camera([&] {
        for (int i = 0; i < 150; ++i)
            chain->group.newFrame(picture, i / 30.0);
        done = true;
    });
    for (int i = 0; !done; ++i) {
        chain->at<TransformFilter>(3).setScale(1.0 + (i % 7) * 0.3, 1.0 + (i % 7) * 0.3);
        chain->at<CropFilter>(6).setSquare(i % 2 == 1); // else the left half
        std::this_thread::yield();
    }
    camera.join();
    std::lock_guard lock(chain->sink.mutex);
    ASSERT_EQ(chain->sink.frames.size(), 150u);
    for (const cv::Mat &out : chain->sink.frames)
        EXPECT_TRUE(out.size() == cv::Size(64, 64) || out.size() == cv::Size(32, 96)) << out.size();
}
