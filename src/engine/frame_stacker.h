#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>

#include "engine/stack_kernels.h"

// Averages frames that show the same scene: the plain running mean, or a sigma-clipped mean
// that leaves out, pixel by pixel, samples lying more than kappa standard deviations from the
// pixel's mean (a passing car, a plane), so that moving lights vanish instead of smearing. The
// state is float, one plane per colour, at the frames' size.
//
// Runs on the camera's delivery thread (one frame at a time); the const functions may run on
// another thread while no add() runs (the owner's lock sees to that).
class FrameStacker {
public:
    enum class Method { mean, clippedMean };

    // `threads` > 1 splits each frame's rows between threads of OpenCV's pool.
    explicit FrameStacker(Method method = Method::mean, float kappa = 3.0f, int threads = 1);

    // Adds a B, G, R, A frame (CV_8UC4). A frame of another size than the stack's starts the
    // stack again from it.
    void add(const cv::Mat &frame);
    void reset();

    Method method() const { return method_; }
    std::int64_t frames() const { return frames_; }
    cv::Size size() const;
    // The variance of one frame's noise, in levels squared, as the clipped mean estimated it
    // from the first two frames; 0 before.
    float noiseVariance() const { return rule_.noiseVariance; }

    // The picture of `area` times `gain` into `out`: depth CV_8U or CV_16U, 3 channels B, G, R
    // or 4 with alpha (see stacking::render). Empty before the first frame.
    void render(double gain, cv::Rect area, int depth, int channels, cv::Mat &out) const;
    // The gain that brings the picture of `area` to a full exposure: its mean luma to mid-grey
    // (118) unless that pushes its brightest percent above 250; never below 1 (the picture is
    // never darkened), at most 8. 1 before the first frame.
    double chooseGain(cv::Rect area) const;

private:
    // The per-colour planes and the factor that turns them into levels.
    const std::array<cv::Mat, 3> &planes() const;
    float levelScale() const;
    void estimateNoise(const cv::Mat &frame);

    const Method method_;
    const int threads_;
    std::int64_t frames_ = 0;
    stacking::MeanState mean_;
    stacking::ClippedState clipped_;
    stacking::ClipRule rule_;
    cv::Mat green_, meanGreen_, difference_; // reused for the noise estimate
};
