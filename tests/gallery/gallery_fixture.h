#pragma once

#include <QThreadPool>

#include <gtest/gtest.h>
#include <opencv2/core/mat.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gallery/gallery_view_controller.h"
#include "gallery/item_image_loader.h"
#include "gallery/preview_view_controller.h"
#include "media/file_controller.h"
#include "mediaio/photo_library.h"
#include "platform/alert_presenter.h"
#include "platform/device.h"
#include "support/event_loop.h"
#include "support/manual_scheduler.h"
#include "support/sample_media.h"
#include "support/temp_home.h"
#include "ui/navigation_controller.h"
#include "ui/shared_values.h"

// Stands for the user at the app's dialogs: keeps each question and answers it when told.
class UserAtDialogs : public AlertPresenter {
public:
    void present(const Alert &alert) override { alerts.push_back(alert); }
    void ask(const Alert &question, Answered answered) override
    {
        questions.push_back(question);
        pending = std::move(answered);
    }
    // Presses button `button` (none: dismisses) of the open question; false when none is open.
    bool answer(std::optional<int> button)
    {
        Answered answered = std::exchange(pending, nullptr);
        if (!answered)
            return false;
        answered(button);
        return true;
    }
    bool asking() const { return bool(pending); }

    std::vector<Alert> alerts;
    std::vector<Alert> questions;
    Answered pending;
};

// The buttons of the deletion question.
constexpr int kCancel = 0;
constexpr int kDelete = 1;

// The gallery's screens on a navigation stack without an interface (every transition ends at
// once) over a plain root screen standing for the camera screen, in a fresh home whose media
// store the test fills with real photographs and videos. The photo library refuses access
// unless a test grants it. The screens ask `user`; their timers run on `scheduler`.
class GalleryTest : public ::testing::Test {
protected:
    GalleryTest()
    {
        PhotoLibrary::shared().setAuthorizationStatus(PhotoLibrary::AuthorizationStatus::denied);
        shared_values::setCameraAppearing(false);
        shared_values::noteDeviceOrientation(DeviceOrientation(1));
        shared_values::setPreviewNeedsReload(false);
        GalleryCollaborators collaborators{&files, &device, &loader, &user, &scheduler};
        navigation.registerScreen(
            GalleryViewController::kIdentifier,
            [collaborators] { return new GalleryViewController(collaborators); }, QUrl());
        navigation.registerScreen(
            PreviewViewController::kIdentifier,
            [collaborators] { return new PreviewViewController(collaborators); }, QUrl());
        navigation.setRoot(root, QUrl());
    }

    ~GalleryTest() override
    {
        QThreadPool::globalInstance()->waitForDone();
        drainMainQueue();
        PhotoLibrary::shared().waitUntilIdle();
    }

    // Keeps a photograph of `size` in `colour` (B, G, R); returns its path.
    std::string keepPhoto(cv::Scalar colour = {90, 60, 30}, cv::Size size = {64, 48})
    {
        const std::optional<std::string> path =
            files.savePhoto(sample::jpeg(cv::Mat(size, CV_8UC3, colour)));
        EXPECT_TRUE(path);
        return path.value_or("");
    }
    // Keeps `count` photographs; returns their paths, newest first.
    std::vector<std::string> keepPhotos(int count)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
            paths.insert(paths.begin(), keepPhoto(cv::Scalar(10 * i, 60, 30)));
        return paths;
    }
    // Keeps a short real video; returns its path.
    std::string keepVideo()
    {
        const std::string clip = home.scratch() + "/clip.mp4";
        EXPECT_TRUE(sample::makeClip(clip, {64, 48}));
        const std::optional<std::string> path = files.saveVideo(clip);
        EXPECT_TRUE(path);
        return path.value_or("");
    }

    // The store's clock: a second later at every keep, so names follow the order of keeping.
    double nextTime() { return clock += 1.0; }

    // Files in the trash of the test's home.
    std::vector<std::string> trashedFiles() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(home.home() + "/.local/share/Trash/files", ec),
             end;
             !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        return names;
    }

    TempHome home;
    UserAtDialogs user;
    ManualScheduler scheduler;
    double clock = 1'700'000'000.0;
    FileController files{[this] { return nextTime(); }};
    Device device{/*readSensor=*/false};
    ItemImageLoader loader{files};
    Screen *root = new Screen(QString()); // owned by the stack
    NavigationController navigation;
};
