#include "engine/video_camera.h"

#include <condition_variable>
#include <mutex>

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include "capture/frame_shape.h"
#include "engine/image_from_mat.h"
#include "engine/video_camera_delegate.h"
#include "platform/dispatch.h"

// The hand-over of one preview frame from the delivery thread to the main thread. Shared with the
// posted task so that it stays valid if the camera is destroyed before the task runs.
struct VideoCamera::PreviewChannel {
    std::mutex mutex; // guards `pending` and `cancelled`
    std::condition_variable changed;
    bool pending = false;   // a frame is posted and not yet shown
    bool cancelled = false; // the camera is stopping: nobody waits any more
};

VideoCamera::VideoCamera(ImageView *parentView, std::unique_ptr<CameraSource> source)
    : parentView_(parentView), showsPreview_(parentView != nullptr), source_(std::move(source)),
      preview_(std::make_shared<PreviewChannel>())
{
    Q_ASSERT(source_);
}

VideoCamera::~VideoCamera()
{
    stop();
}

bool VideoCamera::start()
{
    if (!dispatch::isMainThread()) {
        // The camera may be destroyed before the main thread gets here (on that thread too).
        dispatch::async([this, alive = std::weak_ptr<const bool>(alive_)] {
            if (!alive.expired())
                start();
        });
        return true;
    }
    if (source_->isRunning())
        return true;
    {
        std::lock_guard lock(preview_->mutex);
        preview_->cancelled = false;
    }
    CameraSource::Settings settings;
    settings.position = position_;
    settings.frameSize = askedFrameSize(preset_, videoOrientation_, source_->filmsAnyShape());
    settings.frameRate = fps_;
    settings.mirrored = position_ == CameraSource::Position::Front;
    source_->setPlanarFrameHandler([this](const YuvFrame &frame) { deliverPlanar(frame); });
    const bool started = source_->start(
        settings, [this](cv::Mat &frame) { deliver(frame); },
        [this] {
            if (delegate_)
                delegate_->inputFinished();
        });
    if (!started)
        qWarning().noquote() << "cannot start camera " + QString::fromStdString(source_->name()) +
                                    ": no frames will arrive";
    return started;
}

void VideoCamera::stop()
{
    {
        // Release a delivery thread that waits for the main thread, which is here.
        std::lock_guard lock(preview_->mutex);
        preview_->cancelled = true;
    }
    preview_->changed.notify_all();
    source_->stop();
}

void VideoCamera::switchCameras()
{
    const bool wasRunning = source_->isRunning();
    if (wasRunning)
        stop();
    position_ = CameraSource::opposite(position_);
    if (wasRunning)
        start();
}

// Runs on the delivery thread.
void VideoCamera::deliver(cv::Mat &frame)
{
    if (grayscaleMode_) {
        cv::cvtColor(frame, grey_, cv::COLOR_BGRA2GRAY);
        frame = grey_;
    }
    if (delegate_)
        delegate_->processImage(frame);
    if (showsPreview_)
        showPreview(frame);
}

// Runs on the delivery thread.
void VideoCamera::deliverPlanar(const YuvFrame &frame)
{
    cv::Mat image;
    if (delegate_ && !grayscaleMode_ && delegate_->processPlanarImage(frame, image)) {
        if (showsPreview_)
            showPreview(image);
        return;
    }
    frame.toBgra(converted_);
    image = converted_; // the delegate may replace its matrix, not our buffer
    deliver(image);
}

// Runs on the delivery thread.
void VideoCamera::showPreview(const cv::Mat &frame)
{
    Image picture = imageFromMat(frame);
    std::shared_ptr<PreviewChannel> channel = preview_;
    {
        std::lock_guard lock(channel->mutex);
        if (channel->cancelled)
            return;
        channel->pending = true;
    }
    dispatch::async([channel, view = parentView_, picture = std::move(picture)]() mutable {
        if (view)
            view->setImage(std::move(picture));
        {
            std::lock_guard lock(channel->mutex);
            channel->pending = false;
        }
        channel->changed.notify_all();
    });
    std::unique_lock lock(channel->mutex);
    channel->changed.wait(lock, [&] { return !channel->pending || channel->cancelled; });
}
