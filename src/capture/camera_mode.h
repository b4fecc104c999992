#pragma once

#include <opencv2/core/types.hpp>

#include <optional>
#include <vector>

#include "capture/camera_frame.h"

// What a camera offers in one of its pixel formats: frames of one size or of any size in a
// range, at the rates it lists or at any rate in a range, or at rates it does not state.
struct OfferedCameraMode {
    CameraPixelFormat format = CameraPixelFormat::YUY2;
    cv::Size minSize; // the same as maxSize for a single size
    cv::Size maxSize;
    std::vector<double> rates; // frames per second it lists; empty: the range below
    double minRate = 0.0;      // both 0: the camera does not state its rates
    double maxRate = 0.0;

    // Whether it gives frames of `size`.
    bool offers(cv::Size size) const;
    // Its highest rate; 0 when unstated.
    double highestRate() const;
};

// The mode a camera is asked for.
struct CameraMode {
    CameraPixelFormat format = CameraPixelFormat::YUY2;
    cv::Size size;
    double rate = 0.0; // frames per second; 0: the camera's own (it does not state its rates)

    friend bool operator==(const CameraMode &, const CameraMode &) = default;
};

// The largest frames a camera is asked for when the asked size is not offered: 4K UHD, which the
// engines still fold within a frame's time.
inline const cv::Size kLargestChosenFrame{3840, 2160};
// Rates below this are not fluid.
inline constexpr double kFluidRate = 24.0;

// The camera's best mode for frames of `size` at `rate` frames per second:
// - the asked size where it is offered,
// - else the largest offered size within kLargestChosenFrame at a fluid rate (at least
//   kFluidRate, or the asked rate when that is lower; a mode whose rates are unstated counts),
// - else the largest offered size.
// Among modes of the same size, those that reach the asked rate come first, then higher rates,
// then the formats cheaper to deliver (CameraPixelFormat's order: 4:2:0 planes, which the
// long-exposure engine folds without conversion, before packed formats, JPEG last). The rate is
// the asked one where the mode allows it, else the lowest listed above it, else the highest;
// 0 for modes that do not state theirs. None when nothing is offered.
std::optional<CameraMode> chooseCameraMode(const std::vector<OfferedCameraMode> &offered,
                                           cv::Size size, double rate);
