#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "app/dialog_presenter.h"
#include "app/scene_delegate.h"
#include "capture/camera_choice.h"
#include "capture/camera_sources.h"
#include "media/file_controller.h"
#include "nightcam/camera_controller.h"
#include "platform/device.h"
#include "support/temp_home.h"
#include "ui/window_driver.h"

// The app's window as main() opens it: Main.qml with the camera screen at the root of the
// navigation stack and its real controllers, both engines filming the synthetic night scene. It
// lives in a fresh home (the media store writes there) and on a device whose orientation only
// the test sets (its override). Check isOpen() first: the window is made and on the screen.
// Main thread only.
class AppWindow {
public:
    // With `choice` (borrowed), both engines film what it makes, as in the app.
    explicit AppWindow(CameraChoice *choice = nullptr)
    {
        ApplicationDelegate::install(&delegate);
        const auto makeSource = [choice]() -> std::unique_ptr<CameraSource> {
            return choice ? choice->makeSource() : makeSyntheticCameraSource();
        };
        CameraController::Platform platform;
        platform.makeCameraSource = makeSource;
        platform.ledClassRoot = makeTorch();
        platform.device = &device;
        pipeline = std::make_unique<CameraController>(std::move(platform));
        CameraViewController::Collaborators collaborators;
        collaborators.device = &device;
        collaborators.cameraController = pipeline.get();
        collaborators.fileController = &files;
        collaborators.makeEngineCameraSource = makeSource;
        collaborators.cameraChoice = choice;
        scene = std::make_unique<SceneDelegate>(std::move(collaborators), false, dialogs);
        if (!scene->connectScene())
            return;
        driver_ = std::make_unique<WindowDriver>(*scene->window());
        opened_ = driver_->show();
    }

    ~AppWindow()
    {
        driver_.reset();
        scene.reset(); // the window and the camera screen go before the pipeline they use
        pipeline.reset();
        ApplicationDelegate::install(nullptr);
    }

    AppWindow(const AppWindow &) = delete;
    AppWindow &operator=(const AppWindow &) = delete;

    // The window was made and is on the screen; else why not.
    const ::testing::AssertionResult &isOpen() const { return opened_; }

    QQuickWindow &window() const { return *scene->window(); }
    WindowDriver &driver() const { return *driver_; }
    CameraViewController &cameraScreen() const { return *scene->cameraScreen(); }

    // The middle of the live picture, where no control lies over it, in window pixels: right of
    // the sliders panel, below the top bar, above the hint and the bottom panel.
    QRect liveBand() const
    {
        const QQuickItem *area = driver_->find("liveArea");
        if (!area)
            return QRect();
        const QRect live = driver_->sceneRect(area).toAlignedRect();
        return QRect(live.x() + live.width() / 4, live.y() + live.height() * 15 / 100,
                     live.width() * 7 / 10, live.height() * 40 / 100);
    }

    // A torch in the kernel LED class's shape, as phones have one, under the home: the torch
    // button has something to switch. Returns the class folder.
    std::string makeTorch() const
    {
        const std::filesystem::path led =
            std::filesystem::path(home.scratch()) / "leds" / "white:torch";
        std::filesystem::create_directories(led);
        std::ofstream(led / "max_brightness") << "255\n";
        std::ofstream(led / "brightness") << "0\n";
        return led.parent_path().string();
    }

    TempHome home; // first: the media store and the settings find their folders through it
    AppDelegate delegate;
    Device device{/*readSensor=*/false};
    FileController files;
    DialogPresenter dialogs;
    std::unique_ptr<CameraController> pipeline;
    std::unique_ptr<SceneDelegate> scene;

private:
    std::unique_ptr<WindowDriver> driver_;
    ::testing::AssertionResult opened_ = ::testing::AssertionFailure()
                                         << "the window could not be made";
};
