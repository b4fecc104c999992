#pragma once

#include <opencv2/core/types.hpp>

#include <limits>
#include <vector>

// Geometry of the synthetic scenes, in metres: X to the right, Y up, Z away from the camera.
namespace scene_geometry {

constexpr double kFar = std::numeric_limits<double>::infinity();

struct Box;

// A level pinhole camera. Pixel (x, y) sees along ray(x, y); image y grows downwards.
struct Pinhole {
    cv::Vec3d eye;
    double focal = 1000.0; // pixels
    cv::Point2d centre;    // where the optical axis meets the image (pixels)

    cv::Point2d project(const cv::Vec3d &p) const
    {
        const double z = p[2] - eye[2];
        return {centre.x + focal * (p[0] - eye[0]) / z, centre.y - focal * (p[1] - eye[1]) / z};
    }
    // Direction (not normalised, unit Z) through image position (x, y).
    cv::Vec3d ray(double x, double y) const
    {
        return {(x - centre.x) / focal, (centre.y - y) / focal, 1.0};
    }
    // The pixels in which `box`, wholly in front of the camera, may appear (with a margin).
    cv::Rect bounds(const Box &box) const;
};

// An axis-aligned box with a tag for its material.
struct Box {
    cv::Vec3d lo, hi;
    int tag = 0;
};

// Where a ray from outside enters `box`: the distance along `dir` (kFar when it misses) and the
// outward normal of the face it enters through.
double enter(const cv::Vec3d &origin, const cv::Vec3d &dir, const Box &box, cv::Vec3d &normal);

// Where a ray from inside `box` leaves it, with the inward normal of that face.
double leave(const cv::Vec3d &origin, const cv::Vec3d &dir, const Box &box, cv::Vec3d &normal);

// True when one of `boxes` stands between a and b.
bool blocked(const cv::Vec3d &a, const cv::Vec3d &b, const std::vector<Box> &boxes);

} // namespace scene_geometry
