#include "filters/render_view.h"

#include <QDebug>
#include <QMetaObject>
#include <QVideoFrameFormat>

#include <opencv2/core.hpp>

#include "platform/view_reduction.h"

RenderView::RenderView(QObject *parent) : QObject(parent)
{
}

// Pictures stop before the view goes: whoever added it as a target removes it first. A
// showNewest() still queued is dropped with the object.
RenderView::~RenderView() = default;

RenderView::FillMode RenderView::fillMode() const
{
    std::lock_guard lock(mutex_);
    return fillMode_;
}

void RenderView::setFillMode(FillMode mode)
{
    {
        std::lock_guard lock(mutex_);
        if (mode == fillMode_)
            return;
        fillMode_ = mode;
    }
    // Emitted after the lock is released: a directly connected slot that calls fillMode() would
    // otherwise lock mutex_ again on the same thread.
    emit fillModeChanged();
}

QSize RenderView::pixelSize() const
{
    std::lock_guard lock(mutex_);
    return pixelSize_;
}

void RenderView::setPixelSize(QSize size)
{
    {
        std::lock_guard lock(mutex_);
        if (size == pixelSize_)
            return;
        pixelSize_ = size;
    }
    emit pixelSizeChanged();
}

void RenderView::setVideoSink(QVideoSink *sink)
{
    if (sink == sink_)
        return;
    sink_ = sink;
    emit videoSinkChanged();
    // A picture that arrived before this sink was set goes to it at once, without waiting for the
    // next one.
    showNewest();
}

// Runs on the processing thread.
void RenderView::newFrame(const cv::Mat &frame, double seconds)
{
    if (frame.empty() || frame.type() != CV_8UC4)
        return;
    int slot;
    int factor;
    QVideoFrame target;
    {
        std::lock_guard lock(mutex_);
        factor =
            viewreduction::factor(frame.size(), cv::Size(pixelSize_.width(), pixelSize_.height()),
                                  fillMode_ == PreserveAspectRatio ? viewreduction::Fill::whole
                                                                   : viewreduction::Fill::covering);
        slot = freeSlotLocked();
        writing_ = slot;
        target = pool_[slot];
    }
    const cv::Size reduced = viewreduction::reducedSize(frame.size(), factor);
    const QSize size(reduced.width, reduced.height);
    // A frame of another size, or one the renderer has mapped, is replaced by a new one. The
    // alpha byte is not shown (X): the interface draws the picture opaque.
    if (!target.isValid() || target.size() != size || !target.map(QVideoFrame::WriteOnly)) {
        target = QVideoFrame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRX8888));
        if (!target.map(QVideoFrame::WriteOnly)) {
            qWarning().noquote() << "cannot show picture: no video frame of" << size;
            std::lock_guard lock(mutex_);
            writing_ = -1;
            return;
        }
    }
    // The frame's memory as a matrix: the reduction writes straight into it.
    cv::Mat pixels(reduced, CV_8UC4, target.bits(0), std::size_t(target.bytesPerLine(0)));
    const uchar *const memory = pixels.data;
    try {
        viewreduction::reduceToBgra(frame, factor, pixels, scratch_);
    } catch (const cv::Exception &e) {
        qWarning().noquote() << "cannot show picture:" << e.what();
    }
    Q_ASSERT(pixels.data == memory);
    target.unmap();
    target.setStartTime(qint64(seconds * 1e6));

    bool post;
    {
        std::lock_guard lock(mutex_);
        pool_[slot] = target;
        newest_ = slot;
        writing_ = -1;
        ++frames_;
        post = !posted_;
        posted_ = true;
    }
    if (post)
        QMetaObject::invokeMethod(this, &RenderView::showNewest, Qt::QueuedConnection);
}

void RenderView::showNewest()
{
    QVideoFrame frame;
    {
        std::lock_guard lock(mutex_);
        // Cleared even when nothing can be shown; left true, it would stop newFrame() from queuing
        // another call.
        posted_ = false;
        if (newest_ < 0 || !sink_)
            return;
        // Showing the same slot again, as after a change of sink, must not push the older one out
        // of shownBefore_.
        if (newest_ != shown_) {
            shownBefore_ = shown_;
            shown_ = newest_;
        }
        frame = pool_[newest_];
    }
    sink_->setVideoFrame(frame);
}

int RenderView::freeSlotLocked() const
{
    auto busy = [&](int slot) {
        return slot == newest_ || slot == shown_ || slot == shownBefore_ || slot == copying_ ||
               slot == writing_;
    };
    // Frames already made come first, so the pool grows only as far as it is used.
    for (bool madeOnly : {true, false})
        for (int step = 1; step <= kPoolSize; ++step) {
            // The search starts after the newest slot and wraps: newest_ = 4 tries 0, 1, 2, 3
            // first, and newest_ = -1 starts at 0.
            const int slot = (newest_ + step + kPoolSize) % kPoolSize;
            if (!busy(slot) && (!madeOnly || pool_[slot].isValid()))
                return slot;
        }
    return 0; // not reached: at most four slots are busy
}

cv::Mat RenderView::lastFrame() const
{
    // copying_ holds a single slot, so a second copy running at the same time would overwrite the
    // first one's mark.
    std::lock_guard copyLock(copyMutex_);
    QVideoFrame frame;
    {
        std::lock_guard lock(mutex_);
        if (newest_ < 0)
            return {};
        copying_ = newest_;
        frame = pool_[newest_];
    }
    cv::Mat copy;
    if (frame.map(QVideoFrame::ReadOnly)) {
        copy = cv::Mat(frame.height(), frame.width(), CV_8UC4, const_cast<uchar *>(frame.bits(0)),
                       std::size_t(frame.bytesPerLine(0)))
                   .clone();
        frame.unmap();
    }
    std::lock_guard lock(mutex_);
    copying_ = -1;
    return copy;
}

std::int64_t RenderView::framesReceived() const
{
    std::lock_guard lock(mutex_);
    return frames_;
}
