#pragma once

#include <optional>

#include <opencv2/core/mat.hpp>

#include "filters/image_filter.h"
#include "filters/point_operation.h"

// A filter that can compute any rectangle of its output from the matching part of its input,
// so that a FilterGroup computes only what the end of its chain keeps (a crop) and runs
// neighbouring per-pixel filters in one pass. Parameters are read once per picture:
// freezeParameters() copies them, and every call below uses that copy until the next freeze.
class FusableFilter : public ImageFilter {
public:
    // Runs on the processing thread: freezes the parameters, then process() unless neutral,
    // then the targets. A picture that cannot be filtered is dropped with a line in the log.
    void newFrame(const cv::Mat &frame, double seconds) override;
    // Runs on the processing thread (or any one thread while no pictures flow).
    void process(const cv::Mat &src, cv::Mat &dst) override;

    // Runs on the processing thread: takes the current parameters for the next picture.
    virtual void freezeParameters() = 0;
    // Runs on the processing thread: true when the frozen parameters change nothing.
    virtual bool isFrozenNeutral() const = 0;

    // Runs on the processing thread. Size of the output for an input of `inputSize`.
    virtual cv::Size outputSize(cv::Size inputSize) const { return inputSize; }
    // Runs on the processing thread. The part of an input of `inputSize` that computing
    // `outputRegion` of the output reads; always inside the input and never empty.
    virtual cv::Rect inputRegion(const cv::Rect &outputRegion, cv::Size inputSize) const
    {
        (void)inputSize;
        return outputRegion;
    }
    // Runs on the processing thread. Writes `outputRegion` of the output into `dst`
    // (reallocated to the region's size when needed) from `src`, which holds the part `srcRegion`
    // of an input of `inputSize`; `srcRegion` contains inputRegion(outputRegion). A group may
    // call this on several threads at once, for different regions of one picture.
    virtual void processRegion(const cv::Mat &src, const cv::Rect &srcRegion, cv::Size inputSize,
                               const cv::Rect &outputRegion, cv::Mat &dst) = 0;

    // Runs on the processing thread. A per-pixel filter's work, for running it in one pass with
    // its neighbours; nothing for the others.
    virtual std::optional<PointOperation> pointOperation() const { return std::nullopt; }
    // Runs on the processing thread. True when the output is inputRegion() of the input,
    // unchanged (a crop): the group then hands on a view of the input instead of a copy.
    virtual bool selectsRegion() const { return false; }

private:
    cv::Mat output_; // processing thread only: reused result buffer
};
