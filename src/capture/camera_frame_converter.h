#pragma once

#include <opencv2/core/mat.hpp>

#include <string>

#include "capture/camera_frame.h"

// Turns camera frames of any CameraPixelFormat into 8-bit B, G, R, A pictures (CV_8UC4, alpha
// 255), upright by a FrameTurn, in one pass where the format allows: OpenCV's colour conversions
// for the Y, U, V and R, G, B formats, our JPEG decoder for MJPEG. Y, U, V frames in BT.601
// limited range (what cameras send) take OpenCV's conversions directly; those whose format
// states another standard or full range take a slower path through a full-resolution Y, U, V
// picture and the standard's matrix (YuvWeights' factors).
//
// The output and the scratch pictures are reused from frame to frame. One converter serves one
// thread at a time.
class CameraFrameConverter {
public:
    // Converts `frame` into `bgra`, turned by `turn`. A JPEG frame is taken at the size it
    // decodes to. False, with `error`, when the frame cannot be converted: its planes are too
    // small for its size, its JPEG does not decode, a 4:2:0 frame has an odd width or height.
    bool toBgra(const CameraFrame &frame, FrameTurn turn, cv::Mat &bgra, std::string &error);

private:
    // The conversion without the turn.
    bool convert(const CameraFrame &frame, cv::Mat &bgra, std::string &error);
    // Y, U, V frames of another standard than BT.601 limited range.
    void convertWithMatrix(const CameraFrame &frame, cv::Mat &bgra);

    cv::Mat unturned_; // the picture before it is turned
    cv::Mat packed_;   // I420 planes packed one after the other, as OpenCV takes them
    // The path of other colour standards: the planes, the colour planes at full resolution, the
    // Y, U, V picture and its B, G, R.
    cv::Mat y_, u_, v_, uFull_, vFull_, yuv_, bgr_;
};
