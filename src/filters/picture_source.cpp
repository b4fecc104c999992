/*
 * Keeps one still picture as B, G, R, A and pushes it through a filter chain on request. The
 * constructors convert the pixels once; each processing call then takes the lock, picks the
 * original or a cached scaled copy, and delivers it on the calling thread. The size setter takes
 * the same lock, so the size cannot change halfway through a delivery.
 */
#include "filters/picture_source.h"

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include "filters/frame_capture.h"
#include "platform/image.h"

namespace {

cv::Mat toBgra(const cv::Mat &pixels)
{
    if (pixels.empty() || pixels.depth() != CV_8U)
        return {};
    cv::Mat bgra;
    switch (pixels.channels()) {
    case 1:
        cv::cvtColor(pixels, bgra, cv::COLOR_GRAY2BGRA);
        return bgra;
    case 3:
        cv::cvtColor(pixels, bgra, cv::COLOR_BGR2BGRA);
        return bgra;
    case 4:
        // cvtColor() gives the other cases their own pixels; here clone() does, so later writes by
        // the caller leave picture_ unchanged.
        return pixels.clone();
    default:
        return {};
    }
}

} // namespace

PictureSource::PictureSource(const cv::Mat &pixels) : picture_(toBgra(pixels))
{
}

PictureSource::PictureSource(const Image &image)
    : PictureSource(image.isNull() ? cv::Mat() : image.uprightPixels())
{
}

void PictureSource::setProcessingSize(cv::Size size)
{
    std::lock_guard lock(processMutex_);
    // A size with either side zero or negative is stored as the empty size, so 0 × 480 selects the
    // picture's own size.
    if (size.width <= 0 || size.height <= 0)
        size = {};
    if (size == processingSize_)
        return;
    processingSize_ = size;
    // An empty sized_ makes sizedPicture() scale again; otherwise the next call would hand on the
    // old size.
    sized_.release();
}

cv::Size PictureSource::processingSize() const
{
    std::lock_guard lock(processMutex_);
    return processingSize_;
}

const cv::Mat &PictureSource::sizedPicture()
{
    if (processingSize_.empty() || processingSize_ == picture_.size())
        return picture_;
    if (sized_.empty()) {
        // Area averaging when shrinking keeps fine detail from turning into moiré.
        const bool shrinking = processingSize_.area() < picture_.size().area();
        cv::resize(picture_, sized_, processingSize_, 0, 0,
                   shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    }
    return sized_;
}

bool PictureSource::processImage()
{
    std::lock_guard lock(processMutex_);
    return processLocked();
}

bool PictureSource::processLocked()
{
    if (picture_.empty()) {
        qWarning().noquote() << "cannot process picture: the source has no picture";
        return false;
    }
    deliverToTargets(sizedPicture(), 0.0);
    return true;
}

std::optional<cv::Mat> PictureSource::processImageUpToFilter(ImageOutput *filter)
{
    if (!filter) {
        qWarning().noquote() << "cannot process picture up to filter: no filter given";
        return std::nullopt;
    }
    // The capture is attached under the processing lock: a picture another call is still
    // making (with other parameters) must not be taken for this one's.
    std::lock_guard lock(processMutex_);
    FrameCapture capture;
    filter->addTarget(&capture);
    // processLocked() and not processImage(), which would lock the non-recursive processMutex_ a
    // second time.
    const bool processed = processLocked();
    // The capture lives on this call's stack, so it is detached before either return below.
    filter->removeTarget(&capture);
    if (!processed)
        return std::nullopt;
    std::optional<cv::Mat> picture = capture.take();
    if (!picture)
        qWarning().noquote()
            << "cannot process picture up to filter: the filter is not connected to the source";
    return picture;
}
