#pragma once

#include <opencv2/core/mat.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/camera_source.h"
#include "capture/capture_device.h"
#include "capture/session_preset.h"
#include "filters/image_output.h"
#include "mediaio/photo_facts.h"
#include "platform/image.h"
#include "platform/orientation.h"
#include "platform/scheduler.h"

class ImageFilter;
class Microphone;
class MovieWriter;
class StillCameraDelegate;

// A camera as the start of a filter chain: runs a camera source and hands every picture to its
// targets whole, as the camera films it (the rule of frame_shape.h, which the long-exposure
// engine's camera follows too), mirrored as set. It also takes JPEG photographs through a
// filter, controls the device's exposure, and sends the microphone's sound to a movie writer. A
// live picture's time is when it arrived, by the camera's clock, which also paces a source that
// keeps its own time. A picture's time counts from the first start and runs on over a restart.
//
// Control calls belong to the main thread; the exposure calls may come from any thread. The
// delivery thread reads two kinds of fields: atomics, which the main thread may change at any
// time (a change applies from the next picture), and fields that change only while capture is
// stopped (the camera position, the picture clock, the finished handler), which the source's
// start and stop hand over between the threads.
// Shutdown order: the destructor stops capture (joining the delivery thread), then fails any
// photograph still waiting, then lets the device and the source go, in that order.
class StillCamera : public ImageOutput {
public:
    // Called once per photograph, on a worker thread: the JPEG, or none and the reason.
    using PhotoCompletion = std::function<void(std::optional<std::vector<std::uint8_t>> jpeg,
                                               std::optional<std::string> error)>;

    // A camera on `source` (not started). `device` controls it; none: the source's own. `clock`
    // (borrowed) times the pictures; none: real time.
    StillCamera(SessionPreset preset, CameraSource::Position position,
                std::unique_ptr<CameraSource> source, std::unique_ptr<CaptureDevice> device = {},
                const Scheduler *clock = nullptr);
    ~StillCamera() override;
    StillCamera(const StillCamera &) = delete;
    StillCamera &operator=(const StillCamera &) = delete;

    // --- session ---
    SessionPreset captureSessionPreset() const { return preset_; }
    // A running capture restarts when the preset asks for another frame size.
    void setCaptureSessionPreset(SessionPreset preset);
    // Whether the device offers the preset's frame size.
    bool canSetSessionPreset(SessionPreset preset) const;

    CameraSource::Position cameraPosition() const { return position_; }
    // Switches between back and front camera; a running capture restarts on the other one.
    void rotateCamera();

    // The interface orientation of the pictures asked of a camera that films any shape (the
    // synthetic scene); other cameras give their own. A running capture restarts when the size
    // asked changes.
    InterfaceOrientation outputImageOrientation() const { return outputOrientation_; }
    void setOutputImageOrientation(InterfaceOrientation orientation);

    bool horizontallyMirrorFrontFacingCamera() const { return mirrorFront_; }
    void setHorizontallyMirrorFrontFacingCamera(bool mirror) { mirrorFront_ = mirror; }
    bool horizontallyMirrorRearFacingCamera() const { return mirrorRear_; }
    void setHorizontallyMirrorRearFacingCamera(bool mirror) { mirrorRear_ = mirror; }

    // Frames per second asked of the source; for batch input (a file read as fast as it is
    // handled) the step between the pictures' times.
    double frameRate() const { return frameRate_; }
    void setFrameRate(double frameRate) { frameRate_ = frameRate; }
    // False for batch input.
    bool isLive() const { return source_->isLive(); }
    CameraSource &source() { return *source_; }
    // The clock of the pictures' times; a movie of them records sound by it too.
    const Scheduler &clock() const { return clock_; }

    // --- capture ---
    // Starts the source; false, logged by the source, when it cannot be opened (a source that
    // opens on its delivery thread starts, and stops running if it cannot).
    bool startCameraCapture();
    // Stops the source; returns once no picture is being handled. Photographs still waiting
    // get an error.
    void stopCameraCapture();
    // While paused, pictures are dropped; the source keeps running.
    void pauseCameraCapture() { paused_ = true; }
    void resumeCameraCapture() { paused_ = false; }
    bool isRunning() const { return source_->isRunning(); }
    bool isPaused() const { return paused_; }
    // Runs on the delivery thread after a finite source delivered its last picture. Set while
    // capture is stopped.
    void setInputFinishedHandler(std::function<void()> handler);

    // Borrowed; may be cleared (null) at any time from the main thread.
    void setDelegate(StillCameraDelegate *delegate) { delegate_ = delegate; }
    StillCameraDelegate *delegate() const { return delegate_; }

    // --- exposure (any thread) ---
    // The device of the camera in use.
    CaptureDevice &inputCamera() { return *device_; }
    // The ISO range of the device's active format.
    float minISO() const { return device_->activeFormat().minISO; }
    float maxISO() const { return device_->activeFormat().maxISO; }
    // The value at `fraction` between `low` and `high` (linear).
    static float interpolate(float low, float high, float fraction);
    // Stage a sensitivity and an exposure time; commitExposure() applies both.
    void setISO(float iso);
    void setExposureDuration(RationalTime duration);
    // Applies the staged values (a value not staged keeps the device's own). False, logged by
    // the device, when it refuses.
    bool commitExposure();
    // Returns to automatic exposure; nothing happens when the device is there already.
    bool setAutomaticExposure();

    // --- photographs ---
    // Takes the next picture, runs it through `filter` (a filter group runs its whole chain),
    // turns it upright by `orientation` and encodes it as JPEG, with the shot's facts in its
    // EXIF block: when it was taken, the camera's name (live cameras), and the sensitivity and
    // exposure time the exposure controls set. `completion` runs on a
    // worker thread; at once with an error when the camera is not running. `filter` must stay
    // connected until the completion runs or capture stops.
    void capturePhotoAsJPEGProcessedUpToFilter(ImageFilter *filter, Image::Orientation orientation,
                                               PhotoCompletion completion);

    // --- sound ---
    // Sends the default microphone's sound to `target` (announcing its format there) while set;
    // without a microphone the target records a silent track. Null stops the sound.
    void setAudioEncodingTarget(std::shared_ptr<MovieWriter> target);
    std::shared_ptr<MovieWriter> audioEncodingTarget() const { return audioTarget_; }

    // JPEG quality of photographs, 0 to 100.
    static constexpr int kJpegQuality = 95;

private:
    struct PhotoRequest {
        ImageFilter *filter = nullptr;
        Image::Orientation orientation = Image::Orientation::Up;
        PhotoCompletion completion;
        PhotoFacts facts; // set when its picture arrives
    };

    // The frame size asked of the source.
    cv::Size askedSize() const;
    // Runs on the delivery thread.
    void deliver(cv::Mat &frame);
    // Runs on the delivery thread: the picture mirrored as set, in mirrored_, or `frame` itself.
    const cv::Mat &mirroredAsSet(const cv::Mat &frame);
    // Runs on the delivery thread.
    void servePhotoRequests(const cv::Mat &picture);
    void failPhotoRequests(const std::string &reason);
    // Runs on the delivery thread.
    PhotoFacts shotFacts() const;
    // Runs on a worker thread.
    static void finishPhoto(cv::Mat picture, PhotoRequest request);

    std::unique_ptr<CameraSource> source_;
    std::unique_ptr<CaptureDevice> device_;
    const Scheduler &clock_;
    SessionPreset preset_;                                                    // main thread
    InterfaceOrientation outputOrientation_ = InterfaceOrientation::portrait; // main thread

    // Set by the main thread at any time, read by the delivery thread.
    std::atomic<double> frameRate_{30.0};
    std::atomic<bool> mirrorFront_{false};
    std::atomic<bool> mirrorRear_{false};
    std::atomic<bool> paused_{false};
    std::atomic<StillCameraDelegate *> delegate_{nullptr};

    // Changed only while capture is stopped; read by the delivery thread while it runs.
    CameraSource::Position position_;
    std::function<void()> finishedHandler_;
    Scheduler::Clock startTime_{0}; // the picture clock's zero, on clock_

    // The delivery thread's own while capture runs; the next start reads delivered_.
    std::int64_t delivered_ = 0;
    cv::Mat mirrored_;

    std::mutex exposureMutex_; // guards the staged values
    std::optional<float> stagedISO_;
    std::optional<RationalTime> stagedDuration_;
    std::atomic<bool> exposureChanged_{false};

    std::mutex photoMutex_; // guards photoRequests_
    std::vector<PhotoRequest> photoRequests_;

    std::shared_ptr<MovieWriter> audioTarget_;
    std::unique_ptr<Microphone> microphone_;
};
