/*
 * Builds a street at night from a seed and draws its moving lights over finished frames. The
 * constructor fills the tables of lamps, buildings, towers, vehicles and beacons once, together
 * with a mask of what the parapet hides. The drawing methods are const and compute each position
 * from `seconds` alone, so frames may be asked for in any order and the same time gives the same
 * lights. Traffic is dimmed by the parapet mask, while beacons and the aircraft are added without
 * it.
 */
#include "synthetic/street_night_scene.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

#include "synthetic/scene_painting.h"
#include "synthetic/street_design.h"

using namespace street_design;

// Random values come from `unit` and `hash` with fixed keys, not from a running generator, so
// changing one key leaves draws under other keys alone. The camera must be set first, since the
// boxes' screen bounds, the parapet and the sky columns are computed through it.
StreetNightScene::StreetNightScene(std::uint64_t seed, cv::Size size) : seed_(seed), size_(size)
{
    camera_.eye = {0.0, kEyeHeight, 0.0};
    // A longer side of 1920 pixels gives a focal length of 1536, the value the drawing methods
    // divide by to scale pixel sizes; at 3840 their scale is 2.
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

    // `poleScreens_` runs parallel to `poles_`, so this must follow the last pole added. The
    // barrier starts at Z = 4 to keep its corners in front of the camera, as `bounds` needs.
    for (const Box &pole : poles_)
        poleScreens_.push_back(camera_.bounds(pole));

    // The parapet's posts and balusters, box-filtered over each column's width on its face (where
    // a column meets the face does not depend on the row), and the share of each pixel it hides
    // of what moves behind it.
    barCover_.resize(static_cast<std::size_t>(size.width));
    // Width in metres that one pixel covers on the parapet's face: 2.2 / 1536 is about 1.4 mm, so
    // an 18 mm baluster spans nearly 13 columns.
    const double foot = kParapetZ / camera_.focal;
    for (int x = 0; x < size.width; ++x) {
        const double at = camera_.eye[0] + kParapetZ * camera_.ray(x + 0.5, 0.0)[0];
        const double a = at - foot / 2, b = at + foot / 2;
        // Posts and balusters can overlap, hence the cap at 1: the post from 2.075 to 2.155 m
        // contains the baluster from 2.100 to 2.118 m, and their shares would add up to 2.
        barCover_[static_cast<std::size_t>(x)] = std::min(
            1.0, scene_painting::paneCoverage(a, b, kBarPitch, 0.0, kBarWidth) +
                     scene_painting::paneCoverage(a, b, kPostPitch, 0.5 * kBarPitch, kPostWidth));
    }
    // The eye is above the rail, so the rail's far edge appears highest in the image and is the
    // one projected. At 1920 × 1080 it falls near row 831, and one row is taken off as a margin.
    // The clamp keeps the row ranges below valid.
    parapetTop_ =
        std::clamp(static_cast<int>(camera_.project({0.0, kRailTop, kParapetZ + kRailDepth}).y) - 1,
                   0, size.height);
    scene_painting::createLarge(parapetCover_, size, CV_8UC1);
    // A newly created matrix holds undefined bytes, so the rows above the rail need an explicit
    // zero, meaning nothing hidden.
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
        // Brightest at 1.15 straight ahead, falling towards 0.8; at the edge of a 1920-pixel-wide
        // landscape view u is 0.625 and the factor about 0.9.
        skyAcross_[static_cast<std::size_t>(x)] = 0.8 + 0.35 * std::exp(-u * u / 0.3);
    }

    // Blocks of flats and offices set back on both sides of the highway.
    const cv::Vec3f materials[] = {{0.05f, 0.07f, 0.11f},
                                   {0.10f, 0.10f, 0.095f},
                                   {0.06f, 0.05f, 0.045f},
                                   {0.07f, 0.08f, 0.09f}};
    // Carries on counting across both sides, so no two blocks share their draws.
    std::uint64_t key = 100;
    for (int side = 0; side < 2; ++side) {
        const double sign = side == 0 ? -1.0 : 1.0;
        double z = side == 0 ? 35.0 + 15.0 * unit(seed, 2) : 60.0 + 20.0 * unit(seed, 3);
        while (z < 420.0) {
            ++key;
            const double length = 18.0 + 30.0 * unit(seed, key, 1);
            // The exponent favours low blocks: a draw of 0.5 gives about 21 m instead of 25 m.
            const double height = 10.0 + 30.0 * std::pow(unit(seed, key, 2), 1.4);
            const double x0 = roadX_ + sign * (30.0 + 8.0 * unit(seed, key, 9));
            const double x1 = x0 + sign * (14.0 + 10.0 * unit(seed, key, 10));
            Building b;
            // On the left side x1 is smaller than x0, so the two are sorted to keep `lo` below
            // `hi`, which the ray tests rely on.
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
        // Towers are measured in ray slopes (X / Z and Y / Z), not metres: multiplying by the
        // focal length gives pixels from the optical centre.
        double u = -1.3;
        int index = 0;
        while (u < 1.3) {
            // The index advances for gaps too; otherwise the same draw would come back and the gap
            // would never end.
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
            // Height as a slope above the horizon. In the nearer row at the centre (crowd = 1), a
            // draw of 0.5 gives 0.008 + 0.172 × 0.525, about 0.098, or some 151 pixels at a focal
            // length of 1536.
            t.top = (layer == 0 ? 0.7 : 1.0) *
                    (0.008 + (0.012 + 0.16 * crowd) * (0.3 + 0.9 * unit(k, 3) * unit(k, 3)));
            t.layer = layer;
            // Both tests use the same draw, so the shares are 55 %, 30 % and 15 %.
            t.style = unit(k, 4) < 0.55 ? 0 : (unit(k, 4) < 0.85 ? 1 : 2);
            t.litShare = 0.12 + 0.4 * unit(k, 5);
            t.pitch = (layer == 0 ? 0.0011 : 0.0015) * (0.8 + 0.4 * unit(k, 6));
            t.crown = t.top > 0.06 && unit(k, 7) < 0.4;
            t.spire = t.top > 0.05 && unit(k, 8) < 0.35 ? 0.006 + 0.014 * unit(k, 9) : 0.0;
            t.key = k;
            towers_[layer].push_back(t);
            if (t.top > 0.045 && unit(k, 10) < 0.8) {
                const double mid = 0.5 * (t.u0 + t.u1);
                // For a skyline beacon the position holds slopes and its third value is unused;
                // the last field is the phase as a fraction of the period.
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
        // Picks the side facing the highway: blocks on the right have a positive low X, those on
        // the left lie wholly at negative X.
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
        // Start times grow until the cycle is full. Each gap is 1.2 s plus an exponential part;
        // the factor 0.98 caps the logarithm, so no gap exceeds about 16.9 s.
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

    // The size must stay 256 × 256, because `fractalNoise` wraps its indices with a mask of 255.
    lattice_.resize(256 * 256);
    for (std::size_t i = 0; i < lattice_.size(); ++i)
        lattice_[i] = static_cast<float>(unit(seed, 0xc10d, i));

    // Lights of the city far off on the plain, down to the horizon.
    for (int i = 0; i < 700; ++i) {
        // Distances are spread evenly in ratio from 250 to 4000 m: a draw of 0.5 gives 1000 m. X
        // grows with Z, so the lights fill the same range of angles at every depth.
        const double z = 250.0 * std::pow(16.0, unit(seed, 800, i, 1));
        const double x = (unit(seed, 800, i, 2) - 0.5) * 2.8 * z;
        // Keeps a corridor of 25 m on either side of the road's axis dark, so fewer than 700
        // lights may remain.
        if (std::abs(x - roadX_) < 25.0)
            continue;
        cityLights_.push_back({x, 1.0 + 30.0 * std::pow(unit(seed, 800, i, 3), 3.0), z});
    }
}

// Expects an 8-bit B, G, R, A frame of the constructed size, because `addGlow` asserts that the
// parapet mask matches it.
void StreetNightScene::drawTraffic(cv::Mat &bgra, double seconds, double gain) const
{
    const double scale = camera_.focal / 1536.0;
    // A vehicle light at `p` (metres) moving by `step` during the exposure.
    const auto light = [&](const cv::Vec3d &p, const cv::Vec3d &step, const cv::Vec3f &colour,
                           double power, double radius, double glare) {
        // Both ends of the streak must be well ahead of the eye, as `project` divides by depth;
        // oncoming lights have a negative step, so the end is checked too.
        if (p[2] < 2.0 || p[2] + step[2] < 2.0)
            return;
        const cv::Point2d a = camera_.project(p), b = camera_.project(p + step);
        // Lights a little outside the frame are still drawn, since their glow can reach into it.
        const double margin = 200.0 * scale;
        if (std::max(a.x, b.x) < -margin || std::min(a.x, b.x) > size_.width + margin ||
            std::max(a.y, b.y) < -margin || std::min(a.y, b.y) > size_.height + margin)
            return;
        const double size = radius * camera_.focal / p[2];
        Glow g;
        g.colour = colour;
        // The core never gets narrower than 0.8 pixels at scale 1. A 0.10 m light at 600 m
        // measures only 0.26 pixels there, so its core is dimmed to about 36 % and its halo to
        // about 50 %.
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
        // Flooring wraps negative times as well, so the road is already busy at second 0: a start
        // of 230 s seen at 5 s gives 15 s elapsed, which puts an oncoming car at 30 m/s at Z =
        // 450.
        const double elapsed = since - std::floor(since / kTrafficCycle) * kTrafficCycle;
        // Past the end of its run a vehicle stays undrawn until its next cycle; at 30 m/s the run
        // takes 29.8 s.
        if (elapsed >= travel)
            continue;
        const bool coming = lane.direction < 0;
        const double z = coming ? kFarthest - v.speed * elapsed : 6.0 + v.speed * elapsed;
        // The distance covered in one exposure, 1 m at 30 m/s, signed by the direction of travel.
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
        // The stored phase is a fraction, while `flashShare` takes seconds. A frame that straddles
        // a switch gets a partial share, so the light dims instead of jumping.
        const double share = flashShare(seconds, b.period, b.phase * b.period, 0.5 * b.period);
        if (share <= 0.0)
            continue;
        cv::Point2d at;
        double size = 1.0;
        // Skyline positions are already slopes and have Z = 0, so `project` would divide by zero;
        // they are scaled by the focal length directly.
        if (b.skyline) {
            at = {camera_.centre.x + camera_.focal * b.position[0],
                  camera_.centre.y - camera_.focal * b.position[1]};
        } else {
            at = camera_.project(b.position);
            // Full size at 20 m, shrinking with distance, and capped at three times that for close
            // ones.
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
    // The crossing is shorter than the shortest cycle of 150 s, which leaves at least 60 s of
    // empty sky between passes.
    const double crossing = 90.0;
    const double since = seconds - 10.0 * unit(seed_, 41);
    const double elapsed = since - std::floor(since / cycle) * cycle;
    if (elapsed > crossing)
        return;
    const double direction = unit(seed_, 42) < 0.5 ? 1.0 : -1.0;
    const double s = elapsed / crossing;
    // The slope runs between -1.1 and 1.1, while half the frame's width is at most 0.625, so the
    // aircraft appears and vanishes out of sight.
    const double u = direction * (-1.1 + 2.2 * s);
    const double e = 0.26 + 0.12 * unit(seed_, 43) + 0.03 * s;
    const double scale = camera_.focal / 1536.0;
    const cv::Point2d at(camera_.centre.x + camera_.focal * u,
                         camera_.centre.y - camera_.focal * e);
    // About 1.25 pixels of travel per exposure at a focal length of 1536. The climb in that time
    // is below a fiftieth of a pixel, so the streak is kept level.
    const cv::Point2d to(at.x + direction * camera_.focal * 2.2 * kShutter / crossing, at.y);

    Glow steady;
    steady.colour = cv::Vec3f(0.9f, 0.95f, 1.0f);
    steady.core = gain * 0.45;
    steady.coreRadius = 0.8 * scale;
    scene_painting::addGlow(bgra, at, to, steady);

    Glow beacon = steady;
    beacon.colour = kBeaconRed;
    // Lit for 0.12 s in each second; the core is 0 in frames without a flash, and drawing is then
    // skipped.
    beacon.core = gain * 1.3 * flashShare(seconds, 1.0, 0.3, 0.12);
    beacon.halo = 0.2 * beacon.core;
    beacon.haloRadius = 3.0 * scale;
    if (beacon.core > 0.0)
        scene_painting::addGlow(bgra, at + cv::Point2d(0, 1.5 * scale),
                                to + cv::Point2d(0, 1.5 * scale), beacon);

    // Two flashes of 0.05 s, starting 0.15 s apart, repeat every 1.3 s. They never overlap, so
    // their shares can be added.
    Glow strobe = steady;
    strobe.colour = cv::Vec3f(1.0f, 1.0f, 1.0f);
    strobe.core =
        gain * 2.0 * (flashShare(seconds, 1.3, 0.0, 0.05) + flashShare(seconds, 1.3, 0.15, 0.05));
    strobe.halo = 0.3 * strobe.core;
    strobe.haloRadius = 4.0 * scale;
    if (strobe.core > 0.0)
        scene_painting::addGlow(bgra, at, to, strobe);
}

// Light is added to what `bgra` already holds, so each call needs a fresh copy of the still frame;
// painting twice on one frame would add the lights twice. `gain` scales the brightness of all
// three groups alike.
void StreetNightScene::paintMoving(cv::Mat &bgra, double seconds, double gain) const
{
    drawTraffic(bgra, seconds, gain);
    drawBeacons(bgra, seconds, gain);
    drawAircraft(bgra, seconds, gain);
}
