// Each filter on its own, as a picture passes it in a chain (newFrame to a target that does
// nothing), at 1920×1080 and 3840×2160 on one and two threads; the neutral setting for
// comparison. Times are wall-clock per picture; "fps" is pictures per second.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "bench_support.h"
#include "filters/brightness_filter.h"
#include "filters/contrast_filter.h"
#include "filters/crop_filter.h"
#include "filters/exposure_filter.h"
#include "filters/gamma_filter.h"
#include "filters/hue_filter.h"
#include "filters/monochrome_filter.h"
#include "filters/saturation_filter.h"
#include "filters/sharpen_filter.h"
#include "filters/transform_filter.h"

namespace {

// A filter set away from neutral: the values of the camera's green square chain, and the
// editor's at about a third of their range.
struct Kind {
    const char *name;
    std::function<std::unique_ptr<FusableFilter>()> make;
};

template <typename Filter, typename Set> Kind kind(const char *name, Set set)
{
    return {name, [set] {
                auto filter = std::make_unique<Filter>();
                set(*filter);
                return filter;
            }};
}

const Kind kKinds[] = {
    kind<SharpenFilter>("Sharpen", [](auto &f) { f.setSharpness(0.5); }),
    kind<TransformFilter>("Transform", [](auto &f) { f.setScale(1.5, 1.5); }),
    kind<SaturationFilter>("Saturation", [](auto &f) { f.setSaturation(1.3); }),
    kind<ExposureFilter>("Exposure", [](auto &f) { f.setExposure(0.7); }),
    kind<GammaFilter>("Gamma", [](auto &f) { f.setGamma(1.2); }),
    kind<MonochromeFilter>("Monochrome", [](auto &f) { f.setColor(0.0, 1.0, 0.0, 1.0); }),
    kind<CropFilter>("Crop",
                     [](auto &f) {
                         f.setCropRegion({0, 0, 0.55, 1});
                     }),
    kind<BrightnessFilter>("Brightness", [](auto &f) { f.setBrightness(0.3); }),
    kind<ContrastFilter>("Contrast", [](auto &f) { f.setContrast(1.5); }),
    kind<HueFilter>("Hue", [](auto &f) { f.setHue(60.0); }),
};

// Arguments: width, height, threads.
void filterOnPicture(benchmark::State &state, const Kind &kind)
{
    cv::setNumThreads(int(state.range(2)));
    const cv::Mat picture = noisePicture({int(state.range(0)), int(state.range(1))});
    std::unique_ptr<FusableFilter> filter = kind.make();
    NullConsumer sink;
    filter->addTarget(&sink);
    for (auto _ : state)
        filter->newFrame(picture, 0.0);
    countPictures(state);
}

// Every filter at its neutral setting, one after the other: what neutral filters cost.
void neutralFilters(benchmark::State &state)
{
    const cv::Mat picture = noisePicture({int(state.range(0)), int(state.range(1))});
    // Made afresh every filter is neutral, except the monochrome tint (intensity 1).
    std::vector<std::unique_ptr<FusableFilter>> neutral;
    neutral.push_back(std::make_unique<SharpenFilter>());
    neutral.push_back(std::make_unique<TransformFilter>());
    neutral.push_back(std::make_unique<SaturationFilter>());
    neutral.push_back(std::make_unique<ExposureFilter>());
    neutral.push_back(std::make_unique<GammaFilter>());
    auto monochrome = std::make_unique<MonochromeFilter>();
    monochrome->setIntensity(0.0);
    neutral.push_back(std::move(monochrome));
    neutral.push_back(std::make_unique<CropFilter>());
    neutral.push_back(std::make_unique<BrightnessFilter>());
    neutral.push_back(std::make_unique<ContrastFilter>());
    neutral.push_back(std::make_unique<HueFilter>());
    for (std::size_t i = 0; i + 1 < neutral.size(); ++i)
        neutral[i]->addTarget(neutral[i + 1].get());
    NullConsumer sink;
    neutral.back()->addTarget(&sink);
    for (auto _ : state)
        neutral.front()->newFrame(picture, 0.0);
}
BENCHMARK(neutralFilters)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

[[maybe_unused]] const bool kRegistered = [] {
    for (const Kind &kind : kKinds)
        benchmark::RegisterBenchmark((std::string(kind.name) + "Filter").c_str(),
                                     [&kind](benchmark::State &s) { filterOnPicture(s, kind); })
            ->Apply(sizesAndThreads);
    return true;
}();

} // namespace
