/*
 * Builds the colour matrix that blends each channel with the pixel's luminance by the frozen
 * saturation value.
 */
#include "filters/saturation_filter.h"

// Runs on the processing thread.
PointOperation SaturationFilter::operation() const
{
    const double s = frozenValue();
    const double grey[3] = {(1.0 - s) * PointOperation::kLumaB, (1.0 - s) * PointOperation::kLumaG,
                            (1.0 - s) * PointOperation::kLumaR};
    cv::Matx33f m;
    // Each row sums to 1, so greys stay put; s = 0 makes all three rows the luminance weights.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m(row, col) = float(grey[col] + (row == col ? s : 0.0));
    return PointOperation::colourMatrix(m);
}
