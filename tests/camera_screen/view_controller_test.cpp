/*
 * Drives the dual face of the camera screen through its public calls and reads back its layout,
 * labels and button states. The fixture supplies the core controller, the simulated device, the
 * engine and the clock; the face under test is attached to that core, so a swipe or slider move on
 * the face is checked partly on the face and partly on the core or engine behind it. Mode changes
 * take effect after a delay, so the tests advance the clock before they read the outcome of a
 * swipe.
 */
#include "camera_screen/view_controller.h"

#include <QColor>

#include <gtest/gtest.h>

#include "camera_screen/camera_screen_fixture.h"
#include "camera_screen/custom_slider.h"
#include "ui/application_delegate.h"
#include "ui/label.h"

namespace {

// The dual face over a camera screen of the fixture.
class ViewControllerTest : public CameraScreenTest {
protected:
    // The core has to be shown before the face can be given it, and the size is set before the
    // clock moves on, so that the tests start from a face already laid out for their window.
    ViewController &showFace(QSizeF size = QSizeF(400, 800))
    {
        CameraViewController &core = show();
        face.setCore(&core);
        face.setViewSize(size);
        advance(300ms);
        return face;
    }

    // A member of the derived class, so it is destroyed before the members of the base fixture.
    ViewController face;
};

TEST_F(ViewControllerTest, TheLayoutFollowsTheDeviceAndTheWindowsShape)
{
    struct Row {
        DeviceOrientation held;
        QSizeF window;
        int orientation;
        double rotation;
        QColor background;
        QRectF frame;
        const char *why;
    };
    const QColor black(Qt::black);
    const QColor yellow(Qt::yellow);
    // The order of the rows matters, since one face goes through them all: the flat device in the
    // fifth row keeps the turned layout only because the fourth row set it. In the wide 1400x800
    // window the live area is 1400 - 155 - 56 = 1189 wide.
    const Row rows[] = {
        {DeviceOrientation::portrait, {400, 800}, 1, 0, black, {0, 56, 400, 800 - 165 - 56},
         "upright in a tall window: the portrait set"},
        {DeviceOrientation::portrait, {1400, 800}, 3, 0, black, {56, 0, 1400 - 155 - 56, 800},
         "a wide window stands for a device held sideways"},
        {DeviceOrientation::landscapeLeft, {800, 400}, 3, 0, black, {56, 0, 800 - 155 - 56, 400},
         "held landscape left"},
        {DeviceOrientation::landscapeRight, {800, 400}, 4, 180, yellow,
         {56, 0, 800 - 155 - 56, 400}, "held landscape right: turned, on yellow"},
        {DeviceOrientation::faceUp, {800, 400}, 4, 180, yellow, {56, 0, 800 - 155 - 56, 400},
         "flat: as before"},
        {DeviceOrientation::portrait, {400, 800}, 1, 0, black, {0, 56, 400, 800 - 165 - 56},
         "upright again"},
    };
    ViewController &f = showFace();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        f.setViewSize(row.window);
        device.setOrientationOverride(row.held);
        EXPECT_EQ(f.cameraOrientation(), row.orientation);
        EXPECT_EQ(f.landscape(), row.orientation != 1);
        EXPECT_EQ(f.screenRotation(), row.rotation);
        EXPECT_EQ(f.cameraViewBackground(), row.background);
        EXPECT_EQ(f.cameraViewFrame(), row.frame);
    }
}

// A 16:9 camera fitted whole into the landscape live area of a 1400x800 window fills most of the
// window's width.
TEST_F(ViewControllerTest, ALandscapeWindowGivesMostOfItsWidthToTheLivePicture)
{
    ViewController &f = showFace(QSizeF(1400, 800));
    const QRectF area = f.cameraViewFrame();
    // The picture is limited by whichever side runs out first. Here the area is 1189x800 and 800 *
    // 16 / 9 is about 1422, so the width decides: 1189 / 1400 is about 0.85.
    const double shown = std::min(area.width(), area.height() * 16.0 / 9.0);
    EXPECT_GE(shown / 1400.0, 0.6);
}

TEST_F(ViewControllerTest, VerticalSwipesMoveAlongTheLandscapeStrip)
{
    ViewController &f = showFace(QSizeF(1400, 800));
    CameraViewController &s = *screen;
    // Each mode takes 44 along the strip, and the offset brings the middle of its slot to 400,
    // half the window's height. Mode number 0 gives 378, and each following mode 44 less.
    const auto stripOffset = [&](CameraMode mode) { return 400.0 - 44.0 * (int(mode) + 0.5); };
    EXPECT_EQ(f.cameraModeViewBottomConstraint(), stripOffset(CameraMode::longExp));
    f.didSwipeWithGesture(ViewController::SwipeDown);
    advance(CameraViewController::kModeChangeDelay);
    EXPECT_EQ(s.cameraMode(), CameraMode::expVideo) << "down: the next mode";
    EXPECT_EQ(f.cameraModeViewBottomConstraint(), stripOffset(CameraMode::expVideo));
    // The first swipe up only returns to longExp; the second reaches square. Each one waits out
    // the delay, so that the second starts from a finished change.
    f.didSwipeWithGesture(ViewController::SwipeUp);
    advance(CameraViewController::kModeChangeDelay);
    f.didSwipeWithGesture(ViewController::SwipeUp);
    advance(CameraViewController::kModeChangeDelay);
    EXPECT_EQ(s.cameraMode(), CameraMode::square) << "up: the previous mode";
    EXPECT_EQ(f.cameraModeViewBottomConstraint(), stripOffset(CameraMode::square));
}

// After a swipe the new mode starts without the durations chosen in the last one; the panels
// are closed by the core's change of mode.
TEST_F(ViewControllerTest, ASwipeClearsTheChosenDurations)
{
    ViewController &f = showFace();
    CameraViewController &s = *screen;
    s.expTimerAction(s.expTimerButton());
    s.expTimerDurAction(s.expTimerButtons()[1]);
    EXPECT_TRUE(f.expTimerButtons()[0]->isSelected());
    EXPECT_TRUE(f.expTimerButtons()[1]->isSelected()) << "both elements of the pair";
    f.didSwipeWithGesture(CameraViewController::kSwipeRight);
    advance(CameraViewController::kModeChangeDelay);
    EXPECT_EQ(s.expTimerSeconds(), 0.0);
    EXPECT_FALSE(f.expTimerButtons()[1]->isSelected());
    s.timerDurAction(s.timerDurButtons()[0]);
    f.didSwipeWithGesture(CameraViewController::kSwipeRight);
    advance(CameraViewController::kModeChangeDelay);
    EXPECT_EQ(s.timerSeconds(), 0.0);
}

TEST_F(ViewControllerTest, SliderLabelsAreThisFacesOwn)
{
    ViewController &f = showFace();
    EXPECT_EQ(f.ampSliderTypeLabel()->text(), "THR");
    // The label shows a share of the mode's range while the engine gets the raw value. The scale
    // differs by mode: 15 reads as 50% here, and 2 as 40% in photo mode below.
    f.ampSliderMoved(15.0);
    EXPECT_EQ(f.ampSliderValueLabel()->text(), "50%") << "a percentage in every mode";
    EXPECT_EQ(engine()->brightFactor(), 15.0) << "the engine of the mode takes it";
    swipeTo(CameraMode::photo);
    EXPECT_EQ(f.ampSliderTypeLabel()->text(), "AMP");
    f.ampSliderMoved(2.0);
    EXPECT_EQ(f.ampSliderValueLabel()->text(), "40%");
    f.zoomSliderMoved(2.5);
    EXPECT_EQ(f.zoomSliderValueLabel()->text(), "2.5X");
    EXPECT_EQ(screen->slidersView()->zoomValueLabel()->text(), "2X") << "the other face's own";
}

// Switching the exposure time off left it in force: the next press started a timed exposure.
TEST_F(ViewControllerTest, SwitchingTheExposureTimeOffClearsIt)
{
    showFace();
    CameraViewController &s = *screen;
    s.expTimerDurAction(s.expTimerButtons()[0]);
    s.timerOffAction(nullptr);
    EXPECT_EQ(s.expTimerSeconds(), 0.0);
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_TRUE(s.isExpPhotoStart());
    EXPECT_FALSE(s.captureTimed()) << "an open exposure";
}

// The dual face lets the window turn with the device; the portrait face keeps it upright and
// turns its controls instead.
TEST_F(ViewControllerTest, TheDualFaceAllowsEveryOrientation)
{
    // Records the last mask it was given. It starts at 0, so the first pass of the loop shows that
    // the mask was really set.
    struct Delegate : ApplicationDelegate {
        int orientation() const override { return mask; }
        void setOrientation(int m) override { mask = m; }
        int mask = 0;
    } delegate;
    ApplicationDelegate::install(&delegate);
    showFace();
    // Ends on the dual face, which the viewWillAppear check after the loop builds on.
    for (const bool dual : {true, false, true}) {
        screen->faceShown(dual);
        EXPECT_EQ(delegate.mask, dual ? ApplicationDelegate::kAll : ApplicationDelegate::kPortrait);
    }
    screen->viewWillAppear();
    EXPECT_EQ(delegate.mask, ApplicationDelegate::kAll) << "coming back to the dual face";
    // The delegate is a local of this test, so it is uninstalled before it goes out of scope. The
    // checks above are EXPECTs, which do not return early, so this line is reached even when one
    // fails.
    ApplicationDelegate::install(nullptr);
}

// This face's long exposures are kept and shown on the gallery button, as the other face's:
// they are the same camera screen's.
TEST_F(ViewControllerTest, ALongExposureTakenInLandscapeIsKept)
{
    showFace(QSizeF(1400, 800));
    CameraViewController &s = *screen;
    // With no exposure time chosen, this press opens the exposure and the next one ends it; a
    // frame is pushed after each. Keeping the picture finishes later, hence the wait.
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    pushToEngine();
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    pushToEngine();
    ASSERT_TRUE(waitForKept(1));
    EXPECT_FALSE(s.previewImgView()->image().isNull());
    // The requested 1000x1000 is larger than the picture, so the 320x240 expected below is its own
    // size and not a reduced one.
    const std::optional<Image> kept = files.latestItemImage(cv::Size(1000, 1000));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), cv::Size(320, 240)) << "the camera's whole picture, upright";
}

} // namespace
