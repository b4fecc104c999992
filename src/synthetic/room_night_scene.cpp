/*
 * Ray-casts a furnished room at night, lit by a shaded lamp and a television, and draws what
 * changes with time over finished frames. The constructor fixes camera, boxes and screen bounds
 * for one size; the other methods only read them, so tiles can be painted in parallel. paintStill
 * hands out tiles, and paintTile traces a ray per pixel and multiplies albedo by each source's
 * light, giving separate layers for lamp, torch and television. programme makes the television
 * picture; flickerColour averages it into a factor for the television layer and paintMoving shows
 * it, so both need the same seconds to agree.
 */
#include "synthetic/room_night_scene.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "synthetic/scene_painting.h"

using scene_geometry::Box;
using scene_geometry::kFar;
using scene_painting::hash;
using scene_painting::mix;
using scene_painting::smoothstep;
using scene_painting::times;
using scene_painting::unit;

namespace {

constexpr double kLampPower = 0.9;
// Multiplied by kTypicalPicture in televisionLight and divided by it again in flickerColour, so a
// fully white picture, with a factor of 1 / 0.22 = 4.5, brings the light back to this power.
constexpr double kTelevisionPower = 1.1; // light of a white screen
// The flicker light is painted for a typical picture, whose mean linear level is this.
constexpr double kTypicalPicture = 0.22;
constexpr double kShotLength = 3.3; // seconds between cuts of the television programme
// The shade is no box, so it never appears in a list of blockers: trace intersects it by formula,
// and lampLight accounts for it by the angle at which light leaves.
constexpr double kShadeRadius = 0.21, kShadeLow = 1.42, kShadeHigh = 1.82;

// Smaller tiles have tighter bounds and so fewer boxes per ray, but repeat the search for those
// boxes more often.
constexpr int kTile = 32; // pixels: the still painting finds the boxes that matter per tile

// Where the lamp's light leaves the opening of its shade: four points across it give soft
// shadows.
const cv::Vec3d kOpening[] = {
    {0.12, 0, 0.05}, {-0.12, 0, -0.05}, {0.05, 0, -0.12}, {-0.05, 0, 0.12}};
// Must cover the largest offset in kOpening on each axis, or paintTile could leave out a box that
// shades one of the four points.
const cv::Vec3d kOpeningSpread(0.12, 0.0, 0.12);

const cv::Vec3f kWarm(0.42f, 0.70f, 1.0f);   // a 2700 K bulb
const cv::Vec3f kFabric(0.22f, 0.52f, 1.0f); // the bulb's light through the shade
const cv::Vec3f kBeaconRed(0.12f, 0.12f, 1.0f);

// A colour from hue (0 to 1), saturation and value, as B, G, R.
cv::Vec3f hueColour(double hue, double saturation, double value)
{
    // The hue wraps, so only its fraction counts. Each channel is full where the clamp gives 0 and
    // falls to value * (1 - saturation) where it gives 1. Hue 0 gives k = 1, 3 and 5 for B, G and
    // R, thus pure red at full saturation.
    const double h = 6.0 * (hue - std::floor(hue));
    const auto channel = [&](double offset) {
        const double k = std::fmod(offset + h, 6.0);
        return value * (1.0 - saturation * std::clamp(std::min(k, 4.0 - k), 0.0, 1.0));
    };
    return cv::Vec3f(static_cast<float>(channel(1.0)), static_cast<float>(channel(3.0)),
                     static_cast<float>(channel(5.0)));
}

Box box(double x0, double y0, double z0, double x1, double y1, double z1, int tag)
{
    return {{x0, y0, z0}, {x1, y1, z1}, tag};
}

// The boxes of `boxes` that reach into the box from lo to hi.
void overlapping(const std::vector<Box> &boxes, const cv::Vec3d &lo, const cv::Vec3d &hi,
                 std::vector<Box> &found)
{
    // The caller's vector may hold an earlier result. Boxes that merely touch the bounds count as
    // overlapping, which costs a test but never loses a shadow.
    found.clear();
    for (const Box &b : boxes)
        if (b.lo[0] <= hi[0] && b.hi[0] >= lo[0] && b.lo[1] <= hi[1] && b.hi[1] >= lo[1] &&
            b.lo[2] <= hi[2] && b.hi[2] >= lo[2])
            found.push_back(b);
}

} // namespace

// Positions are in metres with x to the right, y up and z into the room. Everything measured in
// pixels follows from `size`, so another size needs another scene.
RoomNightScene::RoomNightScene(std::uint64_t seed, cv::Size size) : seed_(seed), size_(size)
{
    camera_.eye = {0.15, 1.2, 0.0};
    // Scaling by the longer side keeps the field of view along it the same in landscape and
    // portrait: 1920 pixels give a focal length of about 1190.
    camera_.focal = 0.62 * std::max(size.width, size.height);
    camera_.centre = {0.5 * size.width, 0.5 * size.height};
    room_ = box(-2.3, 0.0, -0.5, 2.5, 2.6, 4.3, kRoom);
    lamp_ = {-1.75, 1.62, 3.7};
    // Six centimetres in front of the television's box, whose face is at z = 4.16, so that the set
    // does not block its own light.
    television_ = {1.45, 0.97, 4.1};
    windowOpening_ = cv::Rect2d(-1.3, 0.95, 1.4, 1.3);

    // The coffee table stands a little off centre; the seed moves it and the book on it.
    const double tableX = -0.55 + 0.25 * (unit(seed, 1) - 0.5);
    // With both draws at 0.5 the table starts at x = -0.55, z = 2.05. The legs and the book are
    // placed relative to this corner; the book uses draw 3 for both its sides, so it moves without
    // changing its width of 0.3.
    const double tableZ = 1.9 + 0.3 * unit(seed, 2);
    boxes_ = {
        box(tableX, 0.36, tableZ, tableX + 1.2, 0.42, tableZ + 0.7, kTable),
        box(tableX + 0.05, 0.0, tableZ + 0.05, tableX + 0.1, 0.36, tableZ + 0.1, kTable),
        box(tableX + 1.1, 0.0, tableZ + 0.05, tableX + 1.15, 0.36, tableZ + 0.1, kTable),
        box(tableX + 0.05, 0.0, tableZ + 0.6, tableX + 0.1, 0.36, tableZ + 0.65, kTable),
        box(tableX + 1.1, 0.0, tableZ + 0.6, tableX + 1.15, 0.36, tableZ + 0.65, kTable),
        box(tableX + 0.25 + 0.3 * unit(seed, 3), 0.42, tableZ + 0.15,
            tableX + 0.55 + 0.3 * unit(seed, 3), 0.46, tableZ + 0.38, kBook),
        box(-2.3, 0.0, 2.5, -1.95, 1.9, 3.3, kShelf),
        box(0.7, 0.0, 3.85, 2.2, 0.5, 4.3, kCabinet),
        box(0.82, 0.6, 4.16, 2.08, 1.34, 4.24, kTelevision),
        box(1.35, 0.5, 4.1, 1.55, 0.6, 4.25, kTelevision),
        box(-1.75, 0.02, 4.21, -1.22, 2.45, 4.29, kCurtain),
        box(0.02, 0.02, 4.21, 0.5, 2.45, 4.29, kCurtain),
        box(-1.85, 2.46, 4.2, 0.6, 2.49, 4.24, kLampStand),
        box(-1.4, 0.9, 4.18, 0.2, 0.95, 4.3, kWindowFrame),
        box(-0.63, 0.95, 4.24, -0.57, 2.25, 4.28, kWindowFrame),
        box(-1.3, 1.6, 4.24, 0.1, 1.65, 4.28, kWindowFrame),
        box(-1.3, 2.2, 4.24, 0.1, 2.25, 4.28, kWindowFrame),
        box(-1.3, 0.95, 4.24, -1.25, 2.25, 4.28, kWindowFrame),
        box(0.05, 0.95, 4.24, 0.1, 2.25, 4.28, kWindowFrame),
        box(0.95, 1.62, 4.27, 1.95, 2.22, 4.3, kPicture),
        box(-1.77, 0.03, 3.68, -1.73, kShadeLow + 0.03, 3.72, kLampStand),
        box(-1.9, 0.0, 3.55, -1.6, 0.03, 3.85, kLampStand),
    };
    // Entry i belongs to boxes_[i]; trace and paintTile use one index for both, so the two lists
    // must keep the same order and length.
    for (const Box &b : boxes_)
        boxScreens_.push_back(camera_.bounds(b));
    // Opposite corners of the picture on the set's front face. They lie 5 cm inside the box at the
    // sides and 3 cm at top and bottom, which leaves a dark rim.
    const cv::Point2d a = camera_.project({0.87, 1.31, 4.16}),
                      b = camera_.project({2.03, 0.63, 4.16});
    screen_ =
        cv::Rect(cv::Point(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y))),
                 cv::Point(static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y))));
}

// Finds the nearest surface along a ray from the eye. It starts with the room's wall, which every
// ray reaches, and lets boxes and then the shade replace it when they are nearer.
RoomNightScene::Hit RoomNightScene::trace(const cv::Vec3d &dir, int x, int y,
                                          const std::vector<std::size_t> &shown) const
{
    const cv::Vec3d &eye = camera_.eye;
    Hit hit;
    cv::Vec3d normal;
    hit.distance = scene_geometry::leave(eye, dir, room_, hit.normal);
    for (std::size_t i : shown) {
        // Skips the intersection for pixels outside the box's screen bounds; `shown` has only
        // narrowed the choice to the tile.
        if (!boxScreens_[i].contains({x, y}))
            continue;
        const double t = scene_geometry::enter(eye, dir, boxes_[i], normal);
        if (t < hit.distance) {
            hit.distance = t;
            hit.normal = normal;
            hit.tag = boxes_[i].tag;
            hit.index = static_cast<int>(i);
        }
    }
    // The lamp's shade, an open cylinder: its outside, or its inside seen through the bottom.
    const double ox = eye[0] - lamp_[0], oz = eye[2] - lamp_[2];
    // Coefficients of a quadratic in t for the distance from the lamp's vertical axis. A vertical
    // ray has a = b = 0 and thus a discriminant of 0, so the division by 2a is not reached.
    const double a = dir[0] * dir[0] + dir[2] * dir[2];
    const double b = 2.0 * (ox * dir[0] + oz * dir[2]);
    const double c = ox * ox + oz * oz - kShadeRadius * kShadeRadius;
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant > 0.0) {
        const double root = std::sqrt(discriminant);
        // The nearer root comes first. If the ray crosses there within the shade's height it meets
        // the outside; if it passes below the rim there, the farther root can still meet the
        // inside.
        for (double t : {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)}) {
            const double height = eye[1] + t * dir[1];
            if (t > 0.0 && t < hit.distance && height > kShadeLow && height < kShadeHigh) {
                hit.distance = t;
                // The tag stays that of whatever lies behind the shade, so callers must test
                // `shade` before they use the tag.
                hit.shade = true;
                const cv::Vec3d p = eye + t * dir;
                // Points away from the axis for the inside too; paintTile tells the two sides
                // apart by this.
                hit.normal = cv::normalize(cv::Vec3d(p[0] - lamp_[0], 0.0, p[2] - lamp_[2]));
                break;
            }
        }
    }
    hit.point = eye + hit.distance * dir;
    // The window is no object but a part of the back wall, whose normal points to -Z. Boxes in
    // front of it, such as curtains and frame bars, have already taken the hit and keep it.
    hit.outside = hit.tag == kRoom && !hit.shade && hit.normal[2] < -0.5 &&
                  windowOpening_.contains({hit.point[0], hit.point[1]});
    return hit;
}

// Reflectance as B, G, R, worked out from the position alone with draws from the seed, so that a
// pixel gives the same result in whichever tile or thread it is painted.
cv::Vec3f RoomNightScene::albedo(const Hit &hit) const
{
    using scene_painting::paneCoverage;
    const cv::Vec3d &p = hit.point;
    const cv::Vec3d &n = hit.normal;
    switch (hit.tag) {
    case kTable:
        return {0.05f, 0.10f, 0.19f};
    case kBook:
        return n[1] > 0.5 ? cv::Vec3f(0.07f, 0.07f, 0.30f) : cv::Vec3f(0.6f, 0.62f, 0.62f);
    case kShelf: {
        // The shelf stands against the left wall, so only its +X face shows books; the other faces
        // are plain board.
        if (n[0] < 0.5)
            return {0.45f, 0.47f, 0.48f};
        // Shelves every 38 cm, full of books of many colours and heights.
        const double shelf = std::fmod(p[1], 0.38);
        // At a height of 1.0 the remainder is 0.24, in row 2. The lowest 2.5 cm of a row are its
        // board, so this point is 0.215 above it and meets a book only if that one is taller.
        if (shelf < 0.025 || p[1] > 1.87)
            return {0.45f, 0.47f, 0.48f};
        // Books are 4.2 cm wide. Row and book together key the draws, so height, gap and colour
        // stay constant across a spine.
        const auto book = static_cast<std::uint64_t>((p[2] + 10.0) / 0.042);
        const auto row = static_cast<std::uint64_t>(p[1] / 0.38);
        const double height = 0.2 + 0.13 * unit(seed_, 50, row, book);
        if (shelf - 0.025 > height || unit(seed_, 51, row, book) < 0.08)
            return {0.04f, 0.045f, 0.05f}; // the shadowed back of the shelf
        const cv::Vec3f cover =
            hueColour(unit(seed_, 52, row, book), 0.55, 0.12 + 0.3 * unit(seed_, 53, row, book));
        const double spine = paneCoverage(p[2], p[2], 0.042, 0.0, 0.004);
        return cover * static_cast<float>(1.0 - 0.5 * spine);
    }
    case kCabinet:
        return {0.05f, 0.05f, 0.055f};
    case kTelevision:
        return {0.012f, 0.012f, 0.012f};
    case kCurtain: {
        // Folds repeat about every 9 cm (2π / 70), and the inner sine bends them with height. The
        // brightness stays between 0.65 and 1.
        const double fold = 0.5 + 0.5 * std::sin(p[0] * 70.0 + 3.0 * std::sin(p[1] * 2.0));
        return cv::Vec3f(0.30f, 0.40f, 0.48f) * static_cast<float>(0.65 + 0.35 * fold);
    }
    case kWindowFrame:
        return {0.55f, 0.56f, 0.56f};
    case kPicture: {
        if (n[2] > -0.5)
            return {0.03f, 0.03f, 0.03f};
        // Position within the picture's 1.0 by 0.6 m face; the outer 4 cm are its frame.
        const double u = p[0] - 0.95, v = p[1] - 1.62;
        if (u < 0.04 || u > 0.96 || v < 0.04 || v > 0.56)
            return {0.03f, 0.03f, 0.03f};
        // An abstract print: two soft colour fields.
        return mix(hueColour(unit(seed_, 60), 0.5, 0.5), hueColour(unit(seed_, 61), 0.6, 0.35),
                   smoothstep(0.25, 0.45, v + 0.1 * std::sin(u * 6.0)));
    }
    case kLampStand:
        return {0.04f, 0.04f, 0.04f};
    default:
        break;
    }
    // The room itself.
    if (n[1] > 0.5) { // the floor: oak planks, and a rug in the middle
        // The rug covers x from -1.2 to 1.4 and z from 1.4 to 3.3, scaled here to 0 to 1.
        const double rugX = (p[0] + 1.2) / 2.6, rugZ = (p[2] - 1.4) / 1.9;
        if (rugX > 0.0 && rugX < 1.0 && rugZ > 0.0 && rugZ < 1.0) {
            // Distance to the nearest rug edge in metres: rugX = 0.05 is 0.13 m from the side and
            // so, away from the ends, falls in the band.
            const double border =
                std::min(std::min(rugX, 1.0 - rugX) * 2.6, std::min(rugZ, 1.0 - rugZ) * 1.9);
            // One draw per 5 mm cell. The 1000 keeps the cell number positive for x down to -1.2,
            // since converting a negative double to an unsigned integer is undefined.
            const double weave =
                0.85 + 0.15 * unit(seed_, 70, static_cast<std::uint64_t>(p[0] * 200.0 + 1000.0),
                                   static_cast<std::uint64_t>(p[2] * 200.0));
            const cv::Vec3f field(0.10f, 0.12f, 0.30f), band(0.22f, 0.34f, 0.45f);
            return (border > 0.08 && border < 0.16 ? band : field) * static_cast<float>(weave);
        }
        const auto plank = static_cast<std::uint64_t>((p[0] + 10.0) / 0.14);
        // Each plank is shifted by its own draw, so that the end joints of neighbours do not line
        // up.
        const double shifted = p[2] + 1.3 * unit(seed_, 71, plank);
        const auto piece = static_cast<std::uint64_t>(shifted / 1.3);
        const double joint = std::max(paneCoverage(p[0] + 10.0, p[0] + 10.0, 0.14, 0.0, 0.003),
                                      paneCoverage(shifted, shifted, 1.3, 0.0, 0.004));
        // The plank number shifts the phase, so the grain breaks at each plank's edge instead of
        // running across the floor.
        const double grain =
            0.85 + 0.15 * std::sin(p[0] * 300.0 + 5.0 * std::sin(p[2] * 7.0 + plank));
        const cv::Vec3f wood =
            cv::Vec3f(0.10f, 0.20f, 0.34f) *
            static_cast<float>((0.7 + 0.45 * unit(seed_, 72, plank, piece)) * grain);
        return wood * static_cast<float>(1.0 - 0.7 * joint);
    }
    if (n[1] < -0.5)
        return {0.55f, 0.56f, 0.56f}; // the ceiling
    // Floor and ceiling have returned by now, so this height test only concerns walls.
    if (p[1] < 0.09)
        return {0.55f, 0.56f, 0.56f}; // skirting boards
    if (n[2] < -0.5)
        return {0.30f, 0.24f, 0.17f}; // the back wall, painted deep blue
    return {0.40f, 0.46f, 0.50f};     // the side walls, warm grey
}

cv::Vec3f RoomNightScene::lampLight(const cv::Vec3d &p, const cv::Vec3d &normal,
                                    const std::vector<Box> &blockers) const
{
    // The bulb lights the room through the shade's open top and bottom; the fabric lets a little
    // through sideways. The ceiling above the shade, lit brightly, lights the room again.
    const cv::Vec3d toLamp = lamp_ - p;
    const double d2 = toLamp.dot(toLamp), d = std::sqrt(d2);
    double light = 0.0;
    // One direction, to the bulb's centre, serves for facing and distance; only visibility is
    // tested for each point of the opening.
    const double facing = normal.dot(toLamp) / d;
    if (facing > 0.0) {
        // Starting a millimetre off the surface keeps its own box from blocking the ray.
        const cv::Vec3d origin = p + 1e-3 * normal;
        double visible = 0.0;
        // The weight is one over the number of points in kOpening, so a point that sees all four
        // gets exactly 1.
        for (const cv::Vec3d &offset : kOpening)
            visible += scene_geometry::blocked(origin, lamp_ + offset, blockers) ? 0.0 : 0.25;
        // The ratio is the cosine of the angle from the vertical. Seen from the bulb, the shade's
        // rim lies at 0.2 / sqrt(0.2² + 0.21²) = 0.69, within the soft edge from 0.55 to 0.72;
        // below that only the 0.08 through the fabric is left.
        const double pattern = 0.08 + 0.92 * smoothstep(0.55, 0.72, std::abs(toLamp[1]) / d);
        light += kLampPower * visible * pattern * facing / d2;
    }
    // Five centimetres under the ceiling, so that the ceiling itself faces this point and is lit
    // by it. This light casts no shadows.
    const cv::Vec3d bounce(lamp_[0], 2.55, lamp_[2]);
    const cv::Vec3d toBounce = bounce - p;
    const double b2 = toBounce.dot(toBounce);
    const double bounceFacing = normal.dot(toBounce) / std::sqrt(b2);
    if (bounceFacing > 0.0)
        light +=
            0.10 * bounceFacing * (0.2 + std::max(0.0, toBounce[1] / std::sqrt(b2))) / (b2 + 0.3);
    // The constant keeps surfaces that face away from both lights from going black.
    return kWarm * static_cast<float>(light + 0.012);
}

cv::Vec3f RoomNightScene::televisionLight(const cv::Vec3d &p, const cv::Vec3d &normal,
                                          const std::vector<Box> &blockers) const
{
    const cv::Vec3d toScreen = television_ - p;
    const double d2 = toScreen.dot(toScreen), d = std::sqrt(d2);
    const double facing = normal.dot(toScreen) / d;
    // Zero or negative level with the screen or behind it, so the back wall gets none of this
    // light.
    const double emitted = toScreen[2] / d; // the screen faces the room (-Z)
    // The shadow ray comes last because it costs most, and is skipped when either cosine already
    // rules the light out.
    if (facing <= 0.0 || emitted <= 0.0 ||
        scene_geometry::blocked(p + 1e-3 * normal, television_, blockers))
        return {};
    // The 0.15 limits the light close to the screen, where a single point would grow without
    // bound.
    const double light = kTelevisionPower * kTypicalPicture * emitted * facing / (d2 + 0.15);
    return {static_cast<float>(light), static_cast<float>(light), static_cast<float>(light)};
}

cv::Vec3f RoomNightScene::torchLight(const cv::Vec3d &p, const cv::Vec3d &normal) const
{
    // A phone's torch beside the lens, a beam of about 60 degrees.
    const cv::Vec3d toEye = camera_.eye - p;
    const double d2 = toEye.dot(toEye), d = std::sqrt(d2);
    const double along = std::max(0.0, -toEye[2] / d); // cosine of the angle off the view axis
    // The fourth power of the cosine: 30 degrees off the axis it is 0.866⁴ = 0.56, about half the
    // light at the centre.
    const double beam = (along * along) * (along * along);
    const double facing = std::max(0.0, normal.dot(toEye) / d);
    // No shadow test is needed: the light sits at the eye, so whatever the camera sees it also
    // reaches.
    return cv::Vec3f(0.9f, 0.95f, 1.0f) * static_cast<float>(1.6 * beam * facing / d2);
}

cv::Vec3f RoomNightScene::outside(const cv::Vec3d &dir) const
{
    using scene_painting::paneCoverage;
    const cv::Vec3d &eye = camera_.eye;
    // Blocks of flats across the park, lower than the window, then the sky over the city.
    const double elevation = dir[1] / std::sqrt(dir.dot(dir));
    // The nearer row is tried first and hides the farther one. Above a roof or in a gap the ray
    // goes on to the next row and at last to the sky.
    for (int row = 0; row < 2; ++row) {
        const double z = row == 0 ? 140.0 : 260.0;
        // Only rays that met the back wall get here, so dir[2] is positive.
        const double t = (z - eye[2]) / dir[2];
        const cv::Vec3d p = eye + t * dir;
        const auto block = static_cast<std::uint64_t>(std::floor(p[0] / 35.0) + 1000);
        const double top = (row == 0 ? 4.0 : 14.0) + 22.0 * unit(seed_, 80 + row, block);
        if (p[1] > top || unit(seed_, 82 + row, block) < 0.2)
            continue;
        // Width that one pixel covers at that distance. paneCoverage gets this span instead of a
        // point, so small panes blend rather than flicker between neighbouring pixels.
        const double foot = t / camera_.focal;
        // The 40 keeps the floor number positive: a ray through the window's lower edge drops to
        // about -13.9 at 260 m, which gives 26.1 and floor 8.
        const double u = p[0], v = p[1] + 40.0;
        const double cover = paneCoverage(u - foot / 2, u + foot / 2, 3.2, 0.8, 1.6) *
                             paneCoverage(v - foot / 2, v + foot / 2, 3.0, 0.9, 1.4);
        const auto column = static_cast<std::uint64_t>(u / 3.2 + 1e4),
                   floor = static_cast<std::uint64_t>(v / 3.0);
        cv::Vec3f glow;
        if (unit(seed_, 84 + row, column, floor) < 0.3)
            glow = (unit(seed_, 86, column, floor) < 0.7 ? cv::Vec3f(0.16f, 0.5f, 1.0f)
                                                         : cv::Vec3f(0.9f, 0.95f, 1.0f)) *
                   static_cast<float>(0.02 + 0.06 * unit(seed_, 87, column, floor));
        // Starts once a pixel covers more than 1.6 m, half the spacing of the windows, and is
        // complete at 4.8 m; single lit windows then give way to an even glow.
        const double far = std::clamp(foot / 3.2 - 0.5, 0.0, 1.0);
        glow = mix(glow, cv::Vec3f(0.16f, 0.5f, 1.0f) * 0.01f, far);
        return mix(cv::Vec3f(0.0012f, 0.0012f, 0.0014f), glow, cover) * 0.85f;
    }
    // The glow is full at and below the horizon and has dropped to 0.37 where the sine of the
    // elevation is 0.12.
    const double glow = std::exp(-std::max(0.0, elevation) / 0.12);
    return (cv::Vec3f(0.0030f, 0.0014f, 0.0008f) +
            cv::Vec3f(0.003f, 0.0065f, 0.010f) * static_cast<float>(glow)) *
           0.85f;
}

// Writes every pixel of `tile` in all three layers and nothing outside it. The layers must already
// have their size and type, and the tile must lie within them.
void RoomNightScene::paintTile(cv::Mat &radiance, cv::Mat &torch, cv::Mat &flicker,
                               const cv::Rect &tile) const
{
    // First what each ray meets, among the boxes that may show in the tile, and the bounds of
    // the points met; then the boxes that may shade those points, those that reach between them
    // and the lamp or the television. Few boxes of the room are left to test per shadow ray.
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        if ((boxScreens_[i] & tile).area() > 0)
            shown.push_back(i);
    std::vector<Hit> hits;
    hits.reserve(static_cast<std::size_t>(tile.area()));
    // Left inverted when the tile shows only shade or window; the search below then covers just
    // the lights, and its lists go unused.
    cv::Vec3d lo(kFar, kFar, kFar), hi(-kFar, -kFar, -kFar);
    for (int y = tile.y; y < tile.y + tile.height; ++y) {
        for (int x = tile.x; x < tile.x + tile.width; ++x) {
            const Hit &hit = hits.emplace_back(trace(camera_.ray(x + 0.5, y + 0.5), x, y, shown));
            // These pixels get no light from lampLight or televisionLight, so their points would
            // only widen the bounds.
            if (hit.outside || hit.shade)
                continue;
            for (int i = 0; i < 3; ++i)
                lo[i] = std::min(lo[i], hit.point[i]), hi[i] = std::max(hi[i], hit.point[i]);
        }
    }
    // Shadow rays start a millimetre off the surface.
    const auto reaching = [&](const cv::Vec3d &lightLo, const cv::Vec3d &lightHi,
                              std::vector<Box> &found) {
        // A straight line from a point to a light stays within the box around both, so no blocker
        // is missed. The margin of 0.01 covers the offset at which shadow rays start.
        cv::Vec3d from, to;
        for (int i = 0; i < 3; ++i) {
            from[i] = std::min(lo[i], lightLo[i]) - 0.01;
            to[i] = std::max(hi[i], lightHi[i]) + 0.01;
        }
        overlapping(boxes_, from, to, found);
    };
    std::vector<Box> lampBlockers, televisionBlockers;
    reaching(lamp_ - kOpeningSpread, lamp_ + kOpeningSpread, lampBlockers);
    reaching(television_, television_, televisionBlockers);

    // Walks the hits in the order they were stored, so both pairs of loops must run through the
    // pixels alike.
    auto hit = hits.cbegin();
    for (int y = tile.y; y < tile.y + tile.height; ++y) {
        cv::Vec3f *still = radiance.ptr<cv::Vec3f>(y);
        cv::Vec3f *torchLit = torch.ptr<cv::Vec3f>(y);
        cv::Vec3f *tv = flicker.ptr<cv::Vec3f>(y);
        for (int x = tile.x; x < tile.x + tile.width; ++x, ++hit) {
            const cv::Vec3d dir = camera_.ray(x + 0.5, y + 0.5);
            // Cleared first because window and shade pixels leave early: neither torch nor
            // television adds light to them.
            torchLit[x] = cv::Vec3f();
            tv[x] = cv::Vec3f();
            if (hit->outside) {
                still[x] = outside(dir);
                continue;
            }
            if (hit->shade) {
                // Glowing fabric, brighter where the eye looks through more of it; the inside
                // is brighter still.
                const double grazing = 1.0 - std::abs(hit->normal.dot(cv::normalize(dir)));
                // The normal points away from the axis, so a ray running along with it meets the
                // fabric from within.
                const bool inside = hit->normal.dot(dir) > 0.0;
                const double rim =
                    hit->point[1] < kShadeLow + 0.015 || hit->point[1] > kShadeHigh - 0.015 ? 1.4
                                                                                            : 1.0;
                // Runs from 1 at the bottom edge to 0 at the top. Halfway up, seen straight on,
                // the fabric gets 0.3 + 0.125 = 0.425.
                const double low = 1.0 - (hit->point[1] - kShadeLow) / (kShadeHigh - kShadeLow);
                still[x] =
                    inside
                        ? kWarm * 5.0f
                        : kFabric * static_cast<float>((0.3 + 0.25 * grazing + 0.25 * low) * rim);
                continue;
            }
            const cv::Vec3f a = albedo(*hit);
            still[x] = times(a, lampLight(hit->point, hit->normal, lampBlockers));
            torchLit[x] = times(a, torchLight(hit->point, hit->normal));
            tv[x] = times(a, televisionLight(hit->point, hit->normal, televisionBlockers));
        }
    }
}

void RoomNightScene::paintStill(cv::Mat &radiance, cv::Mat &torch, cv::Mat &flicker) const
{
    for (cv::Mat *layer : {&radiance, &torch, &flicker})
        scene_painting::createLarge(*layer, size_, CV_32FC3);
    // Tiles in parallel.
    const int across = (size_.width + kTile - 1) / kTile;
    // Rounded up so that a partial tile is counted: 2160 rows make 68 tiles, the last clipped to
    // 16 rows below.
    const int down = (size_.height + kTile - 1) / kTile;
    // Tiles do not overlap, so the threads write without a lock. The call returns when all are
    // done, which the bloom needs as it spreads light across tile borders.
    cv::parallel_for_(cv::Range(0, across * down), [&](const cv::Range &tiles) {
        for (int i = tiles.start; i < tiles.end; ++i) {
            const cv::Rect tile(i % across * kTile, i / across * kTile, kTile, kTile);
            paintTile(radiance, torch, flicker, tile & cv::Rect(0, 0, size_.width, size_.height));
        }
    });
    scene_painting::addBloom(radiance, 0.8, 0.05);
    // All three layers are darkened alike, so that they still match when they are added together.
    for (cv::Mat *layer : {&radiance, &torch, &flicker})
        scene_painting::vignette(*layer, 0.4);
}

cv::Mat RoomNightScene::programme(double seconds) const
{
    // At 10 s this is shot 3 with `local` = 0.1. Negative times are not allowed, as the number is
    // unsigned.
    const auto shot = static_cast<std::uint64_t>(std::floor(seconds / kShotLength));
    const double local = seconds - static_cast<double>(shot) * kShotLength;
    // All draws below come from this one key, so calls within a shot agree on its picture without
    // any stored state.
    const std::uint64_t k = hash(seed_, 31, shot);
    const double kind = unit(k, 1);
    // Draws below 0.15 make a dark shot, those up to 0.35 a bright one, the rest something
    // between.
    const double level = kind < 0.15 ? 0.25 : kind < 0.35 ? 0.95 : 0.5 + 0.35 * unit(k, 2);
    const cv::Vec3f top = hueColour(unit(k, 3), 0.2 + 0.5 * unit(k, 4), 1.0);
    const cv::Vec3f bottom = hueColour(unit(k, 5), 0.3 + 0.5 * unit(k, 6), 0.5);
    // A picture never stands quite still: a slight flicker from frame to frame.
    const double flutter =
        0.94 + 0.06 * unit(k, 7, static_cast<std::uint64_t>(std::llround(seconds * 30.0)));
    cv::Mat picture(18, 32, CV_8UC3);
    for (int y = 0; y < picture.rows; ++y) {
        for (int x = 0; x < picture.cols; ++x) {
            const double u = (x + 0.5) / picture.cols, v = (y + 0.5) / picture.rows;
            cv::Vec3f c = mix(top, bottom, v) * 0.45f;
            for (int i = 0; i < 3; ++i) {
                // Blobs drift at a steady speed of at most 0.02 of the width per second, about
                // 0.07 over a whole shot.
                const double cx = unit(k, 10 + i) + 0.04 * (unit(k, 20 + i) - 0.5) * local;
                const double cy = unit(k, 30 + i) + 0.02 * (unit(k, 40 + i) - 0.5) * local;
                const double r = 0.1 + 0.25 * unit(k, 50 + i);
                // Scaled to the picture's height, so the blobs are round on a 16:9 screen.
                const double du = (u - cx) * 16.0 / 9.0, dv = v - cy;
                c += hueColour(unit(k, 60 + i), 0.6 * unit(k, 70 + i), 0.8) *
                     static_cast<float>(0.7 * std::exp(-(du * du + dv * dv) / (r * r)));
            }
            c *= static_cast<float>(level * flutter);
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<std::uint8_t>(255.0f * c[0]),
                                                    cv::saturate_cast<std::uint8_t>(255.0f * c[1]),
                                                    cv::saturate_cast<std::uint8_t>(255.0f * c[2]));
        }
    }
    return picture;
}

// Mean linear light of the picture relative to the typical one, per channel: an even grey of 128
// gives (128 / 255)^2.2 / 0.22, about 1, and leaves the painted layer as it is.
cv::Vec3f RoomNightScene::flickerColour(double seconds) const
{
    const cv::Mat picture = programme(seconds);
    cv::Vec3d sum;
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += std::pow(picture.at<cv::Vec3b>(y, x)[c] / 255.0, 2.2);
    const double scale = 1.0 / (static_cast<double>(picture.total()) * kTypicalPicture);
    return cv::Vec3f(static_cast<float>(sum[0] * scale), static_cast<float>(sum[1] * scale),
                     static_cast<float>(sum[2] * scale));
}

// Draws over the frame, so the still part must already be in `bgra`, which has to be CV_8UC4: with
// another type copyTo would allocate a new buffer instead of writing into the frame.
void RoomNightScene::paintMoving(cv::Mat &bgra, double seconds, double gain) const
{
    // The television's picture.
    const cv::Rect area = screen_ & cv::Rect(0, 0, bgra.cols, bgra.rows);
    if (!area.empty()) {
        cv::Mat picture, shown;
        // Scaled to the whole screen and cropped afterwards, so a screen cut off by the frame's
        // edge shows the right part undistorted.
        cv::resize(programme(seconds), picture, screen_.size(), 0, 0, cv::INTER_LINEAR);
        picture.convertTo(picture, -1, gain);
        cv::cvtColor(picture(area - screen_.tl()), shown, cv::COLOR_BGR2BGRA);
        shown.copyTo(bgra(area));
    }

    // An aviation light on a far mast, seen through the upper pane of the window.
    const double share = std::fmod(seconds + 10.0 * unit(seed_, 90), 1.6) < 0.8 ? 1.0 : 0.0;
    if (share > 0.0) {
        // Nothing tests whether a bar hides the light, so the position itself must keep it in a
        // pane: x from -0.3 to -0.1 and y = 2.05 lie clear of the frame's boxes.
        const cv::Point2d at = camera_.project({-0.3 + 0.2 * unit(seed_, 91), 2.05, 4.3});
        scene_painting::Glow g;
        g.colour = kBeaconRed;
        g.core = gain * share;
        // 1190 is the focal length at 1920 pixels, so the radius of 0.8 there becomes 1.6 at 3840
        // and the light keeps its relative size.
        g.coreRadius = 0.8 * camera_.focal / 1190.0;
        g.halo = 0.2 * gain * share;
        g.haloRadius = 3.0 * camera_.focal / 1190.0;
        scene_painting::addGlow(bgra, at, at, g);
    }
}
