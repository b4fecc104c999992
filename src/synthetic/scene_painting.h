#pragma once

#include <opencv2/core/mat.hpp>

#include <algorithm>
#include <cstdint>

// Painting helpers shared by the synthetic night scenes. Radiance images are CV_32FC3 (B, G, R)
// in linear light; frames are 8-bit B, G, R, A. They run on the delivery thread of the source
// that renders the scene.
namespace scene_painting {

// 0 below e0, 1 above e1, a smooth step between.
inline double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// a at t = 0, b at t = 1.
inline cv::Vec3f mix(const cv::Vec3f &a, const cv::Vec3f &b, double t)
{
    return a * static_cast<float>(1.0 - t) + b * static_cast<float>(t);
}

// Channel by channel: a colour lit by a light.
inline cv::Vec3f times(const cv::Vec3f &a, const cv::Vec3f &b)
{
    return {a[0] * b[0], a[1] * b[1], a[2] * b[2]};
}

// Deterministic random numbers: the same arguments give the same number on every machine.
std::uint64_t hash(std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0, std::uint64_t d = 0);
// Uniform in [0, 1).
double unit(std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0, std::uint64_t d = 0);

// Fraction of [a, b] covered by a row of panes repeating every `period`, each pane covering
// [offset, offset + width] of its period. Box-filtering the pattern over a pixel's footprint
// keeps small, distant windows from shimmering into moiré.
double paneCoverage(double a, double b, double period, double offset, double width);

// A round light: a bright core and a wide, faint halo.
struct Glow {
    cv::Vec3f colour{1.0f, 1.0f, 1.0f}; // B, G, R
    double core = 1.0;                  // peak of the core
    double coreRadius = 1.0;            // pixels
    double halo = 0.0;                  // peak of the halo
    double haloRadius = 4.0;            // pixels
};

// Adds a light moving from `from` to `to` during the exposure (a streak; a dot when they are the
// same) to an 8-bit B, G, R, A frame; 1.0 adds 255 to a channel, saturating. `cover` (8-bit, the
// frame's size, or empty) is the share of each pixel, 0 to 255, hidden by something nearer than
// the light: only the rest of the light is added there.
void addGlow(cv::Mat &bgra, cv::Point2d from, cv::Point2d to, const Glow &glow,
             const cv::Mat &cover = cv::Mat());
// Adds a light at `at` to a radiance image.
void addGlow(cv::Mat &radiance, cv::Point2d at, const Glow &glow);

// Adds the soft glare around bright lights that a lens and sensor make.
void addBloom(cv::Mat &radiance, double threshold, double strength);

// Darkens the corners as a lens does; `strength` is the loss at the corners. `radiance` is the
// part of a frame of size `frame` from `origin` on, or the whole frame when `frame` is empty.
void vignette(cv::Mat &radiance, double strength, cv::Size frame = {}, cv::Point origin = {});

// The sensor's response to `pixels` B, G, R radiance values × `exposure`: a soft shoulder for
// bright light, then display gamma. Writes 8-bit B, G, R, A with opaque alpha.
void toneRow(const float *radiance, int pixels, float exposure, std::uint8_t *bgra);

// Makes `mat` a `size` × `type` matrix, keeping its buffer when it already is one. A new buffer of
// several megabytes is backed by large memory pages where the system allows: touching a fresh
// 100 MB radiance image page by page costs about 0.4 s of page faults on a virtual machine, with
// large pages a twentieth of that.
void createLarge(cv::Mat &mat, cv::Size size, int type);

} // namespace scene_painting
