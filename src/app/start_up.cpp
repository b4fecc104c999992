#include "app/start_up.h"

#include <QDebug>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "capture/camera_access.h"
#include "capture/camera_choice.h"
#include "capture/camera_sources.h"
#include "capture/pipewire_camera_list.h"
#include "media/file_controller.h"
#include "nightcam/camera_controller.h"
#include "platform/device.h"
#include "platform/dispatch.h"
#include "ui/shared_values.h"

namespace {

// Lists the cameras again whenever PipeWire gains or loses one (plugged in, unplugged), for as
// long as the process runs.
void watchCameras(CameraChoice &choice)
{
    static PipeWireCameraList *watch = nullptr;
    if (watch)
        return;
    QPointer<CameraChoice> target(&choice);
    // Runs on the list's own thread.
    watch = new PipeWireCameraList(cameraRemoteFd,
                                   [target](PipeWireCameraList::Change, const CameraInfo &) {
                                       dispatch::async([target] {
                                           if (target)
                                               target->refresh();
                                       });
                                   });
}

// The process's camera choice, never released, like the shared services that film through it.
CameraChoice *makeCameraChoice(const CommandLine &options)
{
    std::optional<std::string> named;
    if (options.source == CommandLine::Source::camera)
        named = options.camera.toStdString();
    CameraChoice::Platform platform;
    platform.listCameras = [named] {
        std::vector<CameraInfo> cameras = listCameras();
        // A device named by its path is filmed as it is, even where the list has it under
        // another name (PipeWire's) or not at all.
        if (named && named->starts_with("/dev/") &&
            std::none_of(cameras.begin(), cameras.end(),
                         [&](const CameraInfo &camera) { return camera.id == *named; })) {
            CameraInfo device;
            device.kind = CameraInfo::Kind::V4l2;
            device.id = device.description = *named;
            cameras.insert(cameras.begin(), device);
        }
        return cameras;
    };
    platform.makeCameraSource = makeCameraSource;
    platform.makeDemoSource = [] { return makeSyntheticCameraSource(); };
    // Nothing is listed before the desktop has said whether the app may use cameras (at once
    // where there is no camera portal, after the user's answer where there is).
    auto *choice = new CameraChoice(std::move(platform), named, CameraChoice::Access::Pending);
    CameraAccess::shared().request([choice, named](CameraAccess::State state) {
        using State = CameraAccess::State;
        if (state == State::Denied || state == State::Failed) {
            choice->setAccess(CameraChoice::Access::Refused, CameraAccess::shared().userMessage());
            return;
        }
        choice->setAccess(CameraChoice::Access::Granted);
        if (named && (!choice->current() || choice->current()->id != *named))
            qWarning().noquote() << QString::fromStdString("cannot open camera " + *named +
                                                           ": no such camera");
        if (state == State::Granted)
            watchCameras(*choice);
    });
    return choice;
}

} // namespace

CameraViewController::Collaborators startServices(const CommandLine &options)
{
    if (options.orientation) {
        Device::current().setOrientationOverride(*options.orientation);
        // The camera screen asks for the orientation it last applied as it appears; on a desktop
        // that request turns the "device", so it must be the one asked for here.
        if (*options.orientation != DeviceOrientation::portrait)
            shared_values::noteDeviceOrientation(*options.orientation);
    }

    CameraViewController::Collaborators collaborators;
    std::function<std::unique_ptr<CameraSource>()> makeSource = options.cameraSourceMaker();
    if (options.filmsCameras()) {
        CameraChoice *choice = makeCameraChoice(options);
        collaborators.cameraChoice = choice;
        makeSource = [choice] { return choice->makeSource(); };
    }
    collaborators.makeEngineCameraSource = makeSource;
    CameraController::Platform platform;
    platform.makeCameraSource = makeSource;
    if (!CameraController::configureShared(std::move(platform)))
        qWarning("cannot choose the night-vision camera: the pipeline was already made");

    // Runs on a pool thread.
    dispatch::global([] { FileController::shared().recoverCutRecordings(); });
    return collaborators;
}
