#pragma once

#include <opencv2/core/mat.hpp>

// A synthetic night scene at one frame size. What stands still is painted once in linear light
// (and tone-mapped by the renderer); what moves or blinks is drawn onto every frame.
//
// Everything is a function of the seed, the size and the scene time, never of the wall clock,
// so that a frame can be rendered again bit for bit. A scene is used by one rendering thread,
// the delivery thread of its camera source: all of it runs there.
class NightScene {
public:
    virtual ~NightScene() = default;

    // Runs on the delivery thread. Paints what stands still, each layer as linear radiance,
    // CV_32FC3 (B, G, R): `radiance` the scene with the torch off, at the scene's size; `torch`
    // what the torch beside the camera adds when it is on, over torchArea(); and `flicker` what a
    // light whose colour changes over time (a television) adds at full white, at the scene's size,
    // or left empty when the scene has none. One pass paints all three: they share every ray.
    // Buffers of the right size are reused.
    virtual void paintStill(cv::Mat &radiance, cv::Mat &torch, cv::Mat &flicker) const = 0;

    // Where in the frame the torch's light shows: its layer covers only that part, which spares
    // painting and memory where the torch cannot reach.
    virtual cv::Rect torchArea() const = 0;

    // Runs on the delivery thread. The colour of the flickering light at `seconds`, per channel
    // (1 = as painted).
    virtual cv::Vec3f flickerColour(double /*seconds*/) const { return {}; }

    // Runs on the delivery thread. Draws what moves or blinks at `seconds` onto an 8-bit B, G, R,
    // A frame of the scene's size; `gain` brightens the lights as a higher sensitivity would.
    virtual void paintMoving(cv::Mat &bgra, double seconds, double gain) const = 0;

    // Exposure of the tone curve that suits the scene (radiance × exposure is what the sensor
    // sees).
    virtual double exposure() const { return 1.0; }
};
