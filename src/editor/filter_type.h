#pragma once

#include <array>

// The editor's four adjustments. The number is also the tag of the button that selects it.
enum class FilterType { Brightness = 0, Contrast = 1, Saturation = 2, Hue = 3 };

constexpr std::array<FilterType, 4> kFilterTypes = {FilterType::Brightness, FilterType::Contrast,
                                                    FilterType::Saturation, FilterType::Hue};

// A slider's range for an adjustment and its neutral value: the one a new filter starts with,
// that shows when nothing was set and that reset brings back.
struct FilterRange {
    float minimum;
    float maximum;
    float neutral;
};

constexpr FilterRange filterRange(FilterType type)
{
    switch (type) {
    case FilterType::Brightness:
        return {-1.0f, 1.0f, 0.0f};
    case FilterType::Contrast:
        return {0.0f, 4.0f, 1.0f};
    case FilterType::Saturation:
        return {0.0f, 2.0f, 1.0f};
    case FilterType::Hue:
        return {-180.0f, 180.0f, 0.0f};
    }
    return {0.0f, 1.0f, 0.0f};
}
