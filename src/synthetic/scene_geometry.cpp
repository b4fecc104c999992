/*
 * Turns axis-aligned boxes into image rectangles and finds where rays meet them. The ray tests cut
 * the ray with the two planes of each axis and keep the overlap of the three intervals; results
 * are multiples of `dir`, not metres unless it has unit length. `blocked` builds on `enter` and
 * keeps no state.
 */
#include "synthetic/scene_geometry.h"

#include <algorithm>
#include <cmath>

namespace scene_geometry {

// The extremes of a box's image lie at projected corners, so eight suffice. Each corner must be in
// front of the eye because `project` divides by depth.
cv::Rect Pinhole::bounds(const Box &box) const
{
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (int corner = 0; corner < 8; ++corner) {
        const cv::Vec3d p((corner & 1) ? box.hi[0] : box.lo[0],
                          (corner & 2) ? box.hi[1] : box.lo[1],
                          (corner & 4) ? box.hi[2] : box.lo[2]);
        const cv::Point2d q = project(p);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    // Clamped well beyond any frame, so that boxes reaching far to the side stay in int range.
    const auto pixel = [](double v) {
        return static_cast<int>(std::clamp(v, -1e6, 1e6));
    };
    // The second point is exclusive: x from 10.7 to 20.2 gives columns 8 to 22.
    return {cv::Point(pixel(x0) - 2, pixel(y0) - 2), cv::Point(pixel(x1) + 3, pixel(y1) + 3)};
}

double enter(const cv::Vec3d &origin, const cv::Vec3d &dir, const Box &box, cv::Vec3d &normal)
{
    double near = -kFar, far = kFar;
    int nearAxis = -1;
    double nearSign = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these planes never crosses them, so it misses or the axis sets no
        // limit; dividing could give NaN.
        if (dir[axis] == 0.0) {
            if (origin[axis] < box.lo[axis] || origin[axis] > box.hi[axis])
                return kFar;
            continue;
        }
        double t0 = (box.lo[axis] - origin[axis]) / dir[axis];
        double t1 = (box.hi[axis] - origin[axis]) / dir[axis];
        double sign = -1.0; // entering through the low face
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1.0;
        }
        if (t0 > near) {
            near = t0;
            nearAxis = axis;
            nearSign = sign;
        }
        far = std::min(far, t1);
        if (near > far)
            return kFar;
    }
    // Entry at or behind the origin counts as a miss, which includes starting inside the box.
    if (near <= 0.0 || nearAxis < 0)
        return kFar;
    normal = cv::Vec3d(0, 0, 0);
    normal[nearAxis] = nearSign;
    return near;
}

double leave(const cv::Vec3d &origin, const cv::Vec3d &dir, const Box &box, cv::Vec3d &normal)
{
    double far = kFar;
    for (int axis = 0; axis < 3; ++axis) {
        if (dir[axis] == 0.0)
            continue;
        const bool up = dir[axis] > 0.0;
        const double t = ((up ? box.hi[axis] : box.lo[axis]) - origin[axis]) / dir[axis];
        if (t < far) {
            far = t;
            normal = cv::Vec3d(0, 0, 0);
            normal[axis] = up ? -1.0 : 1.0;
        }
    }
    return far;
}

bool blocked(const cv::Vec3d &a, const cv::Vec3d &b, const std::vector<Box> &boxes)
{
    // Left unnormalised so that t = 1 falls on b; the lower limit 1e-6 ignores the surface a lies
    // on.
    const cv::Vec3d dir = b - a;
    const cv::Vec3d lo(std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2]));
    const cv::Vec3d hi(std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2]));
    cv::Vec3d normal;
    for (const Box &box : boxes) {
        // Boxes away from the segment's bounds cannot block it.
        if (box.lo[0] > hi[0] || box.hi[0] < lo[0] || box.lo[1] > hi[1] || box.hi[1] < lo[1] ||
            box.lo[2] > hi[2] || box.hi[2] < lo[2])
            continue;
        const double t = enter(a, dir, box, normal);
        if (t > 1e-6 && t < 1.0)
            return true;
    }
    return false;
}

} // namespace scene_geometry
