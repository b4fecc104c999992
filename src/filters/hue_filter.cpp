#include "filters/hue_filter.h"

#include <cmath>

#include <opencv2/core.hpp>

bool HueFilter::isNeutralValue(double degrees) const
{
    return std::fmod(degrees, 360.0) == 0.0;
}

// Runs on the processing thread.
PointOperation HueFilter::operation() const
{
    // R, G, B to Y, I, Q (NTSC) and back; the rotation acts on I and Q.
    const cv::Matx33d toYiq(0.299, 0.587, 0.114, 0.595716, -0.274453, -0.321263, 0.211456,
                            -0.522591, 0.311135);
    const double angle = -std::fmod(frozenValue(), 360.0) * M_PI / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const cv::Matx33d turn(1, 0, 0, 0, c, -s, 0, s, c);
    const cv::Matx33d rgb = toYiq.inv() * turn * toYiq;
    // The same matrix on B, G, R: reverse the order of rows and columns.
    cv::Matx33f bgr;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            bgr(row, col) = float(rgb(2 - row, 2 - col));
    return PointOperation::colourMatrix(bgr);
}
