#pragma once

// Internal to the street scene's files: its measures, colours and small helpers.

#include <opencv2/core/matx.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "synthetic/scene_geometry.h"
#include "synthetic/scene_painting.h"

namespace street_design {

// The painting helpers both files use, by their short names.
using scene_geometry::Box;
using scene_geometry::kFar;
using scene_painting::Glow;
using scene_painting::hash;
using scene_painting::mix;
using scene_painting::smoothstep;
using scene_painting::times;
using scene_painting::unit;

inline constexpr double kEyeHeight = 9.0;      // a footbridge over the highway
inline constexpr double kDeckHeight = 7.5;     // the bridge's deck, 1.5 m below the eye
inline constexpr double kLampHeight = 12.0;    // lamp heads
inline constexpr double kLampSpacing = 45.0;   // metres between lamp posts
inline constexpr double kLampPower = 110.0;    // candela-like: irradiance = power · cos / distance²
inline constexpr double kFarthest = 900.0;     // where traffic appears and disappears
inline constexpr double kTrafficCycle = 240.0; // seconds after which the traffic repeats
inline constexpr double kShutter = 1.0 / 30.0; // exposure of one frame: moving lights smear this long
inline constexpr double kPi = 3.14159265358979323846;

// The bridge's parapet across the view: a capping rail on posts with slim balusters between,
// its face this far ahead of the camera.
inline constexpr double kParapetZ = 2.2;
inline constexpr double kRailTop = kDeckHeight + 1.15, kRailHeight = 0.05, kRailDepth = 0.06;
inline constexpr double kPostPitch = 2.0, kPostWidth = 0.08;
inline constexpr double kBarPitch = 0.15, kBarWidth = 0.018;
// The phone's torch beside the lens: candela-like, as kLampPower.
inline constexpr double kTorchPower = 5.5;
inline constexpr int kTile = 32; // pixels: the still painting finds candidate objects per tile

inline const cv::Vec3f kSodium(0.16f, 0.52f, 1.0f);
inline const cv::Vec3f kTorchWhite(0.9f, 0.95f, 1.0f);
inline const cv::Vec3f kSteel(0.30f, 0.29f, 0.27f); // the parapet's grey paint
inline const cv::Vec3f kSkyAmbient(0.012f, 0.011f, 0.012f);
inline const cv::Vec3f kWarmWindow(0.16f, 0.50f, 1.0f);
inline const cv::Vec3f kWhiteWindow(0.85f, 0.92f, 1.0f);
inline const cv::Vec3f kCoolWindow(1.0f, 0.93f, 0.80f);
inline const cv::Vec3f kTvWindow(1.0f, 0.70f, 0.45f);
inline const cv::Vec3f kTailLight(0.10f, 0.10f, 1.0f);
inline const cv::Vec3f kAmber(0.05f, 0.55f, 1.0f);
inline const cv::Vec3f kBeaconRed(0.12f, 0.12f, 1.0f);

// Smooth value noise from a 256 × 256 lattice of random values, summed over octaves: clouds.
inline double fractalNoise(const std::vector<float> &lattice, double x, double y)
{
    double sum = 0.0, weight = 0.5, total = 0.0;
    for (int octave = 0; octave < 4; ++octave) {
        const double fx = std::floor(x), fy = std::floor(y);
        const double tx = x - fx, ty = y - fy;
        const auto ix = static_cast<std::int64_t>(fx) + 61 * octave,
                   iy = static_cast<std::int64_t>(fy);
        const auto at = [&](std::int64_t i, std::int64_t j) {
            return static_cast<double>(
                lattice[static_cast<std::size_t>((j & 255) * 256 + (i & 255))]);
        };
        const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
        const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
        const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
        sum += weight * (top + (bottom - top) * sy);
        total += weight;
        weight *= 0.5;
        x *= 2.03;
        y *= 2.11;
    }
    return sum / total;
}

// Share of [t, t + kShutter] during which a light flashing for `length` every `period`
// seconds (starting at `phase`) is on.
inline double flashShare(double t, double period, double phase, double length)
{
    const double start = std::floor((t - phase) / period) * period + phase;
    double on = 0.0;
    for (double flash = start; flash < t + kShutter; flash += period)
        on += std::max(0.0, std::min(flash + length, t + kShutter) - std::max(flash, t));
    return std::min(1.0, on / kShutter);
}

} // namespace street_design
