// The camera screen as a user meets it: the app's real window, QML and controllers on the
// synthetic night scene, on a private X display, driven by real mouse, touch and key events on
// the controls found by their objectName.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "camera_screen/camera_mode.h"
#include "camera_screen/sliders_view.h"
#include "filters/render_view.h"
#include "filters/transform_filter.h"
#include "support/event_loop.h"
#include "ui/app_window_test.h"
#include "ui/button.h"
#include "ui/window_driver.h"

namespace {

constexpr std::chrono::seconds kCameraTimeout(30);

// The fixture opens the app's window and waits for the live picture of the mode the app opens
// in (long exposure).
class CameraScreenWindowTest : public AppWindowTest {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        if (!isRerunChild() || HasFatalFailure())
            return;
        ASSERT_EQ(mode(), CameraMode::longExp);
        ASSERT_TRUE(waitForLivePicture());
    }

    CameraViewController &screen() const { return app->cameraScreen(); }
    CameraMode mode() const { return CameraMode(screen().cameraModeValue()); }
    std::vector<std::string> keptFiles() const { return app->files.allMediaFiles(); }

    // Where `objectName` is shown, in window pixels.
    QRect rectOf(const char *objectName) const
    {
        QQuickItem *item = driver->find(objectName);
        return item ? driver->sceneRect(item).toAlignedRect() : QRect();
    }

    QRect liveBand() const { return app->liveBand(); }

    // Whether the change to the current mode has completed (after the strip's animation: its
    // button is selected, the mode's controls and filters are set up), the mode's engine has
    // the camera and its view alone shows: the exposure engine draws into captureImageView, the
    // night-vision pipeline into cameraView (a VideoOutput).
    bool modesViewShows() const
    {
        const bool completed =
            std::ranges::any_of(std::array{screen().videoButton(), screen().photoButton(),
                                           screen().squareButton(), screen().expPhotoButton(),
                                           screen().expVideoButton(), screen().nightStackButton()},
                                [&](const Button *button) {
                                    return button->tag() == int(mode()) && button->isSelected();
                                });
        const bool exposure = isExposureMode(mode());
        return completed && screen().cameraViewHidden() == exposure &&
               screen().captureImageView()->isHidden() == !exposure &&
               (!exposure || screen().captureImageView()->imageSerial() > 0) &&
               screen().prepareCameraView()->isHidden();
    }

    // Waits until the mode's view alone shows (see above) and a grab of the live picture shows
    // more than black.
    ::testing::AssertionResult waitForLivePicture()
    {
        const bool shown =
            waitUntil([&] { return modesViewShows() && isNotBlack(driver->grab(), liveBand()); },
                      kCameraTimeout);
        if (shown)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no live picture in mode " << int(mode()) << " within " << kCameraTimeout.count()
               << " s: brightness " << meanBrightness(driver->grab(), liveBand()) << ", cameraView "
               << (screen().cameraViewHidden() ? "hidden" : "shown") << ", captureImageView "
               << (screen().captureImageView()->isHidden() ? "hidden" : "shown") << " with "
               << screen().captureImageView()->imageSerial() << " frames, prepare overlay "
               << (screen().prepareCameraView()->isHidden() ? "hidden" : "shown");
    }

    // Drags across the mode strip by `dx` (negative: to the left, the next mode) and waits until
    // the screen is in `expected` with its shutter `shutter` ready and its live picture shown.
    ::testing::AssertionResult swipeTo(double dx, CameraMode expected, const char *shutter)
    {
        if (::testing::AssertionResult dragged = driver->dragItem("cameraTypeView", {dx, 0});
            !dragged)
            return dragged;
        if (!waitUntil([&] { return mode() == expected; }, kCameraTimeout))
            return ::testing::AssertionFailure() << "the drag left the screen in mode "
                                                 << int(mode()) << ", not " << int(expected);
        if (::testing::AssertionResult ready = driver->waitForReachable(shutter, kCameraTimeout);
            !ready)
            return ready;
        return waitForLivePicture();
    }

    // Waits until the media store holds `count` files.
    ::testing::AssertionResult waitForKeptFiles(std::size_t count)
    {
        if (waitUntil([&] { return keptFiles().size() == count; }, kCameraTimeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the media store holds " << keptFiles().size() << " files, not " << count;
    }

    // The size of the picture in `path`, EXIF orientation applied.
    static QSize pictureSize(const std::string &path)
    {
        QImageReader reader(QString::fromStdString(path));
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        return image.size();
    }

    // Waits until the long-exposure engine has drawn `frames` more frames into the live view.
    ::testing::AssertionResult waitForExposureFrames(int frames)
    {
        const quint64 start = screen().captureImageView()->imageSerial();
        if (waitUntil([&] { return screen().captureImageView()->imageSerial() >= start + frames; },
                      kCameraTimeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the exposure's view got " << screen().captureImageView()->imageSerial() - start
               << " frames, not " << frames;
    }

    // The objectName of the item the keyboard has reached; empty when none has a name.
    QString focused() const
    {
        QQuickItem *item = app->window().activeFocusItem();
        return item ? item->objectName() : QString();
    }

    // Presses Tab (or Shift+Tab) until the keyboard reaches `objectName`, at most `limit` times.
    ::testing::AssertionResult tabTo(const QString &objectName, bool back = false, int limit = 60)
    {
        for (int i = 0; i < limit; ++i) {
            if (focused() == objectName)
                return ::testing::AssertionSuccess();
            if (::testing::AssertionResult pressed =
                    driver->key(back ? Qt::Key_Backtab : Qt::Key_Tab,
                                back ? Qt::ShiftModifier : Qt::NoModifier);
                !pressed)
                return pressed;
        }
        return ::testing::AssertionFailure()
               << "Tab did not reach " << objectName.toStdString() << " in " << limit << " presses";
    }

    // Presses `key` and waits until the screen is in `expected` with its shutter `shutter` ready
    // and its live picture shown.
    ::testing::AssertionResult keyTo(Qt::Key key, CameraMode expected, const char *shutter)
    {
        if (::testing::AssertionResult pressed = driver->key(key); !pressed)
            return pressed;
        if (!waitUntil([&] { return mode() == expected; }, kCameraTimeout))
            return ::testing::AssertionFailure() << "the key left the screen in mode "
                                                 << int(mode()) << ", not " << int(expected);
        if (::testing::AssertionResult ready = driver->waitForReachable(shutter, kCameraTimeout);
            !ready)
            return ready;
        return waitForLivePicture();
    }

    // A turn of the mouse wheel by `notches` (120 eighths of a degree each; up is positive) over
    // `at`, window coordinates, as the window system delivers it.
    void wheel(QPointF at, int notches)
    {
        QWheelEvent event(at, app->window().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&app->window(), &event);
    }

    // Waits until the gallery button shows the picture in `path`: the button draws it stretched
    // over itself, so on average its grab is as bright as the file.
    ::testing::AssertionResult waitForGalleryButtonToShow(const std::string &path)
    {
        const QImage kept(QString::fromStdString(path));
        if (kept.isNull())
            return ::testing::AssertionFailure() << "cannot read " << path;
        const double expected = meanBrightness(kept, kept.rect());
        const auto shown = [&] {
            return meanBrightness(driver->grab(), rectOf("previewImgView"));
        };
        if (waitUntil([&] { return std::abs(shown() - expected) < 2.0; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the gallery button's brightness is " << shown()
                                             << ", the kept picture's " << expected;
    }

};

} // namespace

TEST_F(CameraScreenWindowTest, LongExposureFromTheShutterIsKeptAndShownOnTheGalleryButton)
{
    ASSERT_TRUE(keptFiles().empty());
    EXPECT_TRUE(screen().previewImgView()->imageSize().isEmpty()) << "an empty store, no picture";
    const QRect gallery = rectOf("previewImgView");
    ASSERT_FALSE(gallery.isEmpty());
    const QImage before = driver->grab();

    ASSERT_TRUE(driver->click("captureExpPhotoButton"));
    ASSERT_TRUE(waitUntil([&] { return screen().isExpPhotoStart(); })) << "the exposure began";
    ASSERT_TRUE(waitForExposureFrames(5));
    ASSERT_TRUE(driver->click("captureExpPhotoButton"));
    ASSERT_TRUE(waitForKeptFiles(1));
    EXPECT_FALSE(screen().isExpPhotoStart());
    EXPECT_EQ(pictureSize(keptFiles().front()), QSize(1080, 1920))
        << "the synthetic scene's whole portrait frame: " << keptFiles().front();

    EXPECT_TRUE(waitUntil([&] { return !screen().previewImgView()->imageSize().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return hasChanged(before, driver->grab(), gallery, 4.0); }))
        << "the gallery button shows the new picture instead of its placeholder";
    EXPECT_TRUE(waitForGalleryButtonToShow(keptFiles().front()));
    drainMainQueue();
    EXPECT_EQ(keptFiles().size(), 1u) << "one press to begin, one to end: one photograph";
}

TEST_F(CameraScreenWindowTest, NightVisionPhotosAfterSwipesOnTheModeStripAreKept)
{
    struct Row {
        const char *mode;
        CameraMode expected;
        QSize kept; // the synthetic scene films 1080 x 1920 on the portrait screen
    };
    // From the long exposure, a drag to the right goes back one mode along the strip.
    const Row rows[] = {{"square", CameraMode::square, {1080, 1080}},
                        {"photo", CameraMode::photo, {1080, 1920}}};
    std::size_t kept = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.mode);
        ASSERT_TRUE(swipeTo(+150, row.expected, "capturePhotoButton"));
        EXPECT_TRUE(screen().captureImageView()->isHidden()) << "the night-vision engine's view";
        ASSERT_TRUE(driver->tap("capturePhotoButton")) << "a finger, as on a phone";
        ASSERT_TRUE(waitForKeptFiles(++kept));
        EXPECT_TRUE(waitForGalleryButtonToShow(keptFiles().front())) << "the newest";
        // The whole picture, or its exact top square (it was 1080 x 1056, cut by fractions).
        EXPECT_EQ(pictureSize(keptFiles().front()), row.kept); // the newest
    }
}

TEST_F(CameraScreenWindowTest, TheLiveAreaShowsTheNightSceneInBothEngines)
{
    // swipeTo() waits until the mode's view alone shows and the live picture is more than
    // black: the long exposure's in captureImageView (the fixture waited for it), then the
    // night-vision pipeline's in the VideoOutput, then the long exposure's again. Each moves.
    const auto moves = [&] {
        const QImage first = driver->grab();
        return waitUntil([&] { return hasChanged(first, driver->grab(), liveBand(), 0.2); });
    };
    EXPECT_TRUE(moves()) << "long exposure";
    ASSERT_TRUE(swipeTo(+150, CameraMode::square, "capturePhotoButton"));
    ASSERT_TRUE(swipeTo(+150, CameraMode::photo, "capturePhotoButton"));
    EXPECT_TRUE(driver->find("cameraView")->isVisible());
    EXPECT_TRUE(moves()) << "night vision";
    ASSERT_TRUE(swipeTo(-150, CameraMode::square, "capturePhotoButton"));
    ASSERT_TRUE(swipeTo(-150, CameraMode::longExp, "captureExpPhotoButton"));
    EXPECT_FALSE(driver->find("cameraView")->isVisible());
    EXPECT_TRUE(moves()) << "long exposure again";
}

// Live pictures are made no larger than the live area shows them, and stay whole: the long
// exposure's portrait picture, halved, keeps its shape; night vision's landscape one, fitted
// into the portrait area, fills its width with black bars above and below.
TEST_F(CameraScreenWindowTest, LivePicturesAreMadeAtTheSizeShownAndStayWhole)
{
    const QRect area = rectOf("liveArea");
    const qreal ratio = app->window().effectiveDevicePixelRatio();
    const QSize areaPixels = (QSizeF(area.size()) * ratio).toSize();
    const auto madeForTheArea = [&](QSize picture, QSize filmed) {
        SCOPED_TRACE(::testing::Message()
                     << "picture " << picture.width() << "x" << picture.height() << " of "
                     << filmed.width() << "x" << filmed.height() << " in " << areaPixels.width()
                     << "x" << areaPixels.height());
        // Smaller than filmed, by whole halvings; still covering the area's pixels where it
        // is drawn; the same shape.
        EXPECT_LT(picture.width(), filmed.width());
        EXPECT_EQ(filmed.width() % picture.width(), 0);
        EXPECT_EQ(filmed.width() / picture.width(), filmed.height() / picture.height());
        const double scale = std::min(double(areaPixels.width()) / filmed.width(),
                                      double(areaPixels.height()) / filmed.height());
        EXPECT_GE(picture.width(), std::floor(filmed.width() * scale));
        EXPECT_LT(picture.width(), 2 * filmed.width() * scale);
    };
    // The synthetic scene films the camera screen portrait, 1080 x 1920. The camera starts
    // before the window is laid out: its first pictures may be whole, made while the view did not
    // know its area's size yet. Once the view knows it, the next picture but one is made after
    // that (the next may have been made before, and not yet shown).
    const QQuickItem *live = driver->find("liveArea");
    ASSERT_NE(live, nullptr);
    const QSize livePixels(qRound(live->width() * ratio), qRound(live->height() * ratio));
    ASSERT_TRUE(waitUntil([&] { return screen().captureImageView()->pixelSize() == livePixels; }))
        << "the view is told its area's size";
    ASSERT_TRUE(waitForExposureFrames(2));
    madeForTheArea(screen().captureImageView()->imageSize(), QSize(1080, 1920));

    // Night vision films the scene landscape.
    app->pipeline->setCameraOrientation(InterfaceOrientation::landscapeRight);
    ASSERT_TRUE(swipeTo(+150, CameraMode::square, "capturePhotoButton"));
    ASSERT_TRUE(swipeTo(+150, CameraMode::photo, "capturePhotoButton"));
    ASSERT_TRUE(waitUntil([&] {
        const cv::Mat shown = screen().cameraView()->lastFrame();
        return !shown.empty() && shown.cols > shown.rows;
    }));
    const cv::Mat shown = screen().cameraView()->lastFrame();
    madeForTheArea(QSize(shown.cols, shown.rows), QSize(3840, 2160)); // its 4K preset

    // The picture spans the area's width, 9:16 of it high, centred; black above and below it
    // (clear of the hint bubble below). The VideoOutput takes a moment to learn a new size.
    const int pictureHeight = area.width() * 9 / 16;
    const int top = area.center().y() - pictureHeight / 2;
    const QRect middle(area.x() + area.width() * 3 / 10, top + pictureHeight / 4,
                       area.width() * 4 / 10, pictureHeight / 2);
    const QRect barAbove(middle.x(), top - area.height() / 8, middle.width(), area.height() / 16);
    const QRect barBelow(middle.x(), top + pictureHeight + area.height() / 40, middle.width(),
                         area.height() / 32);
    const auto fitted = [&] {
        const QImage grab = driver->grab();
        return isNotBlack(grab, middle) && !isNotBlack(grab, barAbove, 1.0) &&
               !isNotBlack(grab, barBelow, 1.0);
    };
    EXPECT_TRUE(waitUntil(fitted, kCameraTimeout))
        << "above, middle, below: " << meanBrightness(driver->grab(), barAbove) << ", "
        << meanBrightness(driver->grab(), middle) << ", "
        << meanBrightness(driver->grab(), barBelow);
}

TEST_F(CameraScreenWindowTest, TheControlsTurnWhenTheDeviceTurns)
{
    const char *const turning[] = {"flashButton.icon", "infoButton.icon", "rotateCameraButton.icon",
                                   "galleryButton.icon"};
    for (const char *name : turning) {
        ASSERT_NE(driver->find(name), nullptr) << name;
        EXPECT_EQ(driver->find(name)->rotation(), 0) << name;
    }
    const QRect flash = rectOf("flashButton");
    const QImage upright = driver->grab();
    struct Row {
        DeviceOrientation held;
        double rotation;
    };
    for (const Row &row :
         {Row{DeviceOrientation::landscapeLeft, 90}, Row{DeviceOrientation::landscapeRight, -90},
          Row{DeviceOrientation::portrait, 0}}) {
        SCOPED_TRACE(int(row.held));
        app->device.setOrientationOverride(row.held);
        for (const char *name : turning) {
            QQuickItem *item = driver->find(name);
            EXPECT_TRUE(waitUntil([&] { return item->rotation() == row.rotation; }))
                << name << " stopped at " << item->rotation();
        }
        EXPECT_EQ(hasChanged(upright, driver->grab(), flash, 2.0), row.rotation != 0)
            << "the torch's icon is drawn turned: "
            << meanDifference(upright, driver->grab(), flash);
    }
}

TEST_F(CameraScreenWindowTest, SpacePressesTheShutterOfTheMode)
{
    // While the help is read the keys are the help's: Space takes nothing, Right stays, Escape
    // closes it. The keys arrive in order, so once the help is closed the others were handled.
    ASSERT_TRUE(driver->click("infoButton"));
    ASSERT_TRUE(waitUntil([&] { return !screen().howToUseView()->isHidden(); }));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(driver->key(Qt::Key_Right));
    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return screen().howToUseView()->isHidden(); }));
    EXPECT_FALSE(screen().isExpPhotoStart()) << "no exposure from a Space meant for the help";
    EXPECT_EQ(screen().cameraMode(), CameraMode::longExp);

    // Long exposure: one press begins it, the next keeps it.
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return screen().isExpPhotoStart(); }));
    ASSERT_TRUE(waitForExposureFrames(3));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitForKeptFiles(1));

    // Night-vision photo: one press.
    ASSERT_TRUE(swipeTo(+150, CameraMode::square, "capturePhotoButton"));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitForKeptFiles(2));
}

// The exposure-time row opened in long exposure stayed open in square under the self-timer's
// row, and a tap on "5s" picked an exposure time. Now each mode change closes the open row.
TEST_F(CameraScreenWindowTest, ARowOpenedInLongExposureClosesOnTheWayToSquare)
{
    const auto shown = [&](const char *name) {
        QQuickItem *item = driver->find(name);
        return item && item->isVisible();
    };
    ASSERT_TRUE(driver->click("expTimerButton"));
    ASSERT_TRUE(waitUntil([&] { return shown("expTimerScrollView"); }));
    ASSERT_TRUE(swipeTo(+150, CameraMode::square, "capturePhotoButton"));
    EXPECT_FALSE(shown("expTimerScrollView"));
    EXPECT_FALSE(shown("navBottomView"));
    ASSERT_TRUE(driver->click("timerButton"));
    ASSERT_TRUE(waitUntil([&] { return shown("timerStackView"); }));
    EXPECT_FALSE(shown("expTimerScrollView")) << "one row at a time";
    ASSERT_TRUE(driver->click("timerDurButton5"));
    EXPECT_TRUE(waitUntil([&] { return screen().timerSeconds() == 5.0; }));
    EXPECT_EQ(screen().expTimerSeconds(), 0.0) << "the tap chose the self-timer";
}

// A window wider than tall shows the landscape set; a long exposure taken there is kept with the
// camera's whole picture, and the gallery button is there to open it.
TEST_F(CameraScreenWindowTest, ALandscapeWindowsLongExposureKeepsTheWholePicture)
{
    app->window().resize(1200, 700);
    ASSERT_TRUE(waitUntil([&] { return driver->find("dualCameraScreen") != nullptr; }));
    ASSERT_TRUE(driver->waitForReachable("captureExpPhotoButton", kCameraTimeout));
    ASSERT_TRUE(driver->waitForReachable("galleryButton", kCameraTimeout));
    ASSERT_TRUE(waitForLivePicture());
    const QRect live = rectOf("liveArea");
    EXPECT_EQ(live.height(), 700);
    EXPECT_GE(live.width(), 1200 * 0.75);

    ASSERT_TRUE(driver->click("captureExpPhotoButton"));
    ASSERT_TRUE(waitUntil([&] { return screen().isExpPhotoStart(); }));
    ASSERT_TRUE(waitForExposureFrames(5));
    ASSERT_TRUE(driver->click("captureExpPhotoButton"));
    ASSERT_TRUE(waitForKeptFiles(1));
    EXPECT_EQ(pictureSize(keptFiles().front()), QSize(1080, 1920))
        << "the synthetic camera's whole frame, not the window's shape";
    EXPECT_TRUE(waitUntil([&] { return !screen().previewImgView()->imageSize().isEmpty(); }))
        << "the gallery button shows it";
    EXPECT_TRUE(driver->reachable(driver->find("galleryButton")));
}

// The window changes shape while an exposure video records: the face changes, the mode and the
// recording stay, and the landscape set's shutter ends it; the video is kept.
TEST_F(CameraScreenWindowTest, ChangingTheWindowsShapeKeepsTheRecording)
{
    ASSERT_TRUE(swipeTo(-150, CameraMode::expVideo, "captureExpVideoButton"));
    ASSERT_TRUE(driver->click("captureExpVideoButton"));
    ASSERT_TRUE(waitUntil([&] { return screen().captureExpVideoButton()->isSelected(); }));
    ASSERT_TRUE(waitForExposureFrames(5));
    app->window().resize(1200, 700);
    ASSERT_TRUE(waitUntil([&] { return driver->find("dualCameraScreen") != nullptr; }));
    ASSERT_TRUE(driver->waitForReachable("captureExpVideoButton", kCameraTimeout));
    EXPECT_EQ(mode(), CameraMode::expVideo);
    EXPECT_TRUE(screen().captureExpVideoButton()->isSelected()) << "still recording";
    // Its running time shows over the picture, as there is no room for it beside the shutter.
    ASSERT_TRUE(driver->waitForReachable("landscapeCaptureTime", kTimeout));
    EXPECT_TRUE(
        driver->find("landscapeCaptureTime")->property("text").toString().startsWith("00:00:"));
    ASSERT_TRUE(waitForExposureFrames(5));
    ASSERT_TRUE(driver->click("captureExpVideoButton"));
    ASSERT_TRUE(waitForKeptFiles(1));
    EXPECT_NE(keptFiles().front().find(".m4v"), std::string::npos);
}

// The dialog's proposed button was white on pale yellow (1.3:1) and its dimmed background turned
// light grey over the dark app. The button reads at least 4.5:1 and the scrim darkens.
TEST_F(CameraScreenWindowTest, TheDialogsProposedButtonIsLegibleOverADarkScrim)
{
    const QRect corner(0, rectOf("liveArea").y() + 100, 40, 200);
    const QImage before = driver->grab();
    app->dialogs.present({"", "The video engine is busy.", {"Later", "OK"}, ""});
    ASSERT_TRUE(driver->waitForReachable("dialogButton1", kTimeout));
    // Its opening transition fades it in: the grab waits until it is drawn whole.
    const auto opaque = [&] {
        double opacity = 1.0;
        for (QQuickItem *item = driver->find("dialogButton1"); item; item = item->parentItem())
            opacity *= item->opacity();
        return opacity == 1.0;
    };
    ASSERT_TRUE(waitUntil(opaque));
    drainMainQueue();
    const QImage shown = driver->grab();
    EXPECT_LE(meanBrightness(shown, corner), meanBrightness(before, corner) + 1.0)
        << "the scrim darkens what lies behind";

    // The relative luminance of the button's lightest and darkest pixels, inside its edges.
    const QRect button = rectOf("dialogButton1");
    const QRect inner = button.adjusted(button.width() / 5, button.height() / 4,
                                        -button.width() / 5, -button.height() / 4);
    const auto luminance = [](QRgb rgb) {
        const auto linear = [](int c) {
            const double v = c / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) +
               0.0722 * linear(qBlue(rgb));
    };
    double lightest = 0.0;
    double darkest = 1.0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const double l = luminance(shown.pixel(x, y));
            lightest = std::max(lightest, l);
            darkest = std::min(darkest, l);
        }
    }
    EXPECT_GE((lightest + 0.05) / (darkest + 0.05), 4.5) << "the proposed button's text";
    app->dialogs.answer(1);
}

// Only the snapshot pill's 48-pixel icon took presses, not its text: the whole pill keeps a
// snapshot of the running exposure.
TEST_F(CameraScreenWindowTest, APressOnTheSnapshotPillsTextKeepsASnapshot)
{
    ASSERT_TRUE(driver->click("expTimerButton"));
    ASSERT_TRUE(driver->click("expTimerDurButton10"));
    ASSERT_TRUE(driver->click("expTimerButton")); // the row closes
    ASSERT_TRUE(driver->click("captureExpPhotoButton"));
    ASSERT_TRUE(driver->waitForReachable("expPhotoCaptureView", kTimeout));
    ASSERT_TRUE(waitForExposureFrames(3));
    QQuickItem *ring = driver->find("captureExpPhotoButton.progress");
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible()) << "the ring shows what is left of the exposure";
    const QRect pill = rectOf("expPhotoCaptureView");
    QTest::mouseClick(&app->window(), Qt::LeftButton, {},
                      QPoint(pill.right() - 24, pill.center().y()));
    ASSERT_TRUE(waitForKeptFiles(1)) << "the snapshot, the exposure still running";
    EXPECT_TRUE(screen().isExpPhotoStart());
    ASSERT_TRUE(driver->click("captureExpPhotoButton")) << "the shutter ends the exposure early";
    EXPECT_TRUE(waitForKeptFiles(2));
}

// Tab goes through every control shown, in the order they are read: the top bar, the sliders,
// the mode strip, the gallery button, the shutter and the camera switch; Shift+Tab goes back.
// Each control reached shows the focus ring.
TEST_F(CameraScreenWindowTest, TabReachesEveryControlInTheOrderTheyAreRead)
{
    const std::vector<QString> expected = {
        "flashButton",       "expTimerButton", "infoButton",
        "settingsButton",    "refreshButton",  "colorSlider",
        "ampSlider",         "videoButton",    "photoButton",
        "squareButton",      "expPhotoButton", "expVideoButton",
        "nightStackButton",  "galleryButton",  "captureExpPhotoButton",
        "rotateCameraButton"};
    ASSERT_TRUE(tabTo(expected.front()));
    std::vector<QString> reached;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        reached.push_back(focused());
        QQuickItem *item = app->window().activeFocusItem();
        EXPECT_TRUE(item && item->property("visualFocus").toBool()) << focused().toStdString();
        // The mode strip moves a name the keyboard reached into view.
        EXPECT_TRUE(waitUntil([&] { return bool(driver->reachable(item)); }))
            << focused().toStdString() << " is in view: " << driver->reachable(item).message();
        ASSERT_TRUE(driver->key(Qt::Key_Tab));
    }
    EXPECT_EQ(reached, expected);
    EXPECT_EQ(focused(), expected.front()) << "round again";
    std::vector<QString> back;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(driver->key(Qt::Key_Backtab, Qt::ShiftModifier));
        back.insert(back.begin(), focused());
    }
    EXPECT_EQ(back, expected);
}

// The landscape set is gone through the same way: its bar of controls, the sliders, its mode
// strip, then the gallery button, the shutter and the camera switch beside the picture; Up and
// Down go along its strip.
TEST_F(CameraScreenWindowTest, TabGoesThroughTheLandscapeSetInTheOrderItIsRead)
{
    app->window().resize(1200, 700);
    ASSERT_TRUE(waitUntil([&] { return driver->find("dualCameraScreen") != nullptr; }));
    ASSERT_TRUE(driver->waitForReachable("captureExpPhotoButton", kCameraTimeout));
    const std::vector<QString> expected = {
        "flashBtnL",         "expTimerBtnL",  "infoBtnL",
        "settingsBtnL",      "refreshButton", "colorSlider",
        "ampSlider",         "videoBtnL",     "photoBtnL",
        "squareBtnL",        "expPhotoBtnL",  "expVideoBtnL",
        "nightStackBtnL",    "galleryButton", "captureExpPhotoButton",
        "rotateCameraButton"};
    ASSERT_TRUE(tabTo(expected.front()));
    std::vector<QString> reached;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        reached.push_back(focused());
        EXPECT_TRUE(driver->reachable(app->window().activeFocusItem())) << focused().toStdString();
        ASSERT_TRUE(driver->key(Qt::Key_Tab));
    }
    EXPECT_EQ(reached, expected);
    ASSERT_TRUE(driver->key(Qt::Key_Down));
    EXPECT_TRUE(waitUntil([&] { return mode() == CameraMode::expVideo; })) << "the next mode";
}

// Space on a control the keyboard reached presses that control, not the shutter; Return too.
TEST_F(CameraScreenWindowTest, SpaceOnAReachedControlPressesItNotTheShutter)
{
    ASSERT_TRUE(tabTo("expTimerButton"));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    EXPECT_TRUE(waitUntil([&] {
        return screen().openPanel() == CameraViewController::ExposureTime;
    })) << "the exposure times' row opened";
    EXPECT_FALSE(screen().isExpPhotoStart());
    ASSERT_TRUE(tabTo("expTimerDurButton10"));
    ASSERT_TRUE(driver->key(Qt::Key_Return));
    EXPECT_TRUE(waitUntil([&] { return screen().expTimerSeconds() == 10.0; }));
    EXPECT_FALSE(screen().isExpPhotoStart());
    // The open row's buttons are read after the top bar, before the sliders.
    ASSERT_TRUE(driver->key(Qt::Key_Tab));
    EXPECT_EQ(focused(), "expTimerDurButton15");
}

// T and the brackets act wherever the keyboard is: T switches the torch and ] turns the device
// with a button reached, which neither key presses.
TEST_F(CameraScreenWindowTest, TheTorchAndTurnKeysWorkWhereverTheKeyboardIs)
{
    ASSERT_TRUE(tabTo("galleryButton"));
    ASSERT_TRUE(driver->key(Qt::Key_T));
    EXPECT_TRUE(waitUntil([&] { return screen().flashButton()->isSelected(); })) << "torch on";
    ASSERT_TRUE(driver->key(Qt::Key_BracketRight));
    EXPECT_TRUE(
        waitUntil([&] { return app->device.orientation() != DeviceOrientation::portrait; }));
    EXPECT_TRUE(waitUntil([&] { return driver->find("flashButton.icon")->rotation() != 0; }))
        << "the controls turned";
    ASSERT_TRUE(driver->key(Qt::Key_BracketLeft));
    EXPECT_TRUE(
        waitUntil([&] { return app->device.orientation() == DeviceOrientation::portrait; }));
    EXPECT_EQ(focused(), "galleryButton") << "the keyboard stays where it was";
    EXPECT_EQ(navigation().depth(), 1) << "the gallery button was not pressed";
    ASSERT_TRUE(driver->key(Qt::Key_T));
    EXPECT_TRUE(waitUntil([&] { return !screen().flashButton()->isSelected(); })) << "torch off";
}

// A short window (a small screen at scale 2 leaves 512 logical pixels of height) cut the
// portrait column to 9:16 of its height, 288 pixels, and the top bar's seven controls of the
// night-vision modes overran it. The column stays a phone's width where the window has it.
TEST_F(CameraScreenWindowTest, AShortWindowKeepsEveryControlOfTheTopBarWhole)
{
    app->window().resize(360, 512);
    ASSERT_TRUE(waitUntil([&] {
        const QQuickItem *column = driver->find("cameraColumn");
        return column && column->height() == 512 && column->width() == 360;
    })) << "a phone's width, not 9:16 of the height";
    ASSERT_TRUE(swipeTo(+150, CameraMode::square, "capturePhotoButton"));
    const QRect window(QPoint(0, 0), app->window().size());
    for (const char *name : {"flashButton", "nightModeButton", "timerButton", "colorButton",
                             "greenButton", "infoButton", "settingsButton", "galleryButton",
                             "capturePhotoButton", "rotateCameraButton"}) {
        ASSERT_TRUE(driver->waitForReachable(name)) << name;
        const QRect at = rectOf(name);
        EXPECT_TRUE(window.contains(at)) << name << " lies at " << at.x() << ", " << at.y();
        EXPECT_GE(at.width(), 48) << name;
    }
}

// A keyboard alone takes every kind of capture: Space presses the mode's shutter (or the one Tab
// reached), Left and Right change the mode, the digits pick the durations.
TEST_F(CameraScreenWindowTest, TheKeyboardAloneTakesEveryKindOfCapture)
{
    std::size_t kept = 0;
    // Long exposure, open: Space begins it, Space keeps it.
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return screen().isExpPhotoStart(); }));
    ASSERT_TRUE(waitForExposureFrames(3));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitForKeptFiles(++kept)) << "long exposure";

    // Long exposure, timed: 1 picks the first exposure time (3 s); it ends by itself.
    ASSERT_TRUE(waitUntil([&] { return screen().captureExpPhotoButton()->isEnabled(); }));
    ASSERT_TRUE(driver->key(Qt::Key_1));
    EXPECT_TRUE(waitUntil([&] { return screen().expTimerSeconds() == 3.0; }));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return screen().isExpPhotoStart(); }));
    ASSERT_TRUE(waitForKeptFiles(++kept)) << "timed long exposure";
    ASSERT_TRUE(driver->key(Qt::Key_0));
    EXPECT_TRUE(waitUntil([&] { return screen().expTimerSeconds() == 0.0; }));

    // Exposure video, one step right.
    ASSERT_TRUE(keyTo(Qt::Key_Right, CameraMode::expVideo, "captureExpVideoButton"));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return screen().captureExpVideoButton()->isSelected(); }));
    ASSERT_TRUE(waitForExposureFrames(5));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitForKeptFiles(++kept)) << "exposure video";

    // Night, one more step right.
    ASSERT_TRUE(keyTo(Qt::Key_Right, CameraMode::night, "captureExpPhotoButton"));
    ASSERT_TRUE(waitUntil([&] { return screen().captureExpPhotoButton()->isEnabled(); }));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return screen().isExpPhotoStart(); }));
    ASSERT_TRUE(waitForExposureFrames(8));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitForKeptFiles(++kept)) << "night";

    // Square, three steps left; its shutter reached with Shift+Tab and pressed with Space.
    ASSERT_TRUE(keyTo(Qt::Key_Left, CameraMode::expVideo, "captureExpVideoButton"));
    ASSERT_TRUE(keyTo(Qt::Key_Left, CameraMode::longExp, "captureExpPhotoButton"));
    ASSERT_TRUE(keyTo(Qt::Key_Left, CameraMode::square, "capturePhotoButton"));
    ASSERT_TRUE(tabTo("capturePhotoButton", /*back=*/true));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitForKeptFiles(++kept)) << "square";

    // Photo with the first self-timer (3 s): Left goes on from the shutter the keyboard reached.
    ASSERT_TRUE(keyTo(Qt::Key_Left, CameraMode::photo, "capturePhotoButton"));
    ASSERT_TRUE(driver->key(Qt::Key_1));
    EXPECT_TRUE(waitUntil([&] { return screen().timerSeconds() == 3.0; }));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(
        waitUntil([&] { return screen().captureState() == CameraViewController::Countdown; }));
    ASSERT_TRUE(waitForKeptFiles(++kept)) << "photo after the self-timer";

    // Video: the keyboard passes from the photo's shutter to the movie's.
    ASSERT_TRUE(keyTo(Qt::Key_Left, CameraMode::video, "captureVideoButton"));
    EXPECT_TRUE(waitUntil([&] { return focused() == "captureVideoButton"; }))
        << "the keyboard is at " << focused().toStdString();
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return screen().captureVideoButton()->isSelected(); }));
    ASSERT_TRUE(waitUntil([&] { return screen().captureSeconds() >= 1; }, kCameraTimeout));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitForKeptFiles(++kept)) << "video";
}

// The mouse wheel and a pinch zoom the night-vision picture as the zoom slider does; the long
// exposure has no zoom and stays as it is.
TEST_F(CameraScreenWindowTest, TheWheelAndAPinchZoomTheLivePictureWhereThereIsZoom)
{
    SlidersView &panel = *screen().slidersView();
    const QPointF middle = QRectF(liveBand()).center();
    wheel(middle, 3);
    drainMainQueue();
    EXPECT_EQ(panel.zoomSlider()->value(), 1.0) << "no zoom in long exposure";

    ASSERT_TRUE(swipeTo(+150, CameraMode::square, "capturePhotoButton"));
    ASSERT_TRUE(swipeTo(+150, CameraMode::photo, "capturePhotoButton"));
    const auto zoom = [&] {
        return panel.zoomSlider()->value();
    };
    const auto scaled = [&] {
        return app->pipeline->transformFilter()->affineTransform()(0, 0);
    };
    wheel(middle, 3); // three notches up: half an octave
    EXPECT_TRUE(waitUntil([&] { return std::abs(zoom() - std::sqrt(2.0)) < 1e-6; })) << zoom();
    EXPECT_NEAR(scaled(), zoom(), 1e-6) << "the picture is scaled as the slider says";
    EXPECT_EQ(panel.zoomValueLabel()->text(), "1X");
    wheel(middle, 30);
    EXPECT_TRUE(waitUntil([&] { return zoom() == 4.0; })) << "at most the slider's end";
    wheel(middle, -60);
    EXPECT_TRUE(waitUntil([&] { return zoom() == 1.0; })) << "at least no zoom";

    // Two fingers moved apart from 80 to 240 pixels: at most three times the zoom (the pinch
    // counts from the spread at which it took the fingers, a little beyond 80).
    QPointingDevice *screenTouch = QTest::createTouchDevice();
    const QPoint c = middle.toPoint();
    QTest::touchEvent(&app->window(), screenTouch)
        .press(0, c - QPoint(40, 0), &app->window())
        .press(1, c + QPoint(40, 0), &app->window());
    for (int step = 1; step <= 16; ++step) {
        const int half = 40 + 5 * step;
        QTest::touchEvent(&app->window(), screenTouch)
            .move(0, c - QPoint(half, 0), &app->window())
            .move(1, c + QPoint(half, 0), &app->window());
    }
    QTest::touchEvent(&app->window(), screenTouch)
        .release(0, c - QPoint(120, 0), &app->window())
        .release(1, c + QPoint(120, 0), &app->window());
    EXPECT_TRUE(waitUntil([&] { return zoom() > 1.5; })) << zoom();
    EXPECT_LE(zoom(), 3.0 + 1e-6);
    EXPECT_NEAR(scaled(), zoom(), 1e-6);
}

// The help lists every key of the app and keeps the keyboard while it is read: Tab goes between
// its close button and its text only; Escape closes it and gives the keyboard back to the help
// button that opened it.
TEST_F(CameraScreenWindowTest, TheHelpListsEveryKeyAndKeepsTheKeyboardWhileItIsRead)
{
    ASSERT_TRUE(tabTo("infoButton"));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return !screen().howToUseView()->isHidden(); }));
    QQuickItem *help = driver->find("howToUseView");
    ASSERT_TRUE(help);
    QStringList keys;
    for (const QVariant &entry : help->property("entries").toList())
        keys << entry.toMap().value("title").toString();
    for (const char *key : {"Tab, Shift+Tab", "Space, Return", "Space", "← →", "0 – 9", "T", "[  ]",
                            "Ctrl+,", "Escape, Alt+←", "Delete"})
        EXPECT_TRUE(keys.contains(QString::fromUtf8(key))) << key;
    const QString digits = help->property("durationKeys").toString();
    // No-break spaces hold "1 = 3s" together where the line wraps.
    EXPECT_TRUE(digits.contains(u"1\u00a0=\u00a03s") && digits.contains(u"6\u00a0=\u00a060s"))
        << digits.toStdString();

    // The keyboard is on the close button or inside the text (on one of its lines).
    const auto where = [&] {
        for (QQuickItem *item = app->window().activeFocusItem(); item; item = item->parentItem()) {
            if (item->objectName() == "hideInfoButton" || item->objectName() == "helpText")
                return item->objectName();
        }
        return focused();
    };
    std::set<QString> reached;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(driver->key(Qt::Key_Tab));
        reached.insert(where());
    }
    EXPECT_EQ(reached, (std::set<QString>{"hideInfoButton", "helpText"}));
    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return screen().howToUseView()->isHidden(); }));
    EXPECT_TRUE(waitUntil([&] { return focused() == "infoButton"; })) << focused().toStdString();
}

// Ctrl+, opens the settings as the gear does, and like the gear not while a capture runs.
TEST_F(CameraScreenWindowTest, CtrlCommaOpensTheSettingsExceptDuringACapture)
{
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return screen().isExpPhotoStart(); }));
    ASSERT_TRUE(driver->key(Qt::Key_Comma, Qt::ControlModifier));
    drainMainQueue();
    EXPECT_EQ(navigation().depth(), 1) << "the gear is off during the exposure; so is the key";
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitForKeptFiles(1));
    ASSERT_TRUE(waitUntil([&] { return screen().settingsButton()->isEnabled(); }));
    ASSERT_TRUE(driver->key(Qt::Key_Comma, Qt::ControlModifier));
    EXPECT_TRUE(waitUntil([&] { return navigation().depth() == 2; })) << "the settings open";
}

// A machine without a camera: the app says so and films only when asked to.
class NoCameraWindowTest : public AppWindowTest {
protected:
    CameraChoice *cameraChoice() override
    {
        CameraChoice::Platform platform;
        platform.listCameras = [] { return std::vector<CameraInfo>(); };
        platform.makeCameraSource = [](const CameraInfo &, const CameraInfo &) {
            return makeSyntheticCameraSource();
        };
        platform.makeDemoSource = [] { return makeSyntheticCameraSource(); };
        choice = std::make_unique<CameraChoice>(std::move(platform));
        return choice.get();
    }

    std::unique_ptr<CameraChoice> choice;
};

TEST_F(NoCameraWindowTest, TheDemoSceneRunsOnlyWhenItsButtonIsPressed)
{
    ASSERT_TRUE(driver->waitForReachable("useDemoSceneButton", kTimeout));
    QQuickItem *label = driver->find("noCameraLabel");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("text").toString(), "No camera found");
    EXPECT_FALSE(app->cameraScreen().nocterraController()) << "nothing is filmed";
    EXPECT_FALSE(driver->click("captureExpPhotoButton")) << "the shutter cannot be pressed";
    EXPECT_FALSE(app->cameraScreen().isExpPhotoStart());

    const QRect live = app->liveBand();
    const QImage before = driver->grab();
    ASSERT_TRUE(driver->click("useDemoSceneButton"));
    EXPECT_TRUE(waitUntil(
        [&] {
            return app->cameraScreen().nocterraController() &&
                   app->cameraScreen().captureImageView()->imageSerial() > 0 &&
                   hasChanged(before, driver->grab(), live, 4.0);
        },
        kCameraTimeout))
        << "the demo scene shows in the live area";
    EXPECT_FALSE(driver->find("noCamera")->isVisible());
    EXPECT_TRUE(driver->waitForReachable("captureExpPhotoButton", kTimeout));
}

// The landscape set says so too, with the same way out.
TEST_F(NoCameraWindowTest, ALandscapeWindowSaysThereIsNoCamera)
{
    app->window().resize(1200, 700);
    ASSERT_TRUE(waitUntil([&] { return driver->find("dualCameraScreen") != nullptr; }));
    ASSERT_TRUE(driver->waitForReachable("useDemoSceneButton", kTimeout));
    ASSERT_TRUE(driver->click("useDemoSceneButton"));
    EXPECT_TRUE(driver->waitForReachable("captureExpPhotoButton", kTimeout));
}
