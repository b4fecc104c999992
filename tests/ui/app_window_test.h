#pragma once

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core/mat.hpp>

#include "support/event_loop.h"
#include "support/rerun_in_child.h"
#include "support/sample_media.h"
#include "support/virtual_display.h"
#include "ui/app_window.h"
#include "ui/navigation_controller.h"
#include "ui/window_driver.h"

// The fixture of the tests that drive the app's window (AppWindow), on the private X display of
// the test's process (window_test_main.cpp).
class AppWindowTest : public ::testing::Test {
protected:
    // Cameras, exposures, playback and transitions take real time; a loaded machine takes longer
    // than any of them needs.
    static constexpr std::chrono::seconds kTimeout{20};

    void SetUp() override
    {
        if (!isRerunChild())
            return;
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "window tests draw on X";
        app = std::make_unique<AppWindow>(cameraChoice());
        ASSERT_TRUE(app->isOpen());
        driver = &app->driver();
    }

    // What the app films; none: the synthetic night scene. Called in the child, before the
    // window opens.
    virtual CameraChoice *cameraChoice() { return nullptr; }

    NavigationController &navigation() const { return *app->scene->navigator(); }

    // The screen on top when it is a T and its transition is over; null otherwise.
    template <typename T> T *settledTop() const
    {
        return navigation().isTransitioning() ? nullptr
                                              : qobject_cast<T *>(navigation().topScreen());
    }

    // Waits until the stack, its transitions over, holds the screens `expected` from the bottom
    // up ("root" for the camera screen).
    ::testing::AssertionResult waitForStack(const QStringList &expected) const
    {
        if (waitUntil([&] {
                return !navigation().isTransitioning() && navigation().identifiers() == expected;
            }, kTimeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the stack holds " << navigation().identifiers().join(", ").toStdString();
    }

    // Waits until the window has drawn `count` more frames: items that have just appeared are
    // then drawn where their containers place them (a Column positions its children late).
    void waitForFrames(int count)
    {
        // frameSwapped may come from the render thread: counted on this one, in a counter that
        // outlives a count still queued when this returns.
        const auto drawn = std::make_shared<int>(0);
        const QMetaObject::Connection counting = QObject::connect(
            &app->window(), &QQuickWindow::frameSwapped, &app->window(), [drawn] { ++*drawn; },
            Qt::QueuedConnection);
        app->window().update();
        EXPECT_TRUE(waitUntil(
            [&] {
                if (*drawn < count)
                    app->window().update();
                return *drawn >= count;
            },
            kTimeout));
        QObject::disconnect(counting);
    }

    std::unique_ptr<AppWindow> app; // in the child only
    WindowDriver *driver = nullptr; // the app's
};

// The window once its camera screen can open the gallery: the gallery button is reachable.
class GalleryButtonWindowTest : public AppWindowTest {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        if (!isRerunChild() || HasFatalFailure())
            return;
        ASSERT_TRUE(driver->waitForReachable("galleryButton", kTimeout));
    }

    // The colour of the `i`th photograph keepPhotos() keeps (the oldest is 0), B, G, R.
    static cv::Scalar photoColour(int i) { return cv::Scalar(40 * i, 90, 160); }

    // Keeps `count` photographs straight through the media store; returns them newest first.
    std::vector<std::string> keepPhotos(int count)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            const auto path =
                app->files.savePhoto(sample::jpeg(cv::Mat(120, 160, CV_8UC3, photoColour(i))));
            EXPECT_TRUE(path);
            paths.insert(paths.begin(), path.value_or(""));
        }
        return paths;
    }

    // The text of the item named `objectName`; empty when there is none.
    QString textOf(const QString &objectName) const
    {
        const QQuickItem *item = driver->find(objectName);
        return item ? item->property("text").toString() : QString();
    }

    ::testing::AssertionResult waitForText(const QString &objectName, const QString &expected) const
    {
        if (waitUntil([&] { return textOf(objectName) == expected; }, kTimeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << objectName.toStdString() << " reads " << textOf(objectName).toStdString();
    }

    // The window's overlay, where popups and their scrims lie: in the window's root item, beside
    // the application window's content. Null when there is none.
    const QQuickItem *overlay() const
    {
        for (const QQuickItem *layer : app->window().contentItem()->childItems()) {
            if (layer->inherits("QQuickOverlay"))
                return layer;
        }
        return nullptr;
    }

    // Whether the overlay holds a visible item. Not whether one can be seen: a closing dialog's
    // scrim has faded out while the rest of its closing transition runs, and until that ends the
    // scrim is still visible to presses and takes them.
    bool overlayShown() const
    {
        const QQuickItem *layer = overlay();
        return layer && std::ranges::any_of(layer->childItems(), &QQuickItem::isVisible);
    }
};
