/*
 * Serves frames from two renderers, one per camera position, to the threaded base class. Opening
 * selects the renderer and frame size before the delivery thread starts, and that thread then
 * reads using both. Exposure changes go to both renderers, so they also hold for the position not
 * being filmed.
 */
#include "capture/synthetic_night_scene.h"

#include <functional>
#include <utility>

#include "capture/synthetic_capture_device.h"
#include "platform/dispatch.h"

namespace {

NightSceneRenderer::Executor orGlobalQueue(NightSceneRenderer::Executor executor)
{
    if (executor)
        return executor;
    return [](std::function<void()> job) { dispatch::global(std::move(job)); };
}

} // namespace

SyntheticNightScene::SyntheticNightScene(std::uint64_t seed, NightSceneRenderer::Executor executor)
{
    executor = orGlobalQueue(std::move(executor));
    // The order matters: renderer() takes index 1 for the front position and 0 for any other.
    renderers_ = {
        std::make_unique<NightSceneRenderer>(NightSceneRenderer::Kind::Street, seed, executor),
        std::make_unique<NightSceneRenderer>(NightSceneRenderer::Kind::Room, seed, executor)};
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
    // An empty size falls back to 1920 x 1080.
    size_ = settings.frameSize.area() > 0 ? settings.frameSize : cv::Size(1920, 1080);
    // The scene moves at its own 30 frames per second, whatever rate was asked for.
    return Stream{Pacing::Clock, NightSceneRenderer::kFrameRate};
}

ThreadedCameraSource::ReadResult SyntheticNightScene::read(std::int64_t index, cv::Mat &bgra,
                                                           const std::stop_token &stop)
{
    // A render that gives no frame counts as stopped, never as the end, so the finished handler is
    // not called.
    return active_->render(index, size_, bgra, stop) ? ReadResult::Frame : ReadResult::Stopped;
}

std::unique_ptr<CaptureDevice> SyntheticNightScene::makeCaptureDevice(const std::string &)
{
    // The device keeps a reference to this scene, so it must be destroyed first.
    return std::make_unique<SyntheticCaptureDevice>(*this);
}
