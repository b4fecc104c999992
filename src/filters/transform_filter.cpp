#include "filters/transform_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include "filters/parallel_rows.h"

namespace {

// The kernels below run on the processing thread or on OpenCV's worker threads.

const cv::Matx23d kIdentity(1, 0, 0, 0, 1, 0);

// Bilinear weights are in 1/128: a sample is (Σ weight · pixel + 2^13) >> 14. A row blend
// (up to 255 · 128) then fits a signed 16-bit lane, and the column blend is one multiply-add of
// 16-bit pairs.
constexpr int kOne = 128;
constexpr int kHalf = 1 << 13;
constexpr int kShift = 14;

const std::uint8_t kBackground[4] = {0, 0, 0, 255}; // opaque black

// Where output pixel (x, y) samples the input: u = a·x + b·y + c across, v = d·x + e·y + f
// down, in input pixels whose centres lie on whole numbers.
struct InverseMap {
    double a, b, c, d, e, f;
    bool valid;       // false when the transform squashes the picture to a line or a point
    bool axisAligned; // u depends on x only, v on y only
};

InverseMap inverseMap(const cv::Matx23d &t, cv::Size size)
{
    const double det = t(0, 0) * t(1, 1) - t(0, 1) * t(1, 0);
    if (!(std::abs(det) > 1e-12))
        return {0, 0, 0, 0, 0, 0, false, false};
    const double i00 = t(1, 1) / det, i01 = -t(0, 1) / det, i10 = -t(1, 0) / det,
                 i11 = t(0, 0) / det;
    const double hx = size.width / 2.0, hy = size.height / 2.0;
    // Pixel centre x + 0.5 − hx from the centre, less the translation, turned back by L⁻¹.
    const double ox = 0.5 - hx - t(0, 2) * size.width, oy = 0.5 - hy - t(1, 2) * size.height;
    return {i00,
            i01,
            i00 * ox + i01 * oy + hx - 0.5,
            i10,
            i11,
            i10 * ox + i11 * oy + hy - 0.5,
            true,
            i01 == 0.0 && i10 == 0.0};
}

// The two input pixels on either side of position u along an axis of `size` pixels, and the
// weight of the second in 1/128; outside when u lies beyond the picture's border. Where both
// are the same edge pixel the weight is 0, so that reading the pixel after it changes nothing.
struct Tap {
    int i0, i1, w;
    bool outside;
};

Tap tapAt(double u, int size)
{
    if (!(u >= -0.5 && u <= size - 0.5))
        return {0, 0, 0, true};
    const double floor = std::floor(u);
    int i = int(floor);
    int w = int((u - floor) * kOne + 0.5); // nearest, halves up (the fraction is never negative)
    if (w == kOne) {
        ++i;
        w = 0;
    }
    const int i0 = std::clamp(i, 0, size - 1), i1 = std::clamp(i + 1, 0, size - 1);
    return {i0, i1, i0 == i1 ? 0 : w, false};
}

// Taps of an axis-aligned map for `count` output positions from `first`: u = scale · x + offset.
std::vector<Tap> axisTaps(double scale, double offset, int first, int count, int size)
{
    std::vector<Tap> taps(count);
    for (int i = 0; i < count; ++i)
        taps[i] = tapAt(scale * (first + i) + offset, size);
    return taps;
}

// First and last input pixel the inside taps read, or nothing when all are outside.
std::optional<std::pair<int, int>> tapSpan(const std::vector<Tap> &taps)
{
    int low = INT32_MAX, high = -1;
    for (const Tap &t : taps) {
        if (t.outside)
            continue;
        low = std::min(low, t.i0);
        high = std::max(high, t.i1);
    }
    if (high < 0)
        return std::nullopt;
    return std::make_pair(low, high);
}

void fillBackground(std::uint8_t *out, int count)
{
    for (int i = 0; i < count; ++i)
        std::copy(kBackground, kBackground + 4, out + 4 * i);
}

// One row of the axis-aligned case: `rows` holds the row's two source rows already blended
// with the vertical weights, one pixel of padding after the span; columns [begin, end) are
// inside. Each column blends its tap's first pixel and the one after it (the second tap, or
// weight 0).
void blendColumns(const std::uint16_t *rows, int spanStart, const std::vector<Tap> &columns,
                  int begin, int end, std::uint8_t *out)
{
    int i = begin;
#if CV_SIMD128
    using namespace cv;
    auto lanes = [&](int k) {
        const Tap &t = columns[k];
        // B, G, R, A of the pixel and of the next one, paired up channel by channel.
        const v_int16x8 both = v_reinterpret_as_s16(v_load(rows + 4 * (t.i0 - spanStart)));
        v_int16x8 pairs, unused;
        v_zip(both, v_rotate_right<4>(both), pairs, unused);
        const v_int16x8 weights = v_reinterpret_as_s16(
            v_setall_u32(std::uint32_t(t.w) << 16 | std::uint32_t(kOne - t.w)));
        return (v_dotprod(pairs, weights) + v_setall_s32(kHalf)) >> kShift;
    };
    for (; i + 4 <= end; i += 4)
        v_store(out + 4 * i,
                v_pack_u(v_pack(lanes(i), lanes(i + 1)), v_pack(lanes(i + 2), lanes(i + 3))));
#endif
    for (; i < end; ++i) {
        const Tap &t = columns[i];
        const std::uint16_t *p0 = rows + 4 * (t.i0 - spanStart), *p1 = p0 + 4;
        for (int ch = 0; ch < 4; ++ch)
            out[4 * i + ch] =
                std::uint8_t((p0[ch] * (kOne - t.w) + p1[ch] * t.w + kHalf) >> kShift);
    }
}

// rows[k] = p0[k] · (128 − w) + p1[k] · w for `count` bytes.
void blendRows(const std::uint8_t *p0, const std::uint8_t *p1, int w, int count,
               std::uint16_t *rows)
{
    int k = 0;
#if CV_SIMD128
    using namespace cv;
    const v_uint16x8 w0 = v_setall_u16(std::uint16_t(kOne - w)),
                     w1 = v_setall_u16(std::uint16_t(w));
    for (; k + 8 <= count; k += 8)
        // The sums stay below 2^15: plain (wrapping) products, no saturation needed.
        v_store(rows + k,
                v_mul_wrap(v_load_expand(p0 + k), w0) + v_mul_wrap(v_load_expand(p1 + k), w1));
#endif
    for (; k < count; ++k)
        rows[k] = std::uint16_t(p0[k] * (kOne - w) + p1[k] * w);
}

} // namespace

TransformFilter::TransformFilter() : transform_(kIdentity)
{
}

void TransformFilter::setAffineTransform(const cv::Matx23d &transform)
{
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(transform.val[i]))
            return;
    transform_.set(transform);
}

bool TransformFilter::isNeutral() const
{
    return transform_.get() == kIdentity;
}

// Runs on the processing thread.
bool TransformFilter::isFrozenNeutral() const
{
    return transform_.frozen() == kIdentity;
}

// Runs on the processing thread.
cv::Rect TransformFilter::inputRegion(const cv::Rect &outputRegion, cv::Size inputSize) const
{
    const InverseMap m = inverseMap(transform_.frozen(), inputSize);
    const cv::Rect first(0, 0, 1, 1);
    if (!m.valid || outputRegion.empty())
        return first;
    if (m.axisAligned) {
        const auto across =
            tapSpan(axisTaps(m.a, m.c, outputRegion.x, outputRegion.width, inputSize.width));
        const auto down =
            tapSpan(axisTaps(m.e, m.f, outputRegion.y, outputRegion.height, inputSize.height));
        if (!across || !down)
            return first;
        return cv::Rect(cv::Point(across->first, down->first),
                        cv::Point(across->second + 1, down->second + 1));
    }
    // A linear map takes its extremes over a rectangle at the corners; one pixel more on each
    // side covers the bilinear neighbour and the rounding of the weight.
    double uLow = INFINITY, uHigh = -INFINITY, vLow = INFINITY, vHigh = -INFINITY;
    for (int x : {outputRegion.x, outputRegion.x + outputRegion.width - 1})
        for (int y : {outputRegion.y, outputRegion.y + outputRegion.height - 1}) {
            const double u = m.a * x + m.b * y + m.c, v = m.d * x + m.e * y + m.f;
            uLow = std::min(uLow, u);
            uHigh = std::max(uHigh, u);
            vLow = std::min(vLow, v);
            vHigh = std::max(vHigh, v);
        }
    auto bound = [](double value, int size) {
        return int(std::clamp(value, 0.0, double(size - 1)));
    };
    const int x0 = bound(std::floor(uLow) - 1, inputSize.width),
              x1 = bound(std::floor(uHigh) + 2, inputSize.width),
              y0 = bound(std::floor(vLow) - 1, inputSize.height),
              y1 = bound(std::floor(vHigh) + 2, inputSize.height);
    return cv::Rect(cv::Point(x0, y0), cv::Point(x1 + 1, y1 + 1));
}

// Runs on the processing thread.
void TransformFilter::processRegion(const cv::Mat &src, const cv::Rect &srcRegion,
                                    cv::Size inputSize, const cv::Rect &outputRegion, cv::Mat &dst)
{
    CV_Assert(src.type() == CV_8UC4 && src.size() == srcRegion.size());
    dst.create(outputRegion.size(), CV_8UC4);
    const InverseMap m = inverseMap(transform_.frozen(), inputSize);
    if (!m.valid) {
        dst.setTo(cv::Scalar(kBackground[0], kBackground[1], kBackground[2], kBackground[3]));
        return;
    }
    if (m.axisAligned) {
        const std::vector<Tap> columns =
            axisTaps(m.a, m.c, outputRegion.x, outputRegion.width, inputSize.width);
        const std::vector<Tap> rows =
            axisTaps(m.e, m.f, outputRegion.y, outputRegion.height, inputSize.height);
        const auto span = tapSpan(columns);
        // Inside columns are consecutive: u grows or shrinks steadily with x.
        int begin = 0, end = int(columns.size());
        while (begin < end && columns[begin].outside)
            ++begin;
        while (end > begin && columns[end - 1].outside)
            --end;
        // The part handed in must hold every pixel read (inputRegion() of this region).
        const auto rowSpan = tapSpan(rows);
        if (span && rowSpan)
            CV_Assert(span->first >= srcRegion.x && span->second < srcRegion.x + srcRegion.width &&
                      rowSpan->first >= srcRegion.y &&
                      rowSpan->second < srcRegion.y + srcRegion.height);
        parallelRows(outputRegion.height, outputRegion.width, [&](int first, int last) {
            const int spanBytes = span ? 4 * (span->second - span->first + 1) : 0;
            std::vector<std::uint16_t> blended(spanBytes + 8, 0); // padding: a pixel and a half
            for (int row = first; row < last; ++row) {
                std::uint8_t *out = dst.ptr<std::uint8_t>(row);
                const Tap &t = rows[row];
                if (!span || t.outside) {
                    fillBackground(out, outputRegion.width);
                    continue;
                }
                const int byte = 4 * (span->first - srcRegion.x);
                blendRows(src.ptr<std::uint8_t>(t.i0 - srcRegion.y) + byte,
                          src.ptr<std::uint8_t>(t.i1 - srcRegion.y) + byte, t.w, spanBytes,
                          blended.data());
                fillBackground(out, begin);
                blendColumns(blended.data(), span->first, columns, begin, end, out);
                fillBackground(out + 4 * end, outputRegion.width - end);
            }
        });
        return;
    }
    // Any other transform (a rotation, a shear): each pixel maps on its own.
    parallelRows(outputRegion.height, outputRegion.width, [&](int first, int last) {
        const int right = srcRegion.x + srcRegion.width - 1,
                  bottom = srcRegion.y + srcRegion.height - 1;
        for (int row = first; row < last; ++row) {
            std::uint8_t *out = dst.ptr<std::uint8_t>(row);
            const int y = outputRegion.y + row;
            for (int i = 0; i < outputRegion.width; ++i) {
                const int x = outputRegion.x + i;
                const Tap tu = tapAt(m.a * x + m.b * y + m.c, inputSize.width);
                const Tap tv = tapAt(m.d * x + m.e * y + m.f, inputSize.height);
                if (tu.outside || tv.outside) {
                    fillBackground(out + 4 * i, 1);
                    continue;
                }
                // Kept inside the part of the picture that was handed in.
                auto at = [&](int py, int px) {
                    return src.ptr<std::uint8_t>(std::clamp(py, srcRegion.y, bottom) -
                                                 srcRegion.y) +
                           4 * (std::clamp(px, srcRegion.x, right) - srcRegion.x);
                };
                const std::uint8_t *p00 = at(tv.i0, tu.i0), *p01 = at(tv.i0, tu.i1),
                                   *p10 = at(tv.i1, tu.i0), *p11 = at(tv.i1, tu.i1);
                for (int ch = 0; ch < 4; ++ch) {
                    const int top = p00[ch] * (kOne - tu.w) + p01[ch] * tu.w;
                    const int low = p10[ch] * (kOne - tu.w) + p11[ch] * tu.w;
                    out[4 * i + ch] =
                        std::uint8_t((top * (kOne - tv.w) + low * tv.w + kHalf) >> kShift);
                }
            }
        }
    });
}
