#include "capture/synthetic_night_scene.h"

#include "capture/synthetic_capture_device.h"

SyntheticNightScene::SyntheticNightScene(std::uint64_t seed)
    : renderers_{std::make_unique<NightSceneRenderer>(NightSceneRenderer::Kind::Street, seed),
                 std::make_unique<NightSceneRenderer>(NightSceneRenderer::Kind::Room, seed)}
{
}

SyntheticNightScene::~SyntheticNightScene() { stop(); }

void SyntheticNightScene::setExposure(const NightSceneRenderer::Exposure &exposure)
{
    for (const auto &renderer : renderers_)
        renderer->setExposure(exposure);
}

NightSceneRenderer &SyntheticNightScene::renderer(Position position)
{
    return *renderers_[position == Position::Front ? 1 : 0];
}

std::optional<ThreadedCameraSource::Stream> SyntheticNightScene::open(const Settings &settings)
{
    active_ = &renderer(settings.position);
    size_ = settings.frameSize.area() > 0 ? settings.frameSize : cv::Size(1920, 1080);
    // The scene moves at its own 30 frames per second, whatever rate was asked for.
    return Stream{Pacing::Clock, NightSceneRenderer::kFrameRate};
}

ThreadedCameraSource::ReadResult SyntheticNightScene::read(std::int64_t index, cv::Mat &bgra)
{
    active_->render(index, size_, bgra);
    return ReadResult::Frame;
}

std::unique_ptr<CaptureDevice> SyntheticNightScene::makeCaptureDevice(const std::string &)
{
    return std::make_unique<SyntheticCaptureDevice>(*this);
}
