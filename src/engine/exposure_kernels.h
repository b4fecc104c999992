#pragma once

#include <opencv2/core/mat.hpp>

#include "mediaio/yuv_frame.h"

// The long-exposure engine's per-frame pixel work. Each fused kernel makes one pass over the
// pixels and gives, bit for bit, the result of the OpenCV formulation beside it (kept as the
// reference for tests and benchmarks). All run on the camera's delivery thread.
namespace exposure {

// The weight of a new frame: brightFactor thirtieths, with the double nearest 1/30.
constexpr double kThirtieth = 0.03333333333333333;

// How a frame is folded into the accumulator.
struct Step {
    double beta = 0.0; // weight of the frame's brighter part: brightFactor thirtieths
    // Share of the old light lost before the frame is folded in, 0 to 1; 0 (none) is the plain
    // step. A fading byte e becomes e * (1 - fade) rounded, and always at least one level lower,
    // so that a passing light leaves a tail that fades away geometrically and then ends.
    double fade = 0.0;
};

// Folds `frame` into `accumulator` (both CV_8UC4, same size): every byte e fades by step.fade,
// then becomes e + beta * max(f - e, 0), rounded and clamped to 0..255. Writes the R, G, B
// picture of the new accumulator into `preview` unless it is null (CV_8UC3, reallocated only
// when its size changes). Same result as accumulateReference(); `threads` > 1 splits the rows
// between threads of OpenCV's pool. With cv::useOptimized() on, runs by table look-up on AVX-512
// (with its byte permutations; the plain step only) or on AVX2 float vectors, whichever the
// processor has; otherwise on the platform's baseline vectors (SSE2, NEON).
void accumulate(cv::Mat &accumulator, const cv::Mat &frame, const Step &step, cv::Mat *preview,
                int threads = 1);
// The plain step with its preview.
inline void accumulate(cv::Mat &accumulator, const cv::Mat &frame, double beta, cv::Mat &preview,
                       int threads = 1)
{
    accumulate(accumulator, frame, Step{beta, 0.0}, &preview, threads);
}

// accumulate() of the B, G, R, A picture that Y, U, V planes give by yuvToBgraReference(), in
// one pass over the planes: the same accumulator and preview (unless null), bit for bit, without
// the frame's B, G, R, A pixels ever being stored whole. `accumulator` has the frame's size. Runs
// by table look-up on AVX-512 with its byte permutations (the plain step, at the weights the
// tables hold), else on AVX2, converting a row at a time; false, with nothing changed, where
// neither serves (no AVX2, or cv::useOptimized() off): the caller converts the frame then.
bool accumulatePlanar(cv::Mat &accumulator, const YuvFrame &frame, const Step &step,
                      cv::Mat *preview, int threads = 1);
inline bool accumulatePlanar(cv::Mat &accumulator, const YuvFrame &frame, double beta,
                             cv::Mat &preview, int threads = 1)
{
    return accumulatePlanar(accumulator, frame, Step{beta, 0.0}, &preview, threads);
}

// The B, G, R, A picture (CV_8UC4, alpha 255) of Y, U, V planes by the arithmetic YuvWeights
// states, one pixel at a time.
void yuvToBgraReference(const YuvFrame &frame, cv::Mat &bgra);

// The widest vectors accumulate() and accumulatePlanar() may use besides the platform's
// baseline: all the processor has (AVX-512 table look-up, else AVX2), or at most AVX2. Lets tests and benchmarks run each
// path on a processor that has them all; cv::setUseOptimized(false) still means the baseline.
// Any thread; takes effect with the next call.
enum class VectorLimit { none, avx2 };
void limitVectors(VectorLimit limit);

// The fade of accumulate() in OpenCV's terms: min(accumulator * (1 - fade), accumulator - 1).
void fadeReference(cv::Mat &accumulator, double fade);

// fadeReference() unless step.fade is 0; D = frame - accumulator;
// addWeighted(accumulator, 1.0, D, beta, 0.0, accumulator);
// cvtColor(accumulator, preview, COLOR_BGRA2RGB).
void accumulateReference(cv::Mat &accumulator, const cv::Mat &frame, const Step &step,
                         cv::Mat &preview);
inline void accumulateReference(cv::Mat &accumulator, const cv::Mat &frame, double beta,
                                cv::Mat &preview)
{
    accumulateReference(accumulator, frame, Step{beta, 0.0}, preview);
}

// Scales the colour saturation of a B, G, R, A frame (CV_8UC4) in place, alpha set to 255.
// Same pixels as saturateReference() gives in R, G, B; `threads` > 1 splits the rows between
// threads of OpenCV's pool. Where OpenCV converts colours with AVX2, in one pass over the pixels
// with the same rounding; elsewhere through OpenCV's conversions, in strips that stay in cache.
void saturate(cv::Mat &frame, double saturation, int threads = 1);

// The OpenCV formulation on a B, G, R, A frame, giving a new R, G, B frame:
// BGRA2RGB, RGB2HSV, split, s * saturation, merge, HSV2RGB.
cv::Mat saturateReference(const cv::Mat &frame, double saturation);

} // namespace exposure
