/*
 * Expresses the tint as one 3x3 matrix: the tinted luminance blended with the identity by the
 * intensity. Setters update the parameters, while operation() reads the frozen ones.
 */
#include "filters/monochrome_filter.h"

#include <cmath>

namespace {

bool isFinite(const MonochromeFilter::Color &c)
{
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) &&
           std::isfinite(c.alpha);
}

} // namespace

// The default tint is a warm sepia.
MonochromeFilter::MonochromeFilter() : parameters_({{0.6, 0.45, 0.3, 1.0}, 1.0})
{
}

void MonochromeFilter::setColor(const Color &color)
{
    // One NaN or infinite component rejects the whole colour, and the previous one stays.
    if (!isFinite(color))
        return;
    parameters_.update([&](Parameters &p) { p.color = color; });
}

void MonochromeFilter::setIntensity(double intensity)
{
    if (!std::isfinite(intensity))
        return;
    parameters_.update([&](Parameters &p) { p.intensity = intensity; });
}

// Runs on the processing thread.
PointOperation MonochromeFilter::operation() const
{
    const Parameters &p = parameters_.frozen();
    const double tint[3] = {p.color.blue, p.color.green, p.color.red};
    const double luma[3] = {PointOperation::kLumaB, PointOperation::kLumaG, PointOperation::kLumaR};
    // Rows are output and columns input channels, both in B, G, R order. With the default tint at
    // intensity 0.5, red to red is 0.5 · 0.6 · 0.2125 + 0.5, about 0.564.
    cv::Matx33f m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m(row, col) =
                float(p.intensity * tint[row] * luma[col] + (row == col ? 1.0 - p.intensity : 0.0));
    return PointOperation::colourMatrix(m);
}
