#pragma once

#include <opencv2/core/matx.hpp>

#include "filters/filter_parameters.h"
#include "filters/fusable_filter.h"

// An affine transform of the picture about its centre: the picture point p (in pixels from the
// centre) moves to L · p + (tx · width, ty · height) for the transform [L | (tx, ty)]; each
// output pixel samples the input bilinearly (weights in 1/128), the picture's edge pixels
// repeating up to its border, and places no picture point reaches are opaque black. The output
// has the input's size. The identity is neutral; a zoom is a scale (s, s).
class TransformFilter : public FusableFilter {
public:
    TransformFilter();

    // Rows (a, b, tx) and (c, d, ty).
    void setAffineTransform(const cv::Matx23d &transform);
    cv::Matx23d affineTransform() const { return transform_.get(); }
    // A scale about the centre: a zoom by `sx` across and `sy` down.
    void setScale(double sx, double sy) { setAffineTransform(cv::Matx23d(sx, 0, 0, 0, sy, 0)); }

    bool isNeutral() const override;
    // Runs on the processing thread.
    void freezeParameters() override { transform_.freeze(); }
    // Runs on the processing thread.
    bool isFrozenNeutral() const override;

    cv::Rect inputRegion(const cv::Rect &outputRegion, cv::Size inputSize) const override;
    void processRegion(const cv::Mat &src, const cv::Rect &srcRegion, cv::Size inputSize,
                       const cv::Rect &outputRegion, cv::Mat &dst) override;

private:
    FilterParameters<cv::Matx23d> transform_;
};
