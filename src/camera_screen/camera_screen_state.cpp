/*
 * Implements the camera screen's transitions as functions that take a state by value and return
 * the next one, so a refused transition hands back its input unchanged. The table in traitsOf()
 * decides which panels a mode offers and which engine serves it. A capture starts from idle,
 * advances through tick(), and ends through endCapture(), either at idle or at finishing, which
 * finished() then clears. Reaching zero ends nothing by itself: the caller watches the seconds and
 * calls endCapture().
 */
#include "camera_screen/camera_screen_state.h"

#include <algorithm>
#include <utility>

namespace camera_screen {

CameraModeTraits traitsOf(CameraMode mode)
{
    // One row per mode, in the order of the strip; a new mode is a new row.
    switch (mode) {
    case CameraMode::video:
        return {CameraHolder::nightVision, /*presets=*/true, /*selfTimer=*/false,
                /*exposureTime=*/false};
    case CameraMode::photo:
    case CameraMode::square:
        return {CameraHolder::nightVision, true, true, false};
    case CameraMode::longExp:
        return {CameraHolder::longExposure, false, false, true};
    case CameraMode::expVideo:
        return {CameraHolder::longExposure, false, false, false};
    case CameraMode::night:
        return {CameraHolder::longExposure, false, false, true};
    }
    // Reached only by a value outside the enumeration; with no default label, compilers can warn
    // about a mode that lacks a row.
    return {CameraHolder::nightVision, false, false, false};
}

bool offersPanel(CameraMode mode, CameraPanel panel)
{
    const CameraModeTraits traits = traitsOf(mode);
    switch (panel) {
    case CameraPanel::none:
        return true;
    case CameraPanel::presets:
        return traits.presets;
    case CameraPanel::selfTimer:
        return traits.selfTimer;
    case CameraPanel::exposureTime:
        return traits.exposureTime;
    }
    return false;
}

CameraScreenState togglePanel(CameraScreenState state, CameraPanel panel)
{
    // Closing comes first and needs no offer from the mode. Passing none closes whatever is open.
    if (state.openPanel == panel)
        state.openPanel = CameraPanel::none;
    else if (offersPanel(state.mode, panel))
        state.openPanel = panel;
    return state;
}

CameraScreenState closePanel(CameraScreenState state)
{
    state.openPanel = CameraPanel::none;
    return state;
}

bool canChangeMode(const CameraScreenState &state)
{
    // Finishing allows a swipe because changeMode() leaves the capture as it is, so the new mode
    // still cannot start one until finished().
    return state.capture.kind == CaptureKind::idle ||
           state.capture.kind == CaptureKind::finishing;
}

std::optional<CameraMode> neighbour(CameraMode mode, int step)
{
    // Added as an int, so that a step past an end (night 5 + 1 = 6, video 0 - 1 = -1) is caught
    // before it becomes a CameraMode.
    const int next = int(mode) + step;
    if (next < int(kFirstCameraMode) || next > int(kLastCameraMode))
        return std::nullopt;
    return CameraMode(next);
}

CameraScreenState changeMode(CameraScreenState state, CameraMode to)
{
    if (!canChangeMode(state) || state.mode == to)
        return state;
    // Video to photo keeps the holder; square to longExp changes engines, so the holder stays
    // switching until cameraTaken().
    if (traitsOf(to).engine != traitsOf(state.mode).engine)
        state.holder = CameraHolder::switching;
    state.mode = to;
    state.openPanel = CameraPanel::none;
    return state;
}

CameraScreenState cameraTaken(CameraScreenState state, CameraHolder holder)
{
    state.holder = holder;
    // A report from the engine that does not serve the current mode leaves the failure text
    // standing.
    if (holder == traitsOf(state.mode).engine)
        state.failure.clear();
    return state;
}

CameraScreenState cameraFailed(CameraScreenState state, std::string why)
{
    state.failure = std::move(why);
    // A movie being finished no longer needs the camera, so its state stays until finished().
    if (state.capture.kind != CaptureKind::finishing)
        state.capture = {};
    return state;
}

CameraScreenState startCountdown(CameraScreenState state, int seconds)
{
    if (state.capture.kind != CaptureKind::idle || seconds <= 0)
        return state;
    // timed stays false here, as tick() knows a countdown by its kind. total keeps the starting
    // value while seconds falls.
    state.capture = {CaptureKind::countdown, seconds, false, seconds};
    return state;
}

CameraScreenState startExposure(CameraScreenState state, int seconds)
{
    if (state.capture.kind != CaptureKind::idle)
        return state;
    // A negative duration becomes 0, which means an open exposure counting up from 0; 10 gives a
    // timed one counting down from 10.
    const int timed = std::max(seconds, 0);
    state.capture = {CaptureKind::exposing, timed, timed > 0, timed};
    return state;
}

CameraScreenState startRecording(CameraScreenState state)
{
    if (state.capture.kind != CaptureKind::idle)
        return state;
    state.capture = {CaptureKind::recording};
    return state;
}

CameraScreenState tick(CameraScreenState state)
{
    CaptureState &capture = state.capture;
    const bool countsDown = capture.kind == CaptureKind::countdown ||
                            (capture.kind == CaptureKind::exposing && capture.timed);
    if (countsDown)
        capture.seconds = std::max(capture.seconds - 1, 0);
    else if (capture.kind == CaptureKind::exposing || capture.kind == CaptureKind::recording)
        ++capture.seconds;
    return state;
}

CameraScreenState endCapture(CameraScreenState state, bool finishing)
{
    // Finishing is left alone, so a second call cannot free the shutter early.
    if (state.capture.kind == CaptureKind::idle || state.capture.kind == CaptureKind::finishing)
        return state;
    state.capture = finishing ? CaptureState{CaptureKind::finishing} : CaptureState{};
    return state;
}

CameraScreenState finished(CameraScreenState state)
{
    // A late completion in another state must not end a capture that is running.
    if (state.capture.kind == CaptureKind::finishing)
        state.capture = {};
    return state;
}

} // namespace camera_screen
