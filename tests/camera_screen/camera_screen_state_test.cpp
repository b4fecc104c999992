/*
 * Checks the camera screen's state rules as plain functions, with no screen, camera or clock. A
 * transition takes a state and returns the next one, so a table row holds a start state, a
 * transition and the state expected after it, and one parameterized test runs the rows of all
 * three suites. Small builders make the states, so a row spells out just what differs from an
 * idle, closed, unfailed screen. Two plain tests follow: one for the table of modes that the
 * builders rely on, one for the numbering that decides which capture is shown.
 */
#include "camera_screen/camera_screen_state.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera_screen/capture_order.h"

using namespace camera_screen;

namespace {

// Builds a settled state, in which the mode's own engine holds the camera. The holder is read from
// traitsOf(), so an expected state follows that table: in(longExp) is held by longExposure,
// in(photo) by nightVision. A wrong engine in the table could therefore pass the rows here
// unnoticed, and CameraModeTraitsTest pins the table with literal values for that reason.
CameraScreenState in(CameraMode mode, CameraPanel panel = CameraPanel::none,
                     CaptureState capture = {})
{
    CameraScreenState state;
    state.mode = mode;
    state.holder = traitsOf(mode).engine;
    state.openPanel = panel;
    state.capture = capture;
    return state;
}

// The same state while the camera passes between engines. A row needs it when the two modes have
// different engines, as from square to longExp; from longExp to expVideo the holder stays as it
// was.
CameraScreenState switching(CameraScreenState state)
{
    state.holder = CameraHolder::switching;
    return state;
}

// Adds a failure text to a state. It wraps the other builders, so failing(switching(in(longExp)),
// "gone") is a screen that waits for its engine and shows an error.
CameraScreenState failing(CameraScreenState state, std::string why)
{
    state.failure = std::move(why);
    return state;
}

constexpr CaptureState kIdle{};
// Countdowns of 5 s and timed exposures of 3 s, with what is left of them.
CaptureState countdown(int left) { return {CaptureKind::countdown, left, false, 5}; }
// The flag sets the direction of the count: with true, a tick takes 3 to 2, while the open
// exposure below has false and goes from 7 to 8. A countdown falls as well although its flag is
// false, because there the kind decides.
CaptureState timedExposure(int left) { return {CaptureKind::exposing, left, true, 3}; }
// Here the number is the time already run, and the total of 0 means that no end was set.
CaptureState openExposure(int run) { return {CaptureKind::exposing, run, false, 0}; }
CaptureState recording(int run) { return {CaptureKind::recording, run, false, 0}; }
// The seconds are left at their defaults, so a recording stopped at 4 s must drop its count to
// equal this.
constexpr CaptureState kFinishing{CaptureKind::finishing};

// One case of the table. The transition is a std::function so that a row can name a free function
// such as tick directly, or pass a lambda where further arguments have to be bound.
struct Row {
    const char *what;
    CameraScreenState from;
    std::function<CameraScreenState(CameraScreenState)> transition;
    CameraScreenState to;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row.
// Without it a failing case would be printed as raw bytes instead of its description.
void PrintTo(const Row &row, std::ostream *out) { *out << row.what; }

class TransitionTest : public ::testing::TestWithParam<Row> {};

TEST_P(TransitionTest, GivesTheNextState)
{
    const Row &row = GetParam();
    const CameraScreenState to = row.transition(row.from);
    // The fields are compared one by one, so a failure names the field that differs. A field added
    // to the state needs its own line here, or the rows will not notice it.
    EXPECT_EQ(to.mode, row.to.mode);
    EXPECT_EQ(to.holder, row.to.holder);
    EXPECT_EQ(to.openPanel, row.to.openPanel);
    EXPECT_EQ(to.capture, row.to.capture);
    EXPECT_EQ(to.failure, row.to.failure);
}

// Returns a transition with the panel bound to it. The panel is captured by value because the
// returned lambda is stored in a Row and runs long after this call has ended.
const auto toggle = [](CameraPanel panel) {
    return [panel](CameraScreenState s) { return togglePanel(s, panel); };
};
const auto moveTo = [](CameraMode mode) {
    return [mode](CameraScreenState s) { return changeMode(s, mode); };
};

using enum CameraMode;
using enum CameraPanel;

// Panels: one open at most, closed by every change of mode.
INSTANTIATE_TEST_SUITE_P(
    Panels, TransitionTest,
    ::testing::Values(
        Row{"a closed panel opens", in(photo), toggle(selfTimer), in(photo, selfTimer)},
        Row{"an open panel closes on its own button", in(photo, selfTimer), toggle(selfTimer),
            in(photo)},
        // Deleting the line that closes the other panel leaves both open: this row fails then.
        Row{"opening one closes the other", in(photo, presets), toggle(selfTimer),
            in(photo, selfTimer)},
        Row{"a panel the mode does not offer stays closed", in(longExp), toggle(selfTimer),
            in(longExp)},
        Row{"exposure time opens in long exposure only", in(expVideo), toggle(exposureTime),
            in(expVideo)},
        Row{"presets open in video", in(video), toggle(presets), in(video, presets)},
        Row{"a mode change closes the open panel", in(photo, selfTimer), moveTo(square),
            in(square)},
        Row{"long exposure's panel closes on the way to exposure video",
            in(longExp, exposureTime), moveTo(expVideo), in(expVideo)},
        // The leak: exposure time open in long exposure, a swipe to square, the self-timer.
        Row{"after the swipe only the self-timer is open",
            switching(in(square)), toggle(selfTimer), switching(in(square, selfTimer))}));

// Modes and the camera's holder.
INSTANTIATE_TEST_SUITE_P(
    Modes, TransitionTest,
    ::testing::Values(
        Row{"square to long exposure passes the camera over", in(square), moveTo(longExp),
            switching(in(longExp))},
        Row{"long exposure to exposure video keeps the engine", in(longExp), moveTo(expVideo),
            in(expVideo)},
        Row{"exposure video to night keeps the engine", in(expVideo), moveTo(night),
            in(night)},
        Row{"no change during a night stack", in(night, none, openExposure(4)),
            moveTo(expVideo), in(night, none, openExposure(4))},
        Row{"photo to square keeps the pipeline", in(photo), moveTo(square), in(square)},
        Row{"no change during a countdown", in(photo, none, countdown(3)), moveTo(square),
            in(photo, none, countdown(3))},
        Row{"no change during an exposure", in(longExp, none, openExposure(2)), moveTo(square),
            in(longExp, none, openExposure(2))},
        Row{"no change while recording", in(video, none, recording(1)), moveTo(photo),
            in(video, none, recording(1))},
        Row{"a movie being finished does not hold the mode", in(video, none, kFinishing),
            moveTo(photo), in(photo, none, kFinishing)},
        Row{"the mode's engine taking the camera clears the failure",
            failing(switching(in(longExp)), "gone"),
            [](CameraScreenState s) { return cameraTaken(s, CameraHolder::longExposure); },
            in(longExp)},
        Row{"a failure ends the exposure", in(longExp, none, timedExposure(2)),
            [](CameraScreenState s) { return cameraFailed(s, "gone"); },
            failing(in(longExp), "gone")},
        Row{"a failure leaves a movie being finished", in(video, none, kFinishing),
            [](CameraScreenState s) { return cameraFailed(s, "gone"); },
            failing(in(video, none, kFinishing), "gone")}));

// Captures and their seconds.
INSTANTIATE_TEST_SUITE_P(
    Captures, TransitionTest,
    ::testing::Values(
        Row{"a self-timer starts", in(photo),
            [](CameraScreenState s) { return startCountdown(s, 5); },
            in(photo, none, countdown(5))},
        Row{"no self-timer of 0 s", in(photo),
            [](CameraScreenState s) { return startCountdown(s, 0); }, in(photo)},
        Row{"a countdown counts down", in(photo, none, countdown(5)), tick,
            in(photo, none, countdown(4))},
        Row{"a countdown stops at 0", in(photo, none, countdown(0)), tick,
            in(photo, none, countdown(0))},
        Row{"a timed exposure counts down", in(longExp, none, timedExposure(3)), tick,
            in(longExp, none, timedExposure(2))},
        Row{"an open exposure counts its running time", in(longExp, none, openExposure(7)), tick,
            in(longExp, none, openExposure(8))},
        Row{"a recording counts up", in(expVideo, none, recording(59)), tick,
            in(expVideo, none, recording(60))},
        Row{"an idle shutter does not tick", in(photo), tick, in(photo)},
        Row{"an exposure does not start over a running one", in(longExp, none, timedExposure(2)),
            [](CameraScreenState s) { return startExposure(s, 0); },
            in(longExp, none, timedExposure(2))},
        Row{"an exposure ended early is idle", in(longExp, none, timedExposure(2)),
            [](CameraScreenState s) { return endCapture(s); }, in(longExp)},
        Row{"a movie stopped is finishing", in(video, none, recording(4)),
            [](CameraScreenState s) { return endCapture(s, true); },
            in(video, none, kFinishing)},
        Row{"no recording starts while one is finished", in(video, none, kFinishing),
            startRecording, in(video, none, kFinishing)},
        Row{"a finished movie frees the shutter", in(video, none, kFinishing), finished,
            in(video)}));

// States the mode table in literal values, independent of the builders above. The loop visits the
// rows listed here, so a new mode is covered once it has a row.
TEST(CameraModeTraitsTest, EachModeHasItsEngineAndPanels)
{
    struct Expected {
        CameraMode mode;
        CameraHolder engine;
        std::vector<CameraPanel> panels;
    };
    const std::vector<Expected> rows = {
        {video, CameraHolder::nightVision, {presets}},
        {photo, CameraHolder::nightVision, {presets, selfTimer}},
        {square, CameraHolder::nightVision, {presets, selfTimer}},
        {longExp, CameraHolder::longExposure, {exposureTime}},
        {expVideo, CameraHolder::longExposure, {}},
        {night, CameraHolder::longExposure, {exposureTime}},
    };
    for (const Expected &row : rows) {
        SCOPED_TRACE(int(row.mode));
        EXPECT_EQ(traitsOf(row.mode).engine, row.engine);
        // Asks about all three panels, not just the offered ones, so a panel offered by mistake
        // fails too: expVideo lists none and must refuse each of them. A new panel has to be added
        // to this list as well.
        for (CameraPanel panel : {presets, selfTimer, exposureTime}) {
            const bool offered = std::find(row.panels.begin(), row.panels.end(), panel) !=
                                 row.panels.end();
            EXPECT_EQ(offersPanel(row.mode, panel), offered) << int(panel);
        }
    }
    // Neighbours do not wrap around: there is nothing before video and nothing after night. The
    // step from square to longExp is the one that crosses from one engine to the other.
    EXPECT_EQ(neighbour(video, -1), std::nullopt);
    EXPECT_EQ(neighbour(expVideo, +1), night);
    EXPECT_EQ(neighbour(night, +1), std::nullopt);
    EXPECT_EQ(neighbour(square, +1), longExp);
}

// The gallery button shows the newest capture, whatever order they are kept in.
TEST(CaptureOrderTest, AnOlderCaptureNeverCoversANewerOne)
{
    struct Case {
        const char *what;
        std::vector<int> keptInOrder; // the captures' numbers, as their keeping ends
        // Read by the same index as keptInOrder and without a bounds check, so both lists need the
        // same length.
        std::vector<bool> shown;
    };
    const std::vector<Case> cases = {
        {"kept as taken", {1, 2, 3}, {true, true, true}},
        // Letting an older capture overwrite a newer one fails this row.
        {"a photograph kept after the video taken after it", {2, 1}, {true, false}},
        {"the newest first, then the rest", {3, 1, 2}, {true, false, false}},
        {"a capture without a number", {0, 1}, {false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CaptureOrder order;
        // Hands out the numbers 1 to 3 before anything is shown, as when three captures are taken
        // before the first is kept. The order is new for each case, so the numbers start over.
        for (int i = 0; i < 3; ++i)
            order.begin();
        // With {3, 1, 2}, capture 3 is shown, and then 1 and 2 are refused because a newer one is
        // already there. Number 0 stands for a capture without a number: it is refused even when
        // nothing has been shown, and it does not block number 1 after it.
        for (std::size_t i = 0; i < c.keptInOrder.size(); ++i)
            EXPECT_EQ(order.show(std::uint64_t(c.keptInOrder[i])), c.shown[i]) << i;
    }
}

} // namespace
