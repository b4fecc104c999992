#include "camera_screen/camera_view_controller.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "camera_screen/camera_screen_fixture.h"
#include "capture/camera_sources.h"
#include "filters/exposure_filter.h"
#include "filters/saturation_filter.h"
#include "filters/transform_filter.h"
#include "mediaio/photo_facts.h"
#include "platform/alert_presenter.h"
#include "platform/paths.h"
#include "support/log_capture.h"
#include "support/pipewire_session.h"
#include "support/rerun_in_child.h"
#include "support/video_probe.h"
#include "ui/application_delegate.h"
#include "mediaio/image_file.h"
#include "settings/settings_view_controller.h"
#include "ui/screen_entries.h"
#include "ui/shared_values.h"

namespace {

// The strip runs video, photo, square, longExp, expVideo. The first three film through the
// pipeline and the last two through the engine, so the step between square and longExp is where
// the camera changes hands.
constexpr int kLeft = CameraViewController::kSwipeLeft;   // next mode
constexpr int kRight = CameraViewController::kSwipeRight; // previous mode

// --- start-up ---

TEST_F(CameraScreenTest, OpensInLongExposureWithItsInitialState)
{
    // show() moves no virtual time, so the checks before the first advance see the screen exactly
    // as it loads.
    CameraViewController &s = show();
    // The fields as they start; the strip is not animated before the screen is shown, so the
    // engine has the camera at once.
    EXPECT_EQ(s.cameraMode(), CameraMode::longExp);
    EXPECT_TRUE(s.isFromExpMode());
    EXPECT_FALSE(s.isFromSquareMode());
    EXPECT_FALSE(s.isFromPhotoMode());
    EXPECT_TRUE(s.isExpPhotoMode());
    EXPECT_FALSE(s.isExpVideoMode());
    EXPECT_FALSE(s.isExpPhotoStart());
    EXPECT_EQ(s.timerSeconds(), 0.0);
    EXPECT_EQ(s.expTimerSeconds(), 0.0);
    EXPECT_EQ(s.transform(), 0.0);
    EXPECT_TRUE(s.isPortrait());
    EXPECT_EQ(s.expTimerStackWidth(), 78.0);
    EXPECT_EQ(s.timerDurFontSize(), 15.0);
    EXPECT_EQ(s.videoDurationLabel()->text(), "00:00:00");
    EXPECT_EQ(s.expVideoDurationLabel()->text(), "00:00:00");
    EXPECT_TRUE(s.cameraErrorLabel()->isHidden());

    ASSERT_NE(engine(), nullptr) << "the engine starts as the screen loads";
    EXPECT_TRUE(engine()->videoCamera().running());
    // The 1 is what SetUp stored as the last device orientation. That value is static and outlives
    // a screen, so without the reset an earlier test's turn would show up here.
    EXPECT_EQ(s.nocterraController()->deviceOrientation(), 1);
    EXPECT_TRUE(s.expPhotoButton()->isSelected());
    EXPECT_TRUE(s.cameraViewHidden());
    EXPECT_FALSE(s.captureImageView()->isHidden());
    EXPECT_FALSE(s.prepareCameraView()->isHidden()) << "the prepare overlay for 2 s";
    // The pipeline object exists from show() on, but it holds no camera until a night-vision mode
    // needs one.
    EXPECT_EQ(pipeline->videoCamera(), nullptr) << "the night-vision camera is not started";
    // The overlay and the hint run on separate timers: at 2 s the overlay has gone and the hint
    // still shows, and 3 s more reach the hint's 5 s.
    advance(2s);
    EXPECT_TRUE(s.prepareCameraView()->isHidden());
    EXPECT_FALSE(s.tapMessageImgView()->isHidden());
    advance(3s);
    EXPECT_TRUE(s.tapMessageImgView()->isHidden()) << "the hint goes 5 s after loading";
}

// The strip moves as a whole through one leading constraint, so the expected constant is half the
// view's width, less the buttons to the left of the selected one, less half of that button.
TEST_F(CameraScreenTest, ModeStripCentresTheModesButton)
{
    CameraViewController &s = show();
    const double w = s.modeButtonWidth();
    // The view is 400 wide, so its centre is at 200. longExp has three buttons before it, which
    // gives 200 - 3.5 w.
    EXPECT_DOUBLE_EQ(s.cameraTypeViewLeadingConstraint()->constant(), 200 - 3 * w - w / 2);
    swipe(kRight);
    EXPECT_DOUBLE_EQ(s.cameraTypeViewLeadingConstraint()->constant(), 200 - 2 * w - w / 2);
    // The width changes without a swipe, so the constant must be worked out again for the same
    // button: the centre moves from 200 to 300 and the 2.5 w stays.
    s.setViewSize(QSizeF(600, 800));
    EXPECT_DOUBLE_EQ(s.cameraTypeViewLeadingConstraint()->constant(), 300 - 2 * w - w / 2)
        << "a new width re-centres the button";
}

// --- the visibility table ---

TEST_F(CameraScreenTest, EachModeShowsItsCaptureButtonAndControls)
{
    CameraViewController &s = show();
    advance(300ms);
    // What one mode is expected to show: its capture button, the further views that belong to it,
    // whether the night-vision controls are there, and the name on the first slider.
    struct Row {
        CameraMode mode;
        Button *capture;
        std::vector<View *> shown;
        bool nightControls;
        const char *sliderName;
    };
    // The rows stand in the order of the CameraMode values because the loop indexes them by the
    // mode's number. A mode inserted in the enum needs its row at the same place.
    const std::vector<Row> rows = {
        {CameraMode::video, s.captureVideoButton(), {s.videoDurView()}, true, "AMP"},
        {CameraMode::photo, s.capturePhotoButton(), {s.timerView()}, true, "AMP"},
        {CameraMode::square, s.capturePhotoButton(), {s.timerView()}, true, "AMP"},
        {CameraMode::longExp, s.captureExpPhotoButton(), {s.expTImerView(), s.timerOffView()},
         false, "THR"},
        {CameraMode::expVideo, s.captureExpVideoButton(), {s.expVideoDurView(), s.expVideoView()},
         false, "THR"},
    };
    // Holds the views that come and go with the mode. A view in this list that the current row
    // does not name must be hidden, so a new mode view has to be added here as well, or showing it
    // in the wrong mode goes unnoticed.
    const std::vector<View *> modeViews = {
        s.captureVideoButton(), s.capturePhotoButton(), s.captureExpPhotoButton(),
        s.captureExpVideoButton(), s.videoDurView(), s.timerView(), s.expTImerView(),
        s.timerOffView(), s.expVideoDurView(), s.expVideoView()};
    // Starting from longExp, each step goes to a neighbouring mode. photo and square are entered
    // from both sides, which catches a view left over from either neighbour.
    for (CameraMode target : {CameraMode::square, CameraMode::photo, CameraMode::video,
                              CameraMode::photo, CameraMode::square, CameraMode::longExp,
                              CameraMode::expVideo}) {
        // swipeTo() also advances the clock past the mode change delay, so the table is checked
        // after the change has settled.
        swipeTo(target);
        const Row &row = rows[std::size_t(target)];
        SCOPED_TRACE(int(target));
        ASSERT_EQ(s.cameraMode(), target);
        for (View *view : modeViews) {
            const bool listed = view == row.capture ||
                                std::find(row.shown.begin(), row.shown.end(), view) != row.shown.end();
            EXPECT_EQ(view->isHidden(), !listed);
        }
        for (View *night : {s.nightModeView(), s.colorView(), s.greenView()})
            EXPECT_EQ(night->isHidden(), !row.nightControls);
        // The cast gives the braced list a single element type; with a Button pointer among View
        // pointers the loop would not compile.
        for (View *always : {s.flashView(), s.infoView(), static_cast<View *>(s.rotateCameraButton())})
            EXPECT_FALSE(always->isHidden());
        // A mode button carries its mode's number as its tag, so exactly the button whose tag
        // matches the target may be selected.
        for (Button *mode : {s.videoButton(), s.photoButton(), s.squareButton(),
                             s.expPhotoButton(), s.expVideoButton()})
            EXPECT_EQ(mode->isSelected(), mode->tag() == int(target));
        EXPECT_EQ(s.slidersView()->sliderName(), row.sliderName);
        EXPECT_EQ(s.slidersView()->ampLabel()->text(), row.sliderName);
        // Zoom exists in the night-vision modes alone. The panel's flag and the slider itself are
        // both checked, since the flag could change without the view following.
        EXPECT_EQ(s.slidersView()->zoomSliderHidden(), !row.nightControls);
        EXPECT_EQ(s.slidersView()->zoomSlider()->isHidden(), !row.nightControls);
        EXPECT_EQ(s.slidersView()->cameraMode(), target);
    }
}

// --- swipes ---

TEST_F(CameraScreenTest, SwipesBeyondTheEndsChangeNothing)
{
    CameraViewController &s = show();
    advance(300ms);
    struct Case {
        CameraMode at;
        int direction;
    };
    for (const Case &c : {Case{CameraMode::night, kLeft}, Case{CameraMode::video, kRight}}) {
        swipeTo(c.at);
        advance(3s);
        const double strip = s.cameraTypeViewLeadingConstraint()->constant();
        const std::size_t pending = scheduler.pending();
        s.didSwipeWithGesture(c.direction);
        EXPECT_EQ(s.cameraMode(), c.at);
        EXPECT_EQ(s.cameraTypeViewLeadingConstraint()->constant(), strip);
        EXPECT_EQ(scheduler.pending(), pending) << "no mode change is scheduled";
        EXPECT_EQ(s.isFromExpMode(), false);
    }
}

TEST_F(CameraScreenTest, SwipesWhileAnExposureOrARecordingRunsAreIgnored)
{
    CameraViewController &s = show();
    advance(300ms);
    // No duration is chosen, so this press opens an exposure that runs until the next press.
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    ASSERT_TRUE(s.isExpPhotoStart());
    // Both directions are tried because they would lead to different places: right to square,
    // which would take the camera from the engine, and left to expVideo, which would keep it.
    swipe(kRight);
    swipe(kLeft);
    EXPECT_EQ(s.cameraMode(), CameraMode::longExp);
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_FALSE(s.isExpPhotoStart());

    // A recording keeps its engine on the camera too: leaving would lose it.
    swipeTo(CameraMode::expVideo);
    s.captureExpVideoAction(s.captureExpVideoButton());
    // Even longExp, which shares the engine with expVideo, is out of reach while the recording
    // runs.
    swipe(kRight);
    EXPECT_EQ(s.cameraMode(), CameraMode::expVideo);
    s.captureExpVideoAction(s.captureExpVideoButton());
    swipeTo(CameraMode::video);
    s.captureVideoAction(s.captureVideoButton());
    ASSERT_TRUE(s.captureVideoButton()->isSelected());
    swipe(kLeft);
    EXPECT_EQ(s.cameraMode(), CameraMode::video);
    s.captureVideoAction(s.captureVideoButton());
    // The same swipe that was ignored a moment ago works now, which shows that the recording was
    // what blocked it. It does not wait for the movie to be kept.
    swipe(kLeft);
    EXPECT_EQ(s.cameraMode(), CameraMode::photo);
}

// --- engine hand-over ---

TEST_F(CameraScreenTest, SquareAndLongExposureHandTheCameraOver)
{
    CameraViewController &s = show();
    advance(300ms);
    // longExp → square: the engine stops and goes, the night-vision camera starts.
    s.didSwipeWithGesture(kRight);
    // The overlay covers the picture at the swipe itself, before the delayed hand-over. That is
    // why this test calls didSwipeWithGesture() directly: swipe() would run past this moment.
    EXPECT_FALSE(s.prepareCameraView()->isHidden());
    advance(300ms);
    // The adapter is destroyed, not just stopped, so engine() returns null in the night-vision
    // modes and must not be dereferenced there.
    EXPECT_EQ(s.nocterraController(), nullptr);
    ASSERT_NE(pipeline->videoCamera(), nullptr);
    EXPECT_TRUE(pipeline->videoCamera()->isRunning());
    EXPECT_NE(pipeline->cropFilter(), nullptr) << "square crop";
    // The camera view sits 50 higher in square than in photo, where the constant is 0.
    EXPECT_EQ(s.cameraViewTopConstraint()->constant(), -50.0);
    EXPECT_FALSE(s.cameraViewHidden());
    EXPECT_TRUE(s.captureImageView()->isHidden());
    EXPECT_TRUE(s.prepareCameraView()->isHidden());
    EXPECT_TRUE(s.colorButton()->isSelected());

    // square → longExp: the night-vision camera is released before the engine starts.
    s.didSwipeWithGesture(kLeft);
    EXPECT_FALSE(s.prepareCameraView()->isHidden());
    advance(300ms);
    // The camera object is gone, not merely stopped, so a later return to square has to make a new
    // one.
    EXPECT_EQ(pipeline->videoCamera(), nullptr);
    ASSERT_NE(engine(), nullptr);
    // The fixture counts a camera source for each engine made: one as the screen loaded and one
    // for this return.
    EXPECT_EQ(enginesMade, 2);
    EXPECT_TRUE(engine()->videoCamera().running());
    EXPECT_TRUE(s.cameraViewHidden());
    EXPECT_FALSE(s.captureImageView()->isHidden());
    // Unlike the change to square, where the overlay goes with the hand-over, the engine keeps it
    // up for a further 2 s.
    EXPECT_FALSE(s.prepareCameraView()->isHidden());
    advance(2s);
    EXPECT_TRUE(s.prepareCameraView()->isHidden());
}

// Who has the camera follows the hand-over: switching while the camera passes, then the engine
// of the mode.
TEST_F(CameraScreenTest, TheStateSaysWhichEngineHasTheCamera)
{
    CameraViewController &s = show();
    EXPECT_EQ(s.state().holder, CameraHolder::longExposure) << "the app opens in long exposure";
    s.didSwipeWithGesture(kRight);
    EXPECT_EQ(s.state().holder, CameraHolder::switching);
    advance(CameraViewController::kModeChangeDelay);
    EXPECT_EQ(s.state().holder, CameraHolder::nightVision);
    EXPECT_EQ(s.nocterraController(), nullptr);
    swipe(kLeft);
    EXPECT_EQ(s.state().holder, CameraHolder::longExposure);
}

// Both exposure modes film with the same engine, so the swipe between them must leave the engine,
// its camera and the slider settings alone.
TEST_F(CameraScreenTest, LongExposureToExposureVideoKeepsTheEngineAndResetsNothing)
{
    CameraViewController &s = show();
    advance(300ms);
    // Lets the start-up overlay run out; otherwise the check after the swipe could not tell it
    // from a new one.
    advance(2s);
    NocterraControllerAdapter *before = s.nocterraController();
    // Calls the panel's handler as a moved slider would. The value goes to the slider, its label
    // and the engine, and all three are read again after the swipe.
    s.slidersView()->ampValueChanged(12.5);
    s.slidersView()->colorValueChanged(0.5);
    s.didSwipeWithGesture(kLeft);
    EXPECT_TRUE(s.prepareCameraView()->isHidden()) << "no hand-over, no overlay";
    advance(300ms);
    EXPECT_EQ(s.nocterraController(), before);
    // Backs up the pointer comparison: a new adapter could happen to get the old address, but it
    // would raise this count.
    EXPECT_EQ(enginesMade, 1);
    EXPECT_TRUE(engine()->videoCamera().running());
    EXPECT_EQ(s.slidersView()->ampSlider()->value(), 12.5);
    EXPECT_EQ(s.slidersView()->ampValueLabel()->text(), "12.5");
    EXPECT_EQ(engine()->brightFactor(), 12.5);
    EXPECT_EQ(engine()->saturation(), 0.5);
    EXPECT_TRUE(s.isExpVideoMode());
    EXPECT_FALSE(s.captureExpVideoButton()->isHidden());

    // And back: the same engine again, shown after the prepare overlay.
    swipe(kRight);
    EXPECT_EQ(s.nocterraController(), before);
    EXPECT_FALSE(s.prepareCameraView()->isHidden());
}

// Swipes quicker than the strip's animation skipped the hand-over: from square straight on to
// expVideo no engine was made (and the night-vision camera kept running); from longExp on to
// photo the engine stayed on the camera beside the night-vision camera.
TEST_F(CameraScreenTest, SwipesFasterThanTheStripStillHandTheCameraOver)
{
    CameraViewController &s = show();
    advance(300ms);
    swipe(kRight); // square
    s.didSwipeWithGesture(kLeft);
    s.didSwipeWithGesture(kLeft);
    advance(300ms);
    EXPECT_EQ(s.cameraMode(), CameraMode::expVideo);
    ASSERT_NE(engine(), nullptr);
    EXPECT_TRUE(engine()->videoCamera().running());
    EXPECT_EQ(pipeline->videoCamera(), nullptr);

    s.didSwipeWithGesture(kRight);
    s.didSwipeWithGesture(kRight);
    s.didSwipeWithGesture(kRight);
    advance(300ms);
    EXPECT_EQ(s.cameraMode(), CameraMode::photo);
    EXPECT_EQ(s.nocterraController(), nullptr);
    ASSERT_NE(pipeline->videoCamera(), nullptr);
    EXPECT_TRUE(pipeline->videoCamera()->isRunning());
    EXPECT_EQ(s.cameraViewTopConstraint()->constant(), 0.0);
    EXPECT_EQ(s.cameraView()->fillMode(), RenderView::PreserveAspectRatio)
        << "the whole picture, as the photograph keeps it";
}

TEST_F(CameraScreenTest, PhotoToSquareKeepsTheSlidersSquareToPhotoResetsThem)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::photo);
    s.slidersView()->ampValueChanged(2.5);
    s.slidersView()->zoomValueChanged(2.0);
    swipe(kLeft);
    EXPECT_EQ(s.slidersView()->ampSlider()->value(), 2.5);
    // The square chain is new: it was given the values the sliders show, not left neutral
    // under "50%" and "2X".
    EXPECT_EQ(s.slidersView()->ampValueLabel()->text(), "50%");
    EXPECT_EQ(pipeline->exposureFilter()->exposure(), 2.5);
    EXPECT_EQ(s.slidersView()->zoomValueLabel()->text(), "2X");
    EXPECT_EQ(s.cameraViewTopConstraint()->constant(), -50.0);
    swipe(kRight);
    EXPECT_EQ(s.slidersView()->ampSlider()->value(), 0.0);
    EXPECT_EQ(s.slidersView()->ampValueLabel()->text(), "0%");
    EXPECT_EQ(s.cameraViewTopConstraint()->constant(), 0.0);
}

// --- timers and countdowns ---

TEST_F(CameraScreenTest, SelfTimerCountsDownAndTakesThePhotographAtZero)
{
    // One press of the shutter, with the self-timer button pressed before it, if there is one, and
    // the labels that must show second by second.
    struct Case {
        int button; // index into timerDurButtons, -1: none
        int seconds;
        std::vector<const char *> labels; // each second from the press on
    };
    // The untimed case has to come first: nothing in the loop presses the 5 s button off again, so
    // its duration would carry over into a case after it.
    const Case cases[] = {
        {-1, 0, {}},
        {1, 5, {"00:05", "00:04", "00:03", "00:02", "00:01"}},
    };
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::photo);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        const std::size_t before = kept.size();
        if (c.button >= 0)
            s.timerDurAction(s.timerDurButtons()[c.button]);
        ASSERT_EQ(s.timerSeconds(), c.seconds);
        s.capturePhotoAction(s.capturePhotoButton());
        // Each round checks one label and then lets a second pass, so five labels use up the 5 s.
        // There is no 00:00: the label is hidden when the count gets there.
        for (const char *label : c.labels) {
            EXPECT_FALSE(s.photoTimerLabel()->isHidden());
            EXPECT_EQ(s.photoTimerLabel()->text(), label);
            // A frame during the countdown is the bait: had the press already armed the camera,
            // this frame would become the photograph.
            pushToNightCamera();
            // Lets an early photograph finish its worker job and reach the kept list; without the
            // wait and the drain the next check could pass too soon.
            QThreadPool::globalInstance()->waitForDone();
            drainMainQueue();
            EXPECT_EQ(kept.size(), before) << "no photograph before the countdown ends";
            advance(1s);
        }
        EXPECT_TRUE(s.photoTimerLabel()->isHidden()) << "no countdown shows";
        // The end of the countdown only asks for the photograph. The next frame supplies it.
        pushToNightCamera();
        ASSERT_TRUE(waitForKept(before + 1));
        EXPECT_EQ(files.allMediaFiles().size(), before + 1);
        EXPECT_FALSE(s.previewImgView()->image().isNull()) << "the gallery button shows it";
    }
}

// A second press during a self-timer started a second countdown over the first and a second
// photograph.
TEST_F(CameraScreenTest, PressDuringASelfTimerTakesNoSecondPhotograph)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::photo);
    s.timerDurAction(s.timerDurButtons()[0]); // 3 s
    s.capturePhotoAction(s.capturePhotoButton());
    EXPECT_FALSE(s.capturePhotoButton()->isEnabled());
    advance(1s);
    // Calls the action directly, past the disabled button, so the action itself must refuse the
    // press.
    s.capturePhotoAction(s.capturePhotoButton());
    advance(2s);
    EXPECT_TRUE(s.capturePhotoButton()->isEnabled());
    pushToNightCamera();
    ASSERT_TRUE(waitForKept(1));
    // A second countdown begun at 1 s would end at 4 s. The clock now stands at 6 s, so the next
    // frame would give it its photograph.
    advance(3s);
    pushToNightCamera();
    QThreadPool::globalInstance()->waitForDone();
    drainMainQueue();
    EXPECT_EQ(kept.size(), 1u);
}

// The self-timer and the exposure timer have their own rows of buttons. In both, a press selects a
// duration and a press on the selected button goes back to none.
TEST_F(CameraScreenTest, DurationButtonsSelectOneAndClearOnASecondPress)
{
    CameraViewController &s = show();
    const QList<Button *> self = s.timerDurButtons();
    const QList<Button *> exposure = s.expTimerButtons();
    // In the self-timer row index 0 stands for 3 s, 1 for 5 s and 2 for 10 s.
    s.timerDurAction(self[1]);
    EXPECT_EQ(s.timerSeconds(), 5);
    EXPECT_EQ(s.photoTimerLabel()->text(), "00:05");
    s.timerDurAction(self[2]);
    EXPECT_EQ(s.timerSeconds(), 10);
    EXPECT_FALSE(self[1]->isSelected());
    EXPECT_TRUE(self[2]->isSelected());
    s.timerDurAction(self[2]);
    EXPECT_EQ(s.timerSeconds(), 0);
    EXPECT_FALSE(self[2]->isSelected());
    EXPECT_EQ(s.photoTimerLabel()->text(), "00:10") << "the label keeps its text";

    // timerOffAction does nothing while no exposure duration is chosen.
    s.timerOffAction(nullptr);
    EXPECT_TRUE(s.timerOffImgView()->isHidden());
    // Index 5 of the exposure row is 60 s, which the label shows as minutes and seconds, 01:00.
    s.expTimerDurAction(exposure[5]);
    EXPECT_EQ(s.expTimerSeconds(), 60);
    EXPECT_EQ(s.expTimerLabel()->text(), "01:00");
    EXPECT_FALSE(s.timerOffImgView()->isHidden());
    // Does the same as pressing the chosen button again: the duration goes to 0, the buttons are
    // deselected and the off image is hidden.
    s.timerOffAction(nullptr);
    EXPECT_EQ(s.expTimerSeconds(), 0);
    EXPECT_TRUE(s.timerOffImgView()->isHidden());
    for (Button *b : exposure)
        EXPECT_FALSE(b->isSelected());
    s.expTimerDurAction(exposure[0]);
    s.expTimerDurAction(exposure[0]);
    EXPECT_TRUE(s.timerOffImgView()->isHidden()) << "deselected again";
}

// The digits pick the mode's durations: the self-timer's in photo and square, the exposure's in
// long exposure and night; 0 clears; a digit beyond the row, or a mode without one, does nothing.
TEST_F(CameraScreenTest, DigitsPickTheModesDurationsAndZeroClears)
{
    struct Case {
        CameraMode mode;
        int digit;
        bool taken;
        double timerSeconds;
        double expTimerSeconds;
    };
    const Case cases[] = {
        {CameraMode::longExp, 1, true, 0, 3}, // the exposure's 3, 5, 10, 15, 30, 60
        {CameraMode::longExp, 6, true, 0, 60},
        {CameraMode::longExp, 6, true, 0, 60},  // picked again: stays picked
        {CameraMode::longExp, 7, false, 0, 60}, // beyond the row
        {CameraMode::longExp, 0, true, 0, 0},
        {CameraMode::night, 3, true, 0, 10},
        {CameraMode::expVideo, 2, false, 0, 10}, // no durations in exposure video
        {CameraMode::square, 2, true, 5, 0},     // the self-timer's 3, 5, 10; a swipe cleared 10
        {CameraMode::photo, 3, true, 10, 0},
        {CameraMode::photo, 4, false, 10, 0},
        {CameraMode::photo, 0, true, 0, 0},
        {CameraMode::photo, 0, true, 0, 0}, // nothing to clear
        {CameraMode::video, 1, false, 0, 0},
    };
    CameraViewController &s = show();
    advance(300ms);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << ", digit " << c.digit);
        swipeTo(c.mode);
        if (c.mode == CameraMode::square)
            s.clearChosenDurations(); // what the dual face does after a swipe
        EXPECT_EQ(s.chooseDuration(c.digit), c.taken);
        EXPECT_EQ(s.timerSeconds(), c.timerSeconds);
        EXPECT_EQ(s.expTimerSeconds(), c.expTimerSeconds);
        EXPECT_EQ(s.timerOffImgView()->isHidden(), c.expTimerSeconds == 0)
            << "the clear button shows while an exposure time is picked";
    }
}

// What a screen reader announces of a capture: a sentence for each second of a countdown, a
// timed and an open exposure and a recording, nothing when idle.
TEST_F(CameraScreenTest, TheCaptureIsAnnouncedEverySecond)
{
    CameraViewController &s = show();
    advance(300ms);
    EXPECT_EQ(s.captureAnnouncement(), "");
    s.expTimerDurAction(s.expTimerButtons()[0]); // 3 s
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_EQ(s.captureAnnouncement(), "The exposure ends in 3 seconds");
    advance(2s);
    EXPECT_EQ(s.captureAnnouncement(), "The exposure ends in 1 second");
    advance(1s);
    EXPECT_EQ(s.captureAnnouncement(), "") << "over";
    s.timerOffAction(nullptr);
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    advance(2s);
    EXPECT_EQ(s.captureAnnouncement(), "Exposing, 00:02");
    s.captureExpPhotoAction(s.captureExpPhotoButton());

    swipeTo(CameraMode::expVideo);
    s.captureExpVideoAction(s.captureExpVideoButton());
    pushToEngine();
    advance(3s);
    EXPECT_EQ(s.captureAnnouncement(), "Recording, 00:00:03");
    s.captureExpVideoAction(s.captureExpVideoButton());
    ASSERT_TRUE(waitForKept(1));

    swipeTo(CameraMode::video);
    s.captureVideoAction(s.captureVideoButton());
    for (int i = 0; i < 2; ++i) {
        pushToNightCamera();
        advance(1s);
    }
    EXPECT_EQ(s.captureAnnouncement(), "Recording, 00:00:02");
    s.captureVideoAction(s.captureVideoButton());
    EXPECT_EQ(s.captureAnnouncement(), "Saving the recording");
    ASSERT_TRUE(waitForKept(2));

    swipeTo(CameraMode::photo);
    s.chooseDuration(2); // 5 s
    s.capturePhotoAction(s.capturePhotoButton());
    EXPECT_EQ(s.captureAnnouncement(), "Photo in 5 seconds");
    advance(1s);
    EXPECT_EQ(s.captureAnnouncement(), "Photo in 4 seconds");
    advance(4s);
    EXPECT_EQ(s.captureAnnouncement(), "");
}

TEST_F(CameraScreenTest, TimedExposureOfThreeSecondsKeepsItsPhotograph)
{
    CameraViewController &s = show();
    advance(300ms);
    s.expTimerDurAction(s.expTimerButtons()[0]); // 3 s
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_TRUE(s.isExpPhotoStart());
    EXPECT_TRUE(engine()->isRecording()) << "the accumulation starts at once";
    // The capture controls change their layout by two pairs of constraints. A show constraint and
    // its hide counterpart must not be active together, so the test looks at both sides.
    EXPECT_TRUE(s.expPhotoShowConstraint()->isActive());
    EXPECT_TRUE(s.expPhotoShowConstraint2()->isActive());
    EXPECT_FALSE(s.expPhotoHideConstraint()->isActive());
    EXPECT_FALSE(s.expPhotoCaptureView()->isHidden());
    EXPECT_EQ(s.expTimerLabel()->text(), "00:03");
    pushToEngine();
    advance(1s);
    EXPECT_EQ(s.expTimerLabel()->text(), "00:02");
    // swipe() moves the clock on by the mode change delay even though the swipe is ignored. The
    // steps therefore add up to slightly more than 3 s: after the next second the exposure still
    // runs, and after the one following it has ended.
    swipe(kRight);
    EXPECT_EQ(s.cameraMode(), CameraMode::longExp) << "swipes wait for the exposure";
    pushToEngine();
    advance(1s);
    EXPECT_TRUE(engine()->isRecording());
    advance(1s);
    // At zero the controls return at once, before the photograph exists; the engine still needs
    // one more frame to finish it.
    EXPECT_TRUE(s.expTimerLabel()->isHidden());
    EXPECT_FALSE(s.isExpPhotoStart());
    EXPECT_FALSE(s.expPhotoShowConstraint()->isActive());
    EXPECT_TRUE(s.expPhotoHideConstraint2()->isActive());
    EXPECT_TRUE(s.captureExpPhotoButton()->isEnabled());
    pushToEngine(); // the frame that ends the exposure
    ASSERT_TRUE(waitForKept(1));
    EXPECT_FALSE(s.previewImgView()->image().isNull());
}

// NIGHT, after EXP VIDEO on the strip, keeps the long-exposure engine on the camera and makes
// its still exposures stacks: the shutter starts one, the shutter's ring counts its frames and
// time, the shutter again keeps a photograph that says it is a stack; LONG EXP is trails again.
TEST_F(CameraScreenTest, NightStacksWithTheLongExposureEngineAndKeepsItsPhotograph)
{
    CameraViewController &s = show();
    advance(300ms);
    NocterraControllerAdapter *const before = s.nocterraController();
    swipeTo(CameraMode::night);
    ASSERT_EQ(s.cameraMode(), CameraMode::night);
    EXPECT_EQ(s.nocterraController(), before) << "the same engine keeps the camera";
    EXPECT_EQ(enginesMade, 1);
    EXPECT_TRUE(s.nightStackButton()->isSelected());
    EXPECT_FALSE(s.captureExpPhotoButton()->isHidden());
    EXPECT_FALSE(s.expTImerView()->isHidden()) << "a chosen length can end it";
    EXPECT_TRUE(s.slidersView()->ampSliderView()->isHidden()) << "the stack sets its own gain";

    // A still, textured scene: every frame registers.
    cv::Mat scene(240, 320, CV_8UC4);
    cv::RNG texture(7);
    for (int y = 0; y < scene.rows; ++y)
        for (int x = 0; x < scene.cols; ++x) {
            const auto grey = static_cast<std::uint8_t>(texture.uniform(0, 120));
            scene.at<cv::Vec4b>(y, x) = cv::Vec4b(grey, grey, grey, 255);
        }
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_EQ(s.captureState(), int(CameraViewController::Exposing));
    EXPECT_EQ(engine()->exposureKind(), NocterraController::ExposureKind::stack);
    const auto pushScene = [&] {
        const quint64 shown = s.captureImageView()->imageSerial();
        engineSource->push(scene);
        ASSERT_TRUE(waitUntil([&] { return s.captureImageView()->imageSerial() > shown; }));
        ASSERT_TRUE(engineSource->waitIdle());
    };
    for (int i = 0; i < 4; ++i)
        pushScene();
    advance(1s);
    EXPECT_EQ(s.stackText(), "4 frames, 0:00") << "NIGHT counts frames";
    EXPECT_FALSE(s.canChangeMode());
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    pushScene(); // the frame that ends the stack
    ASSERT_TRUE(waitForKept(1));
    EXPECT_EQ(s.captureState(), int(CameraViewController::Idle));
    EXPECT_TRUE(s.stackText().isEmpty());
    const PhotoFacts facts = readPhotoFactsOfFile(kept[0]);
    ASSERT_TRUE(facts.description);
    EXPECT_EQ(facts.description->rfind("Low-light stack of 5 ", 0), 0u) << *facts.description;

    // Back in LONG EXP, and straight after an exposure video (which may still be finishing as
    // the mode changes), each shutter starts the kind of its mode.
    swipeTo(CameraMode::longExp);
    EXPECT_FALSE(s.slidersView()->ampSliderView()->isHidden());
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_EQ(engine()->exposureKind(), NocterraController::ExposureKind::trails);
    EXPECT_TRUE(s.stackText().isEmpty());
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    pushToEngine();
    ASSERT_TRUE(waitForKept(2));
    swipeTo(CameraMode::expVideo);
    s.captureExpVideoAction(s.captureExpVideoButton());
    pushToEngine();
    s.captureExpVideoAction(s.captureExpVideoButton());
    swipeTo(CameraMode::night);
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_EQ(engine()->exposureKind(), NocterraController::ExposureKind::stack);
    pushScene();
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    pushScene();
    ASSERT_TRUE(waitForKept(4)) << "the video and the second night photograph";
}

// The settings' 16-bit copy of night photographs: with it on, a NIGHT stack keeps "<T>.jpeg"
// and, beside it, the engine's 16-bit PNG as "<T>.png" (not an item of its own), also when the
// PNG comes while the photograph is still being kept; with it off, or in LONG EXP, no PNG is
// written. Nothing stays in the engine's library folder either way.
TEST_F(CameraScreenTest, NightKeepsTheSixteenBitCopyBesideItsPhotographWhenTheSettingsSaySo)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::night);
    ASSERT_EQ(s.cameraMode(), CameraMode::night);
    int copiesDelivered = 0;
    QObject::connect(s.nocterraController(), &NocterraControllerAdapter::deepCopyDelivered,
                     [&] { ++copiesDelivered; });
    cv::Mat scene(240, 320, CV_8UC4);
    cv::RNG texture(7);
    for (int y = 0; y < scene.rows; ++y)
        for (int x = 0; x < scene.cols; ++x) {
            const auto grey = static_cast<std::uint8_t>(texture.uniform(0, 120));
            scene.at<cv::Vec4b>(y, x) = cv::Vec4b(grey, grey, grey, 255);
        }
    const auto pushScene = [&] {
        const quint64 shown = s.captureImageView()->imageSerial();
        engineSource->push(scene);
        ASSERT_TRUE(waitUntil([&] { return s.captureImageView()->imageSerial() > shown; }));
        ASSERT_TRUE(engineSource->waitIdle());
    };
    const std::string library = NocterraController::getLocalLibraryPath();

    struct Row {
        const char *what;
        CameraMode mode;
        bool setting;
        bool holdPhoto; // the photograph's keep waits until its copy has come
        bool copy;
    };
    const Row rows[] = {
        {"setting off", CameraMode::night, false, false, false},
        {"setting on", CameraMode::night, true, false, true},
        {"setting on, the copy first", CameraMode::night, true, true, true},
        {"setting on, LONG EXP", CameraMode::longExp, true, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        swipeTo(row.mode);
        settings.setKeep16BitNightCopy(row.setting);
        const int copiesBefore = copiesDelivered;
        const std::size_t keptBefore = kept.size();
        s.captureExpPhotoAction(s.captureExpPhotoButton());
        EXPECT_EQ(engine()->keep16BitCopy(), row.copy);
        for (int i = 0; i < 3; ++i)
            pushScene();
        if (row.holdPhoto)
            holdKeeps();
        s.captureExpPhotoAction(s.captureExpPhotoButton());
        pushScene();
        if (row.holdPhoto) {
            ASSERT_TRUE(waitForHeldKeeps(1));
            ASSERT_TRUE(waitUntil([&] { return copiesDelivered > copiesBefore; }));
            EXPECT_EQ(kept.size(), keptBefore) << "the photograph is still being kept";
            openKeeps();
        }
        ASSERT_TRUE(waitForKept(keptBefore + 1));
        const std::string photo = kept.back();
        ASSERT_EQ(std::filesystem::path(photo).extension(), ".jpeg");
        const std::string png = FileController::deepCopyOf(photo);
        EXPECT_EQ(std::filesystem::path(png).replace_extension(".jpeg"), photo);
        if (row.copy) {
            ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(png); }));
        }
        QThreadPool::globalInstance()->waitForDone();
        drainMainQueue();
        EXPECT_EQ(copiesDelivered - copiesBefore, row.copy ? 1 : 0);
        EXPECT_TRUE(std::filesystem::is_empty(library)) << "nothing left in the library folder";
        EXPECT_EQ(files.allMediaFiles().size(), kept.size()) << "the copy is no item";
        if (!row.copy) {
            EXPECT_FALSE(std::filesystem::exists(png));
            continue;
        }
        const cv::Mat deep = cv::imread(png, cv::IMREAD_UNCHANGED);
        EXPECT_EQ(deep.type(), CV_16UC3);
        const cv::Mat jpeg = cv::imread(photo, cv::IMREAD_COLOR);
        EXPECT_EQ(deep.size(), jpeg.size()) << "the same picture";
    }
}

// A 16-bit copy with no kept photograph waiting for it (the photograph could not be made or
// kept) is removed rather than left in the engine's library folder.
TEST_F(CameraScreenTest, ASixteenBitCopyWithoutItsPhotographIsRemoved)
{
    CameraViewController &s = show();
    advance(300ms);
    const std::string copy = NocterraController::getLocalLibraryPath() + "/1.png";
    ASSERT_TRUE(cv::imwrite(copy, cv::Mat(4, 4, CV_16UC3, cv::Scalar(1000, 2000, 3000))));
    s.exposurePhotoResult(QByteArray(), 7); // a photograph that could not be encoded
    s.exposureDeepCopyResult(7, QString::fromStdString(copy));
    EXPECT_FALSE(std::filesystem::exists(copy));
    QThreadPool::globalInstance()->waitForDone();
    drainMainQueue();
    EXPECT_TRUE(files.allMediaFiles().empty());
}

// Two night photographs delivered before their 16-bit copies: each copy lands beside its own
// photograph whichever copy comes first, also while both photographs are still being kept; the
// copy of a photograph that could not be kept is removed and leaves the other's alone.
TEST_F(CameraScreenTest, EachSixteenBitCopyLandsBesideItsOwnPhotograph)
{
    CameraViewController &s = show();
    advance(300ms);
    const std::string library = NocterraController::getLocalLibraryPath();
    const auto bytesOf = [](const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Row {
        const char *what;
        bool secondCopyFirst;
        bool keepsRunning;  // the copies come while both photographs are being kept
        bool firstUnusable; // the first photograph's bytes are no picture: it is not kept
    };
    const Row rows[] = {
        {"copies in order", false, false, false},
        {"copies reversed", true, false, false},
        {"copies in order, keeps still running", false, true, false},
        {"copies reversed, keeps still running", true, true, false},
        {"the first photograph cannot be kept", false, false, true},
        {"the first cannot be kept, copies reversed, keeps running", true, true, true},
    };
    quint64 number = 100;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::size_t keptBefore = kept.size();
        struct Photo {
            quint64 number;
            QByteArray jpeg;
            std::string copy;
            std::string copyBytes;
        };
        Photo photos[2];
        for (int i = 0; i < 2; ++i) {
            Photo &photo = photos[i];
            photo.number = ++number;
            std::vector<uchar> jpeg;
            const cv::Scalar colour(30 + 90 * i, 60, 200 - 90 * i);
            ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(48, 64, CV_8UC3, colour), jpeg));
            photo.jpeg = i == 0 && row.firstUnusable
                             ? QByteArray("no picture")
                             : QByteArray(reinterpret_cast<const char *>(jpeg.data()),
                                          qsizetype(jpeg.size()));
            photo.copy = library + "/" + std::to_string(photo.number) + ".png";
            ASSERT_TRUE(cv::imwrite(photo.copy, cv::Mat(48, 64, CV_16UC3, colour * 257)));
            photo.copyBytes = bytesOf(photo.copy);
        }
        const auto finishKeeps = [&] {
            openKeeps();
            QThreadPool::globalInstance()->waitForDone();
            drainMainQueue();
        };
        if (row.keepsRunning)
            holdKeeps();
        for (const Photo &photo : photos)
            s.exposurePhotoResult(photo.jpeg, photo.number);
        if (!row.keepsRunning)
            finishKeeps();
        for (int i = 0; i < 2; ++i) {
            const Photo &photo = photos[row.secondCopyFirst ? 1 - i : i];
            s.exposureDeepCopyResult(photo.number, QString::fromStdString(photo.copy));
        }
        finishKeeps();
        finishKeeps(); // the copies' moves
        ASSERT_EQ(kept.size(), keptBefore + (row.firstUnusable ? 1 : 2));
        for (const Photo &photo : photos) {
            SCOPED_TRACE(photo.number);
            const auto keptPhoto = std::find_if(
                kept.begin() + std::ptrdiff_t(keptBefore), kept.end(),
                [&](const std::string &path) { return bytesOf(path) == photo.jpeg.toStdString(); });
            if (&photo == &photos[0] && row.firstUnusable) {
                EXPECT_EQ(keptPhoto, kept.end());
                EXPECT_FALSE(std::filesystem::exists(photo.copy)) << "its copy is removed";
                continue;
            }
            ASSERT_NE(keptPhoto, kept.end()) << "the photograph is kept byte for byte";
            EXPECT_EQ(bytesOf(FileController::deepCopyOf(*keptPhoto)), photo.copyBytes)
                << "its own copy beside it";
        }
        EXPECT_TRUE(std::filesystem::is_empty(library)) << "nothing left in the library folder";
        EXPECT_EQ(files.allMediaFiles().size(), kept.size()) << "the copies are no items";
    }
}

// A timed exposure could not be ended: the shutter was disabled until its countdown ran out.
// Now a press ends it early and keeps what was gathered; the countdown stops with it.
TEST_F(CameraScreenTest, TheShutterEndsATimedExposureEarlyAndKeepsWhatItGathered)
{
    CameraViewController &s = show();
    advance(300ms);
    s.expTimerDurAction(s.expTimerButtons()[2]); // 10 s
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_TRUE(s.captureExpPhotoButton()->isEnabled()) << "it ends the exposure";
    EXPECT_EQ(s.captureTimeText(), "00:10") << "the shutter's ring shows the time left";
    pushToEngine();
    pushToEngine();
    advance(1s);
    EXPECT_EQ(s.captureTimeText(), "00:09");
    EXPECT_DOUBLE_EQ(s.captureProgress(), 0.9) << "the ring: what is left of it";
    EXPECT_EQ(engine()->frameCount(), 2);
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_FALSE(s.isExpPhotoStart());
    EXPECT_TRUE(s.expTimerLabel()->isHidden());
    EXPECT_EQ(s.captureState(), int(CameraViewController::Idle));
    pushToEngine(); // the frame that ends the exposure
    ASSERT_TRUE(waitForKept(1));
    const std::size_t pending = scheduler.pending();
    advance(10s);
    EXPECT_EQ(kept.size(), 1u) << "the stopped countdown ends nothing more";
    EXPECT_LE(scheduler.pending(), pending);
}

// An untimed exposure shows how long it has run on the shutter's ring.
TEST_F(CameraScreenTest, AnOpenExposureShowsItsRunningTime)
{
    CameraViewController &s = show();
    advance(300ms);
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_EQ(s.captureTimeText(), "00:00");
    EXPECT_FALSE(s.captureTimed());
    advance(65s);
    EXPECT_EQ(s.captureTimeText(), "01:05");
    EXPECT_EQ(s.captureProgress(), -1.0) << "no end to draw";
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_EQ(s.captureTimeText(), "");
}

// Without a duration the button works as a toggle: the first press opens the exposure and the
// second asks for its end.
TEST_F(CameraScreenTest, OpenExposureEndsWithTheSecondPress)
{
    CameraViewController &s = show();
    advance(300ms);
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_TRUE(s.tapMessageImgView()->isHidden());
    pushToEngine();
    // A duration chosen meanwhile does not restart the open exposure.
    s.expTimerDurAction(s.expTimerButtons()[0]);
    // With 3 s now selected this press could be taken for the start of a timed exposure; the
    // running exposure has to be looked at before the duration.
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_FALSE(s.isExpPhotoStart());
    // The second press does not complete the photograph by itself: the engine does so with the
    // frame that follows.
    pushToEngine();
    ASSERT_TRUE(waitForKept(1));
    EXPECT_EQ(files.allMediaFiles().size(), 1u);
}

TEST_F(CameraScreenTest, ExposureVideoLabelCountsSecondsAndTheVideoIsKept)
{
    CameraViewController &s = showInExposureVideo();
    s.captureExpVideoAction(s.captureExpVideoButton());
    EXPECT_TRUE(s.captureExpVideoButton()->isSelected());
    EXPECT_EQ(s.expVideoDurationLabel()->text(), "00:00:00");
    pushToEngine();
    advance(1s);
    EXPECT_EQ(s.expVideoDurationLabel()->text(), "00:00:01");
    pushToEngine();
    advance(59s);
    EXPECT_EQ(s.expVideoDurationLabel()->text(), "00:01:00");
    s.captureExpVideoAction(s.captureExpVideoButton());
    EXPECT_EQ(s.expVideoDurationLabel()->text(), "00:00:00");
    advance(5s);
    EXPECT_EQ(s.expVideoDurationLabel()->text(), "00:00:00") << "the timer stopped";
    ASSERT_TRUE(waitForKept(1));
    EXPECT_NE(kept[0].find(".m4v"), std::string::npos);
    EXPECT_FALSE(s.previewImgView()->image().isNull()) << "its first frame on the gallery button";
}

// An exposure video still being finished when the screen left for square went with its engine
// and was never kept.
// An exposure video started after a night photo did not record: the engine was still set for
// the night's stack, which makes photographs only.
TEST_F(CameraScreenTest, AnExposureVideoAfterANightPhotoRecords)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::night);
    cv::Mat scene(240, 320, CV_8UC4);
    cv::randu(scene, cv::Scalar::all(0), cv::Scalar::all(120));
    const auto pushScene = [&] {
        const quint64 shown = s.captureImageView()->imageSerial();
        engineSource->push(scene);
        ASSERT_TRUE(waitUntil([&] { return s.captureImageView()->imageSerial() > shown; }));
        ASSERT_TRUE(engineSource->waitIdle());
    };
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    ASSERT_EQ(engine()->exposureKind(), NocterraController::ExposureKind::stack);
    for (int i = 0; i < 3; ++i)
        pushScene();
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    pushScene(); // the frame that ends the stack
    ASSERT_TRUE(waitForKept(1));
    swipeTo(CameraMode::expVideo);
    s.captureExpVideoAction(s.captureExpVideoButton());
    EXPECT_TRUE(s.captureExpVideoButton()->isSelected());
    EXPECT_EQ(s.captureState(), CameraViewController::Recording);
    pushToEngine();
    s.captureExpVideoAction(s.captureExpVideoButton());
    ASSERT_TRUE(waitForKept(2));
    EXPECT_NE(kept[1].find(".m4v"), std::string::npos);
}

TEST_F(CameraScreenTest, ExposureVideoFinishingWhileLeavingIsStillKept)
{
    CameraViewController &s = startExposureVideo();
    s.captureExpVideoAction(s.captureExpVideoButton());
    swipe(kRight);
    swipe(kRight);
    EXPECT_EQ(s.nocterraController(), nullptr);
    ASSERT_TRUE(waitForKept(1));
    EXPECT_EQ(files.allMediaFiles().size(), 1u);
}

TEST_F(CameraScreenTest, NightVisionVideoLabelAndKeptMovie)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::video);
    s.captureVideoAction(s.captureVideoButton());
    ASSERT_TRUE(s.captureVideoButton()->isSelected());
    EXPECT_EQ(s.videoDurationLabel()->text(), "00:00:00");
    for (int i = 0; i < 3; ++i)
        pushToNightCamera();
    advance(1s);
    EXPECT_EQ(s.videoDurationLabel()->text(),
              QString::fromStdString(pipeline->recordingDuration()));
    s.captureVideoAction(s.captureVideoButton());
    EXPECT_FALSE(s.captureVideoButton()->isSelected());
    EXPECT_EQ(s.videoDurationLabel()->text(), "00:00:00");
    // The movie is finished off the main thread into the file the next one would take: until
    // it is kept, the button is off and a press starts nothing.
    EXPECT_FALSE(s.captureVideoButton()->isEnabled());
    s.captureVideoAction(s.captureVideoButton());
    EXPECT_FALSE(s.captureVideoButton()->isSelected());
    EXPECT_FALSE(pipeline->isRecording());
    ASSERT_TRUE(waitForKept(1));
    EXPECT_NE(kept[0].find(".m4v"), std::string::npos);
    EXPECT_TRUE(s.captureVideoButton()->isEnabled());
}

// The night-vision movie is recorded into one fixed file: a press of the video button while the
// last movie was still being copied from it into the store started a new recording over it.
TEST_F(CameraScreenTest, VideoButtonPressWhileTheLastMovieIsCopiedStartsNothing)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::video);
    s.captureVideoAction(s.captureVideoButton());
    for (int i = 0; i < 3; ++i)
        pushToNightCamera();
    holdKeeps();
    s.captureVideoAction(s.captureVideoButton());
    ASSERT_TRUE(waitForHeldKeeps(1));
    drainMainQueue();
    EXPECT_FALSE(pipeline->isFinishingMovie()) << "the pipeline is done; the copy runs";
    EXPECT_FALSE(s.captureVideoButton()->isEnabled());
    s.captureVideoAction(s.captureVideoButton());
    EXPECT_FALSE(s.captureVideoButton()->isSelected());
    EXPECT_FALSE(pipeline->isRecording());
    openKeeps();
    ASSERT_TRUE(waitForKept(1));
    EXPECT_TRUE(s.captureVideoButton()->isEnabled());
    // Copied: the next movie starts.
    s.captureVideoAction(s.captureVideoButton());
    EXPECT_TRUE(pipeline->isRecording());
    pushToNightCamera();
    s.captureVideoAction(s.captureVideoButton());
    ASSERT_TRUE(waitForKept(2));
    EXPECT_TRUE(s.captureVideoButton()->isEnabled());
}

// The night-vision photograph's completion runs on a worker thread; the gallery button was
// updated and mediaKept sent there.
TEST_F(CameraScreenTest, NightVisionPhotographIsHandedToTheScreenOnTheMainThread)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::photo);
    // Both start as false, so the test also fails if one of the signals is not sent.
    bool keptOnMain = false;
    bool shownOnMain = false;
    // Connected without a receiver object, the lambda runs in the thread that emits the signal.
    // With a receiver on the main thread Qt would queue the call there, and the check would prove
    // nothing.
    QObject::connect(&s, &CameraViewController::mediaKept,
                     [&] { keptOnMain = QThread::currentThread() == s.thread(); });
    QObject::connect(s.previewImgView(), &ImageView::imageChanged,
                     [&] { shownOnMain = QThread::currentThread() == s.thread(); });
    s.capturePhotoAction(s.capturePhotoButton());
    pushToNightCamera();
    ASSERT_TRUE(waitForKept(1));
    EXPECT_TRUE(keptOnMain);
    EXPECT_TRUE(shownOnMain);
}

// Keeping a photograph (decoding, encoding as JPEG, the library's copy) ran on the main thread,
// 0.2 to 0.7 s for a 1080p photograph: the live picture stood still meanwhile. The gallery button
// shows the photograph once it is kept.
TEST_F(CameraScreenTest, PhotographsAreKeptOffTheMainThread)
{
    // One way of taking a photograph: a name for the trace, the mode it needs, and the presses and
    // frames that complete it.
    struct Case {
        const char *capture;
        CameraMode mode;
        std::function<void(CameraViewController &)> take;
    };
    // The long exposure needs two presses with a frame after each, the second frame ending it. The
    // night-vision photograph needs one press and one frame.
    const Case cases[] = {
        {"long exposure", CameraMode::longExp,
         [this](CameraViewController &s) {
             s.captureExpPhotoAction(s.captureExpPhotoButton());
             pushToEngine();
             s.captureExpPhotoAction(s.captureExpPhotoButton());
             pushToEngine();
         }},
        {"night-vision photograph", CameraMode::photo,
         [this](CameraViewController &s) {
             s.capturePhotoAction(s.capturePhotoButton());
             pushToNightCamera();
         }},
    };
    CameraViewController &s = show();
    advance(300ms);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.capture);
        swipeTo(c.mode);
        // The picture read when the screen appeared would also raise the image serial, so it has
        // to arrive before the serial is noted below.
        QThreadPool::globalInstance()->waitForDone(); // the gallery button's first picture
        drainMainQueue();
        const std::size_t before = kept.size();
        const quint64 shown = s.previewImgView()->imageSerial();
        // Closed before the capture, so the keep cannot slip through. The frames still get
        // through, because the gate stops just the worker that is keeping.
        holdKeeps();
        c.take(s);
        // The keep waits on another thread while the main thread goes on.
        ASSERT_TRUE(waitForHeldKeeps(1));
        drainMainQueue();
        EXPECT_EQ(kept.size(), before);
        EXPECT_EQ(s.previewImgView()->imageSerial(), shown) << "nothing shown before it is kept";
        openKeeps();
        // Opening the gate lets the worker finish, and its result comes back through the main
        // thread's events, which this wait runs.
        ASSERT_TRUE(waitForKept(before + 1));
        EXPECT_EQ(files.allMediaFiles().size(), before + 1);
        EXPECT_GT(s.previewImgView()->imageSerial(), shown);
        // storeTime() counts a keep on the main thread and lets it pass unheld, so such a keep
        // would show up here as well as in the wait for a held one.
        EXPECT_EQ(keepsOnMainThread, 0);
    }
}

// The snapshot taken during a timed exposure is shown at once and kept off the main thread,
// at the camera's resolution, however small the live view shows it; the exposure goes on.
TEST_F(CameraScreenTest, SnapshotDuringATimedExposureIsShownAtOnceAndKeptOffTheMainThread)
{
    CameraViewController &s = show();
    s.captureImageView()->setPixelSize({80, 60}); // a live view a quarter of the frames' size
    advance(300ms);
    s.expTimerDurAction(s.expTimerButtons()[0]); // 3 s
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    pushToEngine();
    pushToEngine(); // the view's size has reached the camera
    ASSERT_EQ(s.captureImageView()->imageSize(), QSize(80, 60)) << "shown at the view's size";
    QThreadPool::globalInstance()->waitForDone(); // the gallery button's first picture
    drainMainQueue();
    const quint64 shown = s.previewImgView()->imageSerial();
    holdKeeps();
    s.captureExpPhotoDuringTimer(nullptr);
    EXPECT_GT(s.previewImgView()->imageSerial(), shown) << "shown at once";
    ASSERT_TRUE(waitForHeldKeeps(1));
    EXPECT_TRUE(kept.empty());
    EXPECT_TRUE(s.isExpPhotoStart());
    openKeeps();
    ASSERT_TRUE(waitForKept(1));
    EXPECT_EQ(imageFromFile(kept[0]).size(), frame().size()) << "the snapshot is whole";
    advance(3s);
    pushToEngine(); // the frame that ends the exposure
    ASSERT_TRUE(waitForKept(2));
    EXPECT_EQ(files.allMediaFiles().size(), 2u);
}

// A screen that goes while its capture is being kept: the capture is still kept, and nothing
// reaches the screen.
TEST_F(CameraScreenTest, CaptureBeingKeptWhenTheScreenGoesIsStillKept)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::photo);
    holdKeeps();
    s.capturePhotoAction(s.capturePhotoButton());
    pushToNightCamera();
    // Makes sure that the keep is under way before the screen is destroyed; otherwise the test
    // could end up checking a photograph not yet begun.
    ASSERT_TRUE(waitForHeldKeeps(1));
    // Destroys the navigation stack and the screen it owns. The reference s dangles from here on,
    // so the checks below use the store and the fixture alone.
    navigation.reset();
    // Has to come before waitForDone(), which blocks the main thread: with the gate shut the
    // worker would sit there until its 10 s limit.
    openKeeps();
    QThreadPool::globalInstance()->waitForDone();
    drainMainQueue();
    // The store received the item although mediaKept, a signal of the screen, could no longer
    // report it.
    EXPECT_EQ(files.allMediaFiles().size(), 1u);
    EXPECT_TRUE(kept.empty()) << "the screen had gone";
}

// The shared pipeline went on drawing into the render view of a screen that had gone: the next
// picture crashed.
TEST_F(CameraScreenTest, ScreenThatGoesStopsThePipelineDrawingIntoItsView)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::photo);
    // The photograph is asked for but no frame is pushed, so the request is still open when the
    // screen goes.
    s.capturePhotoAction(s.capturePhotoButton());
    navigation.reset(); // the screen goes before its photograph arrives
    // The source belonged to that camera, so nightSource must not be used after this point.
    EXPECT_EQ(pipeline->videoCamera(), nullptr) << "the camera is released";
    QThreadPool::globalInstance()->waitForDone();
    drainMainQueue();
    EXPECT_TRUE(kept.empty());
    EXPECT_TRUE(files.allMediaFiles().empty());
}

// --- controls ---

TEST_F(CameraScreenTest, ColourButtonAlreadySelectedOnlyDeselectsGreen)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::photo);
    s.slidersView()->ampValueChanged(2.5);
    // Sets up a state with both buttons selected, to see that a press on the selected colour
    // button clears the other one and does nothing more.
    s.greenButton()->setSelected(true);
    // Kept as a mark of identity: rebuilding the chain would put another filter object in its
    // place.
    ExposureFilter *chain = pipeline->exposureFilter();
    s.colorModeAction(s.colorButton());
    EXPECT_FALSE(s.greenButton()->isSelected());
    EXPECT_TRUE(s.colorButton()->isSelected());
    EXPECT_EQ(pipeline->exposureFilter(), chain) << "the chain was not rebuilt";
    EXPECT_EQ(s.slidersView()->ampSlider()->value(), 2.5);

    s.greenModeAction(s.greenButton());
    EXPECT_TRUE(s.greenButton()->isSelected());
    EXPECT_FALSE(s.colorButton()->isSelected());
    EXPECT_NE(pipeline->monochromeFilter(), nullptr) << "green rendering";
    // Here the rendering really changes, so the chain is rebuilt and the sliders go to their
    // neutral values: 0 for exposure, 1 for zoom and 1 for colour.
    EXPECT_EQ(s.slidersView()->ampSlider()->value(), 0.0);
    EXPECT_EQ(s.slidersView()->zoomSlider()->value(), 1.0);
    EXPECT_EQ(s.slidersView()->colorSlider()->value(), 1.0);
}

// The panels are one state: the preset and self-timer panels open where the mode offers them
// (photo), one at a time; the exposure-time panel in long exposure.
TEST_F(CameraScreenTest, PanelsOpenOneAtATime)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::photo);
    s.nightModeAction(s.nightModeButton());
    EXPECT_FALSE(s.navBottomView()->isHidden());
    EXPECT_FALSE(s.nightModeStackView()->isHidden());
    EXPECT_EQ(s.openPanel(), int(CameraViewController::Presets));
    s.timerAction(s.timerButton());
    EXPECT_FALSE(s.nightModeButton()->isSelected());
    EXPECT_TRUE(s.nightModeStackView()->isHidden());
    EXPECT_FALSE(s.timerStackView()->isHidden());
    s.timerAction(s.timerButton());
    EXPECT_TRUE(s.navBottomView()->isHidden());
    EXPECT_EQ(s.openPanel(), int(CameraViewController::NoPanel));
    s.expTimerAction(s.expTimerButton());
    EXPECT_TRUE(s.expTimerScrollView()->isHidden()) << "photo has no exposure time";
    swipeTo(CameraMode::longExp);
    s.expTimerAction(s.expTimerButton());
    EXPECT_FALSE(s.expTimerScrollView()->isHidden());
    s.expTimerAction(s.expTimerButton());
    EXPECT_TRUE(s.expTimerScrollView()->isHidden());
    s.infoAction(s.infoButton());
    EXPECT_FALSE(s.howToUseView()->isHidden());
    s.hideInfoViewAction();
    EXPECT_TRUE(s.howToUseView()->isHidden());
}

// The exposure-time row opened in long exposure stayed open in square, under the self-timer
// opened there: "5s" then picked an exposure time, and in exposure video the row could not be
// closed. Every mode change closes the open panel.
TEST_F(CameraScreenTest, APanelLeftOpenClosesWhenTheModeChanges)
{
    CameraViewController &s = show();
    advance(300ms);
    for (CameraMode to : {CameraMode::expVideo, CameraMode::square}) {
        SCOPED_TRACE(int(to));
        swipeTo(CameraMode::longExp);
        s.expTimerAction(s.expTimerButton());
        ASSERT_FALSE(s.expTimerScrollView()->isHidden());
        swipeTo(to);
        EXPECT_TRUE(s.expTimerScrollView()->isHidden());
        EXPECT_TRUE(s.navBottomView()->isHidden());
        EXPECT_FALSE(s.expTimerButton()->isSelected());
    }
    s.timerAction(s.timerButton());
    EXPECT_FALSE(s.timerStackView()->isHidden());
    EXPECT_TRUE(s.expTimerScrollView()->isHidden());
    s.timerDurAction(s.timerDurButtons()[1]); // 5 s
    EXPECT_EQ(s.timerSeconds(), 5.0);
    EXPECT_EQ(s.expTimerSeconds(), 0.0);
}

TEST_F(CameraScreenTest, PresetButtonsChooseTheNightVisionMode)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::photo);
    // A preset button's tag is the number of the night-vision mode it selects. Pressing them in
    // turn also shows that the previous one is deselected.
    for (Button *pressed : s.nightModeButtons()) {
        s.nightModeTypeAction(pressed);
        EXPECT_EQ(int(pipeline->mode()), pressed->tag());
        for (Button *b : s.nightModeButtons())
            EXPECT_EQ(b->isSelected(), b == pressed);
    }
}

// --- sliders drive the engines ---

TEST_F(CameraScreenTest, SlidersDriveTheEngineOfTheMode)
{
    // One panel serves both engines. Its handlers must reach the engine in longExp and the
    // pipeline's filters in photo, with the range and the label format changing to match.
    CameraViewController &s = show();
    advance(300ms);
    SlidersView &panel = *s.slidersView();
    // The exposure modes show the plain value, starting at 1.5, while the night-vision modes show
    // a percentage.
    EXPECT_EQ(panel.ampValueLabel()->text(), "1.5");
    panel.ampValueChanged(12.5);
    EXPECT_EQ(panel.ampValueLabel()->text(), "12.5");
    EXPECT_EQ(engine()->brightFactor(), 12.5);
    panel.colorValueChanged(1.5);
    EXPECT_EQ(engine()->saturation(), 1.5);

    swipeTo(CameraMode::photo);
    EXPECT_EQ(panel.ampSlider()->minimumValue(), 0.0);
    EXPECT_EQ(panel.ampSlider()->maximumValue(), 5.0);
    EXPECT_EQ(panel.ampValueLabel()->text(), "0%");
    panel.ampValueChanged(2.5);
    // 2.5 of a range from 0 to 5 is 50%. The label shows the share of the range, while the filter
    // receives 2.5 itself.
    EXPECT_EQ(panel.ampValueLabel()->text(), "50%");
    EXPECT_EQ(pipeline->exposureFilter()->exposure(), 2.5);
    panel.colorValueChanged(0.25);
    EXPECT_EQ(pipeline->saturationFilter()->saturation(), 0.25);
    panel.zoomValueChanged(2.7);
    // The label drops the fraction, so 2.7 reads 2X, but the picture is scaled by the full 2.7.
    EXPECT_EQ(panel.zoomValueLabel()->text(), "2X");
    // A 2 by 3 affine matrix: its diagonal holds the horizontal and vertical scale, which must be
    // equal or the picture would be stretched.
    const cv::Matx23d scale = pipeline->transformFilter()->affineTransform();
    EXPECT_DOUBLE_EQ(scale(0, 0), 2.7);
    EXPECT_DOUBLE_EQ(scale(1, 1), 2.7);

    // Refresh: the neutral settings back.
    s.greenModeAction(s.greenButton());
    panel.refreshAction();
    EXPECT_EQ(panel.ampValueLabel()->text(), "0%");
    EXPECT_EQ(panel.zoomValueLabel()->text(), "1X");
    EXPECT_TRUE(s.colorButton()->isSelected());
    EXPECT_FALSE(s.greenButton()->isSelected());
    EXPECT_TRUE(pipeline->videoCamera()->isRunning());
}

// --- orientation ---

TEST_F(CameraScreenTest, ControlsTurnWithTheDevice)
{
    CameraViewController &s = show();
    advance(300ms);
    struct Row {
        DeviceOrientation held;
        double transform;
        bool portrait;
        double stackWidth;
        double fontSize;
        int last;
        const char *why;
    };
    const Row rows[] = {
        {DeviceOrientation::landscapeRight, -90, false, 40, 12, 4, "turned clockwise"},
        {DeviceOrientation::faceUp, -90, false, 40, 12, 4, "flat: as before"},
        {DeviceOrientation::landscapeLeft, 90, false, 40, 12, 3, "turned counter-clockwise"},
        {DeviceOrientation::portraitUpsideDown, 90, false, 40, 12, 3, "upside down: as before"},
        {DeviceOrientation::portrait, 0, true, 78, 15, 1, "upright"},
        {DeviceOrientation::faceDown, 0, true, 78, 15, 1, "flat: as before"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        device.setOrientationOverride(row.held);
        EXPECT_EQ(s.transform(), row.transform);
        EXPECT_EQ(s.isPortrait(), row.portrait);
        EXPECT_EQ(s.expTimerStackWidth(), row.stackWidth);
        EXPECT_EQ(s.expTimerStackWidthConstraint()->constant(), row.stackWidth);
        EXPECT_EQ(s.timerDurFontSize(), row.fontSize);
        EXPECT_EQ(int(shared_values::lastDeviceOrientation()), row.last);
        EXPECT_EQ(s.nocterraController()->deviceOrientation(), row.last);
        EXPECT_EQ(s.slidersView()->transform(), row.transform);
        EXPECT_EQ(s.slidersView()->ampSliderPortraitConstraint()->isActive(), row.portrait);
        EXPECT_EQ(s.slidersView()->colorSliderLandscapeConstraint()->isActive(), !row.portrait);
        EXPECT_EQ(s.slidersViewFrame(), QRectF(0, 88, 400, 800 - 165 - 88));
        EXPECT_EQ(s.slidersView()->frame(), s.slidersViewFrame());
    }
}

TEST_F(CameraScreenTest, TurnsWhileAppearingWaitForTheAppearance)
{
    CameraViewController &s = show();
    advance(300ms);
    shared_values::setCameraAppearing(true);
    device.setOrientationOverride(DeviceOrientation::landscapeLeft);
    EXPECT_EQ(s.transform(), 0.0) << "ignored while appearing";
    EXPECT_EQ(int(shared_values::lastDeviceOrientation()), 1);
    shared_values::noteDeviceOrientation(DeviceOrientation(3));
    s.viewDidAppear();
    EXPECT_FALSE(shared_values::cameraAppearing());
    EXPECT_EQ(s.transform(), 90.0);
}

// A stand-in for the gallery and preview screens, which come later.
class StandInScreen : public Screen {
public:
    using Screen::Screen;
};

// A preview that notes how it was entered.
class StandInPreview : public Screen, public PreviewEntry {
    Q_OBJECT
    Q_INTERFACES(PreviewEntry)

public:
    using Screen::Screen;
    void enterPreview(std::optional<std::string> newest) override { entered = newest; }

    std::optional<std::optional<std::string>> entered;
};

// Records the orientation mask that the screen sets. It starts as kAll, so a change to portrait
// can be seen.
struct Delegate : ApplicationDelegate {
    int orientation() const override { return mask; }
    void setOrientation(int m) override { mask = m; }
    int mask = ApplicationDelegate::kAll;
};

TEST_F(CameraScreenTest, AppearingAsksForPortraitAndShowsTheNewestItem)
{
    Delegate delegate;
    ApplicationDelegate::install(&delegate);
    FileController seed;
    const cv::Mat picture(40, 30, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    ASSERT_TRUE(seed.savePhoto(*jpegData(Image(picture), 0.9)));
    CameraViewController &s = show();
    ApplicationDelegate::install(nullptr);
    EXPECT_EQ(delegate.mask, ApplicationDelegate::kPortrait);
    EXPECT_EQ(device.requestedOrientation(), DeviceOrientation::portrait);
    ASSERT_TRUE(waitUntil([&] { return !s.previewImgView()->image().isNull(); }));
    EXPECT_FALSE(s.slidersView()->isHidden());
}

// Regression: appearing decoded the newest item full size on the main thread, about 100 ms for a
// 12-megapixel photograph. It is read on the global queue at the button's size now, and the
// main thread only shows it.
TEST_F(CameraScreenTest, TheGalleryButtonsPictureIsReadOffTheMainThreadAtTheButtonsSize)
{
    FileController seed;
    const cv::Mat picture(1200, 1600, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    ASSERT_TRUE(seed.savePhoto(*jpegData(Image(picture), 0.9)));
    CameraViewController &s = show();
    EXPECT_TRUE(s.previewImgView()->image().isNull()) << "nothing is decoded while it appears";
    ASSERT_TRUE(waitUntil([&] { return !s.previewImgView()->image().isNull(); }));
    const int side = CameraViewController::kPreviewImagePixels;
    const cv::Size size = s.previewImgView()->image().size();
    EXPECT_GE(std::min(size.width, size.height), side) << "it covers the button";
    EXPECT_LT(std::min(size.width, size.height), 2 * side) << "and is no larger than that needs";
}

TEST_F(CameraScreenTest, APictureShownWhileTheNewestItemIsReadStaysOnTheGalleryButton)
{
    FileController seed;
    const cv::Mat picture(40, 30, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    ASSERT_TRUE(seed.savePhoto(*jpegData(Image(picture), 0.9)));
    CameraViewController &s = show();
    const Image newer(cv::Mat(8, 8, CV_8UC4, cv::Scalar(200, 200, 200, 255)));
    s.previewImgView()->setImage(newer); // a capture that came meanwhile
    QThreadPool::globalInstance()->waitForDone();
    drainMainQueue();
    EXPECT_EQ(s.previewImgView()->image().size(), cv::Size(8, 8));
}

TEST_F(CameraScreenTest, GalleryButtonOpensThePreviewOrTheGallery)
{
    CameraViewController &s = show();
    advance(300ms);
    // Before those screens exist, nothing opens and one line says so.
    {
        LogCapture log;
        s.photoBrowserAction();
        EXPECT_EQ(navigation->depth(), 1);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    const QUrl none;
    navigation->registerScreen("gallery", [] { return new StandInScreen("gallery"); }, none);
    navigation->registerScreen("preview", [] { return new StandInPreview("preview"); }, none);

    shared_values::setCameraAppearing(true);
    s.photoBrowserAction();
    EXPECT_FALSE(shared_values::cameraAppearing());
    EXPECT_EQ(navigation->identifiers(), QStringList({"root", "gallery"})) << "an empty store";
    navigation->pop();

    s.captureExpPhotoAction(s.captureExpPhotoButton());
    pushToEngine();
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    pushToEngine();
    ASSERT_TRUE(waitForKept(1));
    s.photoBrowserAction();
    ASSERT_EQ(navigation->identifiers(), QStringList({"root", "preview"}));
    auto *preview = qobject_cast<StandInPreview *>(navigation->topScreen());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->entered, std::optional(std::optional(kept.front())))
        << "on the newest item, which the button shows, without listing the store";

    // Back from the preview with the device held in landscape left: the controls follow it.
    device.setOrientationOverride(DeviceOrientation::landscapeLeft);
    navigation->pop();
    EXPECT_EQ(int(shared_values::lastDeviceOrientation()), 3);
    EXPECT_EQ(s.transform(), 90.0);
    EXPECT_EQ(device.orientation(), DeviceOrientation::landscapeLeft);
}

// --- camera failure ---

TEST_F(CameraScreenTest, CameraThatCannotStartSaysSoAndCanBeRetried)
{
    // Has to be set before show(): the fixture hands the flag to the fake camera as it makes it,
    // and changing the flag later does not reach that camera.
    engineCameraOpens = false;
    CameraViewController &s = show();
    advance(300ms);
    EXPECT_FALSE(s.cameraErrorLabel()->isHidden());
    EXPECT_TRUE(s.cameraErrorLabel()->text().startsWith("No camera: fake camera"))
        << s.cameraErrorLabel()->text().toStdString();
    EXPECT_TRUE(s.cameraErrorLabel()->text().contains("try again"));

    // The night-vision camera fails alike.
    nightCameraOpens = false;
    // Set before the swipe for the same reason, since the night-vision camera is made during the
    // change to square.
    swipe(kRight);
    EXPECT_FALSE(s.cameraErrorLabel()->isHidden());
    nightCameraOpens = true;
    // Its camera was made already: a retry opens the same one again, which still fails.
    s.retryCameraAction();
    EXPECT_FALSE(s.cameraErrorLabel()->isHidden());

    // Back in longExp, a new engine's camera opens: the message goes.
    engineCameraOpens = true;
    // The change to longExp makes a new engine with a new fake camera, and this one is given the
    // flag just set to true.
    swipe(kLeft);
    EXPECT_TRUE(s.cameraErrorLabel()->isHidden());
    EXPECT_TRUE(engine()->videoCamera().running());
}

// A file filmed as a camera opens on its delivery thread, so its start says yes before it is
// read; one that cannot be read still leads to the failure card, in both engines, by the
// screen's watch.
TEST_F(CameraScreenTest, AFileCameraThatCannotBeReadShowsTheFailureCard)
{
    cameraFile = home.scratch() + "/damaged.mp4";
    {
        std::ofstream garbage(cameraFile, std::ios::binary);
        for (int i = 0; i < 5000; ++i)
            garbage.put(static_cast<char>((i * 7919) % 251));
    }
    CameraViewController &s = show();
    advance(300ms);
    ASSERT_TRUE(engine());
    ASSERT_TRUE(waitUntil([&] { return !engine()->videoCamera().running(); }));
    advance(1s);
    EXPECT_FALSE(s.cameraErrorLabel()->isHidden());
    EXPECT_TRUE(s.cameraErrorLabel()->text().contains("damaged.mp4"))
        << s.cameraErrorLabel()->text().toStdString();

    swipeTo(CameraMode::photo);
    ASSERT_TRUE(pipeline->videoCamera());
    ASSERT_TRUE(waitUntil([&] { return !pipeline->videoCamera()->isRunning(); }));
    advance(1s);
    EXPECT_FALSE(s.cameraErrorLabel()->isHidden());
    EXPECT_TRUE(s.cameraErrorLabel()->text().contains("damaged.mp4"));
}

TEST_F(CameraScreenTest, CameraThatStopsDeliveringSaysSoAndKeepsTheExposure)
{
    CameraViewController &s = show();
    advance(300ms);
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    // One frame goes into the exposure before the failure, so there is light to be kept.
    pushToEngine();
    engineSource->pushFailure(); // the camera is unplugged
    // The failure is noticed on the camera's side first; waiting for it here makes sure that the
    // advance below finds the camera already stopped.
    ASSERT_TRUE(waitUntil([&] { return !engine()->videoCamera().running(); }));
    advance(1s);
    EXPECT_FALSE(s.cameraErrorLabel()->isHidden());
    EXPECT_TRUE(s.cameraErrorLabel()->text().contains("stopped delivering"));
    EXPECT_FALSE(s.isExpPhotoStart());
    // No further frame can come, so the exposure has to be finished from what was gathered,
    // without the extra frame that normally ends it.
    ASSERT_TRUE(waitForKept(1)) << "the light gathered so far is kept";

    s.retryCameraAction();
    EXPECT_TRUE(s.cameraErrorLabel()->isHidden());
    EXPECT_TRUE(engine()->videoCamera().running());
}

TEST_F(CameraScreenTest, WithoutACameraTheScreenSaysSoUntilTheDemoSceneIsChosen)
{
    chooseAmong({});
    CameraViewController &s = show();
    advance(300ms);
    EXPECT_FALSE(s.noCameraLabel()->isHidden());
    EXPECT_EQ(enginesMade, 0) << "nothing is filmed";
    EXPECT_TRUE(s.tapMessageImgView()->isHidden()) << "the hint asks for a tap on the shutter";
    EXPECT_TRUE(s.cameraErrorLabel()->isHidden());
    for (Button *shutter : {s.capturePhotoButton(), s.captureVideoButton(),
                            s.captureExpPhotoButton(), s.captureExpVideoButton()})
        EXPECT_FALSE(shutter->isEnabled());
    EXPECT_TRUE(s.rotateCameraButton()->isHidden());
    EXPECT_TRUE(s.flashView()->isHidden());

    // The night-vision modes have nothing to film either.
    swipeTo(CameraMode::photo);
    EXPECT_FALSE(s.noCameraLabel()->isHidden());
    EXPECT_FALSE(pipeline->videoCamera());

    s.useDemoSceneAction();
    EXPECT_TRUE(s.noCameraLabel()->isHidden());
    EXPECT_TRUE(s.capturePhotoButton()->isEnabled());
    ASSERT_TRUE(pipeline->videoCamera()) << "the mode takes the demo scene at once";
    EXPECT_TRUE(pipeline->videoCamera()->isRunning());
    EXPECT_FALSE(s.rotateCameraButton()->isHidden()) << "the demo scene has two sides";

    swipeTo(CameraMode::longExp);
    EXPECT_EQ(enginesMade, 1);
    EXPECT_TRUE(s.captureExpPhotoButton()->isEnabled());
}

TEST_F(CameraScreenTest, ACameraPluggedInWhileThereWasNoneIsFilmedAtOnce)
{
    chooseAmong({});
    machineHasTorch = false;
    CameraViewController &s = show();
    advance(300ms);
    ASSERT_FALSE(s.noCameraLabel()->isHidden());

    CameraInfo webcam;
    webcam.id = "webcam";
    machineCameras = {webcam};
    cameraChoice->refresh();
    EXPECT_TRUE(s.noCameraLabel()->isHidden());
    EXPECT_EQ(enginesMade, 1);
    ASSERT_TRUE(engine());
    EXPECT_TRUE(engine()->videoCamera().running());
    EXPECT_TRUE(s.captureExpPhotoButton()->isEnabled());
    // One camera, and no torch on the machine: neither button offers what is not there.
    EXPECT_TRUE(s.rotateCameraButton()->isHidden());
    EXPECT_TRUE(s.flashView()->isHidden());
}

TEST_F(CameraScreenTest, AMovieWhoseCameraGoesAwayIsFinishedAndKept)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::video);
    s.captureVideoAction(s.captureVideoButton());
    ASSERT_TRUE(s.captureVideoButton()->isSelected());
    for (int i = 0; i < 3; ++i)
        pushToNightCamera();
    nightSource->pushFailure(); // the camera is unplugged
    ASSERT_TRUE(waitUntil([&] { return !pipeline->videoCamera()->isRunning(); }));
    advance(1s);
    EXPECT_FALSE(s.cameraErrorLabel()->isHidden());
    EXPECT_FALSE(s.captureVideoButton()->isSelected());
    EXPECT_FALSE(pipeline->isRecording());
    EXPECT_EQ(s.videoDurationLabel()->text(), "00:00:00");
    ASSERT_TRUE(waitForKept(1)) << "the movie recorded so far is kept";
    EXPECT_NE(kept[0].find(".m4v"), std::string::npos);
}

TEST_F(CameraScreenTest, WhileTheDesktopIsAskedNothingIsSaidAndARefusalIsSaidInOneSentence)
{
    chooseAmong({});
    cameraChoice->setAccess(CameraChoice::Access::Pending);
    CameraViewController &s = show();
    advance(300ms);
    EXPECT_TRUE(s.noCameraLabel()->isHidden()) << "no verdict before the desktop answers";
    EXPECT_FALSE(s.captureExpPhotoButton()->isEnabled());
    EXPECT_EQ(enginesMade, 0);

    const QString refusal =
        "Nocterra may not use the camera. You can allow it in your system's privacy settings.";
    cameraChoice->setAccess(CameraChoice::Access::Refused, refusal);
    EXPECT_FALSE(s.noCameraLabel()->isHidden());
    EXPECT_EQ(s.noCameraLabel()->text(), refusal);
    EXPECT_FALSE(s.captureExpPhotoButton()->isEnabled());
    EXPECT_EQ(enginesMade, 0);

    // Allowed after all (in the privacy settings): the camera is filmed.
    CameraInfo webcam;
    webcam.id = "webcam";
    machineCameras = {webcam};
    cameraChoice->setAccess(CameraChoice::Access::Granted);
    EXPECT_TRUE(s.noCameraLabel()->isHidden());
    EXPECT_EQ(enginesMade, 1);
    EXPECT_TRUE(s.captureExpPhotoButton()->isEnabled());
}

// The camera a movie films is unplugged, as PipeWire reports it (its node goes): the screen says
// so in the camera's words, and the movie recorded so far is kept and plays.
TEST_F(CameraScreenTest, AMovieWhosePipeWireCameraIsUnpluggedIsKeptAndPlays)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(90s);
    VirtualCamera::Setup setup;
    setup.name = "usbcam";
    setup.description = "USB Camera";
    setup.size = {640, 360};
    auto camera = std::make_unique<VirtualCamera>(setup);
    ASSERT_TRUE(camera->isRunning()) << camera->failure();
    makeNightCamera = [] { return makePipeWireCameraSource({"usbcam"}); };

    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::video);
    ASSERT_TRUE(pipeline->videoCamera());
    ASSERT_TRUE(waitUntil([&] { return pipeline->videoCamera()->isRunning(); }));
    s.captureVideoAction(s.captureVideoButton());
    ASSERT_TRUE(s.captureVideoButton()->isSelected());
    // Real frames, in real time.
    const auto recordingSince = std::chrono::steady_clock::now();
    waitUntil([&] { return std::chrono::steady_clock::now() - recordingSince > 1500ms; }, 3s);

    camera->remove();
    ASSERT_TRUE(waitUntil([&] { return !pipeline->videoCamera()->isRunning(); }, 10s));
    advance(1s); // the screen's watch
    EXPECT_FALSE(s.cameraErrorLabel()->isHidden());
    EXPECT_TRUE(s.cameraErrorLabel()->text().contains("went away"))
        << s.cameraErrorLabel()->text().toStdString();
    EXPECT_FALSE(pipeline->isRecording());
    ASSERT_TRUE(waitForKept(1)) << "the movie recorded so far is kept";
    const VideoProbe movie = probeVideo(kept[0]);
    EXPECT_GT(movie.videoFrames, 10) << kept[0];
}

// --- faults found in use ---

// An exposure video whose folder cannot be made showed the alert, but the button stayed on, the
// label counted, swipes stayed blocked and stop kept nothing.
TEST_F(CameraScreenTest, AnExposureVideoThatCannotStartLeavesNothingRecording)
{
    std::filesystem::create_directories(paths::documentsDir());
    std::ofstream(paths::documentsDir() + "/Library") << "a file where the folder goes";
    CameraViewController &s = showInExposureVideo();
    s.captureExpVideoAction(s.captureExpVideoButton());
    EXPECT_FALSE(s.captureExpVideoButton()->isSelected());
    EXPECT_EQ(s.captureState(), int(CameraViewController::Idle));
    advance(3s);
    EXPECT_EQ(s.expVideoDurationLabel()->text(), "00:00:00");
    swipe(kRight);
    EXPECT_EQ(s.cameraMode(), CameraMode::longExp) << "swipes work again";
}

// Records the sentences the screen shows while it lives; it uninstalls itself, so a failed
// ASSERT leaves no presenter behind for the next test.
struct RecordedAlerts : AlertPresenter {
    std::vector<std::string> shown;
    RecordedAlerts() { AlertPresenter::install(this); }
    ~RecordedAlerts() override { AlertPresenter::install(nullptr); }
    void present(const Alert &alert) override { shown.push_back(alert.message); }
};

// A recording whose writing failed (a full disk) stopped by itself, and nothing said so: the
// screen leaves the recording and shows the engine's sentence.
TEST_F(CameraScreenTest, ARecordingWhoseWritingFailedIsOverAndSaysWhy)
{
    RecordedAlerts alerts;
    const QString sentence = QStringLiteral("Storage is full — the recording was kept up to 0:01");
    CameraViewController &s = startExposureVideo();
    ASSERT_TRUE(s.captureExpVideoButton()->isSelected());
    s.nocterraController()->exposureVideoFailed(sentence.toStdString());
    engine()->finishInput();
    ASSERT_TRUE(waitUntil([&] { return !s.captureExpVideoButton()->isSelected(); }));
    EXPECT_TRUE(s.canChangeMode());
    EXPECT_EQ(alerts.shown, std::vector<std::string>{sentence.toStdString()});
    ASSERT_TRUE(waitForKept(1)) << "what was written is kept";

    // A night-vision movie that stopped by itself is over on the screen too.
    swipeTo(CameraMode::video);
    ASSERT_EQ(s.cameraMode(), CameraMode::video);
    s.captureVideoAction(s.captureVideoButton());
    ASSERT_EQ(s.captureState(), int(CameraViewController::Recording));
    s.recordingFailed(sentence);
    EXPECT_EQ(s.captureState(), int(CameraViewController::Idle));
    EXPECT_EQ(s.videoDurationLabel()->text(), "00:00:00");
    EXPECT_EQ(alerts.shown.size(), 2u);
}

// A photograph the store could not keep (its folder cannot be made or written) was lost
// without a word: the screen now says so.
TEST_F(CameraScreenTest, ACaptureThatCannotBeKeptSaysSo)
{
    RecordedAlerts alerts;
    const std::string store = paths::applicationSupportDir() + "/popop";
    std::filesystem::remove_all(store);
    std::filesystem::create_directories(paths::applicationSupportDir());
    std::ofstream(store) << "a file where the store's folder goes";
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::photo);
    s.capturePhotoAction(s.capturePhotoButton());
    pushToNightCamera();
    EXPECT_TRUE(waitUntil([&] { return !alerts.shown.empty(); }));
    EXPECT_TRUE(kept.empty());
}

// The engine ended an exposure video by itself (its input ran out) while the screen went on
// showing it as recording: the screen follows the engine.
TEST_F(CameraScreenTest, AnExposureVideoTheEngineEndsIsOverOnTheScreen)
{
    CameraViewController &s = startExposureVideo();
    engine()->finishInput();
    ASSERT_TRUE(waitUntil([&] { return !s.captureExpVideoButton()->isSelected(); }));
    EXPECT_TRUE(s.canChangeMode());
    EXPECT_EQ(s.expVideoDurationLabel()->text(), "00:00:00");
    ASSERT_TRUE(waitForKept(1));
}

// Turning the device during an exposure video turned its later frames, which then had the other
// size and were dropped. The recording keeps the orientation it started with; the controls turn.
TEST_F(CameraScreenTest, AnExposureVideoKeepsTheOrientationItStartedWith)
{
    CameraViewController &s = startExposureVideo();
    device.setOrientationOverride(DeviceOrientation::landscapeRight);
    EXPECT_EQ(s.transform(), -90.0) << "the controls turn";
    EXPECT_EQ(s.nocterraController()->deviceOrientation(), 1) << "the recording does not";
    pushToEngine();
    pushToEngine();
    s.captureExpVideoAction(s.captureExpVideoButton());
    EXPECT_EQ(s.nocterraController()->deviceOrientation(), 4) << "from now on";
    ASSERT_TRUE(waitForKept(1));
    const VideoProbe video = probeVideo(kept[0]);
    EXPECT_GE(video.videoFrames, 3) << "no turned frame dropped";
}

// The self-timer survived a mode swipe: its photograph was lost or taken through the next
// mode's chain. Swipes wait for it, as for recordings.
TEST_F(CameraScreenTest, SwipesWaitForTheSelfTimer)
{
    CameraViewController &s = show();
    advance(300ms);
    swipeTo(CameraMode::photo);
    s.timerDurAction(s.timerDurButtons()[0]); // 3 s
    s.capturePhotoAction(s.capturePhotoButton());
    EXPECT_FALSE(s.canChangeMode());
    swipe(kLeft);
    EXPECT_EQ(s.cameraMode(), CameraMode::photo);
    pushToNightCamera();
    advance(3s);
    EXPECT_TRUE(s.canChangeMode());
    pushToNightCamera();
    ASSERT_TRUE(waitForKept(1));
    swipe(kLeft);
    EXPECT_EQ(s.cameraMode(), CameraMode::square);
}

// Only the gallery thumbnail told that a capture was taken: now every still capture flashes the
// live view (captureTaken), at the moment it is taken.
TEST_F(CameraScreenTest, EveryStillCaptureFlashesTheLiveView)
{
    CameraViewController &s = show();
    int flashes = 0;
    QObject::connect(&s, &CameraViewController::captureTaken, [&] { ++flashes; });
    advance(300ms);
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_EQ(flashes, 0) << "an exposure flashes as it ends";
    pushToEngine();
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_EQ(flashes, 1);
    pushToEngine();
    s.expTimerDurAction(s.expTimerButtons()[0]);
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    pushToEngine();
    s.captureExpPhotoDuringTimer(nullptr);
    EXPECT_EQ(flashes, 2) << "the snapshot";
    advance(3s);
    EXPECT_EQ(flashes, 3) << "the timed exposure's end";
    pushToEngine();
    swipeTo(CameraMode::photo);
    s.capturePhotoAction(s.capturePhotoButton());
    EXPECT_EQ(flashes, 4) << "a night-vision photograph";
    pushToNightCamera();
    ASSERT_TRUE(waitForKept(4));
}

// --- the settings and the choices made there ---

// The gear beside the help opens the settings over the camera screen, and back returns to it.
// While a capture is under way it does nothing (the settings may change the camera the capture
// films): the button says so by being disabled.
TEST_F(CameraScreenTest, TheGearOpensTheSettingsExceptDuringACapture)
{
    int opened = 0;
    navigation->registerScreen(
        SettingsViewController::kIdentifier,
        [&] {
            ++opened;
            return new Screen(QString::fromLatin1(SettingsViewController::kIdentifier));
        },
        QUrl());
    CameraViewController &s = show();
    advance(300ms);
    const QStringList cameraOnly{QStringLiteral("root")};
    const QStringList withSettings{QStringLiteral("root"), QStringLiteral("settings")};

    s.captureExpPhotoAction(s.captureExpPhotoButton());
    ASSERT_EQ(s.captureState(), CameraViewController::Exposing);
    EXPECT_FALSE(s.settingsButton()->isEnabled());
    s.settingsAction();
    EXPECT_EQ(navigation->identifiers(), cameraOnly) << "not during an exposure";
    pushToEngine();
    s.captureExpPhotoAction(s.captureExpPhotoButton());
    EXPECT_TRUE(s.settingsButton()->isEnabled());

    s.settingsAction();
    EXPECT_EQ(navigation->identifiers(), withSettings);
    s.settingsAction();
    EXPECT_EQ(opened, 1) << "the settings on top are not opened again";
    navigation->pop();
    EXPECT_EQ(navigation->identifiers(), cameraOnly);
    EXPECT_EQ(navigation->topScreen(), &s);
}

// Every capture is heard while the settings have the shutter's sound on, once per moment the
// live view announces (captureTaken): a still (photograph, snapshot, the end of an exposure, timed
// or not) and the start and the end of a recording (movie, exposure video). Turned off, none is.
TEST_F(CameraScreenTest, TheShutterSoundPlaysAtEveryCaptureWhileTheSettingIsOn)
{
    CameraViewController &s = show();
    std::vector<int> shots;
    QObject::connect(&s, &CameraViewController::captureTaken,
                     [&](int shot) { shots.push_back(shot); });
    advance(300ms);
    using Shot = CameraViewController::Shot;
    struct Step {
        const char *what;
        std::function<void()> act;
        std::vector<int> heard; // the shots announced by the step
    };
    const std::vector<Step> steps{
        {"an open exposure starts: nothing yet",
         [&] { s.captureExpPhotoAction(s.captureExpPhotoButton()); pushToEngine(); },
         {}},
        {"the open exposure ends",
         [&] {
             s.captureExpPhotoAction(s.captureExpPhotoButton());
             pushToEngine();
         },
         {Shot::Still}},
        {"a timed exposure starts and a snapshot is kept",
         [&] {
             s.expTimerDurAction(s.expTimerButtons()[0]);
             s.captureExpPhotoAction(s.captureExpPhotoButton());
             pushToEngine();
             s.captureExpPhotoDuringTimer(nullptr);
         },
         {Shot::Still}},
        {"the timed exposure ends by itself", [&] { advance(3s); }, {Shot::Still}},
        {"an exposure video starts",
         [&] {
             s.timerOffAction(nullptr);
             swipeTo(CameraMode::expVideo);
             s.captureExpVideoAction(s.captureExpVideoButton());
             pushToEngine();
         },
         {Shot::RecordingStarted}},
        {"the exposure video ends", [&] { s.captureExpVideoAction(s.captureExpVideoButton()); },
         {Shot::RecordingEnded}},
        {"a night-vision photograph",
         [&] {
             ASSERT_TRUE(waitForKept(kept.size() + 1));
             swipeTo(CameraMode::photo);
             s.capturePhotoAction(s.capturePhotoButton());
             pushToNightCamera();
         },
         {Shot::Still}},
        {"a movie starts",
         [&] {
             swipeTo(CameraMode::video);
             s.captureVideoAction(s.captureVideoButton());
             pushToNightCamera();
         },
         {Shot::RecordingStarted}},
        {"the movie ends", [&] { s.captureVideoAction(s.captureVideoButton()); },
         {Shot::RecordingEnded}},
    };
    for (const bool on : {true, false}) {
        settings.setShutterSound(on);
        if (!on) {
            ASSERT_TRUE(waitUntil([&] { return s.captureVideoButton()->isEnabled(); }));
            swipeTo(CameraMode::longExp);
            s.clearChosenDurations();
            advance(CameraViewController::kPrepareCameraTime);
        }
        for (const Step &step : steps) {
            SCOPED_TRACE(std::string(step.what) + (on ? ", sound on" : ", sound off"));
            const int before = sound.heard();
            shots.clear();
            step.act();
            EXPECT_EQ(shots, step.heard);
            EXPECT_EQ(sound.heard() - before, on ? int(step.heard.size()) : 0);
        }
    }
}

// The grid over the live picture follows the setting, also when it changes while the screen
// shows.
TEST_F(CameraScreenTest, TheGridFollowsTheSetting)
{
    settings.setGridOverlay(true);
    CameraViewController &s = show();
    EXPECT_TRUE(s.gridShown()) << "as set before the screen was made";
    int changes = 0;
    QObject::connect(&s, &CameraViewController::gridShownChanged, [&] { ++changes; });
    for (const bool on : {false, true, false}) {
        settings.setGridOverlay(on);
        EXPECT_EQ(s.gridShown(), on);
    }
    EXPECT_EQ(changes, 3);
}

// The chosen preset and durations are the captions of their buttons, in both faces.
TEST_F(CameraScreenTest, TheCaptionsSayThePresetAndTheDurationsChosen)
{
    CameraViewController &s = show();
    advance(300ms);
    int changes = 0;
    QObject::connect(&s, &CameraViewController::captionsChanged, [&] { ++changes; });
    EXPECT_EQ(s.exposureTimeCaption(), "");
    s.expTimerDurAction(s.expTimerButtons()[2]);
    EXPECT_EQ(s.exposureTimeCaption(), s.expTimerButtons()[2]->title());
    EXPECT_FALSE(s.exposureTimeCaption().isEmpty());
    s.timerOffAction(nullptr);
    EXPECT_EQ(s.exposureTimeCaption(), "");
    swipeTo(CameraMode::photo);
    s.timerDurAction(s.timerDurButtons()[1]);
    EXPECT_EQ(s.timerCaption(), s.timerDurButtons()[1]->title());
    s.nightModeTypeAction(s.nightModeButtons()[2]);
    EXPECT_EQ(s.presetCaption(), "MAX");
    EXPECT_GE(changes, 4);
}

// A camera chosen in the settings was filmed only once the screen restarted its camera: now the
// live view films it as the user returns, in both engines. The same camera chosen again, or a
// change of the list alone, makes no new camera.
TEST_F(CameraScreenTest, ACameraChosenInTheSettingsIsFilmedOnReturn)
{
    CameraInfo back, front;
    back.id = "back";
    front.id = "front";
    struct Case {
        const char *what;
        CameraMode mode;
        bool newCamera; // another camera is chosen, else the one filmed
    };
    int nightCamerasMade = 0;
    makeNightCamera = [&]() -> std::unique_ptr<CameraSource> {
        ++nightCamerasMade;
        auto fake = std::make_unique<FakeCameraSource>(/*live=*/true, /*opens=*/true);
        nightSource = fake.get();
        return fake;
    };
    for (const Case &c : {Case{"long exposure, another camera", CameraMode::longExp, true},
                          Case{"photo, another camera", CameraMode::photo, true},
                          Case{"photo, the same camera", CameraMode::photo, false}}) {
        SCOPED_TRACE(c.what);
        navigation = std::make_unique<NavigationController>();
        enginesMade = 0;
        chooseAmong({back, front});
        CameraViewController &s = show();
        advance(300ms);
        swipeTo(c.mode);
        advance(1s); // the strip steps through square to photo
        ASSERT_EQ(s.cameraMode(), c.mode);
        const bool night = c.mode == CameraMode::photo;
        const int engines = enginesMade;
        const int nightCameras = nightCamerasMade;
        ASSERT_TRUE(night ? nightSource : engineSource);

        navigation->push(new Screen(QStringLiteral("settings")), /*animated=*/false);
        // The camera filmed first is the one remembered from the case before.
        const std::string filmed = cameraChoice->current()->id;
        ASSERT_TRUE(cameraChoice->choose(c.newCamera == (filmed == "back") ? "front" : "back"));
        EXPECT_EQ(enginesMade, engines) << "nothing changes under the settings";
        EXPECT_EQ(nightCamerasMade, nightCameras);
        navigation->pop(/*animated=*/false);

        const int fresh = c.newCamera ? 1 : 0;
        EXPECT_EQ(night ? nightCamerasMade : enginesMade, (night ? nightCameras : engines) + fresh);
        if (c.newCamera) {
            EXPECT_TRUE(s.cameraErrorLabel()->isHidden());
            if (night)
                pushToNightCamera();
            else
                pushToEngine();
        }
        QThreadPool::globalInstance()->waitForDone();
        drainMainQueue();
    }
}

} // namespace

#include "camera_view_controller_test.moc"
