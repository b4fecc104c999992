#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class NightScene;

// Renders the frames of a synthetic night scene: frame n shows the scene at n / kFrameRate
// seconds, the same bytes for the same seed, kind, size and exposure however it is timed.
//
// The still part of the scene is painted once per size as linear radiance, in layers: the scene,
// what the torch adds, what a flickering television adds. A change of exposure or torch only
// tone-maps the layers again (a few milliseconds), which keeps a dragged slider live. Each frame
// then costs a copy with sensor noise from a precomputed table, the light of the television where
// the scene has one, and the moving lights.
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

    static constexpr double kFrameRate = 30.0;

    NightSceneRenderer(Kind kind, std::uint64_t seed);
    ~NightSceneRenderer();
    NightSceneRenderer(const NightSceneRenderer &) = delete;
    NightSceneRenderer &operator=(const NightSceneRenderer &) = delete;

    // Runs on the delivery thread (one thread at a time). Renders frame `index` at `size` into
    // `bgra`, CV_8UC4, reusing its buffer. The first frame at a new size paints the still part of
    // the scene first, which takes far longer than a frame; the first at a new exposure tone-maps
    // it again, which takes about as long as a frame.
    void render(std::int64_t index, cv::Size size, cv::Mat &bgra);

    // From any thread: the exposure of the frames rendered from now on.
    void setExposure(const Exposure &exposure);
    Exposure exposure() const;

private:
    // Runs on the delivery thread: paints the still layers at a new size.
    void paint(cv::Size size);
    // Runs on the delivery thread: the still picture at `exposure`: the tone curve over the
    // layers, hot pixels, what the flickering light changes, and the noise table.
    void tone(const Exposure &exposure);

    const Kind kind_;
    const std::uint64_t seed_;
    mutable std::mutex exposureMutex_; // guards exposure_
    Exposure exposure_;

    // Touched by the rendering thread only.
    std::unique_ptr<NightScene> scene_;
    cv::Size size_;
    cv::Mat still_, torch_, flickerLight_; // the painted layers, linear radiance, CV_32FC3
    bool toned_ = false;                   // background_ and the rest below match prepared_
    Exposure prepared_;
    cv::Mat background_;   // the still scene, 8-bit B, G, R, A
    cv::Mat difference_;   // what the flickering light adds at full strength, 8-bit B, G, R, A
    cv::Mat flicker_;      // the part of difference_ where it adds anything
    cv::Rect flickerArea_; // where flicker_ lies in the frame
    cv::Mat flickerNow_;   // flicker_ in the colour of the current frame
    std::vector<float> unitNoise_;   // sensor noise of deviation 1, made once
    std::vector<std::int8_t> noise_; // signed sensor noise at the gain, 0 in every alpha byte
};
