/*
 * Hands a neutral filter's input straight on; otherwise targets get output_, reused for the next
 * picture.
 */
#include "filters/image_filter.h"

// Runs on the processing thread.
void ImageFilter::newFrame(const cv::Mat &frame, double seconds)
{
    if (isNeutral()) {
        deliverToTargets(frame, seconds);
        return;
    }
    process(frame, output_);
    deliverToTargets(output_, seconds);
}
