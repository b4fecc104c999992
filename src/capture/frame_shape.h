#pragma once

#include <opencv2/core/types.hpp>

#include "capture/session_preset.h"
#include "platform/orientation.h"

// What frame size to ask a camera for. Both engines, in the app and in the command-line tool,
// follow one rule for the frames they work on:
//
//   A frame is the camera's whole picture, upright by the sensor's mounting rotation, never cut
//   or scaled to the window's (or the interface's) shape.
//
// So a camera is asked for the session preset's size, and what it gives is kept as it comes: a
// webcam's landscape 1280 x 720 stays 1280 x 720 on the portrait camera screen. A camera that
// films the scene upright in any shape (the synthetic scene, which stands in for a phone camera
// held upright) is asked for the preset's size turned to the interface's shape: portrait for a
// portrait interface (upright or upside down), landscape otherwise.
//
// Why: a cut to the interface's shape kept only a strip of what a camera sees (the middle
// 608 x 1080 of a 1920 x 1080 webcam). The window decides only how a picture is shown: live
// views fit it whole into their area, with bars where the shapes differ, and photographs,
// exposure videos and movies keep what was filmed. The square mode cuts an exact square of side
// min(width, height) from each picture, whatever its size.
cv::Size askedFrameSize(SessionPreset preset, InterfaceOrientation orientation, bool filmsAnyShape);
