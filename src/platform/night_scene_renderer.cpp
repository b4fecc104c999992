#include "platform/night_scene_renderer.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "platform/room_night_scene.h"
#include "platform/scene_painting.h"
#include "platform/street_night_scene.h"

using scene_painting::hash;
using scene_painting::unit;

namespace {

// Noise is added in chunks, each from the table at an offset drawn per frame and chunk, so that
// a small table gives noise that neither repeats visibly nor stands still.
constexpr std::size_t kNoiseChunk = 256 * 1024; // bytes
constexpr std::size_t kNoiseSlack = 64 * 1024;  // bytes of room for the offsets

// dst = saturate(src + noise), byte by byte.
void addNoise(const std::uint8_t *src, const std::int8_t *noise, std::uint8_t *dst, std::size_t n)
{
    std::size_t i = 0;
#if CV_SIMD
    // Shifting to signed bytes and back turns the saturating signed add into clamp(src + noise).
    const cv::v_uint8 bias = cv::vx_setall_u8(0x80);
    for (; i + cv::v_uint8::nlanes <= n; i += cv::v_uint8::nlanes) {
        const cv::v_int8 s = cv::v_reinterpret_as_s8(cv::vx_load(src + i) ^ bias);
        const cv::v_int8 sum = s + cv::vx_load(noise + i);
        cv::v_store(dst + i, cv::v_reinterpret_as_u8(sum) ^ bias);
    }
#endif
    for (; i < n; ++i)
        dst[i] = cv::saturate_cast<std::uint8_t>(src[i] + noise[i]);
}

// A standard normal number from two uniform ones.
double normal(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    const double u1 = std::max(unit(a, b, c, 1), 1e-12), u2 = unit(a, b, c, 2);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

std::unique_ptr<NightScene> makeScene(NightSceneRenderer::Kind kind, std::uint64_t seed,
                                      cv::Size size)
{
    if (kind == NightSceneRenderer::Kind::Room)
        return std::make_unique<RoomNightScene>(seed, size);
    return std::make_unique<StreetNightScene>(seed, size);
}

} // namespace

NightSceneRenderer::NightSceneRenderer(Kind kind, std::uint64_t seed) : kind_(kind), seed_(seed) {}

NightSceneRenderer::~NightSceneRenderer() = default;

void NightSceneRenderer::setExposure(const Exposure &exposure)
{
    std::lock_guard lock(exposureMutex_);
    exposure_ = exposure;
}

NightSceneRenderer::Exposure NightSceneRenderer::exposure() const
{
    std::lock_guard lock(exposureMutex_);
    return exposure_;
}

void NightSceneRenderer::prepare(cv::Size size, const Exposure &exposure)
{
    if (!scene_ || size != size_)
        scene_ = makeScene(kind_, seed_, size);
    size_ = size;
    prepared_ = exposure;

    cv::Mat still, flicker;
    scene_->paintStill(still, flicker, exposure.torch);
    const double toneExposure = scene_->exposure() * exposure.gain;
    scene_painting::toneMap(still, toneExposure, background_);

    // A few hot pixels, as every sensor has, brighter with more gain.
    const int hot = std::max(1, size.area() / 40000);
    for (int i = 0; i < hot; ++i) {
        const int x = static_cast<int>(unit(seed_, 77, i, 1) * size.width);
        const int y = static_cast<int>(unit(seed_, 77, i, 2) * size.height);
        const double level = 40.0 + 120.0 * unit(seed_, 77, i, 3);
        cv::Vec4b &pixel = background_.at<cv::Vec4b>(y, x);
        for (int c = 0; c < 3; ++c)
            pixel[c] = cv::saturate_cast<std::uint8_t>(
                pixel[c] + level * exposure.gain * (0.6 + 0.4 * unit(seed_, 77, i, 4 + c)));
    }

    // The flickering light: the difference it makes to the tone-mapped picture at full strength.
    flicker_.release();
    flickerArea_ = cv::Rect();
    if (!flicker.empty()) {
        cv::Mat lit, difference;
        scene_painting::toneMap(still + flicker, toneExposure, lit);
        cv::subtract(lit, background_, difference);
        cv::Mat grey, mask;
        cv::cvtColor(difference, grey, cv::COLOR_BGRA2GRAY);
        flickerArea_ = cv::boundingRect(grey > 1);
        if (!flickerArea_.empty())
            difference(flickerArea_).copyTo(flicker_);
    }

    // Sensor noise: mostly in brightness, some in colour, growing with the gain.
    const double sigma = 2.0 * std::sqrt(exposure.gain);
    noise_.assign(kNoiseChunk + kNoiseSlack, 0);
    for (std::size_t i = 0; i + 3 < noise_.size(); i += 4) {
        const double luma = normal(seed_, i, 0);
        for (int c = 0; c < 3; ++c) {
            const double value = sigma * (luma + 0.5 * normal(seed_, i, 1 + c));
            noise_[i + c] = static_cast<std::int8_t>(std::clamp(std::lround(value), -127L, 127L));
        }
    }
}

void NightSceneRenderer::render(std::int64_t index, cv::Size size, cv::Mat &bgra)
{
    const Exposure exposure = this->exposure();
    if (!scene_ || size != size_ || !(exposure == prepared_))
        prepare(size, exposure);
    bgra.create(size, CV_8UC4);
    const double seconds = static_cast<double>(index) / kFrameRate;

    const std::uint8_t *source = background_.ptr<std::uint8_t>();
    if (!flicker_.empty()) {
        // The flickering light in its colour now, added to the still scene (two vectorised
        // passes through a buffer kept from frame to frame).
        const cv::Vec3f colour = scene_->flickerColour(seconds);
        const auto weight = [&](int c) {
            return std::clamp(static_cast<double>(colour[c]), 0.0, 4.0);
        };
        cv::multiply(flicker_, cv::Scalar(weight(0), weight(1), weight(2), 0.0), flickerNow_);
        background_.copyTo(bgra);
        cv::Mat area = bgra(flickerArea_);
        cv::add(area, flickerNow_, area);
        source = bgra.ptr<std::uint8_t>();
    }

    const std::size_t total = bgra.total() * 4;
    const std::size_t offsets = kNoiseSlack / 4;
    for (std::size_t start = 0, chunk = 0; start < total; start += kNoiseChunk, ++chunk) {
        const std::size_t offset =
            4 * (hash(seed_, static_cast<std::uint64_t>(index), chunk) % offsets);
        addNoise(source + start, noise_.data() + offset, bgra.ptr<std::uint8_t>() + start,
                 std::min(kNoiseChunk, total - start));
    }

    scene_->paintMoving(bgra, seconds, exposure.gain);
}
