#pragma once

#include <opencv2/core/mat.hpp>

#include "mediaio/yuv_frame.h"

// Receives the frames of a VideoCamera.
class VideoCameraDelegate {
public:
    virtual ~VideoCameraDelegate() = default;

    // Runs on the camera's delivery thread, one frame at a time. `image` is an 8-bit B, G, R, A
    // frame; the matrix left in it afterwards is shown as the preview.
    virtual void processImage(cv::Mat &image) = 0;

    // Runs on the camera's delivery thread, for a frame the camera has as Y, U, V planes (a
    // decoded video) when nothing else needs its B, G, R, A pixels first. A delegate that works
    // on the planes does so, leaves the matrix to show as the preview in `image` and returns
    // true; `frame` is valid for the call only. False (the default): nothing was done, and the
    // camera converts the frame and hands it to processImage().
    virtual bool processPlanarImage(const YuvFrame &frame, cv::Mat &image)
    {
        (void)frame;
        (void)image;
        return false;
    }

    // Runs on the delivery thread after a finite input (a video file) delivered its last frame.
    virtual void inputFinished() {}
};
