#pragma once

#include <vector>

#include "filters/image_filter.h"

// A chain of filters run as one filter: pictures enter at the initial filters, and what the
// terminal filter hands on goes to the group's targets. The filters are borrowed, connected to
// each other by their owner (addTarget), and must outlive the group's use.
class FilterGroup : public ImageFilter {
public:
    FilterGroup();
    ~FilterGroup() override;

    void setInitialFilters(std::vector<ImageFilter *> filters);
    const std::vector<ImageFilter *> &initialFilters() const { return initialFilters_; }
    void setTerminalFilter(ImageFilter *filter);
    ImageFilter *terminalFilter() const { return terminalFilter_; }

    // Runs on the processing thread: feeds the initial filters.
    void newFrame(const cv::Mat &frame, double seconds) override;
    bool isNeutral() const override;
    // Runs the whole chain on one picture, synchronously (for a still capture or the editor).
    void process(const cv::Mat &src, cv::Mat &dst) override;

private:
    class TerminalTap;

    std::vector<ImageFilter *> initialFilters_;
    ImageFilter *terminalFilter_ = nullptr;
    TerminalTap *tap_; // owned; consumes the terminal filter's output
};
