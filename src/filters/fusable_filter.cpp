/*
 * Runs a filter on its own, outside a fused pass: a neutral one passes the frame on, a region
 * selector hands out a view, and others compute the whole output into a reused buffer.
 */
#include "filters/fusable_filter.h"

#include <QDebug>

#include <opencv2/core.hpp>

// Runs on the processing thread.
void FusableFilter::newFrame(const cv::Mat &frame, double seconds)
{
    // Comes first because the neutral test, size and region below read the frozen copy.
    freezeParameters();
    if (isFrozenNeutral()) {
        deliverToTargets(frame, seconds);
        return;
    }
    const cv::Size size = outputSize(frame.size());
    if (selectsRegion()) {
        // This view shares the input's pixels.
        deliverToTargets(frame(inputRegion(cv::Rect({}, size), frame.size())), seconds);
        return;
    }
    try {
        processRegion(frame, cv::Rect({}, frame.size()), frame.size(), cv::Rect({}, size), output_);
    } catch (const cv::Exception &e) {
        qWarning().noquote() << "cannot filter picture:" << e.what();
        return;
    }
    deliverToTargets(output_, seconds);
}

// Runs on the processing thread.
void FusableFilter::process(const cv::Mat &src, cv::Mat &dst)
{
    freezeParameters();
    if (isFrozenNeutral()) {
        src.copyTo(dst);
        return;
    }
    // Unlike in newFrame(), an OpenCV exception reaches the caller.
    processRegion(src, cv::Rect({}, src.size()), src.size(), cv::Rect({}, outputSize(src.size())),
                  dst);
}
