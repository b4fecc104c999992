#pragma once

#include "filters/fusable_filter.h"
#include "filters/single_value_filter.h"

// Sharpening by a 3 × 3 unsharp mask: each colour channel c becomes
// c · (1 + 4s) − s · (up + down + left + right), that is c + 4s · (c − mean of its four
// neighbours), for sharpness s; the picture's edge pixels repeat outwards, alpha stays.
class SharpenFilter : public SingleValueFilter<FusableFilter> {
public:
    static constexpr double kMinSharpness = -4.0, kMaxSharpness = 4.0;

    SharpenFilter() : SingleValueFilter(0.0) {}

    // −4.0 (blur) to 4.0 (sharpen), clamped to that range; 0.0 is neutral.
    void setSharpness(double sharpness);
    double sharpness() const { return value(); }

    cv::Rect inputRegion(const cv::Rect &outputRegion, cv::Size inputSize) const override;
    void processRegion(const cv::Mat &src, const cv::Rect &srcRegion, cv::Size inputSize,
                       const cv::Rect &outputRegion, cv::Mat &dst) override;
};
