/*
 * Does the per-pixel arithmetic for stacking 8-bit four-channel frames: adding them to running
 * sums or to outlier-clipped means, turning float planes into 8- or 16-bit pictures, moving rows
 * or columns by fractions of a pixel, and finding lone bright pixels. A state's reset() has to run
 * at the frame's size before frames are added, because the add functions assert that the sizes
 * match. The main kernels combine vector code with scalar code for leftover pixels, and all but
 * findSpikes() can split their rows among threads. The functions with Reference in their names do
 * the same calculations in plain loops over single pixels.
 */
#include "engine/stack_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

namespace stacking {

namespace {

constexpr float kMostKept = 65535.0f; // the counts are 16-bit
// The shift kernels' weights are whole numbers of 2^-kWeightBits.
constexpr int kWeightBits = 14;
// 16384 fits a short, so a weight of exactly one can be stored beside negative ones.
constexpr int kWeightOne = 1 << kWeightBits;

// Runs on the camera's delivery thread.
// Calls body(rows) for `rows` split into `threads` parts run by OpenCV's pool; with one thread,
// on the caller.
template <typename Body> void forRows(int rows, int threads, const Body &body)
{
    // An empty range also comes through here: with 0 rows the body gets Range(0, 0) and its loop
    // does nothing.
    if (threads <= 1 || rows < 2) {
        body(cv::Range(0, rows));
        return;
    }
    // parallel_for_() returns only when all parts are done, so bodies may capture the caller's
    // locals by reference. The last argument asks for no more parts than there are rows.
    cv::parallel_for_(cv::Range(0, rows), body, std::min(threads, rows));
}

// The fixed numbers of a ClipRule, as the clipped update uses them.
struct ClipConstants {
    float kappa2;     // kappa squared
    float priorNoise; // priorWeight * noiseVariance
    float priorWeight;
};

// Worked out once per frame rather than per pixel. With kappa 3, priorWeight 4 and noiseVariance 2
// the result is 9, 8 and 4.
ClipConstants constantsOf(const ClipRule &rule)
{
    return {rule.kappa * rule.kappa, rule.priorWeight * rule.noiseVariance, rule.priorWeight};
}

// One pixel's clipped update; `n` and `r` are its kept and refused counts (whole numbers held
// in floats, as the vector kernel holds them). Every operation is written in the order the
// vector kernel does it, so that both round alike.
inline void clipPixel(const float x[3], float *mean[3], float *deviation[3], float &n, float &r,
                      const ClipConstants &k)
{
    // The variance estimate is (deviation + priorNoise) / weight: the prior counts like
    // priorWeight extra degrees of freedom, so a pixel with few samples leans on the expected
    // noise. With 5 kept samples and priorWeight 4, weight is 8.
    const float weight = (n - 1.0f) + k.priorWeight;
    float d[3];
    bool out = false;
    for (int c = 0; c < 3; ++c) {
        d[c] = x[c] - *mean[c];
        // Tests d squared > kappa squared * variance, with both sides multiplied by weight to
        // avoid a division. After one sample the deviation is 0, so with kappa 3, noiseVariance 4
        // and a positive priorWeight the limit is 36: a level more than 6 away is out. One channel
        // suffices to refuse the whole pixel, but the loop goes on because every d[c] is used
        // below.
        out = out | ((d[c] * d[c]) * weight > k.kappa2 * (*deviation[c] + k.priorNoise));
    }
    // With nothing kept the mean is only the zero from reset(), so the test above means nothing
    // and the sample is taken as it is.
    const bool first = n == 0.0f;
    out = out && !first;
    // A full pixel no longer moves its mean, but it still counts refusals and can still restart.
    const bool full = n >= kMostKept;
    const float refused = out ? r + 1.0f : r;
    // Once refusals outnumber kept samples, the kept ones are taken for the outliers and the pixel
    // begins again from the present level. With 3 kept and 3 refused, the next refusal makes 4 > 3
    // and restarts it. Accepted samples in between do not clear the refused count.
    const bool restart = first || (out && refused > n);
    const bool accept = !out && !full && !first;
    const float kept = n + 1.0f;
    for (int c = 0; c < 3; ++c) {
        // Welford's update: deviation holds the sum of squared distances from the mean, with no
        // old samples stored. Level 10 followed by 14 gives d = 4, mean 12 and deviation 4 * 2 =
        // 8, which is 2 squared twice. The second factor has to use the moved mean.
        const float movedMean = *mean[c] + d[c] / kept;
        const float movedDeviation = *deviation[c] + d[c] * (x[c] - movedMean);
        if (restart) {
            *mean[c] = x[c];
            *deviation[c] = 0.0f;
        } else if (accept) {
            *mean[c] = movedMean;
            *deviation[c] = movedDeviation;
        }
    }
    // A restart leaves counts 1 and 0. Otherwise refused is at most n, and n at most 65535, so
    // both still fit their 16-bit planes.
    n = restart ? 1.0f : accept ? kept : n;
    r = restart ? 0.0f : refused;
}

inline float clampLevel(float value, float highest)
{
    // Clamping comes before rounding, so that the integer conversion gets only values within the
    // output range.
    return std::min(std::max(value, 0.0f), highest);
}

#if CV_SIMD
// The bytes of `x` as four float vectors, in order.
struct Widened {
    cv::v_float32 v[4];
};

// Bytes widen in two steps, 8 to 16 to 32 bits, because each v_expand() doubles the width. Reading
// the result as signed is harmless, since no value exceeds 255, and v_cvt_f32() takes signed
// integers.
inline Widened widen(const cv::v_uint8 &x)
{
    cv::v_uint16 low, high;
    cv::v_expand(x, low, high);
    cv::v_uint32 w0, w1, w2, w3;
    cv::v_expand(low, w0, w1);
    cv::v_expand(high, w2, w3);
    return {
        {cv::v_cvt_f32(cv::v_reinterpret_as_s32(w0)), cv::v_cvt_f32(cv::v_reinterpret_as_s32(w1)),
         cv::v_cvt_f32(cv::v_reinterpret_as_s32(w2)), cv::v_cvt_f32(cv::v_reinterpret_as_s32(w3))}};
}

// Adds the widened bytes of `x` to the floats at `sum`.
inline void addWidened(float *sum, const cv::v_uint8 &x)
{
    // One byte vector fills four float vectors, so `sum` must have room for four times this many
    // floats.
    constexpr int lanes = cv::v_float32::nlanes;
    const Widened w = widen(x);
    for (int i = 0; i < 4; ++i)
        cv::v_store(sum + i * lanes, cv::vx_load(sum + i * lanes) + w.v[i]);
}

// clipPixel() on every lane.
inline void clipLanes(const cv::v_float32 x[3], float *mean[3], float *deviation[3],
                      cv::v_float32 &n, cv::v_float32 &r, const ClipConstants &k)
{
    const cv::v_float32 zero = cv::vx_setzero_f32(), one = cv::vx_setall_f32(1.0f);
    // The same steps as in clipPixel(), with comparisons giving masks instead of bools. A change
    // to the arithmetic or its order there has to be made here too.
    const cv::v_float32 weight = (n - one) + cv::vx_setall_f32(k.priorWeight);
    const cv::v_float32 kappa2 = cv::vx_setall_f32(k.kappa2);
    const cv::v_float32 priorNoise = cv::vx_setall_f32(k.priorNoise);
    cv::v_float32 m[3], q[3], d[3];
    cv::v_float32 out = zero != zero; // all false
    for (int c = 0; c < 3; ++c) {
        m[c] = cv::vx_load(mean[c]);
        q[c] = cv::vx_load(deviation[c]);
        d[c] = x[c] - m[c];
        out = out | ((d[c] * d[c]) * weight > kappa2 * (q[c] + priorNoise));
    }
    const cv::v_float32 first = n == zero;
    // Lanes without a kept sample are taken out of the mask, as their distance from a zero mean
    // says nothing.
    out = out & ~first;
    const cv::v_float32 full = n >= cv::vx_setall_f32(kMostKept);
    const cv::v_float32 refused = cv::v_select(out, r + one, r);
    const cv::v_float32 restart = first | (out & (refused > n));
    const cv::v_float32 accept = ~(out | full | first);
    const cv::v_float32 kept = n + one;
    for (int c = 0; c < 3; ++c) {
        const cv::v_float32 movedMean = m[c] + d[c] / kept;
        const cv::v_float32 movedDeviation = q[c] + d[c] * (x[c] - movedMean);
        // There is no branch per lane: both outcomes are computed and v_select() picks one. The
        // restart mask is asked first, and a lane that neither restarts nor accepts gets its old
        // value written back.
        cv::v_store(mean[c], cv::v_select(restart, x[c], cv::v_select(accept, movedMean, m[c])));
        cv::v_store(deviation[c],
                    cv::v_select(restart, zero, cv::v_select(accept, movedDeviation, q[c])));
    }
    n = cv::v_select(restart, one, cv::v_select(accept, kept, n));
    r = cv::v_select(restart, zero, refused);
}

inline cv::v_float32 countsToFloat(const cv::v_uint32 &counts)
{
    // Counts are at most 65535, so they stay non-negative as signed integers and are exact as
    // floats.
    return cv::v_cvt_f32(cv::v_reinterpret_as_s32(counts));
}

inline cv::v_uint32 floatToCounts(const cv::v_float32 &counts)
{
    // The floats already hold whole numbers; v_round() only changes the type.
    return cv::v_reinterpret_as_u32(cv::v_round(counts));
}

// Four float vectors scaled, clamped to 0..highest and rounded, as 32-bit integers.
inline cv::v_int32 scaledLevel(const float *plane, const cv::v_float32 &scale,
                               const cv::v_float32 &highest)
{
    // The limits are applied while the value is still a float, so that v_round() cannot leave the
    // integer range and the later packing cannot change the level.
    const cv::v_float32 v = cv::vx_load(plane) * scale;
    return cv::v_round(cv::v_min(cv::v_max(v, cv::vx_setzero_f32()), highest));
}
#endif

} // namespace

void MeanState::reset(cv::Size size)
{
    for (cv::Mat &plane : sums) {
        plane.create(size, CV_32FC1);
        // create() keeps an existing buffer of the same size and type, so without this a second
        // exposure would start on the sums of the first.
        plane.setTo(cv::Scalar::all(0));
    }
}

void ClippedState::reset(cv::Size size)
{
    for (int c = 0; c < 3; ++c) {
        means[c].create(size, CV_32FC1);
        means[c].setTo(cv::Scalar::all(0));
        deviations[c].create(size, CV_32FC1);
        deviations[c].setTo(cv::Scalar::all(0));
    }
    // A kept count of 0 marks a pixel as unstarted for clipPixel() and clipLanes(), so the counts
    // have to be cleared along with the means.
    kept.create(size, CV_16UC1);
    kept.setTo(cv::Scalar::all(0));
    refused.create(size, CV_16UC1);
    refused.setTo(cv::Scalar::all(0));
}

// Runs on the camera's delivery thread.
void addToMean(const cv::Mat &frame, MeanState &state, int threads)
{
    CV_Assert(frame.type() == CV_8UC4 && frame.size() == state.size());
    // Each row belongs to exactly one part, so threads never write the same sums and no locking is
    // needed.
    forRows(frame.rows, threads, [&](const cv::Range &rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar *f = frame.ptr(y);
            // Planes 0, 1 and 2 take B, G and R. Sums of whole levels stay exact in a float up to
            // 2^24, which from zero is 65793 frames of level 255.
            float *s[3] = {state.sums[0].ptr<float>(y), state.sums[1].ptr<float>(y),
                           state.sums[2].ptr<float>(y)};
            int x = 0;
#if CV_SIMD
            constexpr int lanes = cv::v_uint8::nlanes;
            for (; x <= frame.cols - lanes; x += lanes) {
                cv::v_uint8 b, g, r, a;
                // All four channels have to be taken apart to get at three; alpha is then dropped.
                cv::v_load_deinterleave(f + 4 * x, b, g, r, a);
                addWidened(s[0] + x, b);
                addWidened(s[1] + x, g);
                addWidened(s[2] + x, r);
            }
#endif
            // Continues at the x where the vector loop stopped, and does the whole row when the
            // frame is narrower than one vector or there is no vector code.
            for (; x < frame.cols; ++x) {
                for (int c = 0; c < 3; ++c)
                    s[c][x] += float(f[4 * x + c]);
            }
        }
    });
}

// Runs on the camera's delivery thread.
void addToMeanReference(const cv::Mat &frame, MeanState &state)
{
    CV_Assert(frame.type() == CV_8UC4 && frame.size() == state.size());
    for (int y = 0; y < frame.rows; ++y) {
        for (int x = 0; x < frame.cols; ++x) {
            const cv::Vec4b &pixel = frame.at<cv::Vec4b>(y, x);
            // Stops at 3, so alpha stays out of the sums here as well.
            for (int c = 0; c < 3; ++c)
                state.sums[c].at<float>(y, x) += float(pixel[c]);
        }
    }
}

// Runs on the camera's delivery thread.
void addClipped(const cv::Mat &frame, ClippedState &state, const ClipRule &rule, int threads)
{
    CV_Assert(frame.type() == CV_8UC4 && frame.size() == state.size());
    const ClipConstants k = constantsOf(rule);
    forRows(frame.rows, threads, [&](const cv::Range &rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar *f = frame.ptr(y);
            float *mean[3], *deviation[3];
            for (int c = 0; c < 3; ++c) {
                mean[c] = state.means[c].ptr<float>(y);
                deviation[c] = state.deviations[c].ptr<float>(y);
            }
            ushort *kept = state.kept.ptr<ushort>(y);
            ushort *refused = state.refused.ptr<ushort>(y);
            int x = 0;
#if CV_SIMD
            // One iteration: as many pixels as a byte vector has lanes, in four float quarters.
            constexpr int lanes = cv::v_uint8::nlanes;
            // A byte vector spans two count vectors and four float vectors: with 128-bit registers
            // that is 16 pixels, 8 counts and 4 floats.
            constexpr int quarter = cv::v_float32::nlanes;
            constexpr int half = cv::v_uint16::nlanes;
            for (; x <= frame.cols - lanes; x += lanes) {
                cv::v_uint8 b, g, r, a;
                cv::v_load_deinterleave(f + 4 * x, b, g, r, a);
                const Widened wb = widen(b), wg = widen(g), wr = widen(r);
                cv::v_uint32 n32[4], r32[4];
                // The 16-bit counts widen to 32 bits in pixel order, so that quarter i of the
                // counts belongs to quarter i of the levels.
                cv::v_expand(cv::vx_load(kept + x), n32[0], n32[1]);
                cv::v_expand(cv::vx_load(kept + x + half), n32[2], n32[3]);
                cv::v_expand(cv::vx_load(refused + x), r32[0], r32[1]);
                cv::v_expand(cv::vx_load(refused + x + half), r32[2], r32[3]);
                for (int i = 0; i < 4; ++i) {
                    const int at = x + i * quarter;
                    const cv::v_float32 levels[3] = {wb.v[i], wg.v[i], wr.v[i]};
                    float *m[3] = {mean[0] + at, mean[1] + at, mean[2] + at};
                    float *q[3] = {deviation[0] + at, deviation[1] + at, deviation[2] + at};
                    cv::v_float32 n = countsToFloat(n32[i]), rf = countsToFloat(r32[i]);
                    // Updates means and deviations in place through m and q, while the counts come
                    // back in n and rf and are stored after all four quarters.
                    clipLanes(levels, m, q, n, rf, k);
                    n32[i] = floatToCounts(n);
                    r32[i] = floatToCounts(rf);
                }
                // Packing in the order of the expansion puts every count back at its own pixel.
                // Values stay within 65535, so nothing saturates.
                cv::v_store(kept + x, cv::v_pack(n32[0], n32[1]));
                cv::v_store(kept + x + half, cv::v_pack(n32[2], n32[3]));
                cv::v_store(refused + x, cv::v_pack(r32[0], r32[1]));
                cv::v_store(refused + x + half, cv::v_pack(r32[2], r32[3]));
            }
#endif
            for (; x < frame.cols; ++x) {
                const float levels[3] = {float(f[4 * x]), float(f[4 * x + 1]), float(f[4 * x + 2])};
                float *m[3] = {mean[0] + x, mean[1] + x, mean[2] + x};
                float *q[3] = {deviation[0] + x, deviation[1] + x, deviation[2] + x};
                // The counts pass through floats because clipPixel() compares and adds them as
                // floats, like the vector code.
                float n = kept[x], rf = refused[x];
                clipPixel(levels, m, q, n, rf, k);
                kept[x] = ushort(n);
                refused[x] = ushort(rf);
            }
        }
    });
}

// Runs on the camera's delivery thread.
void addClippedReference(const cv::Mat &frame, ClippedState &state, const ClipRule &rule)
{
    CV_Assert(frame.type() == CV_8UC4 && frame.size() == state.size());
    const ClipConstants k = constantsOf(rule);
    for (int y = 0; y < frame.rows; ++y) {
        for (int x = 0; x < frame.cols; ++x) {
            const cv::Vec4b &pixel = frame.at<cv::Vec4b>(y, x);
            const float levels[3] = {float(pixel[0]), float(pixel[1]), float(pixel[2])};
            float *m[3], *q[3];
            for (int c = 0; c < 3; ++c) {
                // Pointers into the state's planes let clipPixel() update this pixel in place;
                // only the counts need writing back.
                m[c] = &state.means[c].at<float>(y, x);
                q[c] = &state.deviations[c].at<float>(y, x);
            }
            float n = state.kept.at<ushort>(y, x), r = state.refused.at<ushort>(y, x);
            clipPixel(levels, m, q, n, r, k);
            state.kept.at<ushort>(y, x) = ushort(n);
            state.refused.at<ushort>(y, x) = ushort(r);
        }
    }
}

// Any thread.
void render(const std::array<cv::Mat, 3> &planes, float scale, cv::Rect area, int depth,
            int channels, cv::Mat &out, int threads)
{
    CV_Assert((depth == CV_8U || depth == CV_16U) && (channels == 3 || channels == 4));
    // The area is cut to the planes, so `out` can be smaller than asked for, and is empty when the
    // two do not overlap.
    area &= cv::Rect(cv::Point(), planes[0].size());
    out.create(area.size(), CV_MAKETYPE(depth, channels));
    const bool deep = depth == CV_16U;
    // 255 * 257 = 65535, so full white maps to full white at both depths. A sum of 1000 with scale
    // 0.1 becomes level 100 in 8 bits and 25700 in 16 bits.
    const float factor = deep ? scale * 257.0f : scale;
    const float highest = deep ? 65535.0f : 255.0f;
    forRows(area.height, threads, [&](const cv::Range &rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const float *p[3];
            // `out` begins at the area's top left corner, while the planes are read at the area's
            // offset.
            for (int c = 0; c < 3; ++c)
                p[c] = planes[c].ptr<float>(area.y + y) + area.x;
            int x = 0;
#if CV_SIMD
            constexpr int quarter = cv::v_float32::nlanes;
            const cv::v_float32 f = cv::vx_setall_f32(factor), top = cv::vx_setall_f32(highest);
            if (deep) {
                constexpr int lanes = cv::v_uint16::nlanes;
                ushort *o = out.ptr<ushort>(y);
                const cv::v_uint16 alpha = cv::vx_setall_u16(65535);
                for (; x <= area.width - lanes; x += lanes) {
                    cv::v_uint16 v[3];
                    // v_pack_u() turns two signed 32-bit vectors into unsigned 16-bit lanes; a
                    // plain signed pack would cut levels above 32767.
                    for (int c = 0; c < 3; ++c)
                        v[c] = cv::v_pack_u(scaledLevel(p[c] + x, f, top),
                                            scaledLevel(p[c] + x + quarter, f, top));
                    if (channels == 4)
                        cv::v_store_interleave(o + 4 * x, v[0], v[1], v[2], alpha);
                    else
                        cv::v_store_interleave(o + 3 * x, v[0], v[1], v[2]);
                }
            } else {
                constexpr int lanes = cv::v_uint8::nlanes;
                uchar *o = out.ptr<uchar>(y);
                const cv::v_uint8 alpha = cv::vx_setall_u8(255);
                for (; x <= area.width - lanes; x += lanes) {
                    cv::v_uint8 v[3];
                    for (int c = 0; c < 3; ++c) {
                        const float *at = p[c] + x;
                        // Two packing steps, 32 to 16 to 8 bits. The signed middle step loses
                        // nothing, as scaledLevel() has already limited the levels to 255.
                        v[c] = cv::v_pack_u(
                            cv::v_pack(scaledLevel(at, f, top), scaledLevel(at + quarter, f, top)),
                            cv::v_pack(scaledLevel(at + 2 * quarter, f, top),
                                       scaledLevel(at + 3 * quarter, f, top)));
                    }
                    if (channels == 4)
                        cv::v_store_interleave(o + 4 * x, v[0], v[1], v[2], alpha);
                    else
                        cv::v_store_interleave(o + 3 * x, v[0], v[1], v[2]);
                }
            }
#endif
            // Finishes either depth from the x the vector loop reached. `x` counts pixels, so the
            // index is multiplied by the channel count.
            for (; x < area.width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const int level = cvRound(clampLevel(p[c][x] * factor, highest));
                    if (deep)
                        out.ptr<ushort>(y)[channels * x + c] = ushort(level);
                    else
                        out.ptr<uchar>(y)[channels * x + c] = uchar(level);
                }
                // The planes carry no alpha, so a fourth channel is filled as fully opaque.
                if (channels == 4) {
                    if (deep)
                        out.ptr<ushort>(y)[4 * x + 3] = 65535;
                    else
                        out.ptr<uchar>(y)[4 * x + 3] = 255;
                }
            }
        }
    });
}

// Any thread.
void renderReference(const std::array<cv::Mat, 3> &planes, float scale, cv::Rect area, int depth,
                     int channels, cv::Mat &out)
{
    CV_Assert((depth == CV_8U || depth == CV_16U) && (channels == 3 || channels == 4));
    area &= cv::Rect(cv::Point(), planes[0].size());
    out.create(area.size(), CV_MAKETYPE(depth, channels));
    const bool deep = depth == CV_16U;
    const float factor = deep ? scale * 257.0f : scale;
    const float highest = deep ? 65535.0f : 255.0f;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const int level =
                    c == 3 ? int(highest)
                           : cvRound(clampLevel(
                                 planes[c].at<float>(area.y + y, area.x + x) * factor, highest));
                if (deep)
                    out.ptr<ushort>(y)[channels * x + c] = ushort(level);
                else
                    out.ptr<uchar>(y)[channels * x + c] = uchar(level);
            }
        }
    }
}

std::array<short, 4> cubicWeights(float t)
{
    constexpr double a = -0.75;
    // The two pieces of the cubic convolution kernel: near() for distances up to 1, far() for
    // distances from 1 to 2.
    const auto near = [](double x) {
        return ((a + 2) * x - (a + 3)) * x * x + 1;
    };
    const auto far = [](double x) {
        return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    };
    // The arguments are the distances from the position to its four samples, in sample order.
    const double exact[4] = {far(1.0 + t), near(t), near(1.0 - t), far(2.0 - t)};
    std::array<short, 4> w;
    int sum = 0;
    for (int k = 0; k < 4; ++k) {
        w[std::size_t(k)] = short(std::lround(exact[k] * kWeightOne));
        sum += w[std::size_t(k)];
    }
    // The rounding's rest goes to the larger middle weight, so that a flat picture stays flat.
    w[exact[1] >= exact[2] ? 1 : 2] += short(kWeightOne - sum);
    return w;
}

namespace {

// One interpolated level, in whole numbers as every shift kernel computes it.
inline uchar interpolated(const std::array<short, 4> &w, int p0, int p1, int p2, int p3)
{
    // The weights add up to 16384, so four equal levels p give p * 16384, and the shift returns
    // exactly p.
    const int sum = w[0] * p0 + w[1] * p1 + w[2] * p2 + w[3] * p3;
    // Adding half a unit before the shift rounds to nearest. The outer weights can be negative, so
    // results can overshoot: at t = 0.5 the levels 0, 255, 255, 0 come to 303 and are cut to 255.
    return uchar(std::clamp((sum + kWeightOne / 2) >> kWeightBits, 0, 255));
}

// The whole part of a shift and the weights of its fraction.
struct Tap {
    int whole;
    std::array<short, 4> weights;
};

// floor() rather than truncation keeps the fraction from going negative: a shift of -0.25 gives
// whole -1 and fraction 0.75.
inline Tap tapOf(float shift)
{
    const float whole = std::floor(shift);
    return {int(whole), cubicWeights(shift - whole)};
}

#if CV_SIMD
// Two weights as the pairs v_dotprod() multiplies 16-bit levels by.
inline cv::v_int16 weightPairs(short first, short second)
{
    // Each weight goes through uint16_t first, or the sign bits of a negative one would overwrite
    // the other half. For -1536 and 9728 the 32-bit value is 0x2600FA00.
    return cv::v_reinterpret_as_s16(cv::vx_setall_u32(std::uint32_t(std::uint16_t(first)) |
                                                      std::uint32_t(std::uint16_t(second)) << 16));
}

// The interpolated bytes of four byte vectors (the taps), with the weight pairs of each quarter
// of the lanes: pairs[0][i] for taps 0 and 1, pairs[1][i] for taps 2 and 3.
inline cv::v_uint8 interpolatedLanes(const cv::v_uint8 taps[4], const cv::v_int16 pairs[2][4])
{
    cv::v_uint16 low[4], high[4];
    for (int k = 0; k < 4; ++k)
        cv::v_expand(taps[k], low[k], high[k]);
    // The same rounding half as in interpolated(), added before the shift.
    const cv::v_int32 half = cv::vx_setall_s32(kWeightOne / 2);
    cv::v_int32 sums[4];
    for (int h = 0; h < 2; ++h) {
        const cv::v_uint16 *part = h == 0 ? low : high;
        cv::v_int16 z01[2], z23[2];
        // Zipping puts the levels of taps 0 and 1 side by side, which is the order of
        // weightPairs(), so one v_dotprod() gives both products already added in 32 bits.
        cv::v_zip(cv::v_reinterpret_as_s16(part[0]), cv::v_reinterpret_as_s16(part[1]), z01[0],
                  z01[1]);
        cv::v_zip(cv::v_reinterpret_as_s16(part[2]), cv::v_reinterpret_as_s16(part[3]), z23[0],
                  z23[1]);
        for (int i = 0; i < 2; ++i) {
            // Quarter of the byte vector, in byte order. It picks the matching weights when they
            // differ from pixel to pixel.
            const int q = 2 * h + i;
            sums[q] = cv::v_shr<kWeightBits>(cv::v_dotprod(z01[i], pairs[0][q]) +
                                             cv::v_dotprod(z23[i], pairs[1][q]) + half);
        }
    }
    // The saturating packs do the work of clamp() in interpolated(): a sum of 303 passes the
    // 16-bit step and becomes 255 in the last one.
    return cv::v_pack_u(cv::v_pack(sums[0], sums[1]), cv::v_pack(sums[2], sums[3]));
}
#endif

} // namespace

// Runs on the camera's delivery thread.
void shiftRows(const cv::Mat &src, const std::vector<float> &shifts, cv::Mat &dst, int threads)
{
    // One shift per row. The picture cannot be shifted in place, since pixels still to be computed
    // read neighbours that would already be overwritten.
    CV_Assert(src.type() == CV_8UC4 && int(shifts.size()) == src.rows && src.data != dst.data);
    dst.create(src.size(), CV_8UC4);
    const int width = src.cols;
    forRows(src.rows, threads, [&](const cv::Range &rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            // Output pixel x is read at x + shift, so a positive shift moves the picture's content
            // to the left.
            const Tap tap = tapOf(shifts[std::size_t(y)]);
            const uchar *in = src.ptr(y);
            uchar *out = dst.ptr(y);
            const auto level = [&](int x, int c) {
                const auto at = [&](int k) {
                    // Taps beyond either end repeat the border pixel.
                    return int(in[4 * std::clamp(x + tap.whole + k - 1, 0, width - 1) + c]);
                };
                return interpolated(tap.weights, at(0), at(1), at(2), at(3));
            };
            // Pixels whose four taps lie inside the row: first .. last - 1.
            const int first = std::clamp(1 - tap.whole, 0, width);
            // The rightmost tap is x + whole + 2. With width 100 and whole 3, last is 95: pixel 94
            // reads up to column 99. The lower bound `first` keeps the range from turning negative
            // under large shifts.
            const int last = std::clamp(width - 2 - tap.whole, first, width);
            int x = 0;
            for (; x < first; ++x) {
                for (int c = 0; c < 4; ++c)
                    out[4 * x + c] = level(x, c);
            }
#if CV_SIMD
            constexpr int pixels = cv::v_uint8::nlanes / 4;
            cv::v_int16 pairs[2][4];
            // All four quarters get the same weights, as a row has a single shift.
            for (int i = 0; i < 4; ++i) {
                pairs[0][i] = weightPairs(tap.weights[0], tap.weights[1]);
                pairs[1][i] = weightPairs(tap.weights[2], tap.weights[3]);
            }
            for (; x <= last - pixels; x += pixels) {
                // The four loads start one pixel apart, so the same lane in each holds the same
                // channel of neighbouring pixels. Stopping at last - pixels keeps the final load
                // inside the row.
                const uchar *base = in + 4 * (x + tap.whole - 1);
                const cv::v_uint8 taps[4] = {cv::vx_load(base), cv::vx_load(base + 4),
                                             cv::vx_load(base + 8), cv::vx_load(base + 12)};
                cv::v_store(out + 4 * x, interpolatedLanes(taps, pairs));
            }
#endif
            // Covers both what is left before `last` and the right border, so level() has to clamp
            // here too.
            for (; x < width; ++x) {
                for (int c = 0; c < 4; ++c)
                    out[4 * x + c] = level(x, c);
            }
        }
    });
}

// Runs on the camera's delivery thread.
void shiftRowsReference(const cv::Mat &src, const std::vector<float> &shifts, cv::Mat &dst)
{
    CV_Assert(src.type() == CV_8UC4 && int(shifts.size()) == src.rows);
    dst.create(src.size(), CV_8UC4);
    for (int y = 0; y < src.rows; ++y) {
        const Tap tap = tapOf(shifts[std::size_t(y)]);
        for (int x = 0; x < src.cols; ++x) {
            for (int c = 0; c < 4; ++c) {
                int p[4];
                for (int k = 0; k < 4; ++k)
                    p[k] =
                        src.at<cv::Vec4b>(y, std::clamp(x + tap.whole + k - 1, 0, src.cols - 1))[c];
                // Alpha is interpolated like the colours, as in shiftRows().
                dst.at<cv::Vec4b>(y, x)[c] = interpolated(tap.weights, p[0], p[1], p[2], p[3]);
            }
        }
    }
}

// Runs on the camera's delivery thread.
void shiftColumns(const cv::Mat &src, const std::vector<float> &shifts, cv::Mat &dst, int threads)
{
    CV_Assert(src.type() == CV_8UC4 && int(shifts.size()) == src.cols && src.data != dst.data);
    dst.create(src.size(), CV_8UC4);
    const int width = src.cols, height = src.rows;
    // The taps are worked out once up front, because every row uses all of them; the threads only
    // read them.
    std::vector<Tap> taps(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        taps[std::size_t(x)] = tapOf(shifts[std::size_t(x)]);
#if CV_SIMD
    // One shift for all columns (a frame moved, not turned): the weights are the same for every
    // lane and stay in registers.
    const bool even = std::all_of(taps.begin(), taps.end(), [&](const Tap &t) {
        return t.whole == taps[0].whole && t.weights == taps[0].weights;
    });
    cv::v_int16 evenPairs[2][4];
    for (int q = 0; q < 4; ++q) {
        // Filled even when the shifts differ; the row loop uses them only if `even` holds.
        evenPairs[0][q] = weightPairs(taps[0].weights[0], taps[0].weights[1]);
        evenPairs[1][q] = weightPairs(taps[0].weights[2], taps[0].weights[3]);
    }
    // Otherwise the weight pairs of every byte of a row, in order, so that a vector of bytes
    // finds its own: pairs[0] for the rows above and at the position, pairs[1] for the two
    // below.
    std::vector<short> pairs[2];
    for (int j = 0; j < 2 && !even; ++j) {
        // Two shorts for each of a pixel's four bytes. Byte 4 * x + c has its pair at 8 * x + 2 *
        // c, twice its own index.
        pairs[j].resize(std::size_t(width) * 8);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                // The pair is repeated for all four channels, since they share their column's
                // weights.
                pairs[j][std::size_t(8 * x + 2 * c)] = taps[std::size_t(x)].weights[2 * j];
                pairs[j][std::size_t(8 * x + 2 * c + 1)] = taps[std::size_t(x)].weights[2 * j + 1];
            }
        }
    }
#endif
    forRows(height, threads, [&](const cv::Range &rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            uchar *out = dst.ptr(y);
            int x = 0;
            while (x < width) {
                // A run of columns read from the same four rows.
                const int whole = taps[std::size_t(x)].whole;
                int end = x + 1;
                // Shifts of 0.2, 0.9 and 1.1 have whole parts 0, 0 and 1, so the first two columns
                // form a run and the third starts another. The weights may differ within a run.
                while (end < width && taps[std::size_t(end)].whole == whole)
                    ++end;
                const uchar *row[4];
                for (int k = 0; k < 4; ++k)
                    row[k] = src.ptr(std::clamp(y + whole + k - 1, 0, height - 1));
#if CV_SIMD
                constexpr int lanes = cv::v_uint8::nlanes;
                constexpr int pixels = lanes / 4;
                // Vectors stay within a run, because the next run reads other rows. Runs shorter
                // than one vector go wholly to the scalar loop.
                for (; x <= end - pixels; x += pixels) {
                    const int at = 4 * x;
                    const cv::v_uint8 t[4] = {cv::vx_load(row[0] + at), cv::vx_load(row[1] + at),
                                              cv::vx_load(row[2] + at), cv::vx_load(row[3] + at)};
                    if (even) {
                        cv::v_store(out + at, interpolatedLanes(t, evenPairs));
                        continue;
                    }
                    cv::v_int16 w[2][4];
                    for (int j = 0; j < 2; ++j) {
                        for (int q = 0; q < 4; ++q)
                            w[j][q] = cv::vx_load(pairs[j].data() + 2 * (at + q * lanes / 4));
                    }
                    cv::v_store(out + at, interpolatedLanes(t, w));
                }
#endif
                // Ends with x == end, where the outer loop starts the next run.
                for (; x < end; ++x) {
                    const std::array<short, 4> &w = taps[std::size_t(x)].weights;
                    for (int c = 0; c < 4; ++c)
                        out[4 * x + c] = interpolated(w, row[0][4 * x + c], row[1][4 * x + c],
                                                      row[2][4 * x + c], row[3][4 * x + c]);
                }
            }
        }
    });
}

// Runs on the camera's delivery thread.
void shiftColumnsReference(const cv::Mat &src, const std::vector<float> &shifts, cv::Mat &dst)
{
    CV_Assert(src.type() == CV_8UC4 && int(shifts.size()) == src.cols);
    // A column shift is the row shift of the transposed picture.
    cv::Mat transposed, shifted;
    // The transposed picture has one row per source column, which is the number of shifts
    // shiftRowsReference() asserts.
    cv::transpose(src, transposed);
    shiftRowsReference(transposed, shifts, shifted);
    cv::transpose(shifted, dst);
}

namespace {

// Whether pixel x of row `row` (with rows `above` and `below`) spikes in B, G or R.
inline bool spikes(const uchar *above, const uchar *row, const uchar *below, int x, int threshold)
{
    // Needs a neighbour on every side, so callers keep x between 1 and cols - 2 and leave out the
    // first and last rows.
    for (int c = 0; c < 3; ++c) {
        const int i = 4 * x + c;
        // Channels are judged separately, each against its own brightest neighbour. With threshold
        // 20, two adjacent pixels at 200 and 190 hide each other: the brighter one rises by only
        // 10.
        const int highest = std::max({above[i - 4], above[i], above[i + 4], row[i - 4], row[i + 4],
                                      below[i - 4], below[i], below[i + 4]});
        // Strictly greater: over neighbours of at most 100 with threshold 20, level 120 is no
        // spike and 121 is.
        if (row[i] - highest > threshold)
            return true;
    }
    return false;
}

} // namespace

// Runs on the camera's delivery thread.
void findSpikes(const cv::Mat &frame, int threshold, std::vector<cv::Point> &found)
{
    CV_Assert(frame.type() == CV_8UC4);
    found.clear();
    // Two bytes differ by at most 255, so no pixel can pass such a threshold, and a frame under 3
    // by 3 has no pixel with eight neighbours. The return also ensures that the threshold fits a
    // byte below.
    if (threshold >= 255 || frame.rows < 3 || frame.cols < 3)
        return;
    const int last = frame.cols - 1; // pixels 1 .. last - 1 are looked at
    for (int y = 1; y < frame.rows - 1; ++y) {
        const uchar *above = frame.ptr(y - 1), *row = frame.ptr(y), *below = frame.ptr(y + 1);
        int x = 1;
#if CV_SIMD
        // One iteration: the bytes of as many pixels as fit one vector; alpha left out.
        constexpr int lanes = cv::v_uint8::nlanes;
        constexpr int pixels = lanes / 4;
        uchar colourBytes[lanes];
        for (int i = 0; i < lanes; ++i)
            colourBytes[i] = i % 4 == 3 ? 0 : 255;
        const cv::v_uint8 colours = cv::vx_load(colourBytes);
        // A negative threshold does not fit a byte; 0 stands in here, and the test below lets such
        // thresholds through separately.
        const cv::v_uint8 limit = cv::vx_setall_u8(uchar(std::max(threshold, 0)));
        // The loads for the right-hand neighbours reach pixel x + pixels, so this bound keeps them
        // within column `last`.
        for (; x <= last - pixels; x += pixels) {
            const int i = 4 * x;
            const cv::v_uint8 highest = cv::v_max(
                cv::v_max(cv::v_max(cv::vx_load(above + i - 4), cv::vx_load(above + i)),
                          cv::v_max(cv::vx_load(above + i + 4), cv::vx_load(row + i - 4))),
                cv::v_max(cv::v_max(cv::vx_load(row + i + 4), cv::vx_load(below + i - 4)),
                          cv::v_max(cv::vx_load(below + i), cv::vx_load(below + i + 4))));
            // Saturating: 0 where the pixel is not above its neighbours.
            const cv::v_uint8 rise = cv::vx_load(row + i) - highest;
            // This is only a quick screen for the whole block. A negative threshold skips it,
            // because the saturated rise shows 0 for pixels below their neighbours that may still
            // count.
            if (threshold < 0 || cv::v_check_any((rise > limit) & colours)) {
                for (int p = x; p < x + pixels; ++p) {
                    // The mask does not say which pixel rose, so spikes() decides for each one;
                    // this also adds a pixel once however many channels spike.
                    if (spikes(above, row, below, p, threshold))
                        found.emplace_back(p, y);
                }
            }
        }
#endif
        // `last` itself is left out, as it has no right-hand neighbour.
        for (; x < last; ++x) {
            if (spikes(above, row, below, x, threshold))
                found.emplace_back(x, y);
        }
    }
}

// Runs on the camera's delivery thread.
void findSpikesReference(const cv::Mat &frame, int threshold, std::vector<cv::Point> &found)
{
    CV_Assert(frame.type() == CV_8UC4);
    found.clear();
    for (int y = 1; y < frame.rows - 1; ++y) {
        for (int x = 1; x < frame.cols - 1; ++x) {
            for (int c = 0; c < 3; ++c) {
                // 0 is the lowest level a byte can have, so it never hides a neighbour.
                int highest = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx != 0 || dy != 0)
                            highest =
                                std::max<int>(highest, frame.at<cv::Vec4b>(y + dy, x + dx)[c]);
                    }
                }
                if (frame.at<cv::Vec4b>(y, x)[c] - highest > threshold) {
                    found.emplace_back(x, y);
                    // Leaves the channel loop, so that a pixel spiking in several channels is
                    // listed once.
                    break;
                }
            }
        }
    }
}

} // namespace stacking
