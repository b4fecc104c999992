#include "synthetic/scene_painting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <sys/mman.h>

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

namespace scene_painting {

namespace {

std::uint64_t splitmix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Distance from p to the segment a-b.
double segmentDistance(cv::Point2d p, cv::Point2d a, cv::Point2d b)
{
    const cv::Point2d ab = b - a;
    const double length2 = ab.dot(ab);
    double t = length2 > 0.0 ? (p - a).dot(ab) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const cv::Point2d d = p - (a + t * ab);
    return std::sqrt(d.dot(d));
}

double glowReach(const Glow &glow)
{
    return std::max(3.0 * glow.coreRadius, glow.halo > 0.0 ? 3.0 * glow.haloRadius : 0.0);
}

// The halo is faded out towards the reach, so that no edge shows where drawing stops.
double glowAt(double distance, const Glow &glow, double reach)
{
    const double c = distance / glow.coreRadius;
    const double h = distance / glow.haloRadius;
    const double h2 = 1.0 + h * h;
    const double r = distance / reach;
    const double fade = r < 1.0 ? (1.0 - r * r) * (1.0 - r * r) : 0.0;
    return glow.core * std::exp(-c * c) + glow.halo * fade / (h2 * h2);
}

// Pixels (x, y) whose centres lie within `reach` of the segment's bounding box.
cv::Rect glowArea(cv::Point2d a, cv::Point2d b, double reach, cv::Size size)
{
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - reach)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - reach)));
    const int x1 = std::min(size.width, static_cast<int>(std::ceil(std::max(a.x, b.x) + reach)));
    const int y1 = std::min(size.height, static_cast<int>(std::ceil(std::max(a.y, b.y) + reach)));
    return x1 > x0 && y1 > y0 ? cv::Rect(x0, y0, x1 - x0, y1 - y0) : cv::Rect();
}

// Buffers from this size on are rounded up to whole large pages and advised to use them.
constexpr std::size_t kLargeBuffer = 4u << 20;
constexpr std::size_t kLargePage = 2u << 20;

// An OpenCV allocator whose buffers the kernel may back with 2 MB pages (transparent huge pages
// in "madvise" mode): a buffer is then faulted in 512 times less often. It follows OpenCV's own
// standard allocator in everything else.
class LargePageAllocator final : public cv::MatAllocator {
public:
    cv::UMatData *allocate(int dims, const int *sizes, int type, void *data0, std::size_t *step,
                           cv::AccessFlag flags, cv::UMatUsageFlags usage) const override
    {
        if (data0) // memory of the caller's: nothing to allocate
            return cv::Mat::getStdAllocator()->allocate(dims, sizes, type, data0, step, flags,
                                                        usage);
        std::size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step)
                step[i] = total;
            total *= static_cast<std::size_t>(sizes[i]);
        }
        const std::size_t length = (total + kLargePage - 1) / kLargePage * kLargePage;
        void *data = std::aligned_alloc(kLargePage, length);
        if (!data)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(data, length, MADV_HUGEPAGE); // a hint: without large pages nothing changes
#endif
        auto *u = new cv::UMatData(this);
        u->data = u->origdata = static_cast<uchar *>(data);
        u->size = total;
        return u;
    }

    bool allocate(cv::UMatData *data, cv::AccessFlag, cv::UMatUsageFlags) const override
    {
        return data != nullptr;
    }

    void deallocate(cv::UMatData *u) const override
    {
        if (!u)
            return;
        CV_Assert(u->urefcount == 0 && u->refcount == 0);
        std::free(u->origdata);
        delete u;
    }
};

// Tone table: 8-bit levels over the square root of the exposed radiance, which keeps fine steps
// in the shadows.
constexpr int kToneSteps = 16384;
constexpr float kToneTop = 3.0f; // sqrt of the radiance above which everything is white

const std::uint8_t *toneTable()
{
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(kToneSteps);
        for (int i = 0; i < kToneSteps; ++i) {
            const double x = std::pow(i * static_cast<double>(kToneTop) / (kToneSteps - 1), 2.0);
            t[i] = cv::saturate_cast<std::uint8_t>(255.0 * std::pow(1.0 - std::exp(-x), 1.0 / 2.2));
        }
        return t;
    }();
    return table.data();
}

} // namespace

std::uint64_t hash(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d)
{
    return splitmix(splitmix(splitmix(splitmix(a) ^ b) ^ c) ^ d);
}

double unit(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d)
{
    return static_cast<double>(hash(a, b, c, d) >> 11) * (1.0 / 9007199254740992.0);
}

double paneCoverage(double a, double b, double period, double offset, double width)
{
    // Covered length of [0, x]: whole periods plus the part of the last one.
    const auto covered = [&](double x) {
        const double shifted = x - offset;
        const double whole = std::floor(shifted / period);
        return whole * width + std::clamp(shifted - whole * period, 0.0, width);
    };
    if (b - a < 1e-9) {
        const double phase = (a - offset) - std::floor((a - offset) / period) * period;
        return phase < width ? 1.0 : 0.0;
    }
    return (covered(b) - covered(a)) / (b - a);
}

void addGlow(cv::Mat &bgra, cv::Point2d from, cv::Point2d to, const Glow &glow,
             const cv::Mat &cover)
{
    CV_Assert(bgra.type() == CV_8UC4);
    CV_Assert(cover.empty() || (cover.type() == CV_8UC1 && cover.size() == bgra.size()));
    const double reach = glowReach(glow);
    const cv::Rect area = glowArea(from, to, reach, bgra.size());
    const float scale[3] = {glow.colour[0] * 255.0f, glow.colour[1] * 255.0f,
                            glow.colour[2] * 255.0f};
    for (int y = area.y; y < area.y + area.height; ++y) {
        std::uint8_t *row = bgra.ptr<std::uint8_t>(y);
        const std::uint8_t *hidden = cover.empty() ? nullptr : cover.ptr<std::uint8_t>(y);
        for (int x = area.x; x < area.x + area.width; ++x) {
            const double shown = hidden ? (255 - hidden[x]) / 255.0 : 1.0;
            if (shown <= 0.0)
                continue;
            const double light =
                shown * glowAt(segmentDistance({x + 0.5, y + 0.5}, from, to), glow, reach);
            if (light < 1.0 / 512.0)
                continue;
            std::uint8_t *pixel = row + 4 * x;
            for (int c = 0; c < 3; ++c)
                pixel[c] = cv::saturate_cast<std::uint8_t>(pixel[c] + light * scale[c]);
        }
    }
}

void addGlow(cv::Mat &radiance, cv::Point2d at, const Glow &glow)
{
    CV_Assert(radiance.type() == CV_32FC3);
    const double reach = glowReach(glow);
    const cv::Rect area = glowArea(at, at, reach, radiance.size());
    for (int y = area.y; y < area.y + area.height; ++y) {
        cv::Vec3f *row = radiance.ptr<cv::Vec3f>(y);
        for (int x = area.x; x < area.x + area.width; ++x) {
            const cv::Point2d d(x + 0.5 - at.x, y + 0.5 - at.y);
            row[x] += glow.colour * static_cast<float>(glowAt(std::sqrt(d.dot(d)), glow, reach));
        }
    }
}

void addBloom(cv::Mat &radiance, double threshold, double strength)
{
    // The glare is blurred at a quarter of the height of a 1080-line frame or less, and added back
    // with bilinear upsampling row by row: full-size temporaries would cost more in page faults
    // than the whole blur.
    const cv::Size size = radiance.size();
    const int factor = std::max(1, size.height / 270);
    cv::Mat small, narrow, wide;
    cv::resize(radiance, small, cv::Size(size.width / factor, size.height / factor), 0, 0,
               cv::INTER_AREA);
    cv::subtract(small, cv::Scalar::all(threshold), small);
    small = cv::max(small, 0.0);
    const double sigma = size.height / 135.0 / factor;
    cv::GaussianBlur(small, narrow, cv::Size(), sigma);
    cv::GaussianBlur(small, wide, cv::Size(), 5.0 * sigma);
    const cv::Mat glare = (0.6 * strength) * narrow + (0.4 * strength) * wide;

    // Where each column samples the glare, computed once instead of per pixel.
    const double sx = static_cast<double>(glare.cols) / size.width;
    const double sy = static_cast<double>(glare.rows) / size.height;
    std::vector<int> left(size.width), right(size.width);
    std::vector<float> across(size.width);
    for (int x = 0; x < size.width; ++x) {
        const double gx = std::clamp((x + 0.5) * sx - 0.5, 0.0, glare.cols - 1.0);
        left[x] = static_cast<int>(gx);
        right[x] = std::min(left[x] + 1, glare.cols - 1);
        across[x] = static_cast<float>(gx - left[x]);
    }
    cv::parallel_for_(cv::Range(0, size.height), [&](const cv::Range &rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const double gy = std::clamp((y + 0.5) * sy - 0.5, 0.0, glare.rows - 1.0);
            const int y0 = static_cast<int>(gy), y1 = std::min(y0 + 1, glare.rows - 1);
            const float wy = static_cast<float>(gy - y0);
            const cv::Vec3f *top = glare.ptr<cv::Vec3f>(y0), *bottom = glare.ptr<cv::Vec3f>(y1);
            cv::Vec3f *out = radiance.ptr<cv::Vec3f>(y);
            for (int x = 0; x < size.width; ++x) {
                const int x0 = left[x], x1 = right[x];
                const float wx = across[x];
                const cv::Vec3f upper = top[x0] + (top[x1] - top[x0]) * wx;
                const cv::Vec3f lower = bottom[x0] + (bottom[x1] - bottom[x0]) * wx;
                out[x] += upper + (lower - upper) * wy;
            }
        }
    });
}

void vignette(cv::Mat &radiance, double strength, cv::Size frame, cv::Point origin)
{
    if (frame.empty())
        frame = radiance.size();
    const double halfWidth = frame.width / 2.0, halfHeight = frame.height / 2.0;
    const double cx = halfWidth - origin.x, cy = halfHeight - origin.y;
    const double corner2 = halfWidth * halfWidth + halfHeight * halfHeight;
    // The loss is a sum of a row's part and a column's part.
    std::vector<double> column(radiance.cols);
    for (int x = 0; x < radiance.cols; ++x) {
        const double dx = x + 0.5 - cx;
        column[x] = strength * dx * dx / corner2;
    }
    cv::parallel_for_(cv::Range(0, radiance.rows), [&](const cv::Range &rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            cv::Vec3f *row = radiance.ptr<cv::Vec3f>(y);
            const double dy = y + 0.5 - cy;
            const double kept = 1.0 - strength * dy * dy / corner2;
            for (int x = 0; x < radiance.cols; ++x)
                row[x] *= static_cast<float>(kept - column[x]);
        }
    });
}

void toneRow(const float *radiance, int pixels, float exposure, std::uint8_t *bgra)
{
    const std::uint8_t *table = toneTable();
    const float scale = (kToneSteps - 1) / kToneTop;
    // Table positions for a chunk of values, vectorised; then the lookups, one by one.
    constexpr int kChunk = 1024; // pixels
    int index[3 * kChunk];
    for (int start = 0; start < pixels; start += kChunk) {
        const int n = 3 * std::min(kChunk, pixels - start);
        const float *in = radiance + 3 * static_cast<std::ptrdiff_t>(start);
        int i = 0;
#if CV_SIMD
        const cv::v_float32 gain = cv::vx_setall_f32(exposure), steps = cv::vx_setall_f32(scale);
        const cv::v_float32 zero = cv::vx_setzero_f32(), last = cv::vx_setall_f32(kToneSteps - 1);
        for (; i + cv::v_float32::nlanes <= n; i += cv::v_float32::nlanes) {
            // max and min put NaN and infinity inside the table.
            const cv::v_float32 exposed = cv::v_max(cv::vx_load(in + i) * gain, zero);
            cv::v_store(index + i, cv::v_round(cv::v_min(cv::v_sqrt(exposed) * steps, last)));
        }
#endif
        for (; i < n; ++i) {
            float exposed = in[i] * exposure;
            if (!(exposed > 0.0f))
                exposed = 0.0f;
            float position = std::sqrt(exposed) * scale;
            if (!(position < kToneSteps - 1.0f))
                position = kToneSteps - 1.0f;
            index[i] = cvRound(position); // to even, as the vector loop rounds
        }
        std::uint8_t *out = bgra + 4 * static_cast<std::ptrdiff_t>(start);
        for (int p = 0; p < n / 3; ++p, out += 4) {
            const std::uint8_t pixel[4] = {table[index[3 * p]], table[index[3 * p + 1]],
                                           table[index[3 * p + 2]], 255};
            std::memcpy(out, pixel, 4); // one store
        }
    }
}

void createLarge(cv::Mat &mat, cv::Size size, int type)
{
    if (mat.size() == size && mat.type() == type && mat.isContinuous())
        return;
    // Never destroyed: matrices may outlive every other static object.
    static auto *const allocator = new LargePageAllocator;
    mat.release();
    const std::size_t bytes = static_cast<std::size_t>(size.area()) * CV_ELEM_SIZE(type);
    mat.allocator = bytes >= kLargeBuffer ? allocator : nullptr;
    mat.create(size, type);
}

} // namespace scene_painting
