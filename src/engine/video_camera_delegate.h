#pragma once

namespace cv {
class Mat;
}

// Receives the frames of a VideoCamera.
class VideoCameraDelegate {
public:
    virtual ~VideoCameraDelegate() = default;

    // Runs on the camera's delivery thread, one frame at a time. `image` is an 8-bit B, G, R, A
    // frame; the matrix left in it afterwards is shown as the preview.
    virtual void processImage(cv::Mat &image) = 0;

    // Runs on the delivery thread after a finite input (a video file) delivered its last frame.
    virtual void inputFinished() {}
};
