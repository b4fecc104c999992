#pragma once

#include <cstdint>

// A time as a fraction: value / timescale seconds, the form in which devices state exposure
// durations (1/24 s is {1, 24}).
struct RationalTime {
    std::int64_t value = 0;
    std::int32_t timescale = 1;

    // The time of `value` / `timescale` seconds.
    static RationalTime make(std::int64_t value, std::int32_t timescale)
    {
        return RationalTime{value, timescale};
    }

    // In seconds; 0 for a time scale that is not positive.
    double seconds() const { return timescale > 0 ? double(value) / double(timescale) : 0.0; }

    bool operator==(const RationalTime &) const = default;
};
