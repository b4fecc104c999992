#include "filters/point_pipeline.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include "filters/parallel_rows.h"

namespace {

// The kernels below run on the processing thread or on OpenCV's worker threads.

// Pixels per block: the block's four channel planes (1 KB) stay in the first-level cache while
// every operation runs over them.
constexpr int kBlock = 256;

struct Planes {
    alignas(16) std::uint8_t b[kBlock];
    alignas(16) std::uint8_t g[kBlock];
    alignas(16) std::uint8_t r[kBlock];
    alignas(16) std::uint8_t a[kBlock];
};

void splitBlock(const std::uint8_t *src, Planes &p, int n)
{
    int i = 0;
#if CV_SIMD128
    for (; i + 16 <= n; i += 16) {
        cv::v_uint8x16 b, g, r, a;
        cv::v_load_deinterleave(src + 4 * i, b, g, r, a);
        cv::v_store_aligned(p.b + i, b);
        cv::v_store_aligned(p.g + i, g);
        cv::v_store_aligned(p.r + i, r);
        cv::v_store_aligned(p.a + i, a);
    }
#endif
    for (; i < n; ++i) {
        p.b[i] = src[4 * i];
        p.g[i] = src[4 * i + 1];
        p.r[i] = src[4 * i + 2];
        p.a[i] = src[4 * i + 3];
    }
}

void mergeBlock(const Planes &p, std::uint8_t *dst, int n)
{
    int i = 0;
#if CV_SIMD128
    for (; i + 16 <= n; i += 16)
        cv::v_store_interleave(dst + 4 * i, cv::v_load_aligned(p.b + i),
                               cv::v_load_aligned(p.g + i), cv::v_load_aligned(p.r + i),
                               cv::v_load_aligned(p.a + i));
#endif
    for (; i < n; ++i) {
        dst[4 * i] = p.b[i];
        dst[4 * i + 1] = p.g[i];
        dst[4 * i + 2] = p.r[i];
        dst[4 * i + 3] = p.a[i];
    }
}

void applyTable(const PointOperation::Table &t, Planes &p, int n)
{
    for (int i = 0; i < n; ++i) {
        p.b[i] = t[p.b[i]];
        p.g[i] = t[p.g[i]];
        p.r[i] = t[p.r[i]];
    }
}

// c' = scale · c + offset on B, G and R, clamped to 0..255 and rounded (ties to even): the
// float operations of PointOperation::apply(), in the same order.
void applyAffine(const PointOperation &op, Planes &p, int n)
{
    int i = 0;
#if CV_SIMD128
    using namespace cv;
    const v_float32x4 scale = v_setall_f32(op.scale()), offset = v_setall_f32(op.offset()),
                      low = v_setzero_f32(), high = v_setall_f32(255.0f);
    auto lanes = [&](const std::uint8_t *plane) {
        const v_float32x4 c = v_cvt_f32(v_reinterpret_as_s32(v_load_expand_q(plane)));
        return v_round(v_min(v_max(c * scale + offset, low), high));
    };
    for (; i + 16 <= n; i += 16)
        for (std::uint8_t *plane : {p.b, p.g, p.r})
            v_store_aligned(plane + i,
                            v_pack_u(v_pack(lanes(plane + i), lanes(plane + i + 4)),
                                     v_pack(lanes(plane + i + 8), lanes(plane + i + 12))));
#endif
    for (; i < n; ++i) {
        p.b[i] = op.apply(p.b[i]);
        p.g[i] = op.apply(p.g[i]);
        p.r[i] = op.apply(p.r[i]);
    }
}

// B' = m00·B + m01·G + m02·R (and so on), summed left to right in single precision, rounded to
// the nearest integer (ties to even) and clamped. The vector and the scalar code do the same
// float operations in the same order, so they give the same bytes.
void applyMatrix(const cv::Matx33f &m, Planes &p, int n)
{
    int i = 0;
#if CV_SIMD128
    using namespace cv;
    const v_float32x4 m00 = v_setall_f32(m(0, 0)), m01 = v_setall_f32(m(0, 1)),
                      m02 = v_setall_f32(m(0, 2)), m10 = v_setall_f32(m(1, 0)),
                      m11 = v_setall_f32(m(1, 1)), m12 = v_setall_f32(m(1, 2)),
                      m20 = v_setall_f32(m(2, 0)), m21 = v_setall_f32(m(2, 1)),
                      m22 = v_setall_f32(m(2, 2));
    for (; i + 16 <= n; i += 16) {
        v_int32x4 ob[4], og[4], orr[4];
        for (int q = 0; q < 4; ++q) {
            const v_float32x4 b = v_cvt_f32(v_reinterpret_as_s32(v_load_expand_q(p.b + i + 4 * q)));
            const v_float32x4 g = v_cvt_f32(v_reinterpret_as_s32(v_load_expand_q(p.g + i + 4 * q)));
            const v_float32x4 r = v_cvt_f32(v_reinterpret_as_s32(v_load_expand_q(p.r + i + 4 * q)));
            ob[q] = v_round(m00 * b + m01 * g + m02 * r);
            og[q] = v_round(m10 * b + m11 * g + m12 * r);
            orr[q] = v_round(m20 * b + m21 * g + m22 * r);
        }
        v_store_aligned(p.b + i, v_pack_u(v_pack(ob[0], ob[1]), v_pack(ob[2], ob[3])));
        v_store_aligned(p.g + i, v_pack_u(v_pack(og[0], og[1]), v_pack(og[2], og[3])));
        v_store_aligned(p.r + i, v_pack_u(v_pack(orr[0], orr[1]), v_pack(orr[2], orr[3])));
    }
#endif
    for (; i < n; ++i) {
        const float b = p.b[i], g = p.g[i], r = p.r[i];
        p.b[i] = cv::saturate_cast<std::uint8_t>(m(0, 0) * b + m(0, 1) * g + m(0, 2) * r);
        p.g[i] = cv::saturate_cast<std::uint8_t>(m(1, 0) * b + m(1, 1) * g + m(1, 2) * r);
        p.r[i] = cv::saturate_cast<std::uint8_t>(m(2, 0) * b + m(2, 1) * g + m(2, 2) * r);
    }
}

} // namespace

PointPipeline::PointPipeline(const std::vector<PointOperation> &operations)
{
    // A run of per-channel operations maps bytes to bytes: one table does the run exactly. A lone
    // affine operation stays one, which the vector code computes faster than a table lookup.
    for (const PointOperation &op : operations) {
        if (op.isPerChannel() && !steps_.empty() && steps_.back().isPerChannel())
            steps_.back() = steps_.back().followedBy(op);
        else
            steps_.push_back(op);
    }
}

// Runs on the processing thread.
void PointPipeline::run(const cv::Mat &src, cv::Mat &dst) const
{
    CV_Assert(src.type() == CV_8UC4);
    if (dst.data != src.data)
        dst.create(src.size(), CV_8UC4);
    parallelRows(src.rows, src.cols, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            runRow(src.ptr<std::uint8_t>(y), dst.ptr<std::uint8_t>(y), src.cols);
    });
}

// Runs on the processing thread.
void PointPipeline::runRow(const unsigned char *src, unsigned char *dst, int width) const
{
    Planes planes;
    for (int x = 0; x < width; x += kBlock) {
        const int n = std::min(kBlock, width - x);
        splitBlock(src + 4 * x, planes, n);
        for (const PointOperation &step : steps_) {
            switch (step.kind()) {
            case PointOperation::Kind::Table:
                applyTable(step.table(), planes, n);
                break;
            case PointOperation::Kind::Affine:
                applyAffine(step, planes, n);
                break;
            case PointOperation::Kind::Matrix:
                applyMatrix(step.matrix(), planes, n);
                break;
            }
        }
        mergeBlock(planes, dst + 4 * x, n);
    }
}
