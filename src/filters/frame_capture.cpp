/*
 * Fills a one-picture slot; take() empties it, after which the next frame is kept.
 */
#include "filters/frame_capture.h"

// Runs on the processing thread.
void FrameCapture::newFrame(const cv::Mat &frame, double seconds)
{
    (void)seconds;
    std::lock_guard lock(mutex_);
    // A deep copy, because filters reuse their output buffers.
    if (!frame_)
        frame_ = frame.clone();
}

std::optional<cv::Mat> FrameCapture::take()
{
    std::lock_guard lock(mutex_);
    return std::exchange(frame_, std::nullopt);
}
