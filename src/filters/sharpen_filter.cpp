#include "filters/sharpen_filter.h"

#include <algorithm>

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include "filters/parallel_rows.h"

namespace {

// The kernels below run on the processing thread or on OpenCV's worker threads.

// The weights of one picture: c · centre − (sum of the four neighbours) · side.
struct Weights {
    float centre, side;
};

// One pixel: the float operations of the vector code below, in the same order.
inline void sharpenPixel(const std::uint8_t *c, const std::uint8_t *up, const std::uint8_t *down,
                         const std::uint8_t *left, const std::uint8_t *right, std::uint8_t *out,
                         Weights w)
{
    for (int ch = 0; ch < 3; ++ch) {
        const int neighbours = up[ch] + down[ch] + left[ch] + right[ch];
        out[ch] =
            cv::saturate_cast<std::uint8_t>(float(c[ch]) * w.centre - float(neighbours) * w.side);
    }
    out[3] = c[3];
}

#if CV_SIMD128
inline cv::v_int32x4 sharpenLanes(const cv::v_uint16x8 &c, const cv::v_uint16x8 &n, bool high,
                                  const cv::v_float32x4 &centre, const cv::v_float32x4 &side)
{
    cv::v_uint32x4 c0, c1, n0, n1;
    cv::v_expand(c, c0, c1);
    cv::v_expand(n, n0, n1);
    const cv::v_float32x4 cf = cv::v_cvt_f32(cv::v_reinterpret_as_s32(high ? c1 : c0));
    const cv::v_float32x4 nf = cv::v_cvt_f32(cv::v_reinterpret_as_s32(high ? n1 : n0));
    return cv::v_round(cf * centre - nf * side);
}

// Four pixels whose left and right neighbours are the bytes beside them in memory.
inline void sharpenFour(const std::uint8_t *c, const std::uint8_t *up, const std::uint8_t *down,
                        std::uint8_t *out, const cv::v_float32x4 &centre,
                        const cv::v_float32x4 &side, const cv::v_uint8x16 &alphaMask)
{
    using namespace cv;
    const v_uint8x16 vc = v_load(c);
    v_uint16x8 c0, c1, u0, u1, d0, d1, l0, l1, r0, r1;
    v_expand(vc, c0, c1);
    v_expand(v_load(up), u0, u1);
    v_expand(v_load(down), d0, d1);
    v_expand(v_load(c - 4), l0, l1);
    v_expand(v_load(c + 4), r0, r1);
    const v_uint16x8 n0 = u0 + d0 + l0 + r0, n1 = u1 + d1 + l1 + r1;
    const v_uint8x16 sharpened = v_pack_u(
        v_pack(sharpenLanes(c0, n0, false, centre, side), sharpenLanes(c0, n0, true, centre, side)),
        v_pack(sharpenLanes(c1, n1, false, centre, side),
               sharpenLanes(c1, n1, true, centre, side)));
    v_store(out, v_select(alphaMask, vc, sharpened));
}
#endif

// One output row of `count` pixels starting at picture column `x0`; `c`, `up` and `down` point
// at that column in the source rows; `width` is the picture's width.
void sharpenRow(const std::uint8_t *c, const std::uint8_t *up, const std::uint8_t *down,
                std::uint8_t *out, int x0, int count, int width, Weights w)
{
    auto one = [&](int i) {
        const int x = x0 + i;
        const std::uint8_t *left = c + 4 * (x > 0 ? i - 1 : i);
        const std::uint8_t *right = c + 4 * (x < width - 1 ? i + 1 : i);
        sharpenPixel(c + 4 * i, up + 4 * i, down + 4 * i, left, right, out + 4 * i, w);
    };
    // Pixels with both neighbours inside the picture: i in [inner, innerEnd).
    const int inner = std::clamp(1 - x0, 0, count);
    const int innerEnd = std::clamp(width - 1 - x0, inner, count);
    int i = 0;
    for (; i < inner; ++i)
        one(i);
#if CV_SIMD128
    const cv::v_float32x4 centre = cv::v_setall_f32(w.centre), side = cv::v_setall_f32(w.side);
    const cv::v_uint8x16 alphaMask =
        cv::v_reinterpret_as_u8(cv::v_setall_u32(0xff000000u)); // the fourth byte of each pixel
    for (; i + 4 <= innerEnd; i += 4)
        sharpenFour(c + 4 * i, up + 4 * i, down + 4 * i, out + 4 * i, centre, side, alphaMask);
#endif
    for (; i < count; ++i)
        one(i);
}

} // namespace

void SharpenFilter::setSharpness(double sharpness)
{
    if (std::isfinite(sharpness))
        setValue(std::clamp(sharpness, kMinSharpness, kMaxSharpness));
}

// Runs on the processing thread.
cv::Rect SharpenFilter::inputRegion(const cv::Rect &outputRegion, cv::Size inputSize) const
{
    const cv::Rect grown(outputRegion.x - 1, outputRegion.y - 1, outputRegion.width + 2,
                         outputRegion.height + 2);
    return grown & cv::Rect({}, inputSize);
}

// Runs on the processing thread.
void SharpenFilter::processRegion(const cv::Mat &src, const cv::Rect &srcRegion, cv::Size inputSize,
                                  const cv::Rect &outputRegion, cv::Mat &dst)
{
    CV_Assert(src.type() == CV_8UC4);
    CV_Assert((inputRegion(outputRegion, inputSize) & srcRegion) ==
              inputRegion(outputRegion, inputSize));
    dst.create(outputRegion.size(), CV_8UC4);
    const float s = float(frozenValue());
    const Weights w{1.0f + 4.0f * s, s};
    const int column = outputRegion.x - srcRegion.x;
    parallelRows(outputRegion.height, outputRegion.width, [&](int first, int end) {
        for (int row = first; row < end; ++row) {
            const int y = outputRegion.y + row;
            auto source = [&](int picRow) {
                return src.ptr<std::uint8_t>(picRow - srcRegion.y) + 4 * column;
            };
            sharpenRow(source(y), source(std::max(y - 1, 0)),
                       source(std::min(y + 1, inputSize.height - 1)), dst.ptr<std::uint8_t>(row),
                       outputRegion.x, outputRegion.width, inputSize.width, w);
        }
    });
}
