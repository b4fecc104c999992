/*
 * Keeps a list of borrowed targets and calls them in turn, with one mutex around list changes and
 * delivery.
 */
#include "filters/image_output.h"

#include <algorithm>

#include "filters/image_consumer.h"

void ImageOutput::addTarget(ImageConsumer *target)
{
    std::lock_guard lock(mutex_);
    // Null or an already listed target is ignored, so no target gets a picture twice.
    if (target && std::find(targets_.begin(), targets_.end(), target) == targets_.end())
        targets_.push_back(target);
}

void ImageOutput::removeTarget(ImageConsumer *target)
{
    std::lock_guard lock(mutex_);
    targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

void ImageOutput::removeAllTargets()
{
    std::lock_guard lock(mutex_);
    targets_.clear();
}

std::vector<ImageConsumer *> ImageOutput::targets() const
{
    std::lock_guard lock(mutex_);
    return targets_;
}

// Runs on the processing thread.
void ImageOutput::deliverToTargets(const cv::Mat &frame, double seconds)
{
    // A target must not change this output's list from its newFrame(): std::mutex is not
    // recursive.
    std::lock_guard lock(mutex_);
    for (ImageConsumer *target : targets_)
        target->newFrame(frame, seconds);
}
