/*
 * Turns elapsed seconds into clock text: both formatters first reduce the input to a non-negative
 * whole count, then split it by integer division.
 */
#include "media/utiles.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// Whole seconds of `seconds`, truncated; 0 for negative or non-finite input, the largest
// 64-bit count beyond that range.
std::int64_t wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0)
        return 0;
    // The bound lies just below 2^63, since converting a larger double would be undefined.
    if (seconds >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(seconds);
}

} // namespace

std::string Utiles::formatShortDuration(double seconds)
{
    const std::int64_t t = wholeSeconds(seconds);
    const std::int64_t minutes = t / 60;
    char text[48];
    // 3725.9 s gives t = 3725 and minutes = 62, so "62:05".
    std::snprintf(text, sizeof text, "%02lld:%02lld", (long long)minutes,
                  (long long)(t - 60 * minutes));
    return text;
}

std::string Utiles::formatLongDuration(double seconds)
{
    const std::int64_t t = wholeSeconds(seconds);
    const std::int64_t minutes = t / 60;
    char text[64];
    // 3725 s gives 1, 62 % 60 = 2 and 3725 - 3720 = 5, so "01:02:05".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", (long long)(t / 3600),
                  (long long)(minutes % 60), (long long)(t - 60 * minutes));
    return text;
}
