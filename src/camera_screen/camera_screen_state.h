#pragma once

#include <optional>
#include <string>

#include "camera_screen/camera_mode.h"

// The camera screen's state as one value, and its transitions as functions of it. Everything a
// face of the screen shows (which panel is open, which shutter is on, what may be swiped) is
// derived from this value; nothing here knows of outlets, engines or timers, so every
// transition is tested as a table of cases.

// The panel of choices that opens below the top controls; at most one is open.
enum class CameraPanel {
    none,
    presets,      // the night-vision sensitivity presets
    selfTimer,    // the self-timer durations
    exposureTime, // the long-exposure durations
};

// Which engine has the camera.
enum class CameraHolder {
    nightVision,  // the night-vision pipeline
    longExposure, // the long-exposure engine
    switching,    // it passes from one to the other, or none has taken it yet
};

// What the shutter is doing.
enum class CaptureKind {
    idle,
    countdown, // a self-timer runs; seconds = what is left
    exposing,  // a long exposure gathers light; seconds = left when timed, else run so far
    recording, // a movie or an exposure video records; seconds = recorded so far
    finishing, // a movie just stopped is being finished; no new one may start
};

struct CaptureState {
    CaptureKind kind = CaptureKind::idle;
    int seconds = 0;
    // exposing: a chosen duration ends the exposure (else the user does).
    bool timed = false;
    // The seconds a countdown or a timed exposure started with; 0 for the others.
    int total = 0;

    bool operator==(const CaptureState &) const = default;
};

// What a mode is made of: the engine that serves it and the panels its top controls open.
struct CameraModeTraits {
    CameraHolder engine;
    bool presets;      // the sensitivity presets and the colour/green choice
    bool selfTimer;    // a self-timer before photographs
    bool exposureTime; // a chosen exposure duration
};

struct CameraScreenState {
    CameraMode mode = CameraMode::longExp;
    CameraHolder holder = CameraHolder::switching;
    CameraPanel openPanel = CameraPanel::none;
    CaptureState capture;
    // Why the camera does not film, as the user reads it; empty while it films.
    std::string failure;

    bool operator==(const CameraScreenState &) const = default;
};

namespace camera_screen {

// The row of `mode` in the table of modes.
CameraModeTraits traitsOf(CameraMode mode);

// Whether `mode`'s top controls open `panel` (none is always "offered").
bool offersPanel(CameraMode mode, CameraPanel panel);

// Opens `panel`, closing any other, or closes it when it is open. A panel the mode does not
// offer stays closed.
CameraScreenState togglePanel(CameraScreenState state, CameraPanel panel);

// Closes the open panel.
CameraScreenState closePanel(CameraScreenState state);

// Whether a swipe may change the mode now: not while a countdown, an exposure or a recording
// runs (the capture belongs to the mode's engine and chain).
bool canChangeMode(const CameraScreenState &state);

// The mode one step along the strip (+1 next, -1 previous); none past either end.
std::optional<CameraMode> neighbour(CameraMode mode, int step);

// Moves to `to`: the panels close, and the camera is switching when `to` is served by the other
// engine. Refused (the state unchanged) while canChangeMode() is false.
CameraScreenState changeMode(CameraScreenState state, CameraMode to);

// `holder` has taken the camera (and filming clears an earlier failure when it is `mode`'s).
CameraScreenState cameraTaken(CameraScreenState state, CameraHolder holder);

// The camera failed: `why` is shown; a countdown, an exposure or a recording is over.
CameraScreenState cameraFailed(CameraScreenState state, std::string why);

// --- captures ---
// A self-timer of `seconds` starts (idle only; 0 seconds starts nothing).
CameraScreenState startCountdown(CameraScreenState state, int seconds);
// An exposure starts: timed by `seconds` when > 0, else open (idle only).
CameraScreenState startExposure(CameraScreenState state, int seconds);
// A recording starts (idle only).
CameraScreenState startRecording(CameraScreenState state);
// One second passed: countdowns and timed exposures count down (to 0 at most), open exposures
// and recordings count up.
CameraScreenState tick(CameraScreenState state);
// The countdown, the exposure or the recording ends; with `finishing`, a movie is being
// finished meanwhile.
CameraScreenState endCapture(CameraScreenState state, bool finishing = false);
// What was being finished is done.
CameraScreenState finished(CameraScreenState state);

} // namespace camera_screen
