#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "filters/brightness_filter.h"
#include "filters/contrast_filter.h"
#include "filters/crop_filter.h"
#include "filters/exposure_filter.h"
#include "filters/gamma_filter.h"
#include "filters/hue_filter.h"
#include "filters/image_consumer.h"
#include "filters/monochrome_filter.h"
#include "filters/saturation_filter.h"
#include "filters/sharpen_filter.h"
#include "filters/transform_filter.h"

// A B, G, R, A picture of noise, alpha included, the same for the same seed.
inline cv::Mat noisePicture(cv::Size size, int seed = 1)
{
    cv::Mat picture(size, CV_8UC4);
    cv::RNG rng(seed);
    rng.fill(picture, cv::RNG::UNIFORM, 0, 256);
    return picture;
}

// A picture of one B, G, R, A colour.
inline cv::Mat uniformPicture(cv::Size size, cv::Scalar bgra)
{
    return cv::Mat(size, CV_8UC4, bgra);
}

// The B, G, R, A pixel at (x, y).
inline cv::Vec4b pixelAt(const cv::Mat &picture, int x, int y)
{
    return picture.at<cv::Vec4b>(y, x);
}

// Largest difference of any channel; -1 when sizes or types differ.
inline int largestDifference(const cv::Mat &a, const cv::Mat &b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return -1;
    return int(cv::norm(a, b, cv::NORM_INF));
}

// A filter on its own: what it gives for `picture`, through process().
template <typename Filter> cv::Mat processed(Filter &filter, const cv::Mat &picture)
{
    cv::Mat out;
    filter.process(picture, out);
    return out;
}

// What `filter` makes of a picture of one B, G, R, A colour: its bottom-right pixel (the
// picture is wide enough for the vector code and a tail).
template <typename Filter>
cv::Vec4b colourThrough(Filter &filter, cv::Scalar bgra, cv::Size size = {19, 2})
{
    return pixelAt(processed(filter, uniformPicture(size, bgra)), size.width - 1, size.height - 1);
}

inline cv::Vec4b bgra(cv::Scalar s)
{
    return cv::Vec4b(s[0], s[1], s[2], s[3]);
}

// Keeps a copy and the address of every picture it gets.
class RecordingConsumer : public ImageConsumer {
public:
    // Runs on the processing thread.
    void newFrame(const cv::Mat &frame, double seconds) override
    {
        std::lock_guard lock(mutex);
        frames.push_back(frame.clone());
        addresses.push_back(frame.data);
        times.push_back(seconds);
    }

    std::size_t count() const
    {
        std::lock_guard lock(mutex);
        return frames.size();
    }

    mutable std::mutex mutex; // guards the three below
    std::vector<cv::Mat> frames;
    std::vector<const uchar *> addresses;
    std::vector<double> times;
};

// Every filter of the framework, made neutral and made to change pictures.
struct FilterKind {
    std::string name;
    std::function<std::unique_ptr<FusableFilter>()> make; // at its neutral setting
    std::function<void(FusableFilter &)> activate;        // away from neutral
};

// How GoogleTest shows a FilterKind parameter in test names and messages: by its name, not by
// its bytes.
inline void PrintTo(const FilterKind &kind, std::ostream *out)
{
    *out << kind.name;
}

// A FilterKind whose filter `activate` sets away from neutral (`neutral` first, if given).
template <typename Filter, typename Activate>
FilterKind filterKind(std::string name, Activate activate, void (*neutral)(Filter &) = nullptr)
{
    return {std::move(name),
            [neutral] {
                auto filter = std::make_unique<Filter>();
                if (neutral)
                    neutral(*filter);
                return filter;
            },
            [activate](FusableFilter &f) {
                activate(static_cast<Filter &>(f));
            }};
}

inline std::vector<FilterKind> allFilterKinds()
{
    return {
        filterKind<SharpenFilter>("sharpen", [](auto &f) { f.setSharpness(0.5); }),
        filterKind<TransformFilter>("transform", [](auto &f) { f.setScale(1.5, 1.5); }),
        filterKind<SaturationFilter>("saturation", [](auto &f) { f.setSaturation(1.3); }),
        filterKind<ExposureFilter>("exposure", [](auto &f) { f.setExposure(0.7); }),
        filterKind<GammaFilter>("gamma", [](auto &f) { f.setGamma(1.2); }),
        filterKind<MonochromeFilter>(
            "monochrome", [](auto &f) { f.setIntensity(1.0); },
            [](MonochromeFilter &f) { f.setIntensity(0.0); }),
        filterKind<CropFilter>("crop",
                               [](auto &f) {
                                   f.setCropRegion({0.1, 0.2, 0.55, 0.6});
                               }),
        filterKind<CropFilter>("squareCrop", [](auto &f) { f.setSquare(true); }),
        filterKind<BrightnessFilter>("brightness", [](auto &f) { f.setBrightness(-0.2); }),
        filterKind<ContrastFilter>("contrast", [](auto &f) { f.setContrast(1.7); }),
        filterKind<HueFilter>("hue", [](auto &f) { f.setHue(75.0); }),
    };
}
