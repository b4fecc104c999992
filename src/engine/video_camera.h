#pragma once

#include <array>
#include <atomic>
#include <memory>

#include <QMetaObject>
#include <QPointer>

#include <opencv2/core/mat.hpp>

#include "capture/camera_source.h"
#include "capture/session_preset.h"
#include "platform/image_view.h"
#include "platform/orientation.h"
#include "platform/preview_buffer_pool.h"
#include "platform/view_reduction.h"

class VideoCameraDelegate;

// The camera frame source of the long-exposure engine: runs a camera source, hands every frame
// to its delegate on the source's delivery thread, and shows the matrix the delegate leaves in
// the frame in the parent view, waiting on the delivery thread until the main thread has done so.
// The picture shown is made once per frame on the delivery thread, as B, G, R, A reduced to the
// size the view is drawn at when the picture is made (see platform/view_reduction.h; the whole
// frame, while the view's size is not known), in buffers reused once nobody holds them; what the
// delegate keeps (its
// photographs and videos) is its own, at the camera's resolution.
// Frames pass whole, as the camera films them (the rule of frame_shape.h, which the night-vision
// camera follows too); the video orientation only says what shape to ask of a camera that films
// any shape.
//
// Control calls (start, stop, switchCameras, setters) belong to the main thread.
// Shutdown order: the destructor stops delivery (joining the delivery thread) before the source
// and the delegate pointer go away.
class VideoCamera {
public:
    // `parentView` may be null: then no preview is made (batch work without a window).
    VideoCamera(ImageView *parentView, std::unique_ptr<CameraSource> source);
    ~VideoCamera();
    VideoCamera(const VideoCamera &) = delete;
    VideoCamera &operator=(const VideoCamera &) = delete;

    // Borrowed; must stay valid while the camera runs.
    void setDelegate(VideoCameraDelegate *delegate) { delegate_ = delegate; }
    VideoCameraDelegate *delegate() const { return delegate_; }

    CameraSource::Position defaultPosition() const { return position_; }
    void setDefaultPosition(CameraSource::Position position) { position_ = position; }

    SessionPreset sessionPreset() const { return preset_; }
    void setSessionPreset(SessionPreset preset) { preset_ = preset; }

    // The interface orientation of the frames asked of a camera that films any shape (portrait
    // for the camera screen); applied at the next start.
    InterfaceOrientation videoOrientation() const { return videoOrientation_; }
    void setVideoOrientation(InterfaceOrientation orientation) { videoOrientation_ = orientation; }

    // Frames per second asked of the camera.
    double defaultFPS() const { return fps_; }
    void setDefaultFPS(double fps) { fps_ = fps; }

    // On: frames arrive as 1-channel grey instead of B, G, R, A.
    bool grayscaleMode() const { return grayscaleMode_; }
    void setGrayscaleMode(bool on) { grayscaleMode_ = on; }

    ImageView *parentView() const { return parentView_.data(); }

    // Starts capture; a second start while running does nothing. Called off the main thread,
    // the start is re-posted to it (and dropped if the camera is gone by then). Without a working
    // camera nothing starts and the log says why (a source that opens on its delivery thread
    // starts, and stops running if it cannot). Returns whether the camera started (or runs,
    // or the start was posted). A finite source may have delivered its last frame, and stopped,
    // by the time this returns: that still counts as started.
    bool start();
    // Stops capture; returns once no frame is being handled. Must not be called from the
    // delegate.
    void stop();
    // Running: stop, swap back and front, start again. Stopped: only swap.
    void switchCameras();

    bool running() const { return source_->isRunning(); }
    // False for batch input (a file read as fast as frames are handled).
    bool isLive() const { return source_->isLive(); }
    CameraSource &source() { return *source_; }

private:
    struct PreviewChannel;

    // Runs on the delivery thread.
    void deliver(cv::Mat &frame);
    // Runs on the delivery thread: a frame the source has as planes. To the delegate as planes
    // when no grey is wanted and the delegate takes them, otherwise converted and delivered as
    // any frame.
    void deliverPlanar(const YuvFrame &frame);
    // Runs on the delivery thread; blocks until the main thread has shown the frame or the
    // camera stops. `frame` is grey, R-G-B (3 channels) or B-G-R-A.
    void showPreview(const cv::Mat &frame);

    QPointer<ImageView> parentView_; // dereferenced on the main thread only
    const bool showsPreview_;        // a view was given: frames are handed to it
    std::unique_ptr<CameraSource> source_;
    VideoCameraDelegate *delegate_ = nullptr;
    CameraSource::Position position_ = CameraSource::Position::Back;
    SessionPreset preset_ = SessionPreset::High;
    InterfaceOrientation videoOrientation_ = InterfaceOrientation::portrait;
    double fps_ = 30.0;
    std::atomic<bool> grayscaleMode_{false};
    cv::Mat grey_;      // delivery thread only: reused grey frame buffer
    cv::Mat converted_; // delivery thread only: reused buffer of a frame from planes
    PreviewBufferPool previewBuffers_;      // delivery thread only: the pictures handed to the view
    viewreduction::Scratch previewScratch_; // delivery thread only: the halvings' buffers
    std::shared_ptr<PreviewChannel> preview_;
    // Keep the channel told of the view's size and content mode; main thread.
    std::array<QMetaObject::Connection, 2> viewConnections_;
    // Tells a start re-posted to the main thread whether the camera is still there; made and
    // dropped on the main thread, where the re-posted start runs.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};
