#include "synthetic/night_scene_renderer.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "synthetic/room_night_scene.h"
#include "synthetic/scene_painting.h"
#include "synthetic/street_night_scene.h"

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

// out = a + b over n floats.
void addRows(const float *a, const float *b, float *out, int n)
{
    int i = 0;
#if CV_SIMD
    for (; i + cv::v_float32::nlanes <= n; i += cv::v_float32::nlanes)
        cv::v_store(out + i, cv::vx_load(a + i) + cv::vx_load(b + i));
#endif
    for (; i < n; ++i)
        out[i] = a[i] + b[i];
}

// out = saturate(a - b) over n bytes.
void subtractRows(const std::uint8_t *a, const std::uint8_t *b, std::uint8_t *out, int n)
{
    int i = 0;
#if CV_SIMD
    for (; i + cv::v_uint8::nlanes <= n; i += cv::v_uint8::nlanes)
        cv::v_store(out + i, cv::vx_load(a + i) - cv::vx_load(b + i)); // saturating
#endif
    for (; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(std::max(a[i] - b[i], 0));
}

// The first and last of `pixels` B, G, R, A pixels in which a colour channel exceeds 1; false
// when there is none.
bool visibleSpan(const std::uint8_t *bgra, int pixels, int &first, int &last)
{
    const auto visible = [&](int x) {
        return bgra[4 * x] > 1 || bgra[4 * x + 1] > 1 || bgra[4 * x + 2] > 1;
    };
    // Whole vectors at a time from the left, while nothing shows (alpha is 0 throughout).
    int x = 0;
#if CV_SIMD
    constexpr int kStep = cv::v_uint8::nlanes / 4;
    const cv::v_uint8 one = cv::vx_setall_u8(1);
    while (x + kStep <= pixels && !cv::v_check_any(cv::vx_load(bgra + 4 * x) > one))
        x += kStep;
#endif
    while (x < pixels && !visible(x))
        ++x;
    if (x == pixels)
        return false;
    first = x;
    last = pixels - 1;
    while (!visible(last))
        --last;
    return true;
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

// The still part of the scene at one size: the painted layers and their picture at one exposure.
struct NightSceneRenderer::Still {
    std::unique_ptr<NightScene> scene;
    cv::Size size;
    cv::Mat radiance, torch, flickerLight; // the painted layers, linear radiance, CV_32FC3
    Exposure prepared;     // the exposure of everything below
    cv::Mat background;    // the still scene, 8-bit B, G, R, A
    cv::Mat difference;    // what the flickering light adds at full strength, 8-bit B, G, R, A
    cv::Mat flicker;       // the part of difference where it adds anything
    cv::Rect flickerArea;  // where flicker lies in the frame
    std::vector<float> unitNoise;   // sensor noise of deviation 1
    std::vector<std::int8_t> noise; // signed sensor noise at the gain, 0 in every alpha byte
};

// A still part being prepared on the executor, shared by the renderer and the job.
struct NightSceneRenderer::Preparation {
    explicit Preparation(cv::Size size) : size(size) {}
    const cv::Size size;
    std::mutex mutex; // guards done, still and error
    std::condition_variable_any finished;
    bool done = false;
    std::unique_ptr<Still> still;
    std::exception_ptr error; // what the painting threw
};

NightSceneRenderer::NightSceneRenderer(Kind kind, std::uint64_t seed, Executor executor)
    : kind_(kind), seed_(seed), executor_(std::move(executor))
{
}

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

std::unique_ptr<NightSceneRenderer::Still>
NightSceneRenderer::prepare(Kind kind, std::uint64_t seed, cv::Size size, const Exposure &exposure)
{
    auto still = std::make_unique<Still>();
    still->scene = makeScene(kind, seed, size);
    still->size = size;
    still->scene->paintStill(still->radiance, still->torch, still->flickerLight);
    tone(*still, exposure, seed);
    return still;
}

std::unique_ptr<NightSceneRenderer::Still>
NightSceneRenderer::preparedStill(cv::Size size, const Exposure &exposure, std::stop_token stop)
{
    if (!executor_)
        return prepare(kind_, seed_, size, exposure);
    if (!preparation_ || preparation_->size != size) {
        // A painting at another size goes on to its end unseen; its job lets it go.
        preparation_ = std::make_shared<Preparation>(size);
        // Runs on the executor's thread.
        executor_([preparation = preparation_, kind = kind_, seed = seed_, exposure] {
            std::unique_ptr<Still> still;
            std::exception_ptr error;
            try {
                still = prepare(kind, seed, preparation->size, exposure);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(preparation->mutex);
            preparation->still = std::move(still);
            preparation->error = error;
            preparation->done = true;
            preparation->finished.notify_all();
        });
    }
    const std::shared_ptr<Preparation> preparation = preparation_;
    std::unique_lock lock(preparation->mutex);
    if (!preparation->finished.wait(lock, stop, [&] { return preparation->done; }))
        return nullptr;
    preparation_.reset();
    if (preparation->error)
        std::rethrow_exception(preparation->error); // as if painted here
    return std::move(preparation->still);
}

void NightSceneRenderer::tone(Still &s, const Exposure &exposure, std::uint64_t seed)
{
    s.prepared = exposure;
    const float gain = static_cast<float>(s.scene->exposure() * exposure.gain);
    const bool torch = exposure.torch && !s.torch.empty();
    const cv::Rect torchArea = s.scene->torchArea();
    const bool flicker = !s.flickerLight.empty();
    const int width = s.size.width;
    scene_painting::createLarge(s.background, s.size, CV_8UC4);
    if (flicker)
        scene_painting::createLarge(s.difference, s.size, CV_8UC4);

    // One pass over the rows, in parallel: the still scene (with the torch's light), and where
    // the flickering light falls, the same with its light too, minus the still scene.
    std::mutex areaMutex;
    cv::Rect area; // guarded by areaMutex: where the flickering light changes any channel by 2+
    cv::parallel_for_(cv::Range(0, s.size.height), [&](const cv::Range &rows) {
        std::vector<float> lit(torch || flicker ? 3 * width : 0);
        std::vector<std::uint8_t> litTone(flicker ? 4 * width : 0);
        int left = width, right = -1, top = s.size.height, bottom = -1;
        for (int y = rows.start; y < rows.end; ++y) {
            const float *radiance = s.radiance.ptr<float>(y);
            if (torch && y >= torchArea.y && y < torchArea.y + torchArea.height) {
                std::copy(radiance, radiance + 3 * width, lit.data());
                float *area = lit.data() + 3 * torchArea.x;
                addRows(area, s.torch.ptr<float>(y - torchArea.y), area, 3 * torchArea.width);
                radiance = lit.data();
            }
            std::uint8_t *still = s.background.ptr<std::uint8_t>(y);
            scene_painting::toneRow(radiance, width, gain, still);
            if (!flicker)
                continue;
            addRows(radiance, s.flickerLight.ptr<float>(y), lit.data(), 3 * width);
            scene_painting::toneRow(lit.data(), width, gain, litTone.data());
            std::uint8_t *difference = s.difference.ptr<std::uint8_t>(y);
            subtractRows(litTone.data(), still, difference, 4 * width); // alpha: 255 - 255
            int first = 0, last = 0;
            if (visibleSpan(difference, width, first, last)) {
                left = std::min(left, first), right = std::max(right, last);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        if (right >= 0) {
            const cv::Rect found(cv::Point(left, top), cv::Point(right + 1, bottom + 1));
            std::lock_guard lock(areaMutex);
            area = area.empty() ? found : (area | found);
        }
    });
    s.flickerArea = area;
    s.flicker = s.flickerArea.empty() ? cv::Mat() : s.difference(s.flickerArea);

    // A few hot pixels, as every sensor has, brighter with more gain.
    const int hot = std::max(1, s.size.area() / 40000);
    for (int i = 0; i < hot; ++i) {
        const int x = static_cast<int>(unit(seed, 77, i, 1) * s.size.width);
        const int y = static_cast<int>(unit(seed, 77, i, 2) * s.size.height);
        const double level = 40.0 + 120.0 * unit(seed, 77, i, 3);
        cv::Vec4b &pixel = s.background.at<cv::Vec4b>(y, x);
        for (int c = 0; c < 3; ++c)
            pixel[c] = cv::saturate_cast<std::uint8_t>(
                pixel[c] + level * exposure.gain * (0.6 + 0.4 * unit(seed, 77, i, 4 + c)));
    }

    // Sensor noise: mostly in brightness, some in colour, growing with the gain. Its shape is
    // drawn once; a new gain only scales it.
    if (s.unitNoise.empty()) {
        s.unitNoise.assign(kNoiseChunk + kNoiseSlack, 0.0f);
        cv::parallel_for_(cv::Range(0, static_cast<int>(s.unitNoise.size() / 4)),
                          [&](const cv::Range &pixels) {
                              for (int p = pixels.start; p < pixels.end; ++p) {
                                  const auto i = static_cast<std::size_t>(4 * p);
                                  const double luma = normal(seed, i, 0);
                                  for (int c = 0; c < 3; ++c)
                                      s.unitNoise[i + c] =
                                          static_cast<float>(luma + 0.5 * normal(seed, i, 1 + c));
                              }
                          });
    }
    const float sigma = static_cast<float>(2.0 * std::sqrt(exposure.gain));
    s.noise.resize(s.unitNoise.size());
    for (std::size_t i = 0; i < s.noise.size(); ++i)
        s.noise[i] = static_cast<std::int8_t>(
            std::clamp(cvRound(sigma * s.unitNoise[i]), -127, 127)); // 0 in every alpha byte
}

bool NightSceneRenderer::render(std::int64_t index, cv::Size size, cv::Mat &bgra,
                                std::stop_token stop)
{
    const Exposure exposure = this->exposure();
    if (!still_ || still_->size != size) {
        still_.reset(); // the layers of another size go before new ones are made
        still_ = preparedStill(size, exposure, stop);
        if (!still_)
            return false;
    }
    Still &s = *still_;
    if (!(exposure == s.prepared))
        tone(s, exposure, seed_);
    scene_painting::createLarge(bgra, size, CV_8UC4);
    const double seconds = static_cast<double>(index) / kFrameRate;

    const std::uint8_t *source = s.background.ptr<std::uint8_t>();
    if (!s.flicker.empty()) {
        // The flickering light in its colour now, added to the still scene (two vectorised
        // passes through a buffer kept from frame to frame).
        const cv::Vec3f colour = s.scene->flickerColour(seconds);
        const auto weight = [&](int c) {
            return std::clamp(static_cast<double>(colour[c]), 0.0, 4.0);
        };
        cv::multiply(s.flicker, cv::Scalar(weight(0), weight(1), weight(2), 0.0), flickerNow_);
        s.background.copyTo(bgra);
        cv::Mat area = bgra(s.flickerArea);
        cv::add(area, flickerNow_, area);
        source = bgra.ptr<std::uint8_t>();
    }

    const std::size_t total = bgra.total() * 4;
    const std::size_t offsets = kNoiseSlack / 4;
    for (std::size_t start = 0, chunk = 0; start < total; start += kNoiseChunk, ++chunk) {
        const std::size_t offset =
            4 * (hash(seed_, static_cast<std::uint64_t>(index), chunk) % offsets);
        addNoise(source + start, s.noise.data() + offset, bgra.ptr<std::uint8_t>() + start,
                 std::min(kNoiseChunk, total - start));
    }

    s.scene->paintMoving(bgra, seconds, exposure.gain);
    return true;
}
