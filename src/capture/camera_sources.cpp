#include "capture/camera_sources.h"

#include <QDebug>

#include "capture/pipewire_camera_source.h"
#include "capture/synthetic_night_scene.h"
#include "capture/v4l2_camera_source.h"
#include "capture/video_file_source.h"

std::vector<CameraInfo> listCameras()
{
    return V4l2CameraSource::cameras();
}

std::unique_ptr<CameraSource> makeCameraSource(const CameraInfo &first, const CameraInfo &second)
{
    std::vector<std::string> devices{first.id};
    if (second.id != first.id && second.kind == first.kind)
        devices.push_back(second.id);
    return std::make_unique<V4l2CameraSource>(std::move(devices));
}

std::unique_ptr<CameraSource> makeDefaultCameraSource()
{
    const std::vector<CameraInfo> cameras = listCameras();
    if (cameras.empty()) {
        qInfo().noquote() << "no camera found: using the synthetic night scene";
        return makeSyntheticCameraSource();
    }
    return makeCameraSource(cameras.front(), cameras.size() > 1 ? cameras[1] : cameras.front());
}

std::unique_ptr<CameraSource> makeSyntheticCameraSource(std::uint64_t seed)
{
    return std::make_unique<SyntheticNightScene>(seed);
}

std::unique_ptr<CameraSource> makeV4l2CameraSource(const std::string &device)
{
    std::vector<std::string> devices{device};
    for (const std::string &other : V4l2CameraSource::availableDevices()) {
        if (other != device) {
            devices.push_back(other); // the front camera
            break;
        }
    }
    return std::make_unique<V4l2CameraSource>(std::move(devices));
}

std::unique_ptr<CameraSource> makePipeWireCameraSource(std::vector<std::string> nodes,
                                                       std::function<int()> remoteFd)
{
    return std::make_unique<PipeWireCameraSource>(std::move(nodes), std::move(remoteFd));
}

std::unique_ptr<CameraSource> makeVideoFileSource(const std::string &path, bool paced, bool loop)
{
    using Mode = VideoFileSource::Mode;
    return std::make_unique<VideoFileSource>(path, !paced ? Mode::Batch
                                                   : loop ? Mode::Looping
                                                          : Mode::Paced);
}
