#pragma once

#include <QQuickWindow>

#include <memory>

#include "app/app_delegate.h"
#include "app/dialog_presenter.h"
#include "app/scene_delegate.h"
#include "capture/camera_sources.h"
#include "media/file_controller.h"
#include "nightcam/camera_controller.h"
#include "platform/device.h"
#include "support/temp_home.h"

// The app's window as main() opens it: Main.qml with the camera screen at the root of the
// navigation stack and its real controllers, both engines filming the synthetic night scene. It
// lives in a fresh home (the media store writes there) and on a device whose orientation only
// the test sets (its override). The window is shown; window() is null when it could not be made.
// Main thread only.
class AppWindow {
public:
    AppWindow()
    {
        ApplicationDelegate::install(&delegate);
        CameraController::Platform platform;
        platform.makeCameraSource = [] {
            return makeSyntheticCameraSource();
        };
        platform.device = &device;
        pipeline = std::make_unique<CameraController>(std::move(platform));
        CameraViewController::Collaborators collaborators;
        collaborators.device = &device;
        collaborators.cameraController = pipeline.get();
        collaborators.fileController = &files;
        collaborators.makeEngineCameraSource = [] {
            return makeSyntheticCameraSource();
        };
        scene = std::make_unique<SceneDelegate>(std::move(collaborators), false, dialogs);
        if (!scene->connectScene())
            scene.reset();
    }

    ~AppWindow()
    {
        scene.reset(); // the window and the camera screen go before the pipeline they use
        pipeline.reset();
        ApplicationDelegate::install(nullptr);
    }

    AppWindow(const AppWindow &) = delete;
    AppWindow &operator=(const AppWindow &) = delete;

    QQuickWindow *window() const { return scene ? scene->window() : nullptr; }
    CameraViewController &cameraScreen() const { return *scene->cameraScreen(); }

    TempHome home; // first: the media store and the settings find their folders through it
    AppDelegate delegate;
    Device device{/*readSensor=*/false};
    FileController files;
    DialogPresenter dialogs;
    std::unique_ptr<CameraController> pipeline;
    std::unique_ptr<SceneDelegate> scene;
};
