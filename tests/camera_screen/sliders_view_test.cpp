/*
 * Exercises the slider panel by calling its methods directly and reading back slider values, label
 * texts and what a recording delegate received. Two paths are kept apart: the change handlers,
 * such as ampValueChanged, update a label and report to the delegate, while the setters and reset
 * move sliders and labels without reporting. Each test builds its own panel, but within a test the
 * mode and range carry over from step to step, so the order of calls matters. The last test checks
 * the custom slider's track geometry by itself.
 */
#include "camera_screen/sliders_view.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "camera_screen/custom_slider.h"
#include "camera_screen/sliders_view_delegate.h"

namespace {

// Records what the panel tells its delegate.
struct RecordingDelegate : SlidersViewDelegate {
    void ampValueDidChange(float value) override { amp.push_back(value); }
    void colorValueDidChange(float value) override { color.push_back(value); }
    void refreshRequested() override { ++refreshes; }
    CameraController *nightVisionPipeline() override { return nullptr; }
    // Every value is kept, not just the last, so an empty vector proves that no call came.
    std::vector<float> amp;
    std::vector<float> color;
    int refreshes = 0;
};

TEST(SlidersViewTest, ResetGivesEachModeItsAmplificationRangeAndLabel)
{
    // In each row the reset value is the range's minimum. The first three modes label the value as
    // a share of 5, so 4.99 is 99.8 percent and shows "99%"; the long-exposure modes show the
    // value itself with one decimal.
    struct Case {
        CameraMode mode;
        double minimum, maximum, reset;
        const char *resetLabel;
        double moved;
        const char *movedLabel;
    };
    const Case cases[] = {
        {CameraMode::video, 0, 5, 0, "0%", 1.0, "20%"},
        {CameraMode::photo, 0, 5, 0, "0%", 2.5, "50%"},
        {CameraMode::square, 0, 5, 0, "0%", 4.99, "99%"}, // the whole percentage, cut off
        {CameraMode::longExp, 1.5, 30, 1.5, "1.5", 12.5, "12.5"},
        {CameraMode::expVideo, 1.5, 30, 1.5, "1.5", 30.0, "30.0"},
    };
    // One panel serves all rows, so reset must also undo the row before: the label left at "12.5"
    // by longExp has to return to "1.5" for expVideo.
    SlidersView panel;
    RecordingDelegate delegate;
    panel.setDelegate(&delegate);
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        panel.setCameraMode(c.mode);
        panel.reset();
        EXPECT_EQ(panel.ampSlider()->minimumValue(), c.minimum);
        EXPECT_EQ(panel.ampSlider()->maximumValue(), c.maximum);
        EXPECT_EQ(panel.ampSlider()->value(), c.reset);
        EXPECT_EQ(panel.ampValueLabel()->text(), c.resetLabel);
        EXPECT_EQ(panel.colorSlider()->value(), 1.0);
        EXPECT_EQ(panel.zoomSlider()->value(), 1.0);
        EXPECT_EQ(panel.zoomValueLabel()->text(), "1X");
        panel.ampValueChanged(c.moved);
        EXPECT_EQ(panel.ampValueLabel()->text(), c.movedLabel);
        // Stops the test here if nothing was recorded, since back() on an empty vector is
        // undefined. The moved values all differ, so a value left from an earlier row would fail
        // the next check.
        ASSERT_FALSE(delegate.amp.empty());
        EXPECT_FLOAT_EQ(delegate.amp.back(), float(c.moved));
    }
    EXPECT_TRUE(delegate.color.empty()) << "reset tells the delegate nothing";
}

TEST(SlidersViewTest, LongExposureModesSetTheirRangeAtOnceOthersAtReset)
{
    SlidersView panel;
    EXPECT_EQ(panel.cameraModeValue(), int(CameraMode::longExp));
    panel.setCameraMode(CameraMode::photo);
    // The panel starts in longExp mode but with a maximum of 5, and switching to photo leaves that
    // range alone.
    EXPECT_EQ(panel.ampSlider()->maximumValue(), 5.0) << "the range the panel was made with";
    panel.setCameraMode(CameraMode::expVideo);
    EXPECT_EQ(panel.ampSlider()->minimumValue(), 1.5);
    EXPECT_EQ(panel.ampSlider()->maximumValue(), 30.0);
    panel.setCameraMode(CameraMode::photo);
    // Until reset is called, the panel is in photo mode with the long-exposure range still in
    // force.
    EXPECT_EQ(panel.ampSlider()->maximumValue(), 30.0) << "unchanged until reset";
}

// Pushed values move the sliders and their labels (the labels show the values in force), and
// do not tell the delegate.
TEST(SlidersViewTest, PushedValuesMoveTheSlidersAndLabelsOnly)
{
    SlidersView panel;
    RecordingDelegate delegate;
    panel.setDelegate(&delegate);
    panel.setCameraMode(CameraMode::photo);
    // Puts the 0 to 5 range in force, on which the "50%" expected for 2.5 depends.
    panel.reset();
    panel.setAmpValue(2.5);
    panel.setZoomValue(3.0);
    panel.setColorValue(0.5);
    EXPECT_EQ(panel.ampSlider()->value(), 2.5);
    EXPECT_EQ(panel.zoomSlider()->value(), 3.0);
    EXPECT_EQ(panel.colorSlider()->value(), 0.5);
    EXPECT_EQ(panel.ampValueLabel()->text(), "50%");
    EXPECT_EQ(panel.zoomValueLabel()->text(), "3X");
    EXPECT_TRUE(delegate.amp.empty());

    panel.colorValueChanged(1.75);
    // Comparing the whole vector also shows that the earlier setColorValue(0.5) was not reported.
    EXPECT_EQ(delegate.color, std::vector<float>{1.75f});
    panel.zoomValueChanged(2.7);
    // The zoom label drops the fraction and does not round: 2.7 gives "2X".
    EXPECT_EQ(panel.zoomValueLabel()->text(), "2X");
    panel.refreshAction();
    EXPECT_EQ(delegate.refreshes, 1);

    // Without a delegate, the labels still follow.
    panel.setDelegate(nullptr);
    panel.ampValueChanged(5.0);
    EXPECT_EQ(panel.ampValueLabel()->text(), "100%");
    panel.refreshAction();
    // The count stays at 1 because the second refreshAction ran with no delegate set.
    EXPECT_EQ(delegate.refreshes, 1);
}

TEST(SlidersViewTest, PlacementsAndHiddenZoom)
{
    SlidersView panel;
    panel.setLandscapePlacement();
    EXPECT_FALSE(panel.ampSliderPortraitConstraint()->isActive());
    EXPECT_TRUE(panel.ampSliderLandscapeConstraint()->isActive());
    EXPECT_FALSE(panel.colorSliderPortraitConstraint()->isActive());
    EXPECT_TRUE(panel.colorSliderLandscapeConstraint()->isActive());
    // Going back must undo the landscape switch, so one constraint from each slider's pair is
    // checked.
    panel.setPortraitPlacement();
    EXPECT_TRUE(panel.ampSliderPortraitConstraint()->isActive());
    EXPECT_FALSE(panel.colorSliderLandscapeConstraint()->isActive());
    panel.setZoomSliderHidden(true);
    EXPECT_TRUE(panel.zoomSlider()->isHidden());
    EXPECT_TRUE(panel.zoomValueLabel()->isHidden());
}

// A pinch or the wheel zooms as the zoom slider does, kept within its range, and not at all
// while the zoom slider is hidden.
TEST(SlidersViewTest, ZoomToFollowsTheZoomSlidersRangeAndItsHiding)
{
    struct Case {
        double asked;
        // The result expected from zoomTo. It is true even when the request was clamped, as with
        // 9.0 becoming 4.0; NaN compares false with every number, so it is refused and the value
        // stays at 1.0.
        bool zooms;
        double value; // the zoom slider's value afterwards
        const char *label;
    };
    const Case cases[] = {
        {2.7, true, 2.7, "2X"},
        {9.0, true, 4.0, "4X"}, // beyond the range: its end
        {0.5, true, 1.0, "1X"}, // below it: no zoom
        {std::numeric_limits<double>::quiet_NaN(), false, 1.0, "1X"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        // A new panel for each row makes 1.0 the starting zoom, whatever the previous row did.
        SlidersView panel;
        EXPECT_EQ(panel.zoomTo(c.asked), c.zooms);
        EXPECT_DOUBLE_EQ(panel.zoomSlider()->value(), c.value);
        EXPECT_EQ(panel.zoomValueLabel()->text(), c.label);
    }
    SlidersView panel;
    panel.setZoomSliderHidden(true);
    // 3.0 lies within the 1 to 4 range, so only the hiding can cause the refusal.
    EXPECT_FALSE(panel.zoomTo(3.0)) << "the long-exposure engine has no zoom";
    EXPECT_EQ(panel.zoomSlider()->value(), 1.0);
}

TEST(CustomSliderTest, TrackIsTrackHeightThick)
{
    CustomSlider slider;
    EXPECT_EQ(slider.trackHeight(), 3.0);
    // The left, top and width are kept and only the height is replaced, whether the given
    // rectangle is taller than the track (8 to 3) or thinner (2 to 6, below).
    EXPECT_EQ(slider.trackRect(QRectF(4, 10, 200, 8)), QRectF(4, 10, 200, 3));
    slider.setTrackHeight(6.0);
    EXPECT_EQ(slider.trackRect(QRectF(0, 0, 50, 2)), QRectF(0, 0, 50, 6));
}

} // namespace
