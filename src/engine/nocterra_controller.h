#pragma once

#include <QObject>
#include <QPointer>

#include <opencv2/core/mat.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/video_camera.h"
#include "engine/video_camera_delegate.h"
#include "mediaio/photo_facts.h"
#include "platform/image.h"
#include "platform/orientation.h"

class ImageView;
class NightStack;
class NocterraControllerDelegate;
class VideoFileWriter;

// The long-exposure engine. Folds camera frames into a running accumulator so that moving lights
// leave trails and a dim scene builds up, shows the accumulated picture as the preview, and
// delivers a still photograph (JPEG) or an exposure video (H.264 .m4v) to its delegate. A still
// exposure of the stack kind averages aligned frames instead (NightStack): a clean photograph of
// a dim, still scene, with a 16-bit copy beside it when asked.
//
// Threads: the per-frame step runs on the camera's delivery thread; every other operation belongs
// to the main thread and only sets values that the next frame reads. Results reach the delegate
// on the main thread. Made with create(), because posted deliveries keep the engine alive.
// Shutdown order: the destructor stops the camera (no frame runs after it), then finishes a
// recording still open so its file stays playable.
class NocterraController : public VideoCameraDelegate,
                           public std::enable_shared_from_this<NocterraController> {
public:
    // An engine showing its live picture in `imageView` (may be null: no preview), with frames
    // from `source`, or from the default camera (the synthetic night scene without one).
    static std::shared_ptr<NocterraController>
    create(ImageView *imageView, std::unique_ptr<CameraSource> source = nullptr);
    ~NocterraController() override;

    // --- exposure control (main thread) ---
    // What a still exposure does: `trails` folds frames into the light-trail accumulator (the
    // brightening blend); `stack` averages them, aligned, into a low-light stack.
    enum class ExposureKind { trails, stack };
    // Starts a still exposure; the next frame starts it from a black accumulator, or, of the
    // stack kind, a fresh stack (aligned, passing lights left out, hot pixels repaired).
    void startCapturing();
    // Ends the running still exposure at the next frame; the photograph follows.
    void stopCapturing();
    void captureAndSavePhoto();
    void captureAndSaveVideo();

    // --- exposure video (main thread) ---
    // Opens a new video file in getLocalLibraryPath() and records every accumulated frame; before
    // the first frame, the file is made when that frame gives its size. Ignored while the
    // previous file is still being finished, and refused (logged) in the stack kind, which makes
    // photographs only. When the file cannot be opened, the reason is logged and goes with the
    // alert the user sees.
    void startVideoCapturing();
    // Ends the recording; the finished file's path goes to exposureVideoResult(). A recording
    // that no frame reached made no file: nothing is delivered, the log says so. A recording
    // whose writing fails (a full disk) ends by itself the same way: exposureVideoFailed() says
    // why, then what the file holds is delivered (or, when it holds nothing, removed).
    void stopVideoCapturing();
    // Abandons a recording: the file is finished and deleted, nothing is delivered.
    void resetCapturing();

    // Ends what runs as if the input had run out: a still exposure is delivered (also while a
    // video records) and a recording is stopped. Call it when no frame is being handled: from
    // inputFinished() on the delivery thread, or on the main thread after stop().
    void finishInput();

    // --- camera (main thread) ---
    // How the photograph reaches exposurePhotoResult().
    enum class PhotoFormat { jpeg, png };
    // What a run does, set up front so that the camera starts once.
    struct Configuration {
        double brightFactor = 1.5;
        double saturation = 1.0;
        double fade = 0.0; // see setFade()
        DeviceOrientation deviceOrientation = DeviceOrientation::portrait;
        bool capturing = false;      // a still exposure from the first frame on
        bool recordingVideo = false; // an exposure video from the first frame on
        PhotoFormat photoFormat = PhotoFormat::jpeg;
        ExposureKind exposureKind = ExposureKind::trails; // see setExposureKind()
        bool keep16BitCopy = false;                       // see setKeep16BitCopy()
        // Nobody watches frame by frame (a file worked through as fast as it can be): no
        // accumulated picture is made per frame, only as the still exposure ends (the step
        // that ends it leaves it in its frame; the others leave their frames as they came), and
        // exposurePicture() makes it when asked; frames of 1080p and more are split between
        // two threads.
        bool batch = false;
    };
    // Applies `configuration` and starts the camera. On a stopped camera the exposure and the
    // video begin with the first frame, which also gives the video its size. Both return
    // whether the camera started, as VideoCamera::start() does.
    bool start(const Configuration &configuration);
    bool start();
    void stop();
    // Switches between back and front cameras and drops a pending photograph request.
    void rotateCamera();

    // --- properties ---
    // Weight of each new frame in thirtieths: 1.5 (default) to 30 from the slider.
    double brightFactor() const { return brightFactor_; }
    void setBrightFactor(double factor) { brightFactor_ = factor; }
    // Colour saturation factor; exactly 1.0 leaves frames alone.
    double saturation() const { return saturation_; }
    void setSaturation(double saturation) { saturation_ = saturation; }
    // Share of the accumulated light lost each frame before the frame is folded in, 0 to 1 (a
    // comet tail behind a moving light); 0, the default, keeps it all: the plain exposure.
    double fade() const { return fade_; }
    void setFade(double fade) { fade_ = std::clamp(fade, 0.0, 1.0); }
    // How the device is held, for turning photographs and video frames upright: portrait,
    // landscape left or landscape right (the camera screen sets only these).
    DeviceOrientation deviceOrientation() const { return deviceOrientation_; }
    void setDeviceOrientation(DeviceOrientation orientation) { deviceOrientation_ = orientation; }
    // What the next still exposure does; trails by default. Changed only between exposures:
    // while a still exposure or a video runs, a change is refused (logged).
    ExposureKind exposureKind() const { return exposureKind_; }
    void setExposureKind(ExposureKind kind);
    // Stack kind: with the photograph, a 16-bit PNG of the same picture is written to
    // getLocalLibraryPath() and its path goes to the delegate's exposureDeepCopyResult(), after
    // the photograph and under the number the photograph came with. Off by default; the trails
    // kind never makes one.
    bool keep16BitCopy() const { return keep16BitCopy_; }
    void setKeep16BitCopy(bool keep) { keep16BitCopy_ = keep; }
    // True from stopVideoCapturing() until the delegate has the file.
    bool isSaving() const { return isSaving_; }
    void setIsSaving(bool saving);

    // Held weakly; `delegate` must be a QObject too. It is told whenever isRecording(),
    // isVideoRecording() or isSaving() may have changed, whoever changed them.
    NocterraControllerDelegate *delegate() const;
    void setDelegate(NocterraControllerDelegate *delegate);

    ImageView *captureImageView() const { return captureImageView_.data(); }
    ImageView *previewImageView() const { return previewImageView_.data(); }
    void setPreviewImageView(ImageView *view) { previewImageView_ = view; }
    VideoCamera &videoCamera() { return *videoCamera_; }

    // Full path of the current or last exposure video, if any.
    std::optional<std::string> fileName() const;

    // --- the per-frame step and conversions ---
    // Runs on the camera's delivery thread.
    void processImage(cv::Mat &image) override;
    // Runs on the camera's delivery thread. While an exposure runs on frames of its size with
    // the colours as filmed (saturation 1), folds the planes straight into the accumulator, as
    // processImage() would fold their B, G, R, A picture; false otherwise, and on processors
    // without the table kernels.
    bool processPlanarImage(const YuvFrame &frame, cv::Mat &image) override;
    // Runs on the delivery thread after the last frame of a file.
    void inputFinished() override;
    // Runs on the delivery thread. Scales the frame's colour saturation in place when
    // `saturation` is not exactly 1.0; the frame stays B, G, R, A.
    void processImageHSV(cv::Mat &image);

    // An image holding a copy of the matrix (1 channel grey, 3 R, G, B, 4 B, G, R, A).
    static Image UIImageFromCVMat(const cv::Mat &matrix);
    // Any thread: a copy of the running exposure's picture as it is now, at the camera's
    // resolution (the live view shows it reduced); null when no exposure runs. Waits for a frame
    // step in progress (a few milliseconds; in a batch run, also for making the picture).
    Image exposurePicture() const;
    // Any thread: the facts of the running still exposure as they stand, for its photograph's
    // EXIF block: when it started, how long its light was gathered (a live camera's frames as
    // long as they took to come, a file's as long as they play), the camera's name (live
    // cameras), and in its description how many frames were added at which weight. Taken now,
    // by this program, when no exposure runs.
    PhotoFacts exposureFacts() const;
    // The image turned upright for deviceOrientation: itself in portrait, turned 90 degrees
    // counter-clockwise in landscape left, clockwise otherwise.
    Image fixRotation(const Image &image) const;
    // The exposure-video folder, <documents>/Library, created if missing; when it cannot be,
    // `error` (if given) says why.
    static std::string getLocalLibraryPath(std::error_code *error = nullptr);

    // Accumulator state, for the camera screen's counters and for tests. In the stack kind,
    // frameCount() counts the frames in the stack (not those refused as not registering).
    std::int64_t frameCount() const { return _frameCount; }
    // Stack kind: the time the stacked frames span, in seconds (NightStack::totalSeconds(); a
    // file's frames timed by its frame rate, a live camera's by the clock); 0 otherwise.
    double stackSeconds() const { return stackSeconds_; }
    bool isRecording() const { return _isRecording; }
    bool isVideoRecording() const { return _isVideoRecording; }
    bool captureThis() const { return _captureThis; }
    int width() const { return width_; }
    int heigth() const { return heigth_; }

private:
    NocterraController(ImageView *imageView, std::unique_ptr<CameraSource> source);

    // Runs on the delivery thread: adds the frame to the stack, shows the stack in `image` and
    // ends the exposure when asked.
    void stackStep(cv::Mat &image);
    // Runs on the delivery thread: counts a folded frame, shows the preview in `image`, and
    // writes the video frame or ends the still exposure.
    void finishStep(cv::Mat &image, bool videoRecording);
    // Runs on the delivery thread: how many threads the step of a frame of `size` uses.
    int stepThreads(cv::Size size) const;
    // Runs on the delivery thread: writes the accumulator, turned for deviceOrientation.
    void writeVideoFrame(const cv::Mat &accumulator);
    // Any thread: opens `writer` at `path` for frames of `frame` size, turned for
    // deviceOrientation; false with the reason.
    bool openVideo(VideoFileWriter &writer, const std::string &path, cv::Size frame,
                   std::string &reason) const;
    // Main thread: the log line and alert of a video file that cannot be opened.
    void tellVideoOpenFailed(const std::string &reason);
    // Main thread: tells the delegate that the exposure state changed.
    void tellStateChanged();
    // Runs on the delivery thread (or the main thread with the camera stopped): ends the still
    // exposure and posts the delivery of a copy of the accumulator.
    void endStillExposure();
    // Runs on the delivery thread (or the main thread with the camera stopped): posts the
    // delivery of `photo`, the stack's picture (B, G, R) at `gain` with its `facts`, and has
    // its 16-bit copy written when asked. `self` (this engine) goes with the delivery, so that
    // no reference stays on the delivery thread.
    static void endStack(std::shared_ptr<NocterraController> self,
                         std::shared_ptr<NightStack> stack, cv::Mat photo, double gain,
                         PhotoFacts facts);
    // Runs on a pool thread: writes the stack's picture at `gain` as a 16-bit PNG in
    // getLocalLibraryPath(), turned upright for `orientation`; its path, or none (logged).
    static std::optional<std::string> writeDeepCopy(const NightStack &stack, double gain,
                                                    DeviceOrientation orientation);
    // Runs on the main thread: the photograph delivery of a B, G, R, A accumulator or a B, G, R
    // stack picture, with its facts and the number of its 16-bit copy (0: none follows).
    void deliverPhoto(cv::Mat accumulator, const PhotoFacts &facts, std::uint64_t deepCopy = 0);
    // Runs on the main thread: the photograph delivery as PNG.
    void deliverPng(cv::Mat accumulator, std::uint64_t deepCopy);
    // Runs on the delivery thread: the first frame of a still exposure arrived.
    void markExposureStart();
    // Runs on the delivery thread: the writer for a frame of `frame` size, opened first when it
    // waits for the first frame; none when there is none or it cannot be opened (then the
    // recording ends and the main thread shows why).
    std::shared_ptr<VideoFileWriter> currentWriter(cv::Size frame);
    // The writer, no longer the engine's; `made` (if given) tells whether its file was made.
    std::shared_ptr<VideoFileWriter> takeWriter(bool *made = nullptr);

    std::atomic<std::int64_t> _frameCount{0};
    std::atomic<bool> _isRecording{false};
    std::atomic<bool> _isVideoRecording{false};
    std::atomic<bool> _captureThis{false};
    std::atomic<bool> videoWriteFailed_{false}; // the recording's file took nothing more
    // Delivery thread only (see finishInput); in a batch run, written under previewMutex_.
    cv::Mat _exposed;
    // The R, G, B picture of the accumulator, reused; written by the delivery thread, which
    // alone reads it without the lock. In a batch run made only as the exposure ends.
    cv::Mat preview_;
    // Guards preview_'s pixels against exposurePicture(), and in a batch run _exposed's.
    mutable std::mutex previewMutex_;
    cv::Mat rotated_; // delivery thread only: turned video frame, reused
    // Guards stack_ (the pointer, not the stack, which guards itself).
    mutable std::mutex stackMutex_;
    // The running stack, made by startCapturing() in the stack kind; null when none runs.
    std::shared_ptr<NightStack> stack_;
    cv::Mat stackPreview_; // delivery thread only: the stack's live picture, reused
    std::atomic<double> stackSeconds_{0.0};
    std::atomic<double> stackFrameRate_{0.0}; // of a file's frames, read as the stack starts
    // Guards videoWriter_ (the pointer, not the writer) and waitingVideoPath_, and so the
    // opening of a writer that waits for the first frame.
    std::mutex writerMutex_;
    std::shared_ptr<VideoFileWriter> videoWriter_;
    std::string waitingVideoPath_; // the file to open at the first frame; empty: none waits
    // When the running exposure's first frame came: steady and wall-clock time in nanoseconds.
    std::atomic<std::int64_t> exposureStartNanoseconds_{0};
    std::atomic<std::int64_t> exposureStartWallNanoseconds_{0};
    std::atomic<int> width_{0};
    std::atomic<int> heigth_{0};
    std::optional<std::string> fileName_; // main thread
    bool isSaving_ = false;               // main thread
    QPointer<QObject> delegateObject_;    // main thread
    NocterraControllerDelegate *delegate_ = nullptr;
    QPointer<ImageView> captureImageView_;
    QPointer<ImageView> previewImageView_;
    std::atomic<double> brightFactor_{1.5};
    std::atomic<double> saturation_{1.0};
    std::atomic<double> fade_{0.0};
    std::atomic<bool> batch_{false};
    std::atomic<PhotoFormat> photoFormat_{PhotoFormat::jpeg};
    std::atomic<ExposureKind> exposureKind_{ExposureKind::trails};
    std::atomic<bool> keep16BitCopy_{false};
    std::atomic<DeviceOrientation> deviceOrientation_{DeviceOrientation::portrait};
    std::unique_ptr<VideoCamera> videoCamera_;
};
