#pragma once

#include <memory>
#include <vector>

#include "filters/brightness_filter.h"
#include "filters/contrast_filter.h"
#include "filters/crop_filter.h"
#include "filters/exposure_filter.h"
#include "filters/filter_group.h"
#include "filters/gamma_filter.h"
#include "filters/hue_filter.h"
#include "filters/monochrome_filter.h"
#include "filters/saturation_filter.h"
#include "filters/sharpen_filter.h"
#include "filters/transform_filter.h"

// The chains the camera and the editor build, connected filter to filter and grouped.
// Active chains use the values of the performance targets: sharpen 0.5, zoom 1.5,
// saturation 1.3, exposure 0.7, gamma 1.2; the square is the left min(w, h) square of a landscape
// picture, as the camera's square mode cuts it.
class CameraChain {
public:
    enum class Kind {
        NeutralColour,       // the colour chain as built: sharpen, transform, saturation, exposure
        NeutralColourSquare, // the same with the square crop
        Colour,              // the colour chain, every value away from neutral
        Green,               // monochrome and gamma in front, every value away from neutral
        GreenSquare,         // the same with the square crop
        Editor,              // brightness 0.2, contrast 1.4, saturation 1.3, hue 30°
    };

    explicit CameraChain(Kind kind)
    {
        const bool active = kind != Kind::NeutralColour && kind != Kind::NeutralColourSquare;
        if (kind == Kind::Editor) {
            add<BrightnessFilter>().setBrightness(0.2);
            add<ContrastFilter>().setContrast(1.4);
            add<SaturationFilter>().setSaturation(1.3);
            add<HueFilter>().setHue(30.0);
        } else {
            if (kind == Kind::Green || kind == Kind::GreenSquare) {
                add<MonochromeFilter>().setColor(0.0, 1.0, 0.0, 1.0);
                add<GammaFilter>().setGamma(1.2);
            }
            add<SharpenFilter>().setSharpness(active ? 0.5 : 0.0);
            add<TransformFilter>().setScale(active ? 1.5 : 1.0, active ? 1.5 : 1.0);
            add<SaturationFilter>().setSaturation(active ? 1.3 : 1.0);
            add<ExposureFilter>().setExposure(active ? 0.7 : 0.0);
            if (kind == Kind::GreenSquare || kind == Kind::NeutralColourSquare)
                add<CropFilter>().setSquare(true);
        }
        group.setInitialFilters({filters_.front().get()});
        group.setTerminalFilter(filters_.back().get());
    }

    ImageFilter &first() { return *filters_.front(); }
    ImageFilter &last() { return *filters_.back(); }

private:
    template <typename Filter> Filter &add()
    {
        auto filter = std::make_unique<Filter>();
        Filter &added = *filter;
        if (!filters_.empty())
            filters_.back()->addTarget(&added);
        filters_.push_back(std::move(filter));
        return added;
    }

    std::vector<std::unique_ptr<ImageFilter>> filters_;

public:
    FilterGroup group; // after the filters: goes first
};
