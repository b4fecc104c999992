#include "filters/fused_chain.h"

#include <optional>

#include "filters/fusable_filter.h"
#include "filters/point_pipeline.h"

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

    // sizes[i] and regions[i]: the whole input of filter i and the part of it that is needed;
    // the last entries are the chain's output, all of which is needed.
    const std::size_t n = active.size();
    std::vector<cv::Size> sizes(n + 1);
    std::vector<cv::Rect> regions(n + 1);
    sizes[0] = frame.size();
    for (std::size_t i = 0; i < n; ++i)
        sizes[i + 1] = active[i]->outputSize(sizes[i]);
    regions[n] = cv::Rect({}, sizes[n]);
    for (std::size_t i = n; i-- > 0;)
        regions[i] = active[i]->inputRegion(regions[i + 1], sizes[i]);

    cv::Mat current = frame(regions[0]);
    bool owned = false; // whether `current` lies in this object's buffers (so may be overwritten)
    for (std::size_t i = 0; i < n;) {
        FusableFilter *filter = active[i];
        if (filter->selectsRegion()) {
            // Filter i keeps exactly regions[i] of its input, which `current` holds.
            ++i;
            continue;
        }
        if (std::optional<PointOperation> operation = filter->pointOperation()) {
            const std::size_t first = i;
            std::vector<PointOperation> operations{*operation};
            while (++i < n && (operation = active[i]->pointOperation()))
                operations.push_back(*operation);
            // Per-pixel work can run in place once the picture is in a buffer of ours.
            cv::Mat out = owned ? current : buffer(first, current.size());
            PointPipeline(operations).run(current, out);
            current = out;
            owned = true;
            continue;
        }
        cv::Mat out = buffer(i, regions[i + 1].size());
        filter->processRegion(current, regions[i], sizes[i], regions[i + 1], out);
        current = out;
        owned = true;
        ++i;
    }
    return current;
}

cv::Mat FusedChain::buffer(std::size_t index, cv::Size size)
{
    if (storage_.size() <= index)
        storage_.resize(index + 1);
    cv::Mat &store = storage_[index];
    if (store.total() < std::size_t(size.area()))
        store.create(1, size.area(), CV_8UC4);
    return cv::Mat(size, CV_8UC4, store.data);
}
