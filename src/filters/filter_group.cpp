#include "filters/filter_group.h"

#include <algorithm>
#include <set>

#include <QDebug>

#include <opencv2/core.hpp>

#include "filters/fusable_filter.h"
#include "filters/fused_chain.h"

namespace {

// A longer chain is taken for a loop.
constexpr int kMaxChainLength = 64;

} // namespace

// Hands what the terminal filter gives on to the group's targets, or, while process() runs the
// chain filter by filter, into process()'s result.
class FilterGroup::TerminalTap : public ImageConsumer {
public:
    explicit TerminalTap(FilterGroup &group) : group_(group) {}

    // Runs on the processing thread.
    void newFrame(const cv::Mat &frame, double seconds) override
    {
        if (result_) {
            frame.copyTo(*result_);
            return;
        }
        group_.deliverToTargets(frame, seconds);
    }

    cv::Mat *result_ = nullptr; // set while process() runs; guarded by the group's runMutex_

private:
    FilterGroup &group_;
};

FilterGroup::FilterGroup()
    : tap_(std::make_unique<TerminalTap>(*this)), fused_(std::make_unique<FusedChain>())
{
}

// The terminal filter is still alive here (the owner's duty): it must lose the tap before the
// tap goes.
FilterGroup::~FilterGroup()
{
    if (terminalFilter_)
        terminalFilter_->removeTarget(tap_.get());
}

void FilterGroup::setInitialFilters(std::vector<ImageFilter *> filters)
{
    std::lock_guard lock(runMutex_);
    filters.erase(std::remove(filters.begin(), filters.end(), nullptr), filters.end());
    initialFilters_ = std::move(filters);
}

void FilterGroup::setTerminalFilter(ImageFilter *filter)
{
    std::lock_guard lock(runMutex_);
    if (filter == terminalFilter_)
        return;
    if (terminalFilter_)
        terminalFilter_->removeTarget(tap_.get());
    terminalFilter_ = filter;
    if (terminalFilter_)
        terminalFilter_->addTarget(tap_.get());
}

// Runs on the processing thread.
void FilterGroup::newFrame(const cv::Mat &frame, double seconds)
{
    std::lock_guard lock(runMutex_);
    if (initialFilters_.empty()) {
        deliverToTargets(frame, seconds);
        return;
    }
    if (const auto chain = fusableChain()) {
        cv::Mat output;
        try {
            output = fused_->run(*chain, frame);
        } catch (const cv::Exception &e) {
            qWarning().noquote() << "cannot filter picture:" << e.what();
            return;
        }
        deliverToTargets(output, seconds);
        return;
    }
    for (ImageFilter *filter : initialFilters_)
        filter->newFrame(frame, seconds);
}

bool FilterGroup::isNeutral() const
{
    std::lock_guard lock(runMutex_);
    // Every filter on the way from the initial filters to the terminal one.
    std::vector<ImageFilter *> pending(initialFilters_.begin(), initialFilters_.end());
    std::set<ImageFilter *> seen;
    while (!pending.empty()) {
        ImageFilter *filter = pending.back();
        pending.pop_back();
        if (!seen.insert(filter).second)
            continue;
        if (!filter->isNeutral())
            return false;
        if (filter == terminalFilter_)
            continue;
        for (ImageConsumer *target : filter->targets())
            if (auto *next = dynamic_cast<ImageFilter *>(target))
                pending.push_back(next);
    }
    return true;
}

void FilterGroup::process(const cv::Mat &src, cv::Mat &dst)
{
    std::lock_guard lock(runMutex_);
    dst.release();
    if (initialFilters_.empty()) {
        src.copyTo(dst);
        return;
    }
    if (const auto chain = fusableChain()) {
        try {
            fused_->run(*chain, src).copyTo(dst);
        } catch (const cv::Exception &e) {
            dst.release();
            qWarning().noquote() << "cannot filter picture:" << e.what();
        }
        return;
    }
    // Filter by filter: each filter catches its own failures, and the tap copies the result.
    tap_->result_ = &dst;
    for (ImageFilter *filter : initialFilters_)
        filter->newFrame(src, 0.0);
    tap_->result_ = nullptr;
}

std::optional<std::vector<FusableFilter *>> FilterGroup::fusableChain() const
{
    if (initialFilters_.size() != 1 || !terminalFilter_)
        return std::nullopt;
    std::vector<FusableFilter *> chain;
    auto *filter = dynamic_cast<FusableFilter *>(initialFilters_.front());
    while (filter && int(chain.size()) < kMaxChainLength) {
        chain.push_back(filter);
        const std::vector<ImageConsumer *> targets = filter->targets();
        if (filter == terminalFilter_) {
            if (targets.size() == 1 && targets.front() == tap_.get())
                return chain;
            return std::nullopt;
        }
        if (targets.size() != 1)
            return std::nullopt;
        filter = dynamic_cast<FusableFilter *>(targets.front());
    }
    return std::nullopt;
}
