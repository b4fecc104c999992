#include "synthetic/street_night_scene.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

#include "synthetic/scene_painting.h"

using scene_geometry::Box;
using scene_geometry::kFar;
using scene_painting::Glow;
using scene_painting::hash;
using scene_painting::mix;
using scene_painting::smoothstep;
using scene_painting::times;
using scene_painting::unit;

namespace {

constexpr double kEyeHeight = 9.0;      // a footbridge over the highway
constexpr double kDeckHeight = 7.5;     // the bridge's deck, 1.5 m below the eye
constexpr double kLampHeight = 12.0;    // lamp heads
constexpr double kLampSpacing = 45.0;   // metres between lamp posts
constexpr double kLampPower = 110.0;    // candela-like: irradiance = power · cos / distance²
constexpr double kFarthest = 900.0;     // where traffic appears and disappears
constexpr double kTrafficCycle = 240.0; // seconds after which the traffic repeats
constexpr double kShutter = 1.0 / 30.0; // exposure of one frame: moving lights smear this long
constexpr double kPi = 3.14159265358979323846;

// The bridge's parapet across the view: a capping rail on posts with slim balusters between,
// its face this far ahead of the camera.
constexpr double kParapetZ = 2.2;
constexpr double kRailTop = kDeckHeight + 1.15, kRailHeight = 0.05, kRailDepth = 0.06;
constexpr double kPostPitch = 2.0, kPostWidth = 0.08;
constexpr double kBarPitch = 0.15, kBarWidth = 0.018;
// The phone's torch beside the lens: candela-like, as kLampPower.
constexpr double kTorchPower = 5.5;
constexpr int kTile = 32; // pixels: the still painting finds candidate objects per tile

const cv::Vec3f kSodium(0.16f, 0.52f, 1.0f);
const cv::Vec3f kTorchWhite(0.9f, 0.95f, 1.0f);
const cv::Vec3f kSteel(0.30f, 0.29f, 0.27f); // the parapet's grey paint
const cv::Vec3f kSkyAmbient(0.012f, 0.011f, 0.012f);
const cv::Vec3f kWarmWindow(0.16f, 0.50f, 1.0f);
const cv::Vec3f kWhiteWindow(0.85f, 0.92f, 1.0f);
const cv::Vec3f kCoolWindow(1.0f, 0.93f, 0.80f);
const cv::Vec3f kTvWindow(1.0f, 0.70f, 0.45f);
const cv::Vec3f kTailLight(0.10f, 0.10f, 1.0f);
const cv::Vec3f kAmber(0.05f, 0.55f, 1.0f);
const cv::Vec3f kBeaconRed(0.12f, 0.12f, 1.0f);

// Smooth value noise from a 256 × 256 lattice of random values, summed over octaves: clouds.
double fractalNoise(const std::vector<float> &lattice, double x, double y)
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
double flashShare(double t, double period, double phase, double length)
{
    const double start = std::floor((t - phase) / period) * period + phase;
    double on = 0.0;
    for (double flash = start; flash < t + kShutter; flash += period)
        on += std::max(0.0, std::min(flash + length, t + kShutter) - std::max(flash, t));
    return std::min(1.0, on / kShutter);
}

} // namespace

StreetNightScene::StreetNightScene(std::uint64_t seed, cv::Size size) : seed_(seed), size_(size)
{
    camera_.eye = {0.0, kEyeHeight, 0.0};
    camera_.focal = 0.8 * std::max(size.width, size.height);
    camera_.centre = {0.5 * size.width, 0.55 * size.height};
    roadX_ = -4.0; // the central reservation, left of the camera

    // Tall lamps on the central reservation, one arm over each carriageway.
    for (double z = 30.0 + 10.0 * unit(seed, 1); z < kFarthest; z += kLampSpacing) {
        for (double side : {-1.0, 1.0})
            lamps_.push_back({roadX_ + side * 2.6, kLampHeight, z});
        poles_.push_back(
            {{roadX_ - 0.15, 0.0, z - 0.15}, {roadX_ + 0.15, kLampHeight + 0.2, z + 0.15}});
        poles_.push_back(
            {{roadX_ - 2.7, kLampHeight, z - 0.07}, {roadX_ + 2.7, kLampHeight + 0.2, z + 0.07}});
    }
    // The barrier between the carriageways.
    poles_.push_back({{roadX_ - 0.35, 0.0, 4.0}, {roadX_ + 0.35, 0.9, kFarthest}});

    for (const Box &pole : poles_)
        poleScreens_.push_back(camera_.bounds(pole));

    // The parapet's posts and balusters, box-filtered over each column's width on its face (where
    // a column meets the face does not depend on the row), and the share of each pixel it hides
    // of what moves behind it.
    barCover_.resize(static_cast<std::size_t>(size.width));
    const double foot = kParapetZ / camera_.focal;
    for (int x = 0; x < size.width; ++x) {
        const double at = camera_.eye[0] + kParapetZ * camera_.ray(x + 0.5, 0.0)[0];
        const double a = at - foot / 2, b = at + foot / 2;
        barCover_[static_cast<std::size_t>(x)] = std::min(
            1.0, scene_painting::paneCoverage(a, b, kBarPitch, 0.0, kBarWidth) +
                     scene_painting::paneCoverage(a, b, kPostPitch, 0.5 * kBarPitch, kPostWidth));
    }
    parapetTop_ =
        std::clamp(static_cast<int>(camera_.project({0.0, kRailTop, kParapetZ + kRailDepth}).y) - 1,
                   0, size.height);
    scene_painting::createLarge(parapetCover_, size, CV_8UC1);
    parapetCover_.rowRange(0, parapetTop_).setTo(0);
    for (int y = parapetTop_; y < size.height; ++y) {
        std::uint8_t *cover = parapetCover_.ptr<std::uint8_t>(y);
        for (int x = 0; x < size.width; ++x)
            cover[x] = cv::saturate_cast<std::uint8_t>(
                255.0 * parapet(camera_.ray(x + 0.5, y + 0.5), x).cover);
    }

    // The glow of the sky across the view, per column.
    skyAcross_.resize(static_cast<std::size_t>(size.width));
    for (int x = 0; x < size.width; ++x) {
        const double u = camera_.ray(x + 0.5, 0.0)[0];
        skyAcross_[static_cast<std::size_t>(x)] = 0.8 + 0.35 * std::exp(-u * u / 0.3);
    }

    // Blocks of flats and offices set back on both sides of the highway.
    const cv::Vec3f materials[] = {{0.05f, 0.07f, 0.11f},
                                   {0.10f, 0.10f, 0.095f},
                                   {0.06f, 0.05f, 0.045f},
                                   {0.07f, 0.08f, 0.09f}};
    std::uint64_t key = 100;
    for (int side = 0; side < 2; ++side) {
        const double sign = side == 0 ? -1.0 : 1.0;
        double z = side == 0 ? 35.0 + 15.0 * unit(seed, 2) : 60.0 + 20.0 * unit(seed, 3);
        while (z < 420.0) {
            ++key;
            const double length = 18.0 + 30.0 * unit(seed, key, 1);
            const double height = 10.0 + 30.0 * std::pow(unit(seed, key, 2), 1.4);
            const double x0 = roadX_ + sign * (30.0 + 8.0 * unit(seed, key, 9));
            const double x1 = x0 + sign * (14.0 + 10.0 * unit(seed, key, 10));
            Building b;
            b.box = {{std::min(x0, x1), 0.0, z}, {std::max(x0, x1), height, z + length}};
            b.key = hash(seed, key);
            b.albedo = materials[static_cast<int>(unit(seed, key, 3) * 4.0)];
            b.floorHeight = 2.9 + 0.5 * unit(seed, key, 4);
            b.pitch = 2.8 + 0.8 * unit(seed, key, 5);
            b.litShare = 0.12 + 0.3 * unit(seed, key, 6);
            b.shops = unit(seed, key, 7) < 0.4;
            b.screen = camera_.bounds(b.box);
            buildings_.push_back(b);
            z += length + 8.0 + 30.0 * unit(seed, key, 8);
        }
    }

    // The skyline: towers on the horizon, taller towards the city centre near the vanishing point.
    for (int layer = 0; layer < 2; ++layer) {
        double u = -1.3;
        int index = 0;
        while (u < 1.3) {
            const std::uint64_t k = hash(seed, 500 + layer, index++);
            const double r = unit(k, 1);
            const double width = (layer == 0 ? 0.008 : 0.012) + 0.022 * unit(k, 2);
            if (layer == 1 && r < 0.3) { // a gap in the nearer row
                u += width;
                continue;
            }
            const double centre = -0.02 + 0.08 * unit(seed, 4);
            const double crowd = std::exp(-std::pow((u - centre) / 0.2, 2.0));
            Tower t;
            t.u0 = u;
            t.u1 = u + width;
            t.top = (layer == 0 ? 0.7 : 1.0) *
                    (0.008 + (0.012 + 0.16 * crowd) * (0.3 + 0.9 * unit(k, 3) * unit(k, 3)));
            t.layer = layer;
            t.style = unit(k, 4) < 0.55 ? 0 : (unit(k, 4) < 0.85 ? 1 : 2);
            t.litShare = 0.12 + 0.4 * unit(k, 5);
            t.pitch = (layer == 0 ? 0.0011 : 0.0015) * (0.8 + 0.4 * unit(k, 6));
            t.crown = t.top > 0.06 && unit(k, 7) < 0.4;
            t.spire = t.top > 0.05 && unit(k, 8) < 0.35 ? 0.006 + 0.014 * unit(k, 9) : 0.0;
            t.key = k;
            towers_[layer].push_back(t);
            if (t.top > 0.045 && unit(k, 10) < 0.8) {
                const double mid = 0.5 * (t.u0 + t.u1);
                beacons_.push_back({{mid, t.top + t.spire + 0.0008, 0.0},
                                    true,
                                    1.5,
                                    unit(k, 11) < 0.5 ? 0.0 : 0.5});
            }
            u += width + (layer == 0 ? 0.0 : 0.004 * unit(k, 12));
        }
    }
    for (const auto &row : towers_)
        for (const Tower &t : row)
            skylineTop_ = std::max(skylineTop_, t.top + t.spire);

    // An aviation light on the tallest block by the highway.
    const auto tallest = std::max_element(
        buildings_.begin(), buildings_.end(),
        [](const Building &a, const Building &b) { return a.box.hi[1] < b.box.hi[1]; });
    if (tallest != buildings_.end()) {
        const double edge = tallest->box.lo[0] > 0 ? tallest->box.lo[0] : tallest->box.hi[0];
        beacons_.push_back(
            {{edge, tallest->box.hi[1] + 0.3, tallest->box.lo[2] + 0.3}, false, 2.0, 0.25});
    }

    // Traffic: three lanes coming towards the camera, three going away, repeating every cycle.
    for (int side = 0; side < 2; ++side)
        for (int lane = 0; lane < 3; ++lane)
            lanes_.push_back({roadX_ + (side == 0 ? -1.0 : 1.0) * (2.8 + 3.6 * lane),
                              side == 0 ? -1 : 1, 30.0 - 3.5 * lane - 1.5 * side});
    const cv::Vec3f headlights[] = {
        {0.72f, 0.88f, 1.0f}, {1.0f, 0.97f, 0.93f}, {0.80f, 0.92f, 1.0f}};
    for (int lane = 0; lane < static_cast<int>(lanes_.size()); ++lane) {
        double t = 3.0 * unit(seed, 600, lane);
        for (int n = 0; t < kTrafficCycle; ++n) {
            const std::uint64_t k = hash(seed, 700 + lane, n);
            Vehicle v;
            v.lane = lane;
            v.start = t;
            v.speed = lanes_[lane].speed * (0.97 + 0.06 * unit(k, 1));
            const double kind = unit(k, 2);
            v.kind = kind < 0.82 ? 0 : (kind < 0.96 ? 1 : 2);
            v.headlight = headlights[static_cast<int>(unit(k, 3) * 3.0)];
            vehicles_.push_back(v);
            // Traffic comes in platoons: short gaps, now and then a long one.
            t += 1.2 + 4.0 * -std::log(1.0 - 0.98 * unit(k, 4));
        }
    }

    lattice_.resize(256 * 256);
    for (std::size_t i = 0; i < lattice_.size(); ++i)
        lattice_[i] = static_cast<float>(unit(seed, 0xc10d, i));

    // Lights of the city far off on the plain, down to the horizon.
    for (int i = 0; i < 700; ++i) {
        const double z = 250.0 * std::pow(16.0, unit(seed, 800, i, 1));
        const double x = (unit(seed, 800, i, 2) - 0.5) * 2.8 * z;
        if (std::abs(x - roadX_) < 25.0)
            continue;
        cityLights_.push_back({x, 1.0 + 30.0 * std::pow(unit(seed, 800, i, 3), 3.0), z});
    }
}

cv::Vec3f StreetNightScene::lampLight(const cv::Vec3d &p, const cv::Vec3d &normal) const
{
    // Lamps farther than this along the road add too little to matter.
    constexpr double kReach = 50.0;
    const auto first = std::lower_bound(lamps_.begin(), lamps_.end(), p[2] - kReach,
                                        [](const cv::Vec3d &l, double z) { return l[2] < z; });
    double irradiance = 0.0;
    for (auto lamp = first; lamp != lamps_.end() && (*lamp)[2] < p[2] + kReach; ++lamp) {
        const cv::Vec3d toLamp = *lamp - p;
        const double d2 = toLamp.dot(toLamp);
        const double d = std::sqrt(d2);
        const double facing = normal.dot(toLamp) / d;
        const double down = ((*lamp)[1] - p[1]) / d; // lamps shine downwards
        if (facing <= 0.0 || down <= 0.0)
            continue;
        irradiance += kLampPower * facing * down / d2;
    }
    return kSodium * static_cast<float>(irradiance);
}

cv::Vec3f StreetNightScene::torchLight(const cv::Vec3d &p, const cv::Vec3d &normal) const
{
    // A beam of about 60 degrees along the view, falling off with the square of the distance:
    // bright on the parapet, next to nothing on the road below.
    const cv::Vec3d toEye = camera_.eye - p;
    const double d2 = toEye.dot(toEye), d = std::sqrt(d2);
    const double facing = normal.dot(toEye) / d;
    const double along = -toEye[2] / d; // cosine of the angle off the optical axis
    if (facing <= 0.0 || along <= 0.0)
        return {};
    const double beam = (along * along) * (along * along);
    return kTorchWhite * static_cast<float>(kTorchPower * beam * facing / d2);
}

cv::Vec3f StreetNightScene::wetReflection(const cv::Vec3d &p, const cv::Vec3d &eyeDir) const
{
    // Wet asphalt as a rough mirror: each lamp beyond the point leaves a streak of light.
    constexpr double kRoughness = 0.07; // radians
    constexpr double kReflectance = 0.05;
    const cv::Vec3d mirrored(eyeDir[0], -eyeDir[1], eyeDir[2]);
    const auto first = std::lower_bound(lamps_.begin(), lamps_.end(), p[2],
                                        [](const cv::Vec3d &l, double z) { return l[2] < z; });
    double light = 0.0;
    for (auto lamp = first; lamp != lamps_.end() && (*lamp)[2] < 4.0 * p[2] + 40.0; ++lamp) {
        const cv::Vec3d toLamp = *lamp - p;
        if (std::abs(toLamp[0] / toLamp[2] - mirrored[0] / mirrored[2]) > 4.0 * kRoughness)
            continue; // far to the side of the mirror direction
        const double d2 = toLamp.dot(toLamp);
        const double angle2 = 2.0 * (1.0 - mirrored.dot(toLamp) / std::sqrt(d2));
        if (angle2 > 9.0 * kRoughness * kRoughness)
            continue;
        light += kLampPower * kReflectance * std::exp(-angle2 / (kRoughness * kRoughness)) /
                 (kPi * kRoughness * kRoughness * d2);
    }
    return kSodium * static_cast<float>(light);
}

cv::Vec3f StreetNightScene::ground(const cv::Vec3d &p, double footX, double footZ, double grain,
                                   cv::Vec3f &albedo) const
{
    using scene_painting::paneCoverage;
    const double x = p[0] - roadX_, z = p[2];
    const double ax = std::abs(x);
    const auto line = [&](double from, double width) {
        if (x + footX / 2 <= from || x - footX / 2 >= from + width)
            return 0.0; // most of the road: no line under this pixel
        return paneCoverage(x - footX / 2, x + footX / 2, 1000.0, from, width);
    };
    bool road = false;
    if (ax <= 13.3) {
        road = true;
        albedo = cv::Vec3f(1.0f, 0.98f, 0.94f) * static_cast<float>(0.045 * (0.8 + 0.4 * grain));
        double paint = line(-1.2, 0.15) + line(1.05, 0.15) + line(-12.1, 0.15) + line(11.95, 0.15);
        paint += (line(-4.68, 0.15) + line(4.53, 0.15) + line(-8.28, 0.15) + line(8.13, 0.15)) *
                 paneCoverage(z - footZ / 2, z + footZ / 2, 12.0, 0.0, 3.0);
        albedo = mix(albedo, cv::Vec3f(0.40f, 0.42f, 0.42f), std::min(1.0, paint));
    } else if (ax <= 20.0 || x < 0.0) {
        albedo = cv::Vec3f(0.018f, 0.04f, 0.028f) * static_cast<float>(0.6 + 0.8 * grain); // grass
    } else { // a car park: asphalt with two rows of bays
        albedo = cv::Vec3f(0.05f, 0.05f, 0.052f) * static_cast<float>(0.8 + 0.4 * grain);
        double bays = line(24.0, 5.0) + line(31.0, 5.0);
        if (bays > 0.0)
            bays *= paneCoverage(z - footZ / 2, z + footZ / 2, 2.6, 0.0, 0.12);
        albedo = mix(albedo, cv::Vec3f(0.35f, 0.36f, 0.36f), std::min(1.0, bays));
    }
    const cv::Vec3f light = kSkyAmbient + lampLight(p, {0.0, 1.0, 0.0});
    cv::Vec3f colour = times(albedo, light);
    if (road) {
        const cv::Vec3d toPoint = p - camera_.eye;
        colour += wetReflection(p, toPoint / std::sqrt(toPoint.dot(toPoint)));
    }
    return colour;
}

cv::Vec3f StreetNightScene::facade(const Building &b, const cv::Vec3d &p, const cv::Vec3d &normal,
                                   double footU, double footV) const
{
    using scene_painting::paneCoverage;
    // Sky light, light thrown back by the lit ground (strongest low down), and the lamps.
    const cv::Vec3f light = kSkyAmbient * 0.6f +
                            kSodium * static_cast<float>(0.02 * std::exp(-p[1] / 6.0)) +
                            lampLight(p, normal);
    const cv::Vec3f wall = times(b.albedo, light);
    if (normal[1] > 0.5)
        return wall * 0.6f; // a roof
    const bool side = std::abs(normal[0]) > 0.5;
    const double u =
        side ? p[2] - b.box.lo[2] : std::abs(p[0] - (b.box.lo[0] > 0 ? b.box.lo[0] : b.box.hi[0]));
    const double v = p[1];
    if (v > b.box.hi[1] - 0.9 || u < 0.6 || u > (side ? b.box.hi[2] - b.box.lo[2] : 20.0) - 0.6)
        return wall; // parapet and corners

    const auto floor = static_cast<std::uint64_t>(v / b.floorHeight);
    const bool shop = floor == 0 && b.shops;
    const double width = shop ? 0.88 * b.pitch : 0.55 * b.pitch;
    const double low = shop ? 0.3 : 0.30 * b.floorHeight, high = shop ? 2.7 : 0.82 * b.floorHeight;
    const double cover =
        paneCoverage(u - footU / 2, u + footU / 2, b.pitch, 0.5 * (b.pitch - width), width) *
        paneCoverage(v - footV / 2, v + footV / 2, b.floorHeight, low, high - low);
    // Floor slabs show as faint bands across the facade.
    const double slab = paneCoverage(v - footV / 2, v + footV / 2, b.floorHeight, 0.0, 0.25);
    const cv::Vec3f structure = wall * static_cast<float>(1.0 + 0.5 * slab);
    if (cover <= 0.0)
        return structure;

    const auto column = static_cast<std::uint64_t>(std::floor(u / b.pitch));
    const double share = shop ? 0.75 : b.litShare;
    cv::Vec3f glow(0, 0, 0);
    if (unit(b.key, floor, column) < share) {
        const double tint = unit(b.key, floor, column, 1);
        cv::Vec3f colour = tint < 0.55   ? kWarmWindow
                           : tint < 0.8  ? kWhiteWindow
                           : tint < 0.92 ? kCoolWindow
                                         : kTvWindow;
        double level = shop ? 0.06 + 0.06 * unit(b.key, floor, column, 2)
                            : 0.03 + 0.12 * unit(b.key, floor, column, 2);
        if (shop)
            colour = mix(colour, kWarmWindow, 0.7);
        if (!shop && unit(b.key, floor, column, 3) < 0.35) { // drawn curtains glow dimmer, warmer
            level *= 0.4;
            colour = mix(colour, kWarmWindow, 0.6);
        }
        // Light falls off from the ceiling lamp towards the sill.
        glow = colour * static_cast<float>(
                            level * (0.6 + 0.4 * (v - floor * b.floorHeight - low) / (high - low)));
    }
    // Beyond a few panes per pixel only the average light of the facade shows.
    const double far = std::clamp(footU / b.pitch - 0.5, 0.0, 1.0);
    glow = mix(glow, kWarmWindow * static_cast<float>(share * 0.07), far);
    // Dark glass shows a little of the sky.
    const cv::Vec3f pane =
        times(cv::Vec3f(0.03f, 0.03f, 0.03f), light) + cv::Vec3f(0.0012f, 0.0008f, 0.0006f) + glow;
    return mix(structure, pane, cover);
}

StreetNightScene::SkyRow StreetNightScene::skyRow(double e) const
{
    SkyRow row;
    row.elevation = std::max(e, 0.0);
    row.glow = std::exp(-row.elevation / 0.11);
    row.clouds = 1.3 * std::exp(-row.elevation / 0.35);
    return row;
}

cv::Vec3f StreetNightScene::skyAt(double u, double across, const SkyRow &row) const
{
    // City light scattered in the air: strongest at the horizon, over the centre.
    const double glow = row.glow * across;
    const cv::Vec3f zenith(0.0032f, 0.0014f, 0.0007f);
    const cv::Vec3f horizon(0.0048f, 0.0085f, 0.0125f);
    cv::Vec3f sky = zenith + (horizon - zenith) * static_cast<float>(glow);
    // Low clouds, lit from below by the city.
    const double cloud =
        smoothstep(0.48, 0.78, fractalNoise(lattice_, u * 2.5 + 10.0, row.elevation * 9.0));
    sky += horizon * static_cast<float>(cloud * row.clouds);
    return sky;
}

const StreetNightScene::Tower *StreetNightScene::towerAt(double u, double e) const
{
    if (e >= skylineTop_)
        return nullptr;
    for (int layer = 1; layer >= 0; --layer) {
        const std::vector<Tower> &row = towers_[layer];
        auto it = std::upper_bound(row.begin(), row.end(), u,
                                   [](double value, const Tower &t) { return value < t.u0; });
        if (it == row.begin())
            continue;
        const Tower &t = *(it - 1);
        if (u >= t.u1)
            continue;
        if (e < t.top)
            return &t;
        const double mid = 0.5 * (t.u0 + t.u1);
        if (t.spire > 0.0 && e < t.top + t.spire &&
            std::abs(u - mid) < 0.0005 * (1.0 - (e - t.top) / t.spire) + 0.0002)
            return &t;
    }
    return nullptr;
}

cv::Vec3f StreetNightScene::skylineAt(const Tower &t, double u, double e,
                                      const cv::Vec3f &sky) const
{
    using scene_painting::paneCoverage;
    const cv::Vec3f body(0.0022f, 0.0020f, 0.0022f);
    const double haze = t.layer == 0 ? 0.35 : 0.15;
    if (e >= t.top)
        return mix(body, sky, haze); // the spire
    if (t.crown && e > t.top - 0.005)
        return mix(cv::Vec3f(0.05f, 0.04f, 0.03f), sky, haze);

    const double foot = 1.0 / camera_.focal;
    const double pitchE = 1.25 * t.pitch;
    const double wide = t.style == 1 ? 0.9 : 0.55;
    const double cover =
        paneCoverage(u - t.u0 - foot / 2, u - t.u0 + foot / 2, t.pitch, 0.2 * t.pitch,
                     wide * t.pitch) *
        paneCoverage(e - foot / 2, e + foot / 2, pitchE, 0.3 * pitchE, 0.45 * pitchE);
    const auto column = static_cast<std::uint64_t>((u - t.u0) / t.pitch);
    const auto row = static_cast<std::uint64_t>(e / pitchE);
    bool lit = false;
    switch (t.style) {
    case 0:
        lit = unit(t.key, row, column) < t.litShare;
        break;
    case 1:
        lit = unit(t.key, row) < t.litShare + 0.1 && unit(t.key, row, column) < 0.9;
        break;
    default:
        lit = unit(t.key, row, column) < 0.05;
        break;
    }
    const bool warmTower = unit(t.key, 99) < 0.6;
    const cv::Vec3f tint = warmTower ? kWarmWindow : kWhiteWindow;
    cv::Vec3f glow =
        lit ? tint * static_cast<float>(0.04 + 0.12 * unit(t.key, row, column, 3)) : cv::Vec3f();
    const double far = std::clamp(foot / t.pitch - 0.5, 0.0, 1.0);
    glow = mix(glow, tint * static_cast<float>(0.1 * t.litShare * wide), far);
    return mix(mix(body, glow, cover), sky, haze);
}

void StreetNightScene::gather(const cv::Rect &area, Candidates &found) const
{
    found.buildings.clear();
    found.poles.clear();
    for (const Building &b : buildings_)
        if ((b.screen & area).area() > 0)
            found.buildings.push_back(&b);
    for (std::size_t i = 0; i < poles_.size(); ++i)
        if ((poleScreens_[i] & area).area() > 0)
            found.poles.push_back(i);
}

StreetNightScene::Hit StreetNightScene::nearest(const cv::Vec3d &d, cv::Point pixel,
                                                const Candidates &within) const
{
    const cv::Vec3d &eye = camera_.eye;
    Hit hit;
    hit.distance = d[1] < 0.0 ? eye[1] / -d[1] : kFar;
    hit.normal = {0.0, 1.0, 0.0};
    cv::Vec3d n;
    for (const Building *b : within.buildings) {
        if (!b->screen.contains(pixel))
            continue;
        const double t = scene_geometry::enter(eye, d, b->box, n);
        if (t < hit.distance)
            hit.distance = t, hit.building = b, hit.normal = n;
    }
    for (std::size_t i : within.poles) {
        if (!poleScreens_[i].contains(pixel))
            continue;
        const double t = scene_geometry::enter(eye, d, poles_[i], n);
        if (t < hit.distance)
            hit.distance = t, hit.building = nullptr, hit.pole = true, hit.normal = n;
    }
    return hit;
}

StreetNightScene::ParapetHit StreetNightScene::parapet(const cv::Vec3d &d, int x) const
{
    const cv::Vec3d &eye = camera_.eye;
    ParapetHit hit;
    if (d[1] >= 0.0)
        return hit; // the parapet lies below the eye
    // The ray reaches the parapet's face at z = kParapetZ (the ray's z grows by 1 per unit).
    const cv::Vec3d face = eye + ((kParapetZ - eye[2]) / d[2]) * d;
    if (face[1] > kRailTop) {
        // Over the rail's front edge: its top, seen from above, or past it.
        const cv::Vec3d top = eye + ((kRailTop - eye[1]) / d[1]) * d;
        if (top[2] > kParapetZ + kRailDepth)
            return hit;
        hit.cover = 1.0;
        hit.point = top;
        hit.normal = {0.0, 1.0, 0.0};
        return hit;
    }
    hit.point = face;
    hit.normal = {0.0, 0.0, -1.0};
    if (face[1] >= kRailTop - kRailHeight || face[1] <= kDeckHeight) {
        hit.cover = face[1] > kDeckHeight ? 1.0 : 0.0;
        return hit;
    }
    hit.cover = barCover_[static_cast<std::size_t>(x)]; // posts and balusters
    return hit;
}

void StreetNightScene::paintRows(cv::Mat &radiance, cv::Mat &torch, const cv::Range &rows) const
{
    const cv::Vec3d &eye = camera_.eye;
    // What may appear in each tile of these rows: most pixels then test a handful of boxes.
    std::vector<Candidates> tiles((size_.width + kTile - 1) / kTile);
    for (std::size_t i = 0; i < tiles.size(); ++i)
        gather(cv::Rect(static_cast<int>(i) * kTile, rows.start, kTile, rows.size()), tiles[i]);
    const cv::Rect torchRows = torchArea();
    std::vector<cv::Vec3f> unlit(static_cast<std::size_t>(size_.width)); // rows without the torch
    for (int y = rows.start; y < rows.end; ++y) {
        cv::Vec3f *out = radiance.ptr<cv::Vec3f>(y);
        cv::Vec3f *torchLit =
            y >= torchRows.y ? torch.ptr<cv::Vec3f>(y - torchRows.y) : unlit.data();
        const SkyRow sky = skyRow(camera_.ray(0.5, y + 0.5)[1]);
        for (int x = 0; x < size_.width; ++x) {
            const cv::Vec3d d = camera_.ray(x + 0.5, y + 0.5);
            const ParapetHit front = y >= parapetTop_ ? parapet(d, x) : ParapetHit();
            cv::Vec3f steel, steelTorch;
            if (front.cover > 0.0) {
                steel = times(kSteel, kSkyAmbient + lampLight(front.point, front.normal));
                steelTorch = times(kSteel, torchLight(front.point, front.normal));
                if (front.cover >= 1.0) {
                    out[x] = steel;
                    torchLit[x] = steelTorch;
                    continue;
                }
            }
            const Hit hit = nearest(d, {x, y}, tiles[static_cast<std::size_t>(x / kTile)]);
            cv::Vec3f colour, lit;
            if (hit.distance == kFar) {
                colour = skyAt(d[0], skyAcross_[static_cast<std::size_t>(x)], sky);
                if (const Tower *tower = towerAt(d[0], d[1]))
                    colour = skylineAt(*tower, d[0], d[1], colour);
            } else {
                const cv::Vec3d p = eye + hit.distance * d;
                const cv::Vec3d &normal = hit.normal;
                // Where the neighbouring pixels' rays meet the same plane: the pixel's footprint.
                int axis = 0;
                for (int i = 1; i < 3; ++i)
                    if (std::abs(normal[i]) > std::abs(normal[axis]))
                        axis = i;
                const auto onPlane = [&](const cv::Vec3d &r) {
                    return r[axis] != 0.0 ? eye + ((p[axis] - eye[axis]) / r[axis]) * r : p;
                };
                const cv::Vec3d px = onPlane(camera_.ray(x + 1.5, y + 0.5)) - p;
                const cv::Vec3d py = onPlane(camera_.ray(x + 0.5, y + 1.5)) - p;
                cv::Vec3f albedo;
                if (hit.pole) {
                    albedo = cv::Vec3f(0.03f, 0.03f, 0.03f);
                    colour = times(albedo, kSkyAmbient + lampLight(p, normal));
                } else if (hit.building) {
                    const bool side = axis == 0;
                    const double footU = side ? std::abs(px[2]) + std::abs(py[2])
                                              : std::abs(px[0]) + std::abs(py[0]);
                    const double footV = std::abs(px[1]) + std::abs(py[1]);
                    albedo = hit.building->albedo;
                    colour = facade(*hit.building, p, normal, std::min(footU, 50.0),
                                    std::min(footV, 50.0));
                } else {
                    const double footX = std::abs(px[0]) + std::abs(py[0]);
                    const double footZ = std::abs(px[2]) + std::abs(py[2]);
                    colour = ground(p, std::min(footX, 50.0), std::min(footZ, 200.0),
                                    unit(seed_, x, y, 1), albedo);
                }
                lit = times(albedo, torchLight(p, normal));
            }
            out[x] = mix(colour, steel, front.cover);
            torchLit[x] = mix(lit, steelTorch, front.cover);
        }
    }
}

void StreetNightScene::paintStars(cv::Mat &radiance) const
{
    const double scale = camera_.focal / 1536.0;
    Candidates near;
    for (int i = 0; i < 1800; ++i) {
        const double u = -1.4 + 2.8 * unit(seed_, 900, i, 1);
        const double e = 0.9 * unit(seed_, 900, i, 2);
        const cv::Point2d at(camera_.centre.x + camera_.focal * u,
                             camera_.centre.y - camera_.focal * e);
        const int px = static_cast<int>(at.x), py = static_cast<int>(at.y);
        if (px < 0 || py < 0 || px >= size_.width || py >= size_.height || towerAt(u, e))
            continue;
        gather(cv::Rect(px, py, 1, 1), near);
        if (nearest(camera_.ray(at.x, at.y), {px, py}, near).distance != kFar)
            continue;
        const double cloud =
            smoothstep(0.48, 0.78, fractalNoise(lattice_, u * 2.5 + 10.0, e * 9.0));
        const double brightness =
            std::min(0.08, 0.0018 * std::pow(1.0 - unit(seed_, 900, i, 3), -1.5)) *
            (1.0 - std::exp(-e / 0.07)) * (1.0 - 0.9 * cloud);
        const double hue = unit(seed_, 900, i, 4);
        Glow star;
        star.colour = hue < 0.3   ? cv::Vec3f(1.0f, 0.9f, 0.8f)
                      : hue < 0.8 ? cv::Vec3f(1.0f, 1.0f, 1.0f)
                                  : cv::Vec3f(0.7f, 0.85f, 1.0f);
        star.core = brightness;
        star.coreRadius = std::max(0.55, 0.6 * scale);
        scene_painting::addGlow(radiance, at, star);
    }
}

void StreetNightScene::paintLampHeads(cv::Mat &radiance) const
{
    const double scale = camera_.focal / 1536.0;
    for (const cv::Vec3d &lamp : lamps_) {
        const double size = 0.3 * camera_.focal / lamp[2];
        Glow head;
        head.colour = cv::Vec3f(0.10f, 0.40f, 1.0f);
        head.coreRadius = std::max(0.7 * scale, size);
        head.core = 10.0 * std::pow(std::min(1.0, size / head.coreRadius), 1.2);
        head.halo = 0.04 * head.core;
        head.haloRadius = 2.0 * scale + 2.0 * size;
        scene_painting::addGlow(radiance, camera_.project(lamp), head);
    }
}

void StreetNightScene::paintCityLights(cv::Mat &radiance) const
{
    const double scale = camera_.focal / 1536.0;
    Candidates near;
    for (std::size_t i = 0; i < cityLights_.size(); ++i) {
        const cv::Vec3d &light = cityLights_[i];
        const cv::Point2d at = camera_.project(light);
        const int px = static_cast<int>(at.x), py = static_cast<int>(at.y);
        if (px < 0 || py < 0 || px >= size_.width || py >= size_.height)
            continue;
        // Hidden when the ray towards it meets something nearer.
        const cv::Vec3d offset = light - camera_.eye;
        gather(cv::Rect(px, py, 1, 1), near);
        if (nearest(offset / offset[2], {px, py}, near).distance < offset[2] ||
            towerAt(offset[0] / offset[2], offset[1] / offset[2]))
            continue;
        Glow g;
        g.colour =
            unit(seed_, 801, i) < 0.7 ? cv::Vec3f(0.15f, 0.5f, 1.0f) : cv::Vec3f(0.9f, 0.95f, 1.0f);
        g.core = 0.3 + 1.0 * unit(seed_, 802, i);
        g.coreRadius = 0.6 * scale;
        scene_painting::addGlow(radiance, at, g);
    }
}

void StreetNightScene::paintStill(cv::Mat &radiance, cv::Mat &torch, cv::Mat &flicker) const
{
    flicker.release();
    scene_painting::createLarge(radiance, size_, CV_32FC3);
    scene_painting::createLarge(torch, torchArea().size(), CV_32FC3);
    // Bands of tile rows, in parallel.
    cv::parallel_for_(
        cv::Range(0, (size_.height + kTile - 1) / kTile), [&](const cv::Range &bands) {
            for (int band = bands.start; band < bands.end; ++band)
                paintRows(radiance, torch,
                          cv::Range(band * kTile, std::min(size_.height, (band + 1) * kTile)));
        });
    paintStars(radiance);
    paintCityLights(radiance);
    paintLampHeads(radiance);
    scene_painting::addBloom(radiance, 0.6, 0.05);
    scene_painting::vignette(radiance, 0.35);
    scene_painting::vignette(torch, 0.35, size_, torchArea().tl());
}

void StreetNightScene::drawTraffic(cv::Mat &bgra, double seconds, double gain) const
{
    const double scale = camera_.focal / 1536.0;
    // A vehicle light at `p` (metres) moving by `step` during the exposure.
    const auto light = [&](const cv::Vec3d &p, const cv::Vec3d &step, const cv::Vec3f &colour,
                           double power, double radius, double glare) {
        if (p[2] < 2.0 || p[2] + step[2] < 2.0)
            return;
        const cv::Point2d a = camera_.project(p), b = camera_.project(p + step);
        const double margin = 200.0 * scale;
        if (std::max(a.x, b.x) < -margin || std::min(a.x, b.x) > size_.width + margin ||
            std::max(a.y, b.y) < -margin || std::min(a.y, b.y) > size_.height + margin)
            return;
        const double size = radius * camera_.focal / p[2];
        Glow g;
        g.colour = colour;
        g.coreRadius = std::max(0.8 * scale, size);
        // Far away a light is smaller than the blur of a pixel: its brightness spreads out.
        g.core = gain * power * std::pow(std::min(1.0, size / g.coreRadius), 0.9);
        g.halo = gain * glare * std::pow(std::min(1.0, size / g.coreRadius), 0.6);
        g.haloRadius = 2.5 * scale + 4.0 * size;
        scene_painting::addGlow(bgra, a, b, g, parapetCover_); // behind the parapet
    };

    for (const Vehicle &v : vehicles_) {
        const Lane &lane = lanes_[v.lane];
        const double travel = (kFarthest - 6.0) / v.speed;
        const double since = seconds - v.start;
        const double elapsed = since - std::floor(since / kTrafficCycle) * kTrafficCycle;
        if (elapsed >= travel)
            continue;
        const bool coming = lane.direction < 0;
        const double z = coming ? kFarthest - v.speed * elapsed : 6.0 + v.speed * elapsed;
        const cv::Vec3d step(0.0, 0.0, lane.direction * v.speed * kShutter);
        const cv::Vec3f colour = coming ? v.headlight : kTailLight;
        const double power = coming ? 2.2 : 1.1;
        const double glare = coming ? 0.35 : 0.12;
        switch (v.kind) {
        case 2: // a motorbike: one light
            light({lane.x + 0.6, 1.0, z}, step, colour, power, 0.10, glare);
            break;
        case 1: // a lorry or bus: wide-set lights and marker lights up on the body
            for (double side : {-1.05, 1.05})
                light({lane.x + side, 0.95, z}, step, colour, power, 0.12, glare);
            for (double side : {-1.1, 0.0, 1.1})
                light({lane.x + side, 3.3, z}, step, coming ? kAmber : kTailLight, 0.6, 0.05, 0.03);
            break;
        default:
            for (double side : {-0.72, 0.72})
                light({lane.x + side, 0.68, z}, step, colour, power, 0.10, glare);
            break;
        }
    }
}

void StreetNightScene::drawBeacons(cv::Mat &bgra, double seconds, double gain) const
{
    const double scale = camera_.focal / 1536.0;
    for (const Beacon &b : beacons_) {
        const double share = flashShare(seconds, b.period, b.phase * b.period, 0.5 * b.period);
        if (share <= 0.0)
            continue;
        cv::Point2d at;
        double size = 1.0;
        if (b.skyline) {
            at = {camera_.centre.x + camera_.focal * b.position[0],
                  camera_.centre.y - camera_.focal * b.position[1]};
        } else {
            at = camera_.project(b.position);
            size = std::min(3.0, 20.0 / b.position[2]);
        }
        Glow g;
        g.colour = kBeaconRed;
        g.core = gain * 1.2 * share;
        g.coreRadius = 0.9 * scale * size;
        g.halo = gain * 0.25 * share;
        g.haloRadius = 4.0 * scale * size;
        scene_painting::addGlow(bgra, at, at, g);
    }
}

void StreetNightScene::drawAircraft(cv::Mat &bgra, double seconds, double gain) const
{
    // One aircraft crosses the sky every few minutes, in the seed's direction and height.
    const double cycle = 150.0 + 60.0 * unit(seed_, 40);
    const double crossing = 90.0;
    const double since = seconds - 10.0 * unit(seed_, 41);
    const double elapsed = since - std::floor(since / cycle) * cycle;
    if (elapsed > crossing)
        return;
    const double direction = unit(seed_, 42) < 0.5 ? 1.0 : -1.0;
    const double s = elapsed / crossing;
    const double u = direction * (-1.1 + 2.2 * s);
    const double e = 0.26 + 0.12 * unit(seed_, 43) + 0.03 * s;
    const double scale = camera_.focal / 1536.0;
    const cv::Point2d at(camera_.centre.x + camera_.focal * u,
                         camera_.centre.y - camera_.focal * e);
    const cv::Point2d to(at.x + direction * camera_.focal * 2.2 * kShutter / crossing, at.y);

    Glow steady;
    steady.colour = cv::Vec3f(0.9f, 0.95f, 1.0f);
    steady.core = gain * 0.45;
    steady.coreRadius = 0.8 * scale;
    scene_painting::addGlow(bgra, at, to, steady);

    Glow beacon = steady;
    beacon.colour = kBeaconRed;
    beacon.core = gain * 1.3 * flashShare(seconds, 1.0, 0.3, 0.12);
    beacon.halo = 0.2 * beacon.core;
    beacon.haloRadius = 3.0 * scale;
    if (beacon.core > 0.0)
        scene_painting::addGlow(bgra, at + cv::Point2d(0, 1.5 * scale),
                                to + cv::Point2d(0, 1.5 * scale), beacon);

    Glow strobe = steady;
    strobe.colour = cv::Vec3f(1.0f, 1.0f, 1.0f);
    strobe.core =
        gain * 2.0 * (flashShare(seconds, 1.3, 0.0, 0.05) + flashShare(seconds, 1.3, 0.15, 0.05));
    strobe.halo = 0.3 * strobe.core;
    strobe.haloRadius = 4.0 * scale;
    if (strobe.core > 0.0)
        scene_painting::addGlow(bgra, at, to, strobe);
}

void StreetNightScene::paintMoving(cv::Mat &bgra, double seconds, double gain) const
{
    drawTraffic(bgra, seconds, gain);
    drawBeacons(bgra, seconds, gain);
    drawAircraft(bgra, seconds, gain);
}
