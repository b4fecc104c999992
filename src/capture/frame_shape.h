#pragma once

#include <opencv2/core/types.hpp>

#include "capture/session_preset.h"
#include "platform/orientation.h"

// The shape of the camera frames that both engines work on. One rule, so that the long-exposure
// engine and the night-vision chain see the same picture of the same camera:
//
//   A frame has the shape of the interface it is shown in: the session preset's size, turned to
//   portrait for a portrait interface (upright or upside down), landscape otherwise. A camera
//   that films the scene upright in any shape (the synthetic scene) is asked for exactly that. A
//   sensor films its own landscape frames whatever is asked; a frame of the other shape is cut to
//   the wanted proportions around its middle (what a filling preview shows), never scaled or
//   turned. A square frame, or one of the right shape, passes whole.
//
// Why: the camera screen is portrait. The night-vision square crop keeps the top 0.5625 (0.55
// at 1920 x 1080) of a portrait picture's height, which is square only on a picture of the
// preset's portrait proportions; the long-exposure engine turns its portrait pictures a quarter
// for a device held in landscape, so photographs and exposure videos come out upright only when
// the frames are portrait to begin with. A cut keeps every pixel's scale, so a webcam's middle
// looks the same in both engines, at the cost of its sides.
struct FrameShape {
    cv::Size asked;  // the frame size asked of the camera
    cv::Size wanted; // the proportions of the frames handed on
};

// The shape for `preset` in an interface of `orientation`, on a camera that films any shape
// upright (`filmsAnyShape`) or only its own landscape frames.
FrameShape frameShapeFor(SessionPreset preset, InterfaceOrientation orientation,
                         bool filmsAnyShape);

// The part of a frame of size `frame` that is handed on for `wanted`: the whole frame when it is
// square or has wanted's orientation, else the largest centred window of wanted's proportions.
cv::Rect frameWindow(cv::Size frame, cv::Size wanted);
