#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "capture/threaded_camera_source.h"
#include "synthetic/night_scene_renderer.h"

// A camera that films a synthetic night scene: the default wherever no camera exists. The back
// camera sees a street at night, the front camera a room lit by a lamp and a television. Frames
// come at 30 per second at any asked size; frame n shows the scene at n / 30 s, so a run that
// drops frames skips ahead in scene time, and the same seed gives the same frame n, bit for bit.
//
// The still part of a scene is painted on the global queue at the first frame of a size (seconds
// at 3840 × 2160): a stop meanwhile does not wait for it, and a restart picks it up.
class SyntheticNightScene final : public ThreadedCameraSource {
public:
    // `executor` paints the still parts; none: the global queue.
    explicit SyntheticNightScene(std::uint64_t seed = 1,
                                 NightSceneRenderer::Executor executor = {});
    ~SyntheticNightScene() override;

    std::string name() const override { return "synthetic night scene"; }
    std::string model() const override { return {}; }
    bool isLive() const override { return true; }
    bool filmsAnyShape() const override { return true; }

    // From any thread: sensitivity, exposure time and torch for the frames from now on.
    void setExposure(const NightSceneRenderer::Exposure &exposure);

    // The scene's own controls: ISO and exposure time scale its light, its torch lights it.
    std::unique_ptr<CaptureDevice> makeCaptureDevice(const std::string &ledRoot) override;

protected:
    std::optional<Stream> open(const Settings &settings) override;
    // Runs on the delivery thread.
    ReadResult read(std::int64_t index, cv::Mat &bgra, const std::stop_token &stop) override;

private:
    NightSceneRenderer &renderer(Position position);

    std::array<std::unique_ptr<NightSceneRenderer>, 2> renderers_; // back, front
    NightSceneRenderer *active_ = nullptr;
    cv::Size size_;
};
