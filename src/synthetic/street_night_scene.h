#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

#include "synthetic/night_scene.h"
#include "synthetic/scene_geometry.h"

// The back camera's synthetic view: a six-lane highway at night seen from a footbridge, over the
// bridge's parapet (which the torch lights up), with sodium lamps on the central reservation, wet
// asphalt, blocks of flats with lit windows, a city skyline with blinking aviation lights, a sky
// glowing with city light, stars, an aircraft, and traffic: white headlights coming and red tail
// lights going, which a long exposure turns into trails. Runs on the delivery thread of the source
// that renders it (see NightScene).
class StreetNightScene final : public NightScene {
public:
    StreetNightScene(std::uint64_t seed, cv::Size size);

    void paintStill(cv::Mat &radiance, cv::Mat &torch, cv::Mat &flicker) const override;
    // The parapet's rows. The road beyond, 28 m away and more, sends back less than a thousandth
    // of the torch light the parapet does: a fraction of a level at any gain.
    cv::Rect torchArea() const override
    {
        return {0, parapetTop_, size_.width, size_.height - parapetTop_};
    }
    void paintMoving(cv::Mat &bgra, double seconds, double gain) const override;
    double exposure() const override { return 1.0; }

private:
    struct Building {
        scene_geometry::Box box;
        std::uint64_t key = 0;
        cv::Vec3f albedo;
        double floorHeight = 3.2, pitch = 2.6; // metres between floors, between windows
        double litShare = 0.3;                 // share of lit windows
        bool shops = false;                    // a lit shop front on the ground floor
        cv::Rect screen;                       // where it may appear in the image
    };
    struct Tower { // a building of the distant skyline, in view angles (tangents)
        double u0 = 0, u1 = 0, top = 0, spire = 0;
        int layer = 0; // 0: far, 1: near
        int style = 0; // 0: scattered windows, 1: lit office floors, 2: mostly dark
        double litShare = 0.3, pitch = 0.002;
        bool crown = false;
        std::uint64_t key = 0;
    };
    struct Beacon {
        cv::Vec3d position; // world position, or (u, e, 0) for the skyline
        bool skyline = true;
        double period = 2.0, phase = 0.0;
    };
    struct Lane {
        double x = 0;      // metres from the camera
        int direction = 1; // +1 away from the camera (tail lights), -1 towards it (headlights)
        double speed = 15; // metres per second
    };
    struct Vehicle {
        int lane = 0;
        double start = 0; // seconds into the traffic cycle at which it enters
        double speed = 15;
        int kind = 0; // 0: car, 1: lorry or bus, 2: motorbike
        cv::Vec3f headlight;
    };

    struct Hit { // what a ray from the camera meets first, if anything
        double distance = scene_geometry::kFar; // along the ray, in units of its length
        cv::Vec3d normal;
        const Building *building = nullptr;
        bool pole = false;
    };
    struct Candidates { // what may appear in an area of the image
        std::vector<const Building *> buildings;
        std::vector<std::size_t> poles;
    };
    struct ParapetHit {     // what of the bridge's parapet a ray meets
        double cover = 0.0; // share of the pixel covered, 0 to 1
        cv::Vec3d point, normal;
    };
    struct SkyRow { // what the sky's colour shares along an image row (one elevation)
        double elevation = 0, glow = 0, clouds = 0;
    };

    // The buildings and poles that may appear in `area`.
    void gather(const cv::Rect &area, Candidates &found) const;
    // The first of `within`'s buildings or poles, or the ground, that a ray meets; `pixel` is
    // where the ray leaves the image.
    Hit nearest(const cv::Vec3d &dir, cv::Point pixel, const Candidates &within) const;
    // `x` is the image column the ray goes through.
    ParapetHit parapet(const cv::Vec3d &dir, int x) const;
    // Runs on a worker of the still painting.
    void paintRows(cv::Mat &radiance, cv::Mat &torch, const cv::Range &rows) const;
    cv::Vec3f lampLight(const cv::Vec3d &p, const cv::Vec3d &normal) const;
    cv::Vec3f torchLight(const cv::Vec3d &p, const cv::Vec3d &normal) const;
    cv::Vec3f wetReflection(const cv::Vec3d &p, const cv::Vec3d &eyeDir) const;
    // The ground's radiance at p; `albedo` receives its reflectance.
    cv::Vec3f ground(const cv::Vec3d &p, double footX, double footZ, double grain,
                     cv::Vec3f &albedo) const;
    cv::Vec3f facade(const Building &b, const cv::Vec3d &p, const cv::Vec3d &normal, double footU,
                     double footV) const;
    SkyRow skyRow(double e) const;
    // The sky in view direction (u, row); `across` is skyAcross_ of the pixel's column.
    cv::Vec3f skyAt(double u, double across, const SkyRow &row) const;
    // A tower of the skyline, hazy with `sky`, the sky behind it.
    cv::Vec3f skylineAt(const Tower &t, double u, double e, const cv::Vec3f &sky) const;
    const Tower *towerAt(double u, double e) const;
    void paintStars(cv::Mat &radiance) const;
    void paintCityLights(cv::Mat &radiance) const;
    void paintLampHeads(cv::Mat &radiance) const;

    void drawTraffic(cv::Mat &bgra, double seconds, double gain) const;
    void drawBeacons(cv::Mat &bgra, double seconds, double gain) const;
    void drawAircraft(cv::Mat &bgra, double seconds, double gain) const;

    std::uint64_t seed_;
    cv::Size size_;
    scene_geometry::Pinhole camera_;
    double roadX_ = 0;             // the road's centre line
    std::vector<cv::Vec3d> lamps_; // lamp heads, by distance
    std::vector<Building> buildings_;
    std::vector<scene_geometry::Box> poles_;
    std::vector<cv::Rect> poleScreens_;
    int parapetTop_ = 0;            // the first image row the parapet may cover
    std::vector<double> barCover_;  // per column: share covered by posts and balusters
    cv::Mat parapetCover_;          // 8-bit, 255 where the parapet hides what lies behind it
    std::vector<double> skyAcross_; // per column: the sky's glow across the view
    double skylineTop_ = 0;         // the highest elevation of the skyline
    std::vector<Tower> towers_[2];  // by layer, left to right
    std::vector<Beacon> beacons_;
    std::vector<Lane> lanes_;
    std::vector<Vehicle> vehicles_;
    std::vector<cv::Vec3d> cityLights_; // distant street lights on the plain
    std::vector<float> lattice_;        // random values for the clouds' noise
};
