#pragma once

#include <opencv2/core/mat.hpp>

#include <array>
#include <vector>

// The low-light stack's per-pixel work. Each kernel makes one pass over the pixels with OpenCV's
// universal vectors, splitting the rows between `threads` threads of OpenCV's pool, and sits
// beside a plain reference that does the same float operations in the same order one pixel at a
// time; the tests hold each kernel to its reference bit for bit. All run on the camera's
// delivery thread (or the pool threads it splits rows to).
namespace stacking {

// The running sums of a plain mean: one CV_32FC1 plane per colour, B, G, R, of the frames' size.
// Sums of whole levels stay exact in float up to 2^24, i.e. 65 793 frames of level 255.
struct MeanState {
    std::array<cv::Mat, 3> sums;

    void reset(cv::Size size);
    cv::Size size() const { return sums[0].size(); }
};

// The running state of a sigma-clipped mean, per pixel: the mean and the sum of squared
// deviations (Welford's update) of each colour over the samples let in, how many were let in
// and how many were refused since the pixel last started over.
struct ClippedState {
    std::array<cv::Mat, 3> means;      // CV_32FC1 per colour, B, G, R
    std::array<cv::Mat, 3> deviations; // CV_32FC1: sum of squared deviations from the mean
    cv::Mat kept;                      // CV_16UC1: samples let in; 0 before the first frame
    cv::Mat refused;                   // CV_16UC1: samples refused

    void reset(cv::Size size);
    cv::Size size() const { return kept.size(); }
};

// When a sample is refused. A pixel's variance per colour is
// (deviations + priorWeight * noiseVariance) / (kept - 1 + priorWeight): the scene's noise, as
// if seen in `priorWeight` samples, steadies the estimate while a pixel has few samples. A
// sample is refused when, in any colour, it lies more than `kappa` standard deviations from
// the mean. A pixel that has refused more samples than it kept (the scene changed there for
// good, or its first sample was the passing light) starts over from the sample in hand.
struct ClipRule {
    float kappa = 3.0f;
    float noiseVariance = 25.0f; // levels squared
    float priorWeight = 4.0f;
};

// Adds the B, G, R levels of `frame` (CV_8UC4 of the state's size) to the sums.
void addToMean(const cv::Mat &frame, MeanState &state, int threads = 1);
void addToMeanReference(const cv::Mat &frame, MeanState &state);

// Folds `frame` (CV_8UC4 of the state's size) into the clipped mean by `rule`. A pixel's first
// sample is let in whole; a pixel that has kept 65 535 samples keeps its state.
void addClipped(const cv::Mat &frame, ClippedState &state, const ClipRule &rule, int threads = 1);
void addClippedReference(const cv::Mat &frame, ClippedState &state, const ClipRule &rule);

// Writes planes[c] * scale, rounded to the nearest level (ties to even) and clamped, for the
// pixels of `area`, into `out`: 8-bit (depth CV_8U) or 16-bit (CV_16U, levels times 257, so
// that 255 becomes 65 535), with 3 channels B, G, R or 4 with alpha at its top.
void render(const std::array<cv::Mat, 3> &planes, float scale, cv::Rect area, int depth,
            int channels, cv::Mat &out, int threads = 1);
void renderReference(const std::array<cv::Mat, 3> &planes, float scale, cv::Rect area, int depth,
                     int channels, cv::Mat &out);

// A frame moved by a fraction of a pixel along its rows or its columns: bicubic interpolation
// (Keys' kernel, a = -0.75, as OpenCV's bicubic), clamped to the frame's edge. Two passes give a
// shift, three (shear, shear, shear) a turn. Each level of `dst` (CV_8UC4, the size of `src`) is
// (w0 p0 + w1 p1 + w2 p2 + w3 p3 + 2^13) >> 14, clamped to 0..255, with the whole-number weights
// cubicWeights() gives for the fraction.
//
// Row y of `dst` is row y of `src` read at x + shifts[y] (one shift per row).
void shiftRows(const cv::Mat &src, const std::vector<float> &shifts, cv::Mat &dst, int threads = 1);
void shiftRowsReference(const cv::Mat &src, const std::vector<float> &shifts, cv::Mat &dst);
// Column x of `dst` is column x of `src` read at y + shifts[x] (one shift per column).
void shiftColumns(const cv::Mat &src, const std::vector<float> &shifts, cv::Mat &dst,
                  int threads = 1);
void shiftColumnsReference(const cv::Mat &src, const std::vector<float> &shifts, cv::Mat &dst);
// The four weights, in 2^-14, of the pixels at -1, 0, 1 and 2 from the whole part of a position
// whose fraction is `t` (0 to 1); they sum to 2^14.
std::array<short, 4> cubicWeights(float t);

// The pixels of `frame` (CV_8UC4) at least one of whose B, G, R levels exceeds the highest of
// the same colour among its eight neighbours by more than `threshold`, row by row; the outer
// ring of pixels is not looked at.
void findSpikes(const cv::Mat &frame, int threshold, std::vector<cv::Point> &spikes);
void findSpikesReference(const cv::Mat &frame, int threshold, std::vector<cv::Point> &spikes);

} // namespace stacking
