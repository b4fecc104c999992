#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class NightScene;

// Renders the frames of a synthetic night scene: frame n shows the scene at n / kFrameRate
// seconds, the same bytes for the same seed, kind, size and exposure however it is timed.
//
// The still part of the scene is painted once per size as linear radiance, in layers: the scene,
// what the torch adds, what a flickering television adds. A change of exposure or torch only
// tone-maps the layers again (a few milliseconds), which keeps a dragged slider live. Each frame
// then costs a copy with sensor noise from a precomputed table, the light of the television where
// the scene has one, and the moving lights.
//
// Painting the still part takes seconds at 3840 × 2160. A renderer given an executor has it
// prepared there, so that the rendering thread only waits for it, and stops waiting when asked
// to: a camera that is stopped meanwhile stops at once, and the next start finds the painting
// done or under way.
class NightSceneRenderer {
public:
    enum class Kind { Street, Room };

    // What the capture controls change: sensitivity × exposure time as one gain (1 = the scene
    // as designed; more brightens everything and raises the noise), and the torch.
    struct Exposure {
        double gain = 1.0;
        bool torch = false;
        bool operator==(const Exposure &) const = default;
    };

    // Runs `job` on another thread (a pool's). The job owns what it works on: it may outlive
    // the renderer.
    using Executor = std::function<void(std::function<void()> job)>;

    static constexpr double kFrameRate = 30.0;

    // Without an executor the still part is prepared by the first render() at a size itself.
    NightSceneRenderer(Kind kind, std::uint64_t seed, Executor executor = {});
    ~NightSceneRenderer();
    NightSceneRenderer(const NightSceneRenderer &) = delete;
    NightSceneRenderer &operator=(const NightSceneRenderer &) = delete;

    // Runs on the delivery thread (one thread at a time). Renders frame `index` at `size` into
    // `bgra`, CV_8UC4, reusing its buffer, and returns true. The first frame at a new size needs
    // the still part of the scene painted, which takes far longer than a frame: with an executor,
    // a request on `stop` ends the wait for it, and then nothing is rendered and the result is
    // false. The first frame at a new exposure tone-maps the still part again, which takes about
    // as long as a frame.
    bool render(std::int64_t index, cv::Size size, cv::Mat &bgra, std::stop_token stop = {});

    // From any thread: the exposure of the frames rendered from now on.
    void setExposure(const Exposure &exposure);
    Exposure exposure() const;

private:
    struct Still;
    struct Preparation;

    // Runs on the executor's thread, or on the delivery thread without an executor: paints the
    // still part at `size` and tone-maps it at `exposure`.
    static std::unique_ptr<Still> prepare(Kind kind, std::uint64_t seed, cv::Size size,
                                          const Exposure &exposure);
    // The still picture at `exposure`: the tone curve over the layers, hot pixels, what the
    // flickering light changes, and the noise table.
    static void tone(Still &still, const Exposure &exposure, std::uint64_t seed);
    // Runs on the delivery thread: the still part at `size`, painted on the executor; none when
    // `stop` was requested first.
    std::unique_ptr<Still> preparedStill(cv::Size size, const Exposure &exposure,
                                         std::stop_token stop);

    const Kind kind_;
    const std::uint64_t seed_;
    const Executor executor_;
    mutable std::mutex exposureMutex_; // guards exposure_
    Exposure exposure_;

    // Touched by the rendering thread only.
    std::unique_ptr<Still> still_;              // at the size of the last frame
    std::shared_ptr<Preparation> preparation_;  // the still part under way on the executor
    cv::Mat flickerNow_; // the flickering light in the colour of the current frame
};
