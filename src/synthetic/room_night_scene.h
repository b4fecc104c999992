#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

#include "synthetic/night_scene.h"
#include "synthetic/scene_geometry.h"

// The front camera's synthetic view: an empty living room at night, lit by a floor lamp and a
// television whose picture and light change from shot to shot, with a window onto the city.
// Runs on the delivery thread of the source that renders it (see NightScene).
class RoomNightScene final : public NightScene {
public:
    RoomNightScene(std::uint64_t seed, cv::Size size);

    void paintStill(cv::Mat &radiance, cv::Mat &torch, cv::Mat &flicker) const override;
    cv::Rect torchArea() const override { return {0, 0, size_.width, size_.height}; }
    cv::Vec3f flickerColour(double seconds) const override;
    void paintMoving(cv::Mat &bgra, double seconds, double gain) const override;
    double exposure() const override { return 2.2; }

private:
    enum Tag {
        kRoom,
        kTable,
        kShelf,
        kCabinet,
        kTelevision,
        kCurtain,
        kWindowFrame,
        kPicture,
        kLampStand,
        kBook,
    };
    struct Hit {
        double distance = scene_geometry::kFar;
        cv::Vec3d point, normal;
        int tag = kRoom;
        int index = -1;       // which box
        bool shade = false;   // the lamp's glowing shade
        bool outside = false; // through the window
    };

    // What the ray through pixel (x, y) meets first, among the boxes of `shown` and the room.
    Hit trace(const cv::Vec3d &dir, int x, int y, const std::vector<std::size_t> &shown) const;
    cv::Vec3f albedo(const Hit &hit) const;
    // `blockers`: the boxes that may stand between p and the light.
    cv::Vec3f lampLight(const cv::Vec3d &p, const cv::Vec3d &normal,
                        const std::vector<scene_geometry::Box> &blockers) const;
    cv::Vec3f televisionLight(const cv::Vec3d &p, const cv::Vec3d &normal,
                              const std::vector<scene_geometry::Box> &blockers) const;
    cv::Vec3f torchLight(const cv::Vec3d &p, const cv::Vec3d &normal) const;
    cv::Vec3f outside(const cv::Vec3d &dir) const;
    // Runs on a worker of the still painting.
    void paintTile(cv::Mat &radiance, cv::Mat &torch, cv::Mat &flicker, const cv::Rect &tile) const;
    // The television's picture at `seconds`, small, 8-bit B, G, R.
    cv::Mat programme(double seconds) const;

    std::uint64_t seed_;
    cv::Size size_;
    scene_geometry::Pinhole camera_;
    scene_geometry::Box room_;
    std::vector<scene_geometry::Box> boxes_;
    std::vector<cv::Rect> boxScreens_;
    cv::Vec3d lamp_;           // the bulb inside the shade
    cv::Vec3d television_;     // the centre of the screen
    cv::Rect2d windowOpening_; // X, Y of the opening in the back wall
    cv::Rect screen_;          // the television's screen in the image
};
