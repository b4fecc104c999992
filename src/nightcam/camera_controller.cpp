/*
 * Runs the night-vision pipeline from the main thread: a still camera feeds a filter group, and
 * the group feeds a render view and, during a recording, a movie writer. Each change of rendering
 * or crop stops the camera, rebuilds the group from new filters and starts the camera again. Two
 * things happen off the main thread: the camera's exposure callback, which touches only atomics
 * and the camera, and the finishing of a movie, which works on shared state instead of the
 * controller. Results of that work return to the main thread through dispatch::async.
 */
#include "nightcam/camera_controller.h"

#include <filesystem>
#include <numbers>
#include <system_error>

#include <QDebug>

#include "capture/camera_sources.h"
#include "filters/crop_filter.h"
#include "filters/exposure_filter.h"
#include "filters/filter_group.h"
#include "filters/gamma_filter.h"
#include "filters/monochrome_filter.h"
#include "filters/movie_writer.h"
#include "filters/render_view.h"
#include "filters/saturation_filter.h"
#include "filters/sharpen_filter.h"
#include "filters/transform_filter.h"
#include "media/file_controller.h"
#include "media/utiles.h"
#include "platform/device.h"
#include "platform/dispatch.h"
#include "platform/image_view.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// Fractions of the ISO range for the presets that fix the sensitivity.
constexpr float kNormalFrontFraction = 0.333f;
constexpr float kHighFraction = 0.8f;

// The shared instance's platform until it is made, and whether it is; main thread only, like
// the instance.
std::optional<CameraController::Platform> sharedPlatform;
bool sharedMade = false;

} // namespace

// Builds the instance inside a function-local static, so the first call makes it and later calls
// return the same one. It is held by a plain pointer that nothing deletes, so its destructor does
// not run at program exit.
CameraController &CameraController::shared()
{
    // The flag is raised before the constructor runs, so configureShared() already refuses while
    // the instance is being made. The stored platform is moved out and then dropped, since nothing
    // reads it again.
    static CameraController *const instance = [] {
        sharedMade = true;
        auto *made = new CameraController(sharedPlatform ? std::move(*sharedPlatform) : Platform{});
        sharedPlatform.reset();
        return made;
    }();
    return *instance;
}

// Only stores the platform for shared() to pick up. A second call before the first use replaces
// what the first one stored.
bool CameraController::configureShared(Platform platform)
{
    if (sharedMade)
        return false;
    sharedPlatform = std::move(platform);
    return true;
}

CameraController::CameraController() : CameraController(Platform{})
{
}

CameraController::CameraController(Platform platform)
    : platform_(std::move(platform)), transformFilter_(std::make_unique<TransformFilter>()),
      saturationFilter_(std::make_unique<SaturationFilter>()),
      monochromeFilter_(std::make_unique<MonochromeFilter>()),
      exposureFilter_(std::make_unique<ExposureFilter>()),
      sharpenFilter_(std::make_unique<SharpenFilter>()),
      cropFilter_(std::make_unique<CropFilter>()), gammaFilter_(std::make_unique<GammaFilter>()),
      nightVisionCameraFilterGroup_(std::make_unique<FilterGroup>()),
      ownRenderView_(std::make_unique<RenderView>()), renderView_(ownRenderView_.get())
{
    // setupCamera() calls this factory without a check, and calling an empty std::function throws,
    // so the default is filled in once here.
    if (!platform_.makeCameraSource)
        platform_.makeCameraSource = [] {
            return makeDefaultCameraSource();
        };
}

CameraController::~CameraController()
{
    // Members are destroyed in reverse order of declaration, which would take the group away while
    // the camera could still deliver into it. Releasing the camera first ends its thread; the
    // group then goes before the filters it points to.
    setVideoCamera(nullptr);
    nightVisionCameraFilterGroup_.reset();
}

void CameraController::setVideoCamera(std::unique_ptr<StillCamera> camera)
{
    // The pointer for the delivery thread changes before the old camera is destroyed, so a
    // callback that starts from now on cannot pick up the old one. A callback that already holds
    // it is waited for by the old camera's destructor.
    exposureCamera_ = camera.get();
    // The old camera stops in its destructor, which waits for a callback in progress.
    videoCamera_ = std::move(camera);
    // The flag describes the camera in use: a new one starts where it says, a released one
    // leaves none.
    isFronCamera_ = videoCamera_ && videoCamera_->cameraPosition() == CameraSource::Position::Front;
    // The delegate is set last, when the flag and the pointer that the callback reads already
    // describe this camera.
    if (videoCamera_)
        videoCamera_->setDelegate(this);
}

RenderView *CameraController::renderView() const
{
    return renderView_.data();
}

// The borrowed view is held by a QPointer, which turns null when the view is destroyed. The
// controller's own view then takes its place, so a chain can be built at any time.
RenderView &CameraController::view()
{
    if (!renderView_)
        renderView_ = ownRenderView_.get();
    return *renderView_;
}

// A factory from the platform wins over the source's own controls, and ledClassRoot is then not
// passed on.
std::unique_ptr<CaptureDevice> CameraController::makeDevice(CameraSource &source) const
{
    if (platform_.makeCaptureDevice)
        return platform_.makeCaptureDevice(source);
    return source.makeCaptureDevice(platform_.ledClassRoot);
}

Device &CameraController::device() const
{
    return platform_.device ? *platform_.device : Device::current();
}

// Needs a still camera, as it dereferences videoCamera_ unchecked. It is called after a camera is
// made and after a switch, because the range belongs to the device in use.
void CameraController::refreshIsoRange()
{
    isorange_ = FloatRange{videoCamera_->minISO(), videoCamera_->maxISO()};
}

// --- the chain ---

bool CameraController::setupCamera(RenderView *view, bool squareCrop)
{
    renderView_ = view ? view : ownRenderView_.get();
    // With a camera already there only the view and the chain change; its preset, position and ISO
    // range stay as they are.
    if (videoCamera_)
        return buildChain(Rendering::Colour, squareCrop);
    std::unique_ptr<CameraSource> source = platform_.makeCameraSource();
    // The device is made from the source before both are moved into the camera. Moving a
    // unique_ptr leaves its object where it is, so a reference to the source stays good.
    std::unique_ptr<CaptureDevice> device = makeDevice(*source);
    auto camera =
        std::make_unique<StillCamera>(SessionPreset::Hd1920x1080, CameraSource::Position::Back,
                                      std::move(source), std::move(device), platform_.clock);
    // An orientation set while there was no camera was only remembered; it takes effect here.
    camera->setOutputImageOrientation(cameraOrientation_);
    // The larger preset is also remembered, because switchCamera() restores it when the back
    // camera returns.
    if (camera->canSetSessionPreset(SessionPreset::Hd3840x2160)) {
        captureSessionPreset_ = SessionPreset::Hd3840x2160;
        camera->setCaptureSessionPreset(SessionPreset::Hd3840x2160);
    }
    camera->setHorizontallyMirrorFrontFacingCamera(true);
    camera->setHorizontallyMirrorRearFacingCamera(false);
    setVideoCamera(std::move(camera)); // makes this controller the camera's delegate
    refreshIsoRange();
    return buildChain(Rendering::Colour, squareCrop);
}

bool CameraController::applyColorFilters(bool squareCrop)
{
    return buildChain(Rendering::Colour, squareCrop);
}

bool CameraController::applyGreenFilters(bool squareCrop)
{
    return buildChain(Rendering::Green, squareCrop);
}

// Makes the chain in the order sharpen, transform, saturation, exposure. Green puts monochrome and
// gamma in front, and a square crop adds the crop filter at the end. Green with a crop thus runs
// monochrome, gamma, sharpen, transform, saturation, exposure, crop. Pointers taken from the
// filter getters before a build must be fetched again after it.
bool CameraController::buildChain(Rendering rendering, bool squareCrop)
{
    if (!videoCamera_)
        return false;
    RenderView &target = view();
    // What is seen is what is kept: the whole picture, with bars where the shapes differ.
    target.setFillMode(RenderView::PreserveAspectRatio);
    // The links are plain pointers to objects destroyed below, so the camera is stopped and
    // detached before anything is replaced.
    videoCamera_->stopCameraCapture();
    videoCamera_->removeAllTargets();
    nightVisionCameraFilterGroup_->removeAllTargets();

    // The old group goes while the filters it borrows are still alive, and the filters that stay
    // unconnected lose their links into the old chain.
    nightVisionCameraFilterGroup_ = std::make_unique<FilterGroup>();
    // A colour build keeps the old monochrome and gamma filters, and a build without a crop keeps
    // the old crop filter. Without this the old gamma filter would still point at the sharpen
    // filter destroyed next. No pointer here is null, as the constructor makes each filter.
    for (ImageOutput *old : std::initializer_list<ImageOutput *>{
             transformFilter_.get(), saturationFilter_.get(), monochromeFilter_.get(),
             exposureFilter_.get(), sharpenFilter_.get(), cropFilter_.get(), gammaFilter_.get()})
        old->removeAllTargets();

    sharpenFilter_ = std::make_unique<SharpenFilter>();
    sharpenFilter_->setSharpness(0.0);
    transformFilter_ = std::make_unique<TransformFilter>();
    transformFilter_->setScale(1.0, 1.0);
    saturationFilter_ = std::make_unique<SaturationFilter>();
    saturationFilter_->setSaturation(1.0);
    exposureFilter_ = std::make_unique<ExposureFilter>();
    exposureFilter_->setExposure(0.0);
    sharpenFilter_->addTarget(transformFilter_.get());
    transformFilter_->addTarget(saturationFilter_.get());
    saturationFilter_->addTarget(exposureFilter_.get());

    // Only the head of the chain differs: the green pair feeds the same sharpen filter that a
    // colour chain starts with.
    if (rendering == Rendering::Green) {
        gammaFilter_ = std::make_unique<GammaFilter>();
        gammaFilter_->setGamma(1.0);
        monochromeFilter_ = std::make_unique<MonochromeFilter>();
        monochromeFilter_->setColor(0.0, 1.0, 0.0, 1.0);
        monochromeFilter_->addTarget(gammaFilter_.get());
        gammaFilter_->addTarget(sharpenFilter_.get());
    }

    // The terminal is the filter whose output leaves the group: exposure, or the crop filter when
    // there is one.
    ImageFilter *terminal = exposureFilter_.get();
    if (squareCrop) {
        cropFilter_ = std::make_unique<CropFilter>();
        cropFilter_->setSquare(true);
        exposureFilter_->addTarget(cropFilter_.get());
        terminal = cropFilter_.get();
    }

    FilterGroup &chain = *nightVisionCameraFilterGroup_;
    chain.setInitialFilters({rendering == Rendering::Green
                                 ? static_cast<ImageFilter *>(monochromeFilter_.get())
                                 : static_cast<ImageFilter *>(sharpenFilter_.get())});
    chain.setTerminalFilter(terminal);
    videoCamera_->addTarget(&chain);
    chain.addTarget(&target);
    if (isRecording_ && movieWriter_) // a running movie goes on through the new chain
        chain.addTarget(movieWriter_.get());
    // Capture starts only when every link is in place, so no picture runs through a half-built
    // chain.
    return videoCamera_->startCameraCapture();
}

void CameraController::setCameraOrientation(InterfaceOrientation orientation)
{
    cameraOrientation_ = orientation;
    if (videoCamera_)
        videoCamera_->setOutputImageOrientation(orientation);
}

// --- capture device control ---

void CameraController::setNightVisionMode(NVMode mode)
{
    // Stored even without a camera, so mode() reports the choice; setupCamera() does not apply it
    // later.
    mode_ = mode;
    if (!videoCamera_)
        return;
    StillCamera &camera = *videoCamera_;
    // The range is empty only when a camera was handed in through setVideoCamera() before any
    // refresh; a default FloatRange then stands in.
    const FloatRange range = isorange_.value_or(FloatRange{});
    RationalTime duration;
    switch (mode) {
    case NVMode::normal:
        // On the back camera normal means automatic exposure, so nothing is left to commit. The
        // front camera goes on to a fixed ISO and 1/24 s, which cameraUpdatedExposure() later
        // hands back to automatic.
        if (!isFronCamera_) {
            camera.setAutomaticExposure();
            return;
        }
        camera.setISO(StillCamera::interpolate(range.low, range.high, kNormalFrontFraction));
        duration = RationalTime::make(1, 24);
        break;
    case NVMode::high:
        camera.setISO(StillCamera::interpolate(range.low, range.high, kHighFraction));
        duration = RationalTime::make(1, 12);
        break;
    // Takes the limits of the device's active format rather than the stored range, so ISO and
    // exposure time come from the same format.
    case NVMode::max: {
        const CaptureDevice::Format format = camera.inputCamera().activeFormat();
        camera.setISO(format.maxISO);
        duration = RationalTime::make(format.maxExposureDuration.value,
                                      format.maxExposureDuration.timescale);
        break;
    }
    }
    // ISO and duration are both set before the one commit, so they are applied as a pair.
    camera.setExposureDuration(duration);
    camera.commitExposure();
}

// Runs on the camera's delivery thread.
void CameraController::cameraUpdatedExposure(const CaptureDevice::Exposure &)
{
    // The main thread may change both values meanwhile, which is why they are atomics.
    if (!isFronCamera_ || mode_ != NVMode::normal)
        return;
    // Loaded once into a local, since the main thread may clear the pointer between a check and a
    // use.
    if (StillCamera *camera = exposureCamera_.load())
        camera->setAutomaticExposure();
}

CaptureDevice *CameraController::defaultVideoDevice()
{
    if (videoCamera_)
        return &videoCamera_->inputCamera();
    // Made on first need and kept, so the torch works without a camera and the same device serves
    // again after one is released.
    if (!torchDevice_)
        torchDevice_ = std::make_unique<CaptureDevice>("default camera", platform_.ledClassRoot);
    return torchDevice_.get();
}

bool CameraController::hasTorch()
{
    CaptureDevice *device = defaultVideoDevice();
    return device && device->hasTorch();
}

bool CameraController::toggleTorch()
{
    CaptureDevice *device = defaultVideoDevice();
    if (!device || !device->hasTorch())
        return false;
    std::string error;
    if (!device->lockForConfiguration(error)) {
        qWarning().noquote() << QString::fromStdString(error);
        return false;
    }
    const bool wasOn = device->torchMode() == CaptureDevice::TorchMode::On;
    if (wasOn)
        device->setTorchModeOff(); // logs a failure
    else if (!device->setTorchModeOnWithLevel(1.0f, error))
        qWarning().noquote() << QString::fromStdString(error);
    // The mode is read back instead of assumed. If switching off fails, the torch is still on,
    // wasOn is true too, and the result is false.
    isFlashOn_ = device->torchMode() == CaptureDevice::TorchMode::On;
    device->unlockForConfiguration();
    return isFlashOn_ != wasOn;
}

void CameraController::switchCamera()
{
    if (!videoCamera_)
        return;
    StillCamera &camera = *videoCamera_;
    // The back camera may be on a 3840x2160 preset, so the session goes to High before the front
    // camera takes over.
    if (!isFronCamera_)
        camera.setCaptureSessionPreset(SessionPreset::High);
    camera.rotateCamera();
    // The position is asked for after the rotation, not flipped here. If the camera stays at the
    // back, the flag stays false and the back preset is restored.
    if (camera.cameraPosition() == CameraSource::Position::Front) {
        isFronCamera_ = true;
        camera.setHorizontallyMirrorRearFacingCamera(true);
    } else {
        isFronCamera_ = false;
        camera.setHorizontallyMirrorRearFacingCamera(false);
        camera.setCaptureSessionPreset(captureSessionPreset_);
    }
    // Comes last because on a tablet Photo replaces the preset chosen above, for either camera.
    if (platform_.interfaceIdiom == 1)
        camera.setCaptureSessionPreset(SessionPreset::Photo);
    refreshIsoRange();
}

// --- photographs and movies ---

Image::Orientation CameraController::photoOrientation(DeviceOrientation deviceOrientation)
{
    switch (deviceOrientation) {
    case DeviceOrientation::portraitUpsideDown:
        return Image::Orientation::Down;
    case DeviceOrientation::landscapeLeft:
        return Image::Orientation::Left;
    case DeviceOrientation::landscapeRight:
        return Image::Orientation::Right;
    default:
        return Image::Orientation::Up;
    }
}

// Treats the same three orientations as photoOrientation(): a half turn for upside down, a quarter
// turn of opposite sign for each landscape. Any other value means no turn.
double CameraController::recordingRotation(DeviceOrientation deviceOrientation)
{
    switch (deviceOrientation) {
    case DeviceOrientation::portraitUpsideDown:
        return std::numbers::pi;
    case DeviceOrientation::landscapeLeft:
        return -std::numbers::pi / 2.0;
    case DeviceOrientation::landscapeRight:
        return std::numbers::pi / 2.0;
    default:
        return 0.0;
    }
}

void CameraController::capturePhoto(PhotoCompletion completion)
{
    if (!videoCamera_)
        return;
    // The device orientation is read now, at the call, so turning the device before the picture
    // arrives does not change the photograph.
    videoCamera_->capturePhotoAsJPEGProcessedUpToFilter(nightVisionCameraFilterGroup_.get(),
                                                        photoOrientation(device().orientation()),
                                                        std::move(completion));
}

void CameraController::toggleMovieRecording(const std::vector<ImageView *> &imageViews,
                                            MovieCompletion completion)
{
    FilterGroup &chain = *nightVisionCameraFilterGroup_;
    if (isRecording_) {
        // Cleared first, so a failure stop already queued for the main thread finds nothing to do.
        isRecording_ = false;
        movieProblem_->clear();
        // No picture or sound reaches the writer from here on, so finishing waits for neither.
        chain.removeTarget(movieWriter_.get());
        if (videoCamera_)
            videoCamera_->setAudioEncodingTarget(nullptr); // the microphone closes between movies
        *finishingMovie_ = true;
        // The views may be destroyed while the file is being finished; the QPointers then read
        // null and are passed over.
        std::vector<QPointer<ImageView>> views(imageViews.begin(), imageViews.end());
        // Runs on a pool thread: the encoder drains and the file is closed, then its first frame
        // is decoded.
        dispatch::global([writer = movieWriter_, path = moviePath_, views = std::move(views),
                          completion = std::move(completion), finishing = finishingMovie_,
                          problem = movieProblem_] {
            // The job holds shared pointers and copies, not the controller, so it can end after
            // the controller is gone. The writer lives at least until the job is done with it.
            const bool finished = writer && writer->finishRecording(); // logs a failure
            std::optional<Image> firstFrame =
                finished ? FileController::shared().videoThumbnail(path) : std::nullopt;
            dispatch::async([finished, path, views, completion, finishing, problem,
                             sentence = writer ? writer->failureSentence() : std::string(),
                             firstFrame = std::move(firstFrame)] {
                *finishing = false;
                *problem = sentence;
                // A finished movie whose first frame cannot be decoded leaves the views alone, yet
                // its path still goes to the completion.
                if (firstFrame) {
                    for (const QPointer<ImageView> &view : views) {
                        if (view)
                            view->setImage(*firstFrame);
                    }
                }
                // The finishing flag is already down and the sentence set, so the completion may
                // read movieProblem() or start the next movie at once.
                if (completion)
                    completion(finished ? std::optional(path) : std::nullopt);
            });
        });
        return;
    }

    if (*finishingMovie_) {
        qInfo().noquote() << QStringLiteral("cannot start movie %1: the last one is still being "
                                            "finished there")
                                 .arg(QString::fromStdString(moviePath_));
        return;
    }
    isRecording_ = true;
    moviePath_ = paths::appHome() + "/Documents/Movie.mov";
    std::error_code error;
    // symlink_status looks at the path itself, so a link whose target is gone still counts as
    // existing, and removing it deletes the link, not what it points to.
    if (fs::exists(fs::symlink_status(moviePath_, error)) && !fs::remove(moviePath_, error)) {
        // No writer exists to record into: the recording does not start.
        qWarning().noquote() << QStringLiteral("cannot delete old movie %1: %2; not recording")
                                    .arg(QString::fromStdString(moviePath_),
                                         QString::fromStdString(error.message()));
        isRecording_ = false;
        return;
    }
    fs::create_directories(fs::path(moviePath_).parent_path(), error);

    // The movie keeps the whole picture: sized by the first one. Sound is placed by the clock
    // that times the pictures.
    auto writer = std::make_shared<MovieWriter>(
        moviePath_, cv::Size(), videoCamera_ ? &videoCamera_->clock() : platform_.clock);
    writer->setFillMode(view().fillMode()); // for pictures of another shape, after a rebuild
    if (videoCamera_) {
        writer->setFrameRate(videoCamera_->frameRate());
        writer->setLive(videoCamera_->isLive());
        if (videoCamera_->isLive())
            writer->setMostPixels(MovieWriter::kLiveMostPixels);
    }
    // A write that fails (a full disk) stops the recording as a stop press would: what the file
    // holds is finished and handed to this start's completion, and movieProblem() says why.
    std::vector<QPointer<ImageView>> startViews(imageViews.begin(), imageViews.end());
    // Runs on the thread of the picture that found the failure; the stop runs on the main one.
    writer->setFailureHandler([this, alive = std::weak_ptr<bool>(alive_),
                               failed = std::weak_ptr<MovieWriter>(writer), startViews,
                               completion] {
        // Stopping changes the chain and the flags, which belong to the main thread, so the
        // failure is only passed on here.
        dispatch::async([this, alive, failed, startViews, completion] {
            // By the time this runs the controller may be gone, the recording stopped, or a new
            // one started with another writer; each case ends here. The check of alive comes first
            // because the others read members. The writer is held weakly because it owns this
            // handler, and a strong pointer would keep it alive for good.
            if (!alive.lock() || !isRecording_ || failed.lock() != movieWriter_)
                return;
            std::vector<ImageView *> views;
            for (const QPointer<ImageView> &view : startViews) {
                if (view)
                    views.push_back(view.data());
            }
            // isRecording_ is true here, so this call takes the stopping branch.
            toggleMovieRecording(views, completion);
        });
    });
    movieWriter_ = writer;
    chain.addTarget(writer.get());
    if (videoCamera_)
        videoCamera_->setAudioEncodingTarget(writer);
    // The rotation is fixed at the start; turning the device later does not change it.
    if (!writer->startRecording(recordingRotation(device().orientation()))) {
        // The file cannot be made (the log says why): nothing records, so nothing is running.
        chain.removeTarget(writer.get());
        if (videoCamera_)
            videoCamera_->setAudioEncodingTarget(nullptr);
        isRecording_ = false;
    }
}

std::string CameraController::recordingDuration() const
{
    // The writer is kept after a stop, so the last movie's length can be read until the next start
    // replaces it.
    if (!movieWriter_)
        return {};
    return Utiles::formatLongDuration(movieWriter_->recordedDuration());
}
