#pragma once

#include <QPointer>

#include <opencv2/core/types.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_device.h"
#include "capture/led_torch.h"
#include "capture/session_preset.h"
#include "filters/still_camera.h"
#include "filters/still_camera_delegate.h"
#include "nightcam/float_range.h"
#include "nightcam/nv_mode.h"
#include "platform/orientation.h"

class CameraSource;
class CropFilter;
class Device;
class ExposureFilter;
class FilterGroup;
class GammaFilter;
class ImageView;
class MonochromeFilter;
class MovieWriter;
class RenderView;
class SaturationFilter;
class Scheduler;
class SharpenFilter;
class TransformFilter;

// The night-vision camera pipeline: one still camera whose pictures run through a chain of
// filters (colour or green rendering, with or without a square crop) into a render view, which
// fits each picture whole into its area; the presets of sensitivity and exposure time, the
// torch, camera switching, photographs and movies of the filtered picture. Pictures are the
// camera's whole frames (see capture/frame_shape.h); photographs and movies keep them whole.
//
// Every operation belongs to the main thread; all but setupCamera do nothing while there is no
// still camera. The still camera delivers pictures on its own thread.
// Shutdown order: the destructor releases the still camera (stopping its thread) before the
// filter group, and the group before the filters it borrows.
class CameraController final : public StillCameraDelegate {
public:
    // Where the pipeline's hardware comes from; tests replace it.
    struct Platform {
        // Makes the source of each new still camera; none: the default camera.
        std::function<std::unique_ptr<CameraSource>()> makeCameraSource;
        // Makes the controls of a source; none: the source's own, with `ledClassRoot`.
        std::function<std::unique_ptr<CaptureDevice>(CameraSource &)> makeCaptureDevice;
        // Where the kernel LED class lists the torch.
        std::string ledClassRoot = LedTorch::kDefaultRoot;
        // The device's interface idiom: 0 phone, 1 tablet.
        int interfaceIdiom = 0;
        // Where the device orientation is read (borrowed); none: Device::current().
        Device *device = nullptr;
        // Times the pictures and the sound of movies, and paces the camera (borrowed); none:
        // real time.
        const Scheduler *clock = nullptr;
    };

    using PhotoCompletion = StillCamera::PhotoCompletion;
    // The finished movie's path; none when the movie could not be finished (the log says why).
    using MovieCompletion = std::function<void(const std::optional<std::string> &moviePath)>;

    // The single instance, created on first use and never released.
    static CameraController &shared();
    // Gives the single instance `platform` (the app's choice of camera) instead of the default
    // one. Only before its first use: false, and nothing changed, once it exists.
    static bool configureShared(Platform platform);

    // A pipeline on the default camera.
    CameraController();
    explicit CameraController(Platform platform);
    ~CameraController() override;
    CameraController(const CameraController &) = delete;
    CameraController &operator=(const CameraController &) = delete;

    // --- state ---
    // The last preset applied.
    NVMode mode() const { return mode_; }
    // The torch is on, as the last toggle left it.
    bool isFlashOn() const { return isFlashOn_; }
    // The front camera is in use; false without a still camera.
    bool isFronCamera() const { return isFronCamera_; }
    // A movie is being recorded.
    bool isRecording() const { return isRecording_; }
    // The last movie's file is being finished; no new movie starts meanwhile.
    bool isFinishingMovie() const { return *finishingMovie_; }
    // The chain's filters, replaced at every chain build (monochrome and gamma by green builds,
    // crop by square builds). The sliders change exposure, saturation and transform.
    TransformFilter *transformFilter() const { return transformFilter_.get(); }
    SaturationFilter *saturationFilter() const { return saturationFilter_.get(); }
    MonochromeFilter *monochromeFilter() const { return monochromeFilter_.get(); }
    ExposureFilter *exposureFilter() const { return exposureFilter_.get(); }
    SharpenFilter *sharpenFilter() const { return sharpenFilter_.get(); }
    CropFilter *cropFilter() const { return cropFilter_.get(); }
    GammaFilter *gammaFilter() const { return gammaFilter_.get(); }
    // The still camera; none until setupCamera. Setting none releases the camera (for the
    // long-exposure engine); the next setupCamera makes a new one.
    StillCamera *videoCamera() const { return videoCamera_.get(); }
    void setVideoCamera(std::unique_ptr<StillCamera> camera);
    // The last movie's writer, kept after the recording ends; none before the first.
    MovieWriter *movieWriter() const { return movieWriter_.get(); }
    // ISO range of the current camera device; none until a camera exists.
    std::optional<FloatRange> isorange() const { return isorange_; }
    FilterGroup *nightVisionCameraFilterGroup() const
    {
        return nightVisionCameraFilterGroup_.get();
    }
    RenderView *renderView() const;
    // Path of the movie file; empty before the first recording.
    const std::string &moviePath() const { return moviePath_; }
    // The interface orientation whose shape a camera that films any shape (the synthetic scene)
    // is asked for; applied to the still camera at once when there is one.
    InterfaceOrientation cameraOrientation() const { return cameraOrientation_; }
    void setCameraOrientation(InterfaceOrientation orientation);
    // The back camera's session preset.
    SessionPreset captureSessionPreset() const { return captureSessionPreset_; }

    // --- the chain ---
    // Shows the picture in `view` (borrowed; it must outlive its use or be replaced by another
    // setupCamera): makes and configures the still camera if there is none, builds the colour
    // chain, square-cropped or not, and starts the picture, once. False when the camera cannot
    // be started (the source logs why; a source that opens on its delivery thread starts and
    // then stops running instead). A finite input may have delivered its last picture, and
    // stopped, by the time this returns: that still counts as started.
    bool setupCamera(RenderView *view, bool squareCrop = false);
    // Rebuild the chain for colour or green rendering, square-cropped or not, and restart the
    // picture. Every filter of the chain is new, at its neutral value (green: a green tint). The
    // square crop keeps the top-left square of side min(width, height) of every picture. A
    // movie being recorded goes on with the new chain's picture. Return whether the picture
    // started again, as setupCamera does; false without a still camera.
    bool applyColorFilters(bool squareCrop);
    bool applyGreenFilters(bool squareCrop);

    // --- capture device control ---
    // Stores the preset and applies it to the camera.
    void setNightVisionMode(NVMode mode);
    // Turns the default video device's torch on at full level, or off. True when the torch
    // changed; false, with the reason logged, when it cannot be switched (or there is none).
    // isFlashOn follows the torch either way.
    bool toggleTorch();
    // Whether toggleTorch() has a torch to switch: the still camera's, else the default
    // device's (the kernel LED class torch).
    bool hasTorch();
    // Switches between back and front camera, with the matching session preset and mirroring.
    void switchCamera();
    // Runs on the camera's delivery thread: on the front camera in `normal`, gives the fixed
    // exposure back to automatic exposure.
    void cameraUpdatedExposure(const CaptureDevice::Exposure &exposure) override;

    // --- photographs and movies ---
    // A JPEG of the next picture through the whole chain, with the image orientation of the way
    // the device is held now; `completion` runs on a worker thread. Not called without a still
    // camera.
    void capturePhoto(PhotoCompletion completion);
    // Starts a recording of the filtered picture into <home>/Documents/Movie.mov, turned for the
    // way the device is held as it starts, or stops the running one. A recording whose writing
    // fails (a full disk) stops by itself as a stop would, with this start's views and
    // completion: what the file holds is kept, and movieProblem() says why. The movie has the size
    // of the first picture, shrunk whole on a live camera to what the encoder takes as it films
    // (MovieWriter::kLiveMostPixels). Stopping takes the writer off the picture and the sound
    // at once and finishes the file on the global queue; then, on the main thread, shows the
    // movie's first frame in every view of `imageViews` still there and calls `completion` with
    // the movie's path, or with none when the movie could not be finished (the views are then
    // left alone). A start while the last file is still being finished is ignored (the file's
    // path is the same), logged.
    void toggleMovieRecording(const std::vector<ImageView *> &imageViews,
                              MovieCompletion completion);
    // The sentence a screen shows when the last movie's writing failed ("Storage is full — the
    // recording was kept up to 0:33"); empty when it did not. Set before the completion runs.
    const std::string &movieProblem() const { return *movieProblem_; }
    // The last movie's recorded length as "HH:MM:SS"; empty before the first recording.
    std::string recordingDuration() const;

    // --- the tables ---
    // A photograph's image orientation for a device orientation.
    static Image::Orientation photoOrientation(DeviceOrientation deviceOrientation);
    // A recording's rotation, in radians, for a device orientation.
    static double recordingRotation(DeviceOrientation deviceOrientation);

private:
    enum class Rendering { Colour, Green };

    // Returns whether capture started.
    bool buildChain(Rendering rendering, bool squareCrop);
    RenderView &view();
    // The platform's default video device: the still camera's while there is one.
    CaptureDevice *defaultVideoDevice();
    std::unique_ptr<CaptureDevice> makeDevice(CameraSource &source) const;
    void refreshIsoRange();
    Device &device() const;

    Platform platform_;
    std::atomic<NVMode> mode_{NVMode::normal};
    bool isFlashOn_ = false;
    std::atomic<bool> isFronCamera_{false};
    bool isRecording_ = false;
    // Whether a movie is being finished; shared with the job finishing it. Main thread only.
    std::shared_ptr<bool> finishingMovie_ = std::make_shared<bool>(false);
    // The last movie's failure sentence; shared with the job finishing it. Main thread only.
    std::shared_ptr<std::string> movieProblem_ = std::make_shared<std::string>();
    // Lives as long as this controller: work posted to the main thread checks it first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<TransformFilter> transformFilter_;
    std::unique_ptr<SaturationFilter> saturationFilter_;
    std::unique_ptr<MonochromeFilter> monochromeFilter_;
    std::unique_ptr<ExposureFilter> exposureFilter_;
    std::unique_ptr<SharpenFilter> sharpenFilter_;
    std::unique_ptr<CropFilter> cropFilter_;
    std::unique_ptr<GammaFilter> gammaFilter_;
    std::unique_ptr<StillCamera> videoCamera_;
    // The camera the delivery thread's callback may use; cleared before a camera goes.
    std::atomic<StillCamera *> exposureCamera_{nullptr};
    std::shared_ptr<MovieWriter> movieWriter_;
    std::optional<FloatRange> isorange_;
    std::unique_ptr<FilterGroup> nightVisionCameraFilterGroup_;
    std::unique_ptr<RenderView> ownRenderView_; // the view before setupCamera gives one
    QPointer<RenderView> renderView_;
    std::string moviePath_;
    InterfaceOrientation cameraOrientation_ = InterfaceOrientation::portrait;
    SessionPreset captureSessionPreset_ = SessionPreset::Hd1920x1080;
    std::unique_ptr<CaptureDevice> torchDevice_; // the default device while there is no camera
};
