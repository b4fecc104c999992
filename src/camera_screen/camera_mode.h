#pragma once

// The camera screen's modes in the order of its mode strip; a swipe moves one step along it.
// The raw values are the mode buttons' tags.
enum class CameraMode : int {
    video = 0,    // night-vision movie
    photo = 1,    // night-vision photograph
    square = 2,   // night-vision photograph, square crop
    longExp = 3,  // long-exposure photograph
    expVideo = 4, // long-exposure video
    night = 5,    // low-light stack: aligned frames averaged into a clean photograph
};

constexpr CameraMode kFirstCameraMode = CameraMode::video;
constexpr CameraMode kLastCameraMode = CameraMode::night;

// The long-exposure engine serves the mode (else the night-vision pipeline does).
constexpr bool isExposureMode(CameraMode mode)
{
    return mode == CameraMode::longExp || mode == CameraMode::expVideo ||
           mode == CameraMode::night;
}

// The mode's shutter starts and ends a still exposure of the long-exposure engine: light trails
// (LONG EXP) or the low-light stack (NIGHT).
constexpr bool isStillExposureMode(CameraMode mode)
{
    return mode == CameraMode::longExp || mode == CameraMode::night;
}
