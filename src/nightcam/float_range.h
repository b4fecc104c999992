#pragma once

// A range of 32-bit values, such as a device's ISO range.
struct FloatRange {
    float low = 0.0f;
    float high = 0.0f;

    bool operator==(const FloatRange &) const = default;
};
