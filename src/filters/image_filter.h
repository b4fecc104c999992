#pragma once

#include <opencv2/core/mat.hpp>

#include "filters/image_consumer.h"
#include "filters/image_output.h"

// A per-picture operation in a chain: takes a picture, hands its result to its targets.
// Parameters are set on the main thread and read by the next picture. At its neutral setting a
// filter hands the picture on untouched, at no cost.
class ImageFilter : public ImageOutput, public ImageConsumer {
public:
    // Runs on the processing thread: process() unless neutral, then the targets.
    void newFrame(const cv::Mat &frame, double seconds) override;

    // True when the current parameters leave every picture unchanged, bit for bit.
    virtual bool isNeutral() const = 0;

    // Runs on the processing thread. Writes the filtered `src` (CV_8UC4) into `dst`, which may be
    // reused from the previous call; `dst` never aliases `src`.
    virtual void process(const cv::Mat &src, cv::Mat &dst) = 0;

private:
    cv::Mat output_; // processing thread only: reused result buffer
};
