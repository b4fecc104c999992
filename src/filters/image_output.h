#pragma once

#include <opencv2/core/mat.hpp>

#include <mutex>
#include <vector>

class ImageConsumer;

// Something that hands pictures on to targets: a camera, a still picture, a filter, a group.
// Targets are borrowed; whoever adds one removes it before it goes away. Targets may be added
// and removed on the main thread while pictures flow on the processing thread.
class ImageOutput {
public:
    virtual ~ImageOutput() = default;

    void addTarget(ImageConsumer *target);
    void removeTarget(ImageConsumer *target);
    void removeAllTargets();
    std::vector<ImageConsumer *> targets() const;

protected:
    // Runs on the processing thread: hands `frame` to every target, in the order they were added.
    void deliverToTargets(const cv::Mat &frame, double seconds);

private:
    mutable std::mutex mutex_; // guards targets_; held while delivering, so a removed target
                               // gets no picture after removeTarget() returns
    std::vector<ImageConsumer *> targets_;
};
