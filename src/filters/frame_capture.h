#pragma once

#include <mutex>
#include <optional>

#include <opencv2/core/mat.hpp>

#include "filters/image_consumer.h"

// Keeps a copy of the first picture it is given, for a caller that wants one picture out of a
// chain (add it as a target, run the picture through, take it, remove it).
class FrameCapture : public ImageConsumer {
public:
    // Runs on the processing thread: copies the picture unless one is already kept.
    void newFrame(const cv::Mat &frame, double seconds) override;

    // Any thread: the kept picture, if one came; the capture is empty afterwards.
    std::optional<cv::Mat> take();

private:
    std::mutex mutex_; // guards frame_
    std::optional<cv::Mat> frame_;
};
