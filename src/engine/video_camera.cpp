#include "engine/video_camera.h"

#include <condition_variable>
#include <mutex>

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include "capture/frame_shape.h"
#include "engine/video_camera_delegate.h"
#include "platform/dispatch.h"
#include "platform/view_reduction.h"

// The hand-over of one preview frame from the delivery thread to the main thread. Shared with the
// posted task so that it stays valid if the camera is destroyed before the task runs.
struct VideoCamera::PreviewChannel {
    std::mutex mutex; // guards everything below
    std::condition_variable changed;
    bool pending = false;   // a frame is posted and not yet shown
    bool cancelled = false; // the camera is stopping: nobody waits any more
    // The view's drawn size in device pixels (empty: unknown) and whether it fits pictures
    // whole, as the main thread last read them from the view.
    cv::Size viewPixels;
    viewreduction::Fill fill = viewreduction::Fill::whole;

    // Main thread: takes the view's size and content mode.
    void readView(const ImageView &view)
    {
        std::lock_guard lock(mutex);
        viewPixels = cv::Size(view.pixelSize().width(), view.pixelSize().height());
        fill = view.contentMode() == ImageView::ContentMode::AspectFit
                   ? viewreduction::Fill::whole
                   : viewreduction::Fill::covering;
    }
};

VideoCamera::VideoCamera(ImageView *parentView, std::unique_ptr<CameraSource> source)
    : parentView_(parentView), showsPreview_(parentView != nullptr), source_(std::move(source)),
      preview_(std::make_shared<PreviewChannel>())
{
    Q_ASSERT(source_);
    if (!parentView)
        return;
    // The view's size and content mode reach the delivery thread as they change, not with the
    // next hand-over: a picture made after the view has learnt its size is made at that size,
    // the first one included (the camera may start before the view is laid out).
    preview_->readView(*parentView);
    const auto read = [channel = preview_, view = parentView_] {
        if (view)
            channel->readView(*view);
    };
    viewConnections_ = {
        QObject::connect(parentView, &ImageView::pixelSizeChanged, parentView, read),
        QObject::connect(parentView, &ImageView::contentModeChanged, parentView, read)};
}

VideoCamera::~VideoCamera()
{
    stop();
    for (const QMetaObject::Connection &connection : viewConnections_)
        QObject::disconnect(connection);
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
    if (frame.empty() || frame.depth() != CV_8U)
        return;
    std::shared_ptr<PreviewChannel> channel = preview_;
    int factor;
    {
        std::lock_guard lock(channel->mutex);
        if (channel->cancelled)
            return;
        factor = viewreduction::factor(frame.size(), channel->viewPixels, channel->fill);
    }
    Image picture;
    try {
        cv::Mat &buffer =
            previewBuffers_.take(viewreduction::reducedSize(frame.size(), factor), CV_8UC4);
        viewreduction::reduceToBgra(frame, factor, buffer, previewScratch_);
        picture = Image(buffer); // shares the buffer: the pool leaves it alone while it is held
    } catch (const cv::Exception &e) {
        qWarning().noquote() << "cannot show camera frame:" << e.what();
        return;
    }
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
