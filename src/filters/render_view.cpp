#include "filters/render_view.h"

#include <cstring>

#include <QDebug>
#include <QMetaObject>
#include <QVideoFrameFormat>

#include <opencv2/core/mat.hpp>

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
    emit fillModeChanged();
}

void RenderView::setVideoSink(QVideoSink *sink)
{
    if (sink == sink_)
        return;
    sink_ = sink;
    emit videoSinkChanged();
    showNewest();
}

// Runs on the processing thread.
void RenderView::newFrame(const cv::Mat &frame, double seconds)
{
    if (frame.empty() || frame.type() != CV_8UC4)
        return;
    const QSize size(frame.cols, frame.rows);
    int slot;
    QVideoFrame target;
    {
        std::lock_guard lock(mutex_);
        slot = freeSlotLocked();
        writing_ = slot;
        target = pool_[slot];
    }
    // A frame of another size, or one the renderer has mapped, is replaced by a new one.
    if (!target.isValid() || target.size() != size || !target.map(QVideoFrame::WriteOnly)) {
        target = QVideoFrame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
        if (!target.map(QVideoFrame::WriteOnly)) {
            qWarning().noquote() << "cannot show picture: no video frame of" << size;
            std::lock_guard lock(mutex_);
            writing_ = -1;
            return;
        }
    }
    const int stride = target.bytesPerLine(0);
    std::uint8_t *bits = target.bits(0);
    for (int y = 0; y < frame.rows; ++y)
        std::memcpy(bits + std::size_t(y) * stride, frame.ptr(y), std::size_t(frame.cols) * 4);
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
        posted_ = false;
        if (newest_ < 0 || !sink_)
            return;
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
            const int slot = (newest_ + step + kPoolSize) % kPoolSize;
            if (!busy(slot) && (!madeOnly || pool_[slot].isValid()))
                return slot;
        }
    return 0; // not reached: at most four slots are busy
}

cv::Mat RenderView::lastFrame() const
{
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
