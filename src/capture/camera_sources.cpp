#include "capture/camera_sources.h"

#include <QDebug>

#include <algorithm>
#include <filesystem>
#include <system_error>


#include "capture/camera_access.h"
#include "capture/pipewire_camera_list.h"
#include "capture/pipewire_camera_source.h"
#include "capture/synthetic_night_scene.h"
#include "capture/v4l2_camera_source.h"
#include "capture/video_file_source.h"

namespace {

// Whether this process runs in a sandbox (Flatpak), where the camera portal's connection is the
// only way to PipeWire. It does not change while the process runs.
bool insideSandbox()
{
    static const bool inside = [] {
        std::error_code error;
        return std::filesystem::exists("/.flatpak-info", error);
    }();
    return inside;
}

} // namespace

std::optional<int> cameraRemoteFd()
{
    // Outside a sandbox the portal's answer is the user's consent, and the connection goes to
    // the daemon: through the portal's own, the session manager (WirePlumber 0.4) lets an app
    // outside a sandbox see the cameras but not make the stream that films them.
    if (!insideSandbox())
        return CameraAccess::shared().state() == CameraAccess::State::Granted
                   ? std::optional<int>(-1)
                   : std::nullopt;
    return CameraAccess::shared().newRemoteFd();
}

std::vector<CameraInfo> listCameras()
{
    std::vector<CameraInfo> cameras;
    const CameraAccess::State access = CameraAccess::shared().state();
    if (access == CameraAccess::State::Denied)
        return cameras; // the user said no: no camera, whatever way there is to it
    if (access == CameraAccess::State::Granted)
        cameras = PipeWireCameraList::list(cameraRemoteFd);
    // A device that PipeWire serves is listed once, as PipeWire's.
    for (CameraInfo &device : V4l2CameraSource::cameras()) {
        const bool served = std::any_of(cameras.begin(), cameras.end(), [&](const CameraInfo &c) {
            return c.kind == CameraInfo::Kind::PipeWire && c.v4l2Path == device.id;
        });
        if (!served)
            cameras.push_back(std::move(device));
    }
    return cameras;
}

std::unique_ptr<CameraSource> makeCameraSource(const CameraInfo &first, const CameraInfo &second)
{
    std::vector<std::string> devices{first.id};
    if (second.id != first.id && second.kind == first.kind)
        devices.push_back(second.id);
    if (first.kind == CameraInfo::Kind::PipeWire)
        return makePipeWireCameraSource(std::move(devices), cameraRemoteFd);
    return std::make_unique<V4l2CameraSource>(std::move(devices));
}

std::unique_ptr<CameraSource> makeNamedCameraSource(const std::string &id)
{
    if (id.starts_with("/dev/"))
        return makeV4l2CameraSource(id);
    return makePipeWireCameraSource({id}, cameraRemoteFd);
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
    // The requested device goes first even if the search does not list it, and one other device
    // follows at most. Asking for /dev/video1 when video0 and video1 exist gives {video1, video0}.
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
                                                       std::function<std::optional<int>()> remoteFd)
{
    return std::make_unique<PipeWireCameraSource>(std::move(nodes), std::move(remoteFd));
}

std::unique_ptr<CameraSource> makeVideoFileSource(const std::string &path, bool paced, bool loop)
{
    using Mode = VideoFileSource::Mode;
    // `paced` is tested first, so `loop` has no effect on an unpaced file: false and true still
    // give Batch.
    return std::make_unique<VideoFileSource>(path, !paced ? Mode::Batch
                                                   : loop ? Mode::Looping
                                                          : Mode::Paced);
}
