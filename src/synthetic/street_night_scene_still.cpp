/*
 * Traces a ray through the centre of each pixel and writes two linear images: radiance from the
 * scene's own lights, and the torch's light for the parapet rows. paintRows tries the parapet
 * first, then nearest, then shades ground, facade, pole or sky. Workers paint separate bands of
 * rows and read shared members, which must stay unchanged meanwhile. Stars, city lights and lamp
 * heads are added afterwards on one thread, because their glows can cross band edges; bloom and
 * vignette come last. The binary searches need lamps_ ascending in z and each layer of towers_
 * ascending in u0.
 */
#include "synthetic/street_night_scene.h"

// The street scene's still painting: what stands still, traced once per size in linear light.

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

#include "synthetic/scene_painting.h"
#include "synthetic/street_design.h"

using namespace street_design;

// Sums the lamps within reach, without testing whether anything stands in between. A lamp 10 m
// straight above flat ground has facing = down = 1 and adds kLampPower / 100. Callers multiply the
// result by the surface's albedo.
cv::Vec3f StreetNightScene::lampLight(const cv::Vec3d &p, const cv::Vec3d &normal) const
{
    // Lamps farther than this along the road add too little to matter.
    constexpr double kReach = 50.0;
    // Finds the first lamp no more than kReach nearer than p; the loop stops at the first one
    // beyond the reach on the far side. Both rely on lamps_ being ordered by z.
    const auto first = std::lower_bound(lamps_.begin(), lamps_.end(), p[2] - kReach,
                                        [](const cv::Vec3d &l, double z) { return l[2] < z; });
    double irradiance = 0.0;
    for (auto lamp = first; lamp != lamps_.end() && (*lamp)[2] < p[2] + kReach; ++lamp) {
        const cv::Vec3d toLamp = *lamp - p;
        const double d2 = toLamp.dot(toLamp);
        const double d = std::sqrt(d2);
        const double facing = normal.dot(toLamp) / d;
        const double down = ((*lamp)[1] - p[1]) / d; // lamps shine downwards
        // Drops lamps behind the surface and lamps level with or below the point, whose negative
        // terms would otherwise subtract light.
        if (facing <= 0.0 || down <= 0.0)
            continue;
        irradiance += kLampPower * facing * down / d2;
    }
    return kSodium * static_cast<float>(irradiance);
}

// The torch sits at the eye, so one vector gives the distance, the angle at the surface and the
// angle off the view axis, which is +z.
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
    // The fourth power of the cosine shapes the beam: 30 degrees off the axis leaves 0.866^4,
    // about 0.56 of the centre's light.
    const double beam = (along * along) * (along * along);
    return kTorchWhite * static_cast<float>(kTorchPower * beam * facing / d2);
}

// eyeDir must have unit length, or the dot product below is no cosine. Turning its y round gives
// the mirror direction of level ground; each lamp then counts by a Gaussian of its angle from that
// direction, divided by the Gaussian's area.
cv::Vec3f StreetNightScene::wetReflection(const cv::Vec3d &p, const cv::Vec3d &eyeDir) const
{
    // Wet asphalt as a rough mirror: each lamp beyond the point leaves a streak of light.
    constexpr double kRoughness = 0.07; // radians
    constexpr double kReflectance = 0.05;
    const cv::Vec3d mirrored(eyeDir[0], -eyeDir[1], eyeDir[2]);
    // Starts at the point itself, since a mirrored ray keeps going away from the camera and cannot
    // reach lamps nearer than p.
    const auto first = std::lower_bound(lamps_.begin(), lamps_.end(), p[2],
                                        [](const cv::Vec3d &l, double z) { return l[2] < z; });
    double light = 0.0;
    for (auto lamp = first; lamp != lamps_.end() && (*lamp)[2] < 4.0 * p[2] + 40.0; ++lamp) {
        const cv::Vec3d toLamp = *lamp - p;
        // A cheap comparison of sideways slopes (x per z), limit 0.28, made before the square root
        // and the exponential.
        if (std::abs(toLamp[0] / toLamp[2] - mirrored[0] / mirrored[2]) > 4.0 * kRoughness)
            continue; // far to the side of the mirror direction
        const double d2 = toLamp.dot(toLamp);
        // For small angles 2(1 - cos a) is close to a squared, which saves an arc cosine. The
        // cut-off below is three times the roughness, 0.21 radians, where the Gaussian has fallen
        // to exp(-9), about 0.0001.
        const double angle2 = 2.0 * (1.0 - mirrored.dot(toLamp) / std::sqrt(d2));
        if (angle2 > 9.0 * kRoughness * kRoughness)
            continue;
        light += kLampPower * kReflectance * std::exp(-angle2 / (kRoughness * kRoughness)) /
                 (kPi * kRoughness * kRoughness * d2);
    }
    return kSodium * static_cast<float>(light);
}

// Chooses the surface by the distance from the road's centre line, then lights it. footX and footZ
// are the pixel's extent on the ground in metres: markings are averaged over it, so distant lines
// fade into the asphalt rather than breaking up.
cv::Vec3f StreetNightScene::ground(const cv::Vec3d &p, double footX, double footZ, double grain,
                                   cv::Vec3f &albedo) const
{
    using scene_painting::paneCoverage;
    const double x = p[0] - roadX_, z = p[2];
    const double ax = std::abs(x);
    // The share of the pixel's width that one line covers. `from` is the line's left edge, so a
    // mirrored pair is not written with opposite numbers: -1.2 to -1.05 on the left matches 1.05
    // to 1.2 on the right. The 1000 m pitch keeps the repeating pattern down to a single line
    // here.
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
        // The lane dividers are dashed: 3 m of paint in every 12 m along the road. Their share
        // across the pixel times their share along it gives the painted area.
        paint += (line(-4.68, 0.15) + line(4.53, 0.15) + line(-8.28, 0.15) + line(8.13, 0.15)) *
                 paneCoverage(z - footZ / 2, z + footZ / 2, 12.0, 0.0, 3.0);
        albedo = mix(albedo, cv::Vec3f(0.40f, 0.42f, 0.42f), std::min(1.0, paint));
    } else if (ax <= 20.0 || x < 0.0) {
        // Left of the road the grass has no outer limit; on the right it ends 20 m from the centre
        // line.
        albedo = cv::Vec3f(0.018f, 0.04f, 0.028f) * static_cast<float>(0.6 + 0.8 * grain); // grass
    } else { // a car park: asphalt with two rows of bays
        albedo = cv::Vec3f(0.05f, 0.05f, 0.052f) * static_cast<float>(0.8 + 0.4 * grain);
        // The two rows span 24 to 29 m and 31 to 36 m from the centre line. Inside them, strips
        // 0.12 m wide repeat every 2.6 m in z and part the bays.
        double bays = line(24.0, 5.0) + line(31.0, 5.0);
        if (bays > 0.0)
            bays *= paneCoverage(z - footZ / 2, z + footZ / 2, 2.6, 0.0, 0.12);
        albedo = mix(albedo, cv::Vec3f(0.35f, 0.36f, 0.36f), std::min(1.0, bays));
    }
    const cv::Vec3f light = kSkyAmbient + lampLight(p, {0.0, 1.0, 0.0});
    cv::Vec3f colour = times(albedo, light);
    // The streaks are added after the albedo has been applied, because wetReflection has its own
    // reflectance and must not be darkened by the asphalt's. Grass and car park get none.
    if (road) {
        const cv::Vec3d toPoint = p - camera_.eye;
        colour += wetReflection(p, toPoint / std::sqrt(toPoint.dot(toPoint)));
    }
    return colour;
}

// Works in wall coordinates, u along the wall and v up from the ground, both in metres. footU and
// footV are the pixel's extent in them, so that window edges blend smoothly at a distance.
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
    // Side walls measure u in z from the box's near end; front walls measure it from the edge
    // closer to x = 0. For a box from x = -30 to -12, a point at x = -15 has u = 3.
    const double u =
        side ? p[2] - b.box.lo[2] : std::abs(p[0] - (b.box.lo[0] > 0 ? b.box.lo[0] : b.box.hi[0]));
    const double v = p[1];
    if (v > b.box.hi[1] - 0.9 || u < 0.6 || u > (side ? b.box.hi[2] - b.box.lo[2] : 20.0) - 0.6)
        return wall; // parapet and corners

    // With floors of 3.2 m, v = 8 falls on floor 2, 1.6 m above its slab. An ordinary window there
    // reaches from 0.96 to 2.62 m, so the point is on glass.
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
    // Random values are keyed by building, floor and column, so all pixels of one window agree on
    // its state. The extra last argument separates the draws for tint, level and curtains; reusing
    // a number would tie those choices together.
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
    // Rays below the horizon take the horizon's values; a negative elevation would make both
    // exponentials grow above their horizon strength.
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
    // Spares most of the sky the search. skylineTop_ has to include the spires, or they would be
    // cut off here.
    if (e >= skylineTop_)
        return nullptr;
    // The near layer is tried first so that it hides the far one; a miss in it, in a gap or above
    // a roof, falls through to the far layer.
    for (int layer = 1; layer >= 0; --layer) {
        const std::vector<Tower> &row = towers_[layer];
        auto it = std::upper_bound(row.begin(), row.end(), u,
                                   [](double value, const Tower &t) { return value < t.u0; });
        if (it == row.begin())
            continue;
        // The last tower starting at or before u is the sole candidate of its layer, so towers in
        // one layer should not overlap: a wider one further left would be missed.
        const Tower &t = *(it - 1);
        if (u >= t.u1)
            continue;
        if (e < t.top)
            return &t;
        // A spire tapers from a half-width of 0.0007 at the roof to 0.0002 at its tip; halfway up
        // it is 0.00045.
        const double mid = 0.5 * (t.u0 + t.u1);
        if (t.spire > 0.0 && e < t.top + t.spire &&
            std::abs(u - mid) < 0.0005 * (1.0 - (e - t.top) / t.spire) + 0.0002)
            return &t;
    }
    return nullptr;
}

// Expects a tower that towerAt returned for the same u and e: anything at or above the roof is
// taken to be spire, and u is never left of u0, which keeps the column number from going negative.
cv::Vec3f StreetNightScene::skylineAt(const Tower &t, double u, double e,
                                      const cv::Vec3f &sky) const
{
    using scene_painting::paneCoverage;
    const cv::Vec3f body(0.0022f, 0.0020f, 0.0022f);
    // The share of sky mixed in at the end, over windows and walls alike: the far layer gets more
    // and so looks paler and more distant.
    const double haze = t.layer == 0 ? 0.35 : 0.15;
    if (e >= t.top)
        return mix(body, sky, haze); // the spire
    if (t.crown && e > t.top - 0.005)
        return mix(cv::Vec3f(0.05f, 0.04f, 0.03f), sky, haze);

    // One pixel's extent in view tangents, the unit in which the tower's windows are measured.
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
        // One draw switches a whole floor on, then a second per window leaves about a tenth of
        // that floor dark.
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
    // Emptying the lists first lets a caller reuse one Candidates for many areas. The result holds
    // pointers into buildings_, valid as long as that vector is not changed.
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
    // The ground is the plane y = 0: from an eye 6 m up, a ray with y = -0.1 meets it at distance
    // 60. Level and rising rays start at kFar, which paintRows and paintStars read as open sky.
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
    // Poles must come after the buildings. A winning pole clears `building`, but a winning
    // building does not clear `pole`, and paintRows checks `pole` first.
    for (std::size_t i : within.poles) {
        if (!poleScreens_[i].contains(pixel))
            continue;
        const double t = scene_geometry::enter(eye, d, poles_[i], n);
        if (t < hit.distance)
            hit.distance = t, hit.building = nullptr, hit.pole = true, hit.normal = n;
    }
    return hit;
}

// Decides by the height at which the ray crosses the parapet's front plane: above the rail, on
// solid rail, among the bars, or at deck level and below.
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
        // The ray passes over the rail's back edge as well, so it meets the scene beyond.
        if (top[2] > kParapetZ + kRailDepth)
            return hit;
        hit.cover = 1.0;
        hit.point = top;
        hit.normal = {0.0, 1.0, 0.0};
        return hit;
    }
    hit.point = face;
    hit.normal = {0.0, 0.0, -1.0};
    // The rail itself is solid. At the deck's height and below, cover is 0 and the ray goes on to
    // the scene.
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
    // The lists are made for exactly these rows, and nearest looks at nothing else, so a tile must
    // be gathered over the full range being painted.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        gather(cv::Rect(static_cast<int>(i) * kTile, rows.start, kTile, rows.size()), tiles[i]);
    const cv::Rect torchRows = torchArea();
    // The torch image starts at parapetTop_. Rows above it write their torch values to this
    // scratch row, which is never read, so the pixel loop needs no special case.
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
                // Full cover ends the pixel here and saves tracing the scene. Partly covered
                // pixels go on and are blended with what lies behind.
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
                // The normal's largest component names the axis the surface faces: 0 for a side
                // wall, 1 for ground or roof, 2 for a front.
                for (int i = 1; i < 3; ++i)
                    if (std::abs(normal[i]) > std::abs(normal[axis]))
                        axis = i;
                const auto onPlane = [&](const cv::Vec3d &r) {
                    // A ray parallel to the plane never meets it; returning p makes the footprint
                    // zero instead of dividing by zero.
                    return r[axis] != 0.0 ? eye + ((p[axis] - eye[axis]) / r[axis]) * r : p;
                };
                // The steps to the next column and the next row, summed below per axis. With a
                // focal length of 1536 pixels and an eye 6 m up, ground 100 m away has a footprint
                // of about 0.07 m across but 1.1 m along the road. Towards the horizon it grows
                // without bound, hence the caps in the calls below.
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
            // Both images use the same cover, so bars and background keep matching edges when the
            // torch's light is added. Over open sky `lit` is still zero.
            out[x] = mix(colour, steel, front.cover);
            torchLit[x] = mix(lit, steelTorch, front.cover);
        }
    }
}

// Stars are drawn in view tangents and then projected, so one seed gives the same sky at any image
// size. Those falling outside the image, on the skyline or behind a building or pole are dropped.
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
        // A power law gives many faint stars and few bright ones: a draw of 0 yields 0.0018, 0.75
        // yields 0.0144, and from about 0.92 the cap of 0.08 holds. The other factors fade stars
        // to nothing at the horizon and by up to 90% behind cloud.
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
        // A far lamp is smaller than a pixel can show, so its radius stops shrinking and its core
        // dims instead. At focal length 1536, a lamp 100 m away has radius 4.6 and core 10; at
        // 1000 m the size is 0.46, the radius stays 0.7 and the core drops to about 6.1.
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
        // Dividing by the offset's z gives a ray whose z is 1, so its hit distance is a depth in
        // metres and can be compared with offset[2]. This needs lights ahead of the camera.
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
    // This scene has no flickering light; an empty image also clears whatever the caller passed
    // in.
    flicker.release();
    // Both images must have their final size before the workers start, since these write through
    // row pointers. paintRows sets every pixel, so no clearing is needed.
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
    // Bloom follows the point lights so that they spread too, and precedes the vignette so that
    // the spread light darkens towards the corners with the rest.
    scene_painting::addBloom(radiance, 0.6, 0.05);
    scene_painting::vignette(radiance, 0.35);
    // Passing the full size and the strip's offset darkens the torch image as part of the whole
    // picture, in step with radiance, rather than around the strip's own centre.
    scene_painting::vignette(torch, 0.35, size_, torchArea().tl());
}
