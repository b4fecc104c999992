#include "engine/nocterra_controller.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <QCoreApplication>
#include <QDebug>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "capture/camera_sources.h"
#include "engine/exposure_kernels.h"
#include "engine/image_from_mat.h"
#include "engine/night_stack.h"
#include "engine/nocterra_controller_delegate.h"
#include "mediaio/deep_image_file.h"
#include "platform/alert_presenter.h"
#include "platform/dispatch.h"
#include "platform/image_view.h"
#include "platform/paths.h"
#include "platform/qt_scheduler.h"
#include "mediaio/video_file_writer.h"
#include "mediaio/image_file.h"

namespace {

constexpr double kVideoFrameRate = 30.0;
constexpr double kJpegQuality = 1.0;
// A batch run splits the steps of frames this large (1080p) and larger between two threads: on
// one thread the step of a 1080p or 4K frame takes longer than the decoder needs for the next.
constexpr std::size_t kTwoThreadPixels = 1920 * 1080;

// Seconds since 1970 as "%f": whole seconds, a point, six decimals; then `extension`.
std::string fileNameNow(const std::string &folder, const char *extension)
{
    using namespace std::chrono;
    const double now = duration<double>(system_clock::now().time_since_epoch()).count();
    char name[64];
    std::snprintf(name, sizeof name, "/%f.%s", now, extension);
    return folder + name;
}

// The conversion of a B, G, R, A accumulator or a B, G, R stack picture to R, G, B.
cv::ColorConversionCodes toRgb(const cv::Mat &picture)
{
    return picture.channels() == 4 ? cv::COLOR_BGRA2RGB : cv::COLOR_BGR2RGB;
}

const char *kindName(NocterraController::ExposureKind kind)
{
    return kind == NocterraController::ExposureKind::stack ? "stack" : "trails";
}

} // namespace

std::shared_ptr<NocterraController> NocterraController::create(ImageView *imageView,
                                                               std::unique_ptr<CameraSource> source)
{
    if (!source)
        source = makeDefaultCameraSource();
    std::shared_ptr<NocterraController> engine(
        new NocterraController(imageView, std::move(source)));
    return engine;
}

NocterraController::NocterraController(ImageView *imageView, std::unique_ptr<CameraSource> source)
    : captureImageView_(imageView),
      videoCamera_(std::make_unique<VideoCamera>(imageView, std::move(source)))
{
    if (imageView) {
        imageView->setContentMode(ImageView::ContentMode::AspectFit);
        imageView->setClipsToBounds(true);
    }
    videoCamera_->setDelegate(this);
    videoCamera_->setDefaultPosition(CameraSource::Position::Back);
    videoCamera_->setSessionPreset(SessionPreset::High);
    videoCamera_->setVideoOrientation(InterfaceOrientation::portrait);
    videoCamera_->setDefaultFPS(30.0);
    videoCamera_->setGrayscaleMode(false);
}

NocterraController::~NocterraController()
{
    videoCamera_->stop();
    if (std::shared_ptr<VideoFileWriter> writer = takeWriter())
        writer->finish();
}

// --- exposure control ---

void NocterraController::startCapturing()
{
    if (exposureKind_ == ExposureKind::stack) {
        // What a hand-held night photograph needs: frames moved onto the first, passing lights
        // left out. A file's frames are timed by its rate (known before it starts).
        NightStack::Settings settings;
        settings.align = true;
        settings.reject = true;
        settings.repairHotPixels = true;
        settings.threads = batch_ ? 2 : 1;
        const double rate = videoCamera_->source().frameRate();
        stackFrameRate_ = rate > 0 ? rate : videoCamera_->defaultFPS();
        stackSeconds_ = 0.0;
        std::lock_guard lock(stackMutex_);
        stack_ = std::make_shared<NightStack>(std::move(settings));
    }
    _isRecording = true;
    tellStateChanged();
}

void NocterraController::stopCapturing()
{
    // Only an exposure that runs can be ended. A request left pending while idle would end the
    // next exposure after its first frame with a black photograph.
    if (!_isRecording)
        return;
    captureAndSavePhoto();
}

void NocterraController::captureAndSavePhoto()
{
    _captureThis = true;
}

void NocterraController::captureAndSaveVideo()
{
    _captureThis = true;
}

// --- exposure video ---

void NocterraController::startVideoCapturing()
{
    if (isSaving_)
        return;
    if (exposureKind_ == ExposureKind::stack) {
        qWarning() << "cannot start exposure video: the stack makes photographs only";
        return;
    }
    std::error_code folderError;
    const std::string folder = getLocalLibraryPath(&folderError);
    fileName_ = fileNameNow(folder, "m4v");

    // A running recording's file is completed (never delivered) before the new one starts.
    if (std::shared_ptr<VideoFileWriter> previous = takeWriter())
        dispatch::global([previous] { previous->finish(); });

    auto writer = std::make_shared<VideoFileWriter>();
    const cv::Size frame(width_, heigth_);
    std::string reason;
    if (folderError) {
        reason = "cannot create folder " + folder + ": " + folderError.message();
    } else if (frame.area() == 0 || openVideo(*writer, *fileName_, frame, reason)) {
        // Before the first frame the file is made when that frame gives its size.
        {
            std::lock_guard lock(writerMutex_);
            videoWriter_ = std::move(writer);
            waitingVideoPath_ = frame.area() == 0 ? *fileName_ : std::string();
        }
        _frameCount = 0;
        videoWriteFailed_ = false;
        _isVideoRecording = true;
        tellStateChanged();
        return;
    }
    _frameCount = 0;
    _isVideoRecording = false;
    tellVideoOpenFailed(reason);
}

bool NocterraController::openVideo(VideoFileWriter &writer, const std::string &path, cv::Size frame,
                                   std::string &reason) const
{
    VideoFileWriter::Options options;
    options.frameRate = kVideoFrameRate;
    options.frameSize = deviceOrientation_ == DeviceOrientation::portrait
                            ? frame
                            : cv::Size(frame.height, frame.width);
    // Batch input must lose no frame; a live camera drops what the encoder cannot take.
    options.dropWhenBusy = videoCamera_->isLive();
    if (writer.open(path, options, &reason))
        return true;
    reason = "cannot open exposure video " + path + ": " + reason;
    return false;
}

void NocterraController::tellVideoOpenFailed(const std::string &reason)
{
    // The alert's text is the same whatever the cause; the log and the alert's reason tell it.
    qWarning().noquote() << QString::fromStdString(reason);
    AlertPresenter::current().present(
        {"",
         QCoreApplication::translate("NocterraController",
                                     "The video engine is busy. Please try again in a moment...")
             .toStdString(),
         {QCoreApplication::translate("NocterraController", "OK").toStdString()},
         reason});
    tellStateChanged();
}

void NocterraController::stopVideoCapturing()
{
    if (!_isVideoRecording)
        return;
    _isRecording = false;
    _isVideoRecording = false;
    _captureThis = false;
    _frameCount = 0;

    bool made = false; // the file exists: a frame came since the start
    std::shared_ptr<VideoFileWriter> writer = takeWriter(&made);
    const std::string path = fileName_.value_or(std::string());
    if (!made) {
        qWarning().noquote() << QStringLiteral("cannot finish exposure video %1: no camera frame "
                                               "arrived while it recorded")
                                    .arg(QString::fromStdString(path));
        tellStateChanged();
        return;
    }
    isSaving_ = true;
    tellStateChanged();
    // Runs on a pool thread: finish() waits for a frame write still in progress. The engine is
    // moved along so that its last reference is dropped on the main thread.
    dispatch::global([self = shared_from_this(), writer, path]() mutable {
        if (writer)
            writer->finish();
        // Cut short by a failed write: the fragments written before it play.
        std::string problem;
        bool kept = true;
        if (writer && writer->failed()) {
            const double seconds = writer->keptSeconds();
            problem = VideoFileWriter::failureSentence(writer->failedForRoom(), seconds);
            kept = seconds > 0.0;
            if (!kept) {
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            }
        }
        dispatch::async([self = std::move(self), path, problem, kept] {
            NocterraControllerDelegate *target = self->delegate();
            if (target && !problem.empty())
                target->exposureVideoFailed(problem);
            if (target && kept)
                target->exposureVideoResult(path);
            self->isSaving_ = false;
            self->tellStateChanged();
        });
    });
}

void NocterraController::resetCapturing()
{
    if (_isVideoRecording) {
        std::shared_ptr<VideoFileWriter> writer = takeWriter();
        const std::optional<std::string> path = fileName_;
        fileName_.reset();
        // Runs on a pool thread.
        dispatch::global([writer, path] {
            if (writer)
                writer->finish();
            if (path) {
                std::error_code ignored;
                std::filesystem::remove(*path, ignored);
            }
        });
    }
    _isRecording = false;
    _isVideoRecording = false;
    _captureThis = false;
    _frameCount = 0;
    stackSeconds_ = 0.0;
    {
        std::lock_guard lock(stackMutex_);
        stack_.reset();
    }
    tellStateChanged();
}

void NocterraController::finishInput()
{
    if (_isRecording && _frameCount > 0)
        endStillExposure();
    if (_isVideoRecording) {
        std::weak_ptr<NocterraController> weak = weak_from_this();
        dispatch::async([weak] {
            if (auto self = weak.lock())
                self->stopVideoCapturing();
        });
    }
}

// --- camera ---

bool NocterraController::start()
{
    return videoCamera_->start();
}

bool NocterraController::start(const Configuration &configuration)
{
    setBrightFactor(configuration.brightFactor);
    setSaturation(configuration.saturation);
    setFade(configuration.fade);
    batch_ = configuration.batch;
    photoFormat_ = configuration.photoFormat;
    setExposureKind(configuration.exposureKind);
    setKeep16BitCopy(configuration.keep16BitCopy);
    setDeviceOrientation(configuration.deviceOrientation);
    if (!videoCamera_->running()) {
        // The size of this run's frames is not known yet (the camera may be another one): the
        // recording takes it from the first frame.
        width_ = 0;
        heigth_ = 0;
    }
    if (configuration.capturing)
        startCapturing();
    if (configuration.recordingVideo)
        startVideoCapturing();
    return start();
}

void NocterraController::stop()
{
    videoCamera_->stop();
}

void NocterraController::rotateCamera()
{
    videoCamera_->switchCameras();
    _captureThis = false;
}

// --- properties ---

NocterraControllerDelegate *NocterraController::delegate() const
{
    return delegateObject_ ? delegate_ : nullptr;
}

void NocterraController::setDelegate(NocterraControllerDelegate *delegate)
{
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject *>(delegate);
    Q_ASSERT_X(!delegate || delegateObject_, "NocterraController::setDelegate",
               "the delegate must be a QObject");
}

void NocterraController::setExposureKind(ExposureKind kind)
{
    if (kind == exposureKind_)
        return;
    if (_isRecording || _isVideoRecording) {
        qWarning().nospace() << "cannot change the exposure kind to " << kindName(kind)
                             << ": an exposure runs";
        return;
    }
    exposureKind_ = kind;
}

void NocterraController::setIsSaving(bool saving)
{
    isSaving_ = saving;
    tellStateChanged();
}

std::optional<std::string> NocterraController::fileName() const
{
    return fileName_;
}

void NocterraController::tellStateChanged()
{
    if (NocterraControllerDelegate *target = delegate())
        target->exposureStateChanged();
}

// --- the per-frame step ---

// Runs on the camera's delivery thread.
void NocterraController::processImage(cv::Mat &image)
{
    try {
        processImageHSV(image);
        width_ = image.cols;
        heigth_ = image.rows;
        const bool videoRecording = _isVideoRecording;
        if (!_isRecording && !videoRecording)
            return;
        if (exposureKind_ == ExposureKind::stack) {
            stackStep(image);
            return;
        }

        // A frame of another size or type than the accumulator's (the camera was switched
        // mid-exposure) starts the exposure again from this frame.
        if (_frameCount != 0 &&
            (image.size() != _exposed.size() || image.type() != _exposed.type()))
            _frameCount = 0;

        const bool batch = batch_;
        if (_frameCount != 0) {
            std::lock_guard lock(previewMutex_);
            exposure::accumulate(_exposed, image, {brightFactor_ * exposure::kThirtieth, fade_},
                                 batch ? nullptr : &preview_, stepThreads(image.size()));
        } else {
            markExposureStart();
            {
                std::lock_guard lock(previewMutex_);
                image.copyTo(_exposed);
            }
            if (videoRecording)
                writeVideoFrame(_exposed); // the first frame as seen, before the black start
            std::lock_guard lock(previewMutex_);
            _exposed.setTo(cv::Scalar::all(0));
            if (!batch) {
                preview_.create(_exposed.size(), CV_8UC3);
                preview_.setTo(cv::Scalar::all(0));
            }
        }
        finishStep(image, videoRecording);
    } catch (const cv::Exception &e) {
        qWarning().noquote() << "cannot process camera frame:" << e.what();
    }
}

// Runs on the camera's delivery thread.
bool NocterraController::processPlanarImage(const YuvFrame &frame, cv::Mat &image)
{
    const bool videoRecording = _isVideoRecording;
    if (exposureKind_ == ExposureKind::stack || saturation_ != 1.0 ||
        (!_isRecording && !videoRecording) || _frameCount == 0 || frame.size != _exposed.size() ||
        _exposed.type() != CV_8UC4)
        return false;
    try {
        std::unique_lock lock(previewMutex_);
        if (!exposure::accumulatePlanar(_exposed, frame,
                                        {brightFactor_ * exposure::kThirtieth, fade_},
                                        batch_ ? nullptr : &preview_, stepThreads(frame.size)))
            return false;
        lock.unlock();
        width_ = frame.size.width;
        heigth_ = frame.size.height;
        finishStep(image, videoRecording);
    } catch (const cv::Exception &e) {
        qWarning().noquote() << "cannot process camera frame:" << e.what();
    }
    return true;
}

// Runs on the camera's delivery thread.
void NocterraController::stackStep(cv::Mat &image)
{
    std::shared_ptr<NightStack> stack;
    {
        std::lock_guard lock(stackMutex_);
        stack = stack_;
    }
    if (!stack)
        return;
    if (stack->frameCount() == 0 && stack->refusedCount() == 0)
        markExposureStart(); // the photograph's date
    // A file's frames are timed by their place in it, so that a file stacked faster than it
    // plays spans its own length.
    const double seconds =
        videoCamera_->isLive()
            ? Scheduler::seconds(QtScheduler::shared().now())
            : double(stack->frameCount() + stack->refusedCount()) / stackFrameRate_;
    stack->addFrame(image, seconds);
    _frameCount = stack->frameCount();
    stackSeconds_ = stack->totalSeconds();
    const bool ending = _captureThis;
    if (!batch_ || ending) {
        stack->renderPreview(stackPreview_);
        image = stackPreview_;
    }
    if (ending && _frameCount > 0)
        endStillExposure();
}

// Runs on the camera's delivery thread.
void NocterraController::finishStep(cv::Mat &image, bool videoRecording)
{
    ++_frameCount;
    if (!batch_)
        image = preview_;
    if (videoRecording) {
        writeVideoFrame(_exposed);
    } else if (_captureThis) {
        endStillExposure();
        if (batch_)
            image = preview_; // the exposure's picture, made as it ended
    }
}

// Runs on the delivery thread after the last frame of a file.
void NocterraController::inputFinished()
{
    finishInput();
}

// Runs on the camera's delivery thread.
void NocterraController::processImageHSV(cv::Mat &image)
{
    const double factor = saturation_;
    if (factor == 1.0)
        return;
    exposure::saturate(image, factor, stepThreads(image.size()));
}

// Runs on the delivery thread.
int NocterraController::stepThreads(cv::Size size) const
{
    return batch_ && std::size_t(size.area()) >= kTwoThreadPixels ? 2 : 1;
}

// Runs on the delivery thread.
void NocterraController::writeVideoFrame(const cv::Mat &accumulator)
{
    std::shared_ptr<VideoFileWriter> writer = currentWriter(accumulator.size());
    if (!writer)
        return;
    const DeviceOrientation orientation = deviceOrientation_;
    bool written = false;
    if (orientation == DeviceOrientation::portrait) {
        written = writer->write(accumulator);
    } else {
        cv::rotate(accumulator, rotated_,
                   orientation == DeviceOrientation::landscapeLeft ? cv::ROTATE_90_COUNTERCLOCKWISE
                                                                   : cv::ROTATE_90_CLOCKWISE);
        written = writer->write(rotated_);
    }
    // A file that takes nothing more (a full disk) ends the recording as a stop would; what it
    // holds is delivered.
    if (!written && writer->failed() && !videoWriteFailed_.exchange(true)) {
        dispatch::async([weak = weak_from_this()] {
            if (std::shared_ptr<NocterraController> self = weak.lock())
                self->stopVideoCapturing();
        });
    }
}

// Runs on the delivery thread.
void NocterraController::markExposureStart()
{
    using namespace std::chrono;
    exposureStartNanoseconds_ = steady_clock::now().time_since_epoch() / nanoseconds(1);
    exposureStartWallNanoseconds_ = system_clock::now().time_since_epoch() / nanoseconds(1);
}

PhotoFacts NocterraController::exposureFacts() const
{
    using namespace std::chrono;
    PhotoFacts facts = PhotoFacts::takenNow();
    // The first frame starts the accumulator black; those after it are added.
    const std::int64_t frames = _frameCount - 1;
    if (frames <= 0)
        return facts;
    facts.taken = PhotoFacts::momentAt(system_clock::time_point(
        duration_cast<system_clock::duration>(nanoseconds(exposureStartWallNanoseconds_.load()))));
    // The light of `frames` camera frames: a live camera's as long as they took to come since
    // the first, a file's as long as they play.
    if (videoCamera_->isLive()) {
        const std::int64_t elapsed =
            steady_clock::now().time_since_epoch() / nanoseconds(1) - exposureStartNanoseconds_;
        facts.exposureSeconds = double(elapsed) * 1e-9;
    } else {
        const double rate = videoCamera_->source().frameRate();
        facts.exposureSeconds =
            double(frames) / (rate > 0.0 && std::isfinite(rate) ? rate : kVideoFrameRate);
    }
    if (std::string model = videoCamera_->source().model(); !model.empty())
        facts.model = std::move(model);
    char description[160];
    std::snprintf(description, sizeof description,
                  "Long exposure of %lld frames, each added at weight %.3f (%g/30)",
                  static_cast<long long>(frames), brightFactor_ / 30.0, brightFactor_.load());
    facts.description = description;
    return facts;
}

void NocterraController::endStillExposure()
{
    // What the photograph took, counted before the exposure is reset.
    PhotoFacts facts = exposureFacts();
    _isRecording = false;
    _frameCount = 0;
    _captureThis = false;
    stackSeconds_ = 0.0;
    std::shared_ptr<NightStack> stack;
    {
        std::lock_guard lock(stackMutex_);
        stack = std::exchange(stack_, nullptr);
    }
    NightStack::Picture picture;
    if (stack)
        picture = stack->picture(CV_8U);
    // No picture of a stack: it was abandoned, or started again, on the main thread while this
    // frame ran. Decided before the engine is held: the only reference taken here must go with
    // the delivery.
    if (exposureKind_ == ExposureKind::stack && picture.pixels.empty())
        return;
    // An engine released while this frame ran is being destroyed (its destructor waits for the
    // frame): nobody is left to receive the photograph.
    std::shared_ptr<NocterraController> self = weak_from_this().lock();
    if (!self)
        return;
    if (stack) {
        // The stack's own count and span: refused frames are not in it.
        facts.exposureSeconds = picture.seconds;
        char description[160];
        std::snprintf(description, sizeof description,
                      "Low-light stack of %lld aligned frames, brightened %.2fx",
                      static_cast<long long>(picture.frames), picture.gain);
        facts.description = description;
        endStack(std::move(self), std::move(stack), std::move(picture.pixels), picture.gain,
                 std::move(facts));
        return;
    }
    if (batch_) { // the exposure's picture, made once
        std::lock_guard lock(previewMutex_);
        cv::cvtColor(_exposed, preview_, cv::COLOR_BGRA2RGB);
    }
    // The delivery gets its own copy: the next exposure may start before it runs.
    // No reference stays on this thread: the engine must never be destroyed by its own
    // delivery thread.
    dispatch::async([self = std::move(self), accumulator = _exposed.clone(),
                     facts = std::move(facts)]() mutable {
        self->deliverPhoto(std::move(accumulator), facts);
    });
}

void NocterraController::endStack(std::shared_ptr<NocterraController> self,
                                  std::shared_ptr<NightStack> stack, cv::Mat photo, double gain,
                                  PhotoFacts facts)
{
    // Numbers the copies of every engine of the process: the delegate pairs a copy with its
    // photograph by it, also across an engine handed over between the two deliveries.
    static std::atomic<std::uint64_t> lastDeepCopy{0};
    const std::uint64_t deepCopy = self->keep16BitCopy_ ? ++lastDeepCopy : 0;
    const DeviceOrientation orientation = self->deviceOrientation_;
    std::weak_ptr<NocterraController> weak = self;
    // Posted first, so that the photograph reaches the delegate before its 16-bit copy.
    dispatch::async(
        [self = std::move(self), photo = std::move(photo), facts = std::move(facts),
         deepCopy]() mutable { self->deliverPhoto(std::move(photo), facts, deepCopy); });
    if (deepCopy == 0)
        return;
    // Runs on a pool thread: a 16-bit PNG takes far longer to write than a frame lasts. The
    // engine is held weakly, and only on the main thread: its last reference must never be
    // dropped on another.
    dispatch::global([weak, stack = std::move(stack), gain, orientation, deepCopy] {
        std::string path = writeDeepCopy(*stack, gain, orientation).value_or(std::string());
        dispatch::async([weak, deepCopy, path = std::move(path)] {
            std::shared_ptr<NocterraController> self = weak.lock();
            if (NocterraControllerDelegate *target = self ? self->delegate() : nullptr) {
                target->exposureDeepCopyResult(deepCopy, path);
            } else if (!path.empty()) {
                // Nobody is left to keep it: it is not left in the library folder.
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            }
        });
    });
}

// Runs on a pool thread.
std::optional<std::string> NocterraController::writeDeepCopy(const NightStack &stack, double gain,
                                                             DeviceOrientation orientation)
{
    std::error_code folderError;
    const std::string folder = getLocalLibraryPath(&folderError);
    const std::string path = fileNameNow(folder, "png");
    std::string error;
    try {
        cv::Mat pixels = stack.picture(CV_16U, gain).pixels;
        if (orientation != DeviceOrientation::portrait)
            cv::rotate(pixels, pixels,
                       orientation == DeviceOrientation::landscapeLeft
                           ? cv::ROTATE_90_COUNTERCLOCKWISE
                           : cv::ROTATE_90_CLOCKWISE);
        if (folderError)
            error = "cannot create folder " + folder + ": " + folderError.message();
        else if (deepimage::write(path, pixels, deepimage::Format::png, error))
            error.clear();
        else if (error.empty())
            error = "unknown failure";
    } catch (const cv::Exception &e) {
        error = e.what();
    }
    if (!error.empty()) {
        qWarning().noquote() << QString::fromStdString("cannot write 16-bit copy " + path + ": " +
                                                       error);
        return std::nullopt;
    }
    return path;
}

void NocterraController::deliverPhoto(cv::Mat accumulator, const PhotoFacts &facts,
                                      std::uint64_t deepCopy)
{
    if (photoFormat_ == PhotoFormat::png) {
        deliverPng(std::move(accumulator), deepCopy);
        return;
    }
    std::vector<std::uint8_t> jpeg;
    try {
        cv::cvtColor(accumulator, accumulator, toRgb(accumulator));
        const Image upright = fixRotation(UIImageFromCVMat(accumulator));
        if (std::optional<std::vector<std::uint8_t>> data = jpegData(upright, kJpegQuality, facts))
            jpeg = std::move(*data);
    } catch (const cv::Exception &e) {
        qWarning().noquote() << "cannot make photograph:" << e.what();
    }
    if (NocterraControllerDelegate *target = delegate())
        target->exposurePhotoResult(jpeg, deepCopy);
    tellStateChanged();
}

void NocterraController::deliverPng(cv::Mat accumulator, std::uint64_t deepCopy)
{
    std::vector<std::uint8_t> png;
    try {
        cv::cvtColor(accumulator, accumulator, toRgb(accumulator));
        png = pngData(fixRotation(UIImageFromCVMat(accumulator))).value_or(png);
    } catch (const cv::Exception &e) {
        qWarning().noquote() << "cannot make photograph:" << e.what();
    }
    if (NocterraControllerDelegate *target = delegate())
        target->exposurePhotoResult(png, deepCopy);
    tellStateChanged();
}

// --- conversions ---

Image NocterraController::exposurePicture() const
{
    if (!_isRecording && !_isVideoRecording)
        return {};
    {
        std::unique_lock lock(stackMutex_);
        if (std::shared_ptr<NightStack> stack = stack_) {
            lock.unlock();
            return imageFromMat(stack->preview());
        }
    }
    std::lock_guard lock(previewMutex_);
    if (!batch_)
        return imageFromMat(preview_);
    if (_exposed.type() != CV_8UC4)
        return {};
    cv::Mat picture;
    cv::cvtColor(_exposed, picture, cv::COLOR_BGRA2RGB);
    return imageFromMat(picture);
}

Image NocterraController::UIImageFromCVMat(const cv::Mat &matrix)
{
    return imageFromMat(matrix);
}

Image NocterraController::fixRotation(const Image &image) const
{
    const DeviceOrientation orientation = deviceOrientation_;
    if (orientation == DeviceOrientation::portrait)
        return image;
    const Image turned = image.withOrientation(orientation == DeviceOrientation::landscapeLeft
                                                   ? Image::Orientation::Left
                                                   : Image::Orientation::Right);
    return Image(turned.uprightPixels(), Image::Orientation::Up, 1.0);
}

std::string NocterraController::getLocalLibraryPath(std::error_code *error)
{
    const std::string path = paths::documentsDir() + "/Library";
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec))
        std::filesystem::create_directories(path, ec);
    if (error)
        *error = ec;
    return path;
}

// --- the writer hand-over between threads ---

// Runs on the delivery thread.
std::shared_ptr<VideoFileWriter> NocterraController::currentWriter(cv::Size frame)
{
    std::string reason;
    {
        std::lock_guard lock(writerMutex_);
        if (!videoWriter_ || waitingVideoPath_.empty())
            return videoWriter_;
        const std::string path = std::exchange(waitingVideoPath_, std::string());
        if (openVideo(*videoWriter_, path, frame, reason))
            return videoWriter_;
        videoWriter_.reset();
    }
    _isVideoRecording = false;
    // The alert belongs to the main thread; no reference to the engine stays on this one.
    dispatch::async([weak = weak_from_this(), reason] {
        if (std::shared_ptr<NocterraController> self = weak.lock())
            self->tellVideoOpenFailed(reason);
    });
    return nullptr;
}

std::shared_ptr<VideoFileWriter> NocterraController::takeWriter(bool *made)
{
    std::lock_guard lock(writerMutex_);
    const bool waiting = !std::exchange(waitingVideoPath_, std::string()).empty();
    if (made)
        *made = videoWriter_ && !waiting;
    return std::exchange(videoWriter_, nullptr);
}
