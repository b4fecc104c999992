#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "filters/image_filter.h"

class FusableFilter;
class FusedChain;

// A chain of filters run as one filter: pictures enter at the initial filters, and what the
// terminal filter hands on goes to the group's targets. The filters are borrowed, connected to
// each other by their owner (addTarget), and must outlive the group's use.
//
// A straight chain of this framework's filters (each with the next as its only target) runs as
// one fused pass that gives the same bytes as the filters one by one; any other arrangement
// (a second target on a filter inside, a filter of another kind) runs filter by filter.
// The terminal filter keeps a target of the group's until it is replaced or the group goes.
class FilterGroup : public ImageFilter {
public:
    FilterGroup();
    ~FilterGroup() override;

    void setInitialFilters(std::vector<ImageFilter *> filters);
    const std::vector<ImageFilter *> &initialFilters() const { return initialFilters_; }
    void setTerminalFilter(ImageFilter *filter);
    ImageFilter *terminalFilter() const { return terminalFilter_; }

    // Runs on the processing thread: feeds the initial filters. A group without filters hands
    // pictures on unchanged. Targets must not call back into the group.
    void newFrame(const cv::Mat &frame, double seconds) override;
    bool isNeutral() const override;
    // Runs the whole chain on one picture, synchronously (for a still capture or the editor).
    // `dst` stays empty when the chain gives no picture (a failure is logged).
    void process(const cv::Mat &src, cv::Mat &dst) override;

private:
    class TerminalTap;

    // The chain from the initial to the terminal filter when it can run fused.
    std::optional<std::vector<FusableFilter *>> fusableChain() const;

    std::vector<ImageFilter *> initialFilters_;
    ImageFilter *terminalFilter_ = nullptr;
    std::unique_ptr<TerminalTap> tap_; // consumes the terminal filter's output
    std::unique_ptr<FusedChain> fused_;
    // Guards the filter pointers above and the fused chain's buffers: one picture at a time runs
    // through the group, and the chain changes between pictures.
    mutable std::mutex runMutex_;
};
