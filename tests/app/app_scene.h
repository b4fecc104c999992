#pragma once

#include <QQuickWindow>

#include <memory>

#include "app/app_delegate.h"
#include "app/command_line.h"
#include "app/dialog_presenter.h"
#include "app/scene_delegate.h"
#include "app/start_up.h"

// The app as main() starts it, filming the synthetic night scene: the delegate, the dialogs, the
// shared services and the scene with its window. `adjust` may change the collaborators first.
// Main thread only; one per process (the shared services are set up once).
struct AppScene {
    explicit AppScene(const std::function<void(CameraViewController::Collaborators &)> &adjust = {})
    {
        ApplicationDelegate::install(&delegate);
        CommandLine options;
        options.source = CommandLine::Source::synthetic;
        CameraViewController::Collaborators collaborators = startServices(options);
        if (adjust)
            adjust(collaborators);
        scene = std::make_unique<SceneDelegate>(std::move(collaborators), false, dialogs);
    }
    ~AppScene()
    {
        scene.reset();
        ApplicationDelegate::install(nullptr);
    }
    AppScene(const AppScene &) = delete;
    AppScene &operator=(const AppScene &) = delete;

    AppDelegate delegate;
    DialogPresenter dialogs;
    std::unique_ptr<SceneDelegate> scene;
};
