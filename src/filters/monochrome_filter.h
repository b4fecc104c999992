#pragma once

#include "filters/filter_parameters.h"
#include "filters/point_filter.h"

// Monochrome with a tint: each pixel becomes its luminance Y = 0.2125 R + 0.7154 G + 0.0721 B
// times the tint colour, mixed with the original by the intensity:
// c' = (1 − intensity) · c + intensity · Y · tint_c. Alpha stays as it is.
class MonochromeFilter : public PointFilter {
public:
    // Red, green, blue and alpha, each 0.0 to 1.0. The alpha is kept for callers; the picture's
    // own alpha passes unchanged.
    struct Color {
        double red, green, blue, alpha;
        bool operator==(const Color &) const = default;
    };

    MonochromeFilter();

    void setColor(const Color &color);
    void setColor(double red, double green, double blue, double alpha)
    {
        setColor(Color{red, green, blue, alpha});
    }
    Color color() const { return parameters_.get().color; }
    // 0.0 (the original picture, neutral) to 1.0 (fully tinted, the default).
    void setIntensity(double intensity);
    double intensity() const { return parameters_.get().intensity; }

    bool isNeutral() const override { return parameters_.get().intensity == 0.0; }
    // Runs on the processing thread.
    void freezeParameters() override { parameters_.freeze(); }
    // Runs on the processing thread.
    bool isFrozenNeutral() const override { return parameters_.frozen().intensity == 0.0; }

protected:
    PointOperation operation() const override;

private:
    struct Parameters {
        Color color;
        double intensity;
        bool operator==(const Parameters &) const = default;
    };

    FilterParameters<Parameters> parameters_;
};
