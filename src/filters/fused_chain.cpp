#include "filters/fused_chain.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "filters/fusable_filter.h"
#include "filters/point_pipeline.h"

namespace {

// Output rows per band: about 64 K pixels, so that a band's intermediate pictures stay in the
// core's cache from one filter to the next.
constexpr int kBandPixels = 64 * 1024;
constexpr int kMinBandRows = 8;
// How much more than the whole the bands may read together before one band is cheaper.
constexpr double kMaxBandOverlap = 1.5;

// What the run does for filters [first, end) of the active chain.
struct Step {
    enum class Kind {
        Pixels, // neighbouring per-pixel filters, as one pipeline
        Region, // one filter that computes on its own
        Select, // a crop: nothing to compute, the part needed is all there is
    };
    Kind kind;
    std::size_t first, end;
    std::optional<PointPipeline> pixels;
};

std::vector<Step> stepsOf(const std::vector<FusableFilter *> &active)
{
    std::vector<Step> steps;
    for (std::size_t i = 0; i < active.size();) {
        if (active[i]->selectsRegion()) {
            steps.push_back({Step::Kind::Select, i, i + 1, std::nullopt});
            ++i;
            continue;
        }
        std::vector<PointOperation> operations;
        std::size_t end = i;
        for (; end < active.size(); ++end) {
            std::optional<PointOperation> operation = active[end]->pointOperation();
            if (!operation)
                break;
            operations.push_back(*operation);
        }
        if (operations.empty())
            steps.push_back({Step::Kind::Region, i, ++end, std::nullopt});
        else
            steps.push_back({Step::Kind::Pixels, i, end, PointPipeline(operations)});
        i = end;
    }
    return steps;
}

// A picture of `size` in `store`, whose memory is kept and grown as needed.
cv::Mat roomFor(cv::Mat &store, cv::Size size)
{
    if (store.total() < std::size_t(size.area()))
        store.create(1, size.area(), CV_8UC4);
    return cv::Mat(size, CV_8UC4, store.data);
}

} // namespace

// Runs on the processing thread.
cv::Mat FusedChain::run(const std::vector<FusableFilter *> &filters, const cv::Mat &frame)
{
    std::vector<FusableFilter *> active;
    for (FusableFilter *filter : filters) {
        filter->freezeParameters();
        if (!filter->isFrozenNeutral())
            active.push_back(filter);
    }
    if (active.empty())
        return frame;
    CV_Assert(frame.type() == CV_8UC4);

    // sizes[i]: the whole input of filter i; the last entry is the chain's output.
    const std::size_t n = active.size();
    std::vector<cv::Size> sizes(n + 1);
    sizes[0] = frame.size();
    for (std::size_t i = 0; i < n; ++i)
        sizes[i + 1] = active[i]->outputSize(sizes[i]);
    // regions[i]: the part of filter i's input needed for `wanted` of the chain's output.
    auto regionsFor = [&](const cv::Rect &wanted) {
        std::vector<cv::Rect> regions(n + 1);
        regions[n] = wanted;
        for (std::size_t i = n; i-- > 0;)
            regions[i] = active[i]->inputRegion(regions[i + 1], sizes[i]);
        return regions;
    };
    const cv::Rect whole({}, sizes[n]);
    const std::vector<cv::Rect> regions = regionsFor(whole);

    const std::vector<Step> steps = stepsOf(active);
    const auto last = std::find_if(steps.rbegin(), steps.rend(),
                                   [](const Step &s) { return s.kind != Step::Kind::Select; });
    if (last == steps.rend())
        return frame(regions[0]); // crops only: a view of the picture
    const std::size_t lastCompute = std::size_t(steps.rend() - last) - 1;
    // What the last computing step gives is, through the crops after it, the chain's output.
    const cv::Rect kept = regions[steps[lastCompute].end];
    cv::Mat output = roomFor(output_, kept.size());

    // The output is computed in bands of rows, each band through every step while its pictures
    // are in the cache; bands run on OpenCV's threads. A band reads a little more of the
    // picture than its share (a sharpen's neighbours, a zoom's next row).
    std::vector<std::vector<cv::Rect>> bands;
    const int bandRows = std::clamp(kBandPixels / std::max(whole.width, 1), kMinBandRows,
                                    std::max(whole.height, kMinBandRows));
    for (int top = 0; top < whole.height; top += bandRows)
        bands.push_back(regionsFor({0, top, whole.width, std::min(bandRows, whole.height - top)}));
    // A turn makes every band need most of the picture before it: then one band, whose steps
    // split their rows over the threads themselves, costs less than computing it all again.
    for (std::size_t i = 0; i < n && bands.size() > 1; ++i) {
        double area = 0;
        for (const std::vector<cv::Rect> &band : bands)
            area += band[i].area();
        if (area > kMaxBandOverlap * regions[i].area())
            bands.assign(1, regions);
    }
    std::mutex errorMutex;
    std::string error; // the first failure of a band; guarded by errorMutex
    // Runs on OpenCV's worker threads (or this one), a range of bands at a time.
    cv::parallel_for_(
        cv::Range(0, int(bands.size())),
        [&](const cv::Range &range) {
            // Two pictures per thread that the steps of a band alternate between, kept for the
            // next band and the next picture.
            thread_local cv::Mat scratch[2];
            try {
                for (int band = range.start; band < range.end; ++band) {
                    const std::vector<cv::Rect> &r = bands[std::size_t(band)];
                    cv::Mat current = frame(r[0]);
                    int inScratch = -1; // which scratch picture `current` is, or -1 for the frame
                    for (std::size_t s = 0; s <= lastCompute; ++s) {
                        const Step &step = steps[s];
                        if (step.kind == Step::Kind::Select)
                            continue; // `current` is r[step.first], which is r[step.end]
                        const cv::Rect &out = r[step.end];
                        cv::Mat dst;
                        int dstScratch = -1;
                        if (s == lastCompute) {
                            dst = output(out - kept.tl());
                        } else if (step.kind == Step::Kind::Pixels && inScratch >= 0) {
                            dst = current; // per-pixel work runs in place
                            dstScratch = inScratch;
                        } else {
                            dstScratch = inScratch == 0 ? 1 : 0;
                            dst = roomFor(scratch[dstScratch], out.size());
                        }
                        const uchar *const memory = dst.data;
                        if (step.kind == Step::Kind::Pixels)
                            step.pixels->run(current, dst);
                        else
                            active[step.first]->processRegion(current, r[step.first],
                                                              sizes[step.first], out, dst);
                        CV_Assert(dst.data == memory && dst.size() == out.size());
                        current = dst;
                        inScratch = dstScratch;
                    }
                }
            } catch (const cv::Exception &e) {
                std::lock_guard lock(errorMutex);
                if (error.empty())
                    error = e.what();
            }
        },
        int(bands.size()));
    if (!error.empty())
        CV_Error(cv::Error::StsError, error);
    return output;
}
