/*
 * Counts which pixels spike in the first frames, then repairs those that did so in more than half
 * of them. Until the count is settled, process() repairs the spikes of the frame at hand;
 * afterwards it works from the fixed list in hot_. A change of frame size starts the counting
 * again.
 */
#include "engine/hot_pixel_map.h"

#include <algorithm>
#include <array>

#include "engine/stack_kernels.h"

HotPixelMap::HotPixelMap(int threshold, int learningFrames)
    : threshold_(threshold), learningFrames_(std::max(learningFrames, 1))
{
}

void HotPixelMap::reset()
{
    seen_ = 0;
    size_ = {};
    counts_.clear();
    hot_.clear();
}

// Runs on the camera's delivery thread.
void HotPixelMap::process(cv::Mat &frame)
{
    CV_Assert(frame.type() == CV_8UC4);
    if (frame.size() != size_) {
        reset();
        size_ = frame.size();
    }
    if (learned()) {
        repair(frame, hot_);
        return;
    }
    // The search comes before repair(), which would flatten the spikes to be counted.
    stacking::findSpikes(frame, threshold_, spikes_);
    for (const cv::Point &p : spikes_)
        ++counts_[p.y * frame.cols + p.x];
    repair(frame, spikes_);
    if (++seen_ < learningFrames_)
        return;
    for (const auto &[index, count] : counts_) {
        // With 8 learning frames, 4 spikes give 8 > 8 and fail, so a pixel needs 5.
        if (2 * count > learningFrames_)
            hot_.emplace_back(index % frame.cols, index / frame.cols);
    }
    std::sort(hot_.begin(), hot_.end(), [](const cv::Point &a, const cv::Point &b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    counts_.clear();
}

// Runs on the camera's delivery thread.
void HotPixelMap::repair(cv::Mat &frame, const std::vector<cv::Point> &points)
{
    for (const cv::Point &p : points) {
        if (p.x < 1 || p.y < 1 || p.x >= frame.cols - 1 || p.y >= frame.rows - 1)
            continue;
        cv::Vec4b &pixel = frame.at<cv::Vec4b>(p);
        for (int c = 0; c < 3; ++c) {
            std::array<uchar, 8> around;
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx != 0 || dy != 0)
                        around[n++] = frame.at<cv::Vec4b>(p.y + dy, p.x + dx)[c];
                }
            }
            // Entries 3 and 4 are the middle two of eight: 10 and 13 give (10 + 13 + 1) / 2 = 12.
            std::sort(around.begin(), around.end());
            pixel[c] = uchar((around[3] + around[4] + 1) / 2);
        }
    }
}
