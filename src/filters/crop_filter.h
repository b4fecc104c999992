#pragma once

#include <opencv2/core/types.hpp>

#include "filters/filter_parameters.h"
#include "filters/fusable_filter.h"

// Cuts the picture down to a region: either given in fractions of its size, origin at the top
// left (edges rounded to the nearest pixel), or, in square mode, the top-left square of side
// min(width, height), which is the top of a portrait picture and the left of a landscape one,
// exact whatever the picture's size. The output has the region's size in pixels. The whole
// picture, (0, 0, 1, 1) out of square mode, is neutral. In a running chain the cut is a view,
// never a copy.
class CropFilter : public FusableFilter {
public:
    CropFilter();

    // Clamped into the picture; a region without area, or with a non-finite value, is ignored.
    // The fractions apply only out of square mode.
    void setCropRegion(const cv::Rect2d &region);
    cv::Rect2d cropRegion() const { return region_.get().fractions; }

    // On: every picture is cut to its top-left square; off: to the fractional region.
    void setSquare(bool square);
    bool isSquare() const { return region_.get().square; }

    // The pixels `region` keeps of a picture of `size`: at least one.
    static cv::Rect pixelRegion(const cv::Rect2d &region, cv::Size size);
    // The top-left square of a picture of `size`: (0, 0, s, s) with s = min(width, height).
    static cv::Rect squareRegion(cv::Size size);

    bool isNeutral() const override;
    // Runs on the processing thread.
    void freezeParameters() override { region_.freeze(); }
    // Runs on the processing thread.
    bool isFrozenNeutral() const override;

    cv::Size outputSize(cv::Size inputSize) const override;
    cv::Rect inputRegion(const cv::Rect &outputRegion, cv::Size inputSize) const override;
    void processRegion(const cv::Mat &src, const cv::Rect &srcRegion, cv::Size inputSize,
                       const cv::Rect &outputRegion, cv::Mat &dst) override;
    bool selectsRegion() const override { return true; }

private:
    struct Region {
        cv::Rect2d fractions;
        bool square = false;
        bool operator==(const Region &) const = default;
        // The pixels kept of a picture of `size`.
        cv::Rect in(cv::Size size) const;
        bool isWhole() const;
    };

    FilterParameters<Region> region_;
};
