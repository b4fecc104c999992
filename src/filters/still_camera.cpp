/*
 * Drives a camera source and hands each picture it delivers to the targets, to waiting photograph
 * requests and, after an exposure change, to the delegate. Pictures come through deliver(), which
 * times and mirrors them; photographs are filtered right there, but encoded and answered on worker
 * threads. Settings that alter the size asked of the source take effect by stopping and starting
 * it, which also fails photographs still waiting. Exposure values are staged first and reach the
 * device together on commit. Sound runs beside this: a microphone exists only while a movie writer
 * is set to receive it.
 */
#include "filters/still_camera.h"

#include <cmath>

#include <QDebug>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "capture/frame_shape.h"
#include "capture/microphone.h"
#include "filters/image_filter.h"
#include "filters/movie_writer.h"
#include "filters/still_camera_delegate.h"
#include "mediaio/image_codec.h"
#include "mediaio/photo_facts.h"
#include "platform/dispatch.h"
#include "platform/qt_scheduler.h"

StillCamera::StillCamera(SessionPreset preset, CameraSource::Position position,
                         std::unique_ptr<CameraSource> source,
                         std::unique_ptr<CaptureDevice> device, const Scheduler *clock)
    : source_(std::move(source)), device_(std::move(device)),
      clock_(clock ? *clock : QtScheduler::shared()), preset_(preset), position_(position)
{
    // The source must be set by now: without a device passed in, it makes the one that controls
    // exposure.
    if (!device_)
        device_ = source_->makeCaptureDevice(LedTorch::kDefaultRoot);
}

StillCamera::~StillCamera()
{
    // The callbacks of source and microphone capture this object, so both are ended while its
    // members still exist. Stopping also answers the photographs still waiting.
    stopCameraCapture();
    microphone_.reset();
}

void StillCamera::setCaptureSessionPreset(SessionPreset preset)
{
    // Sizes are compared, not presets: a preset that leads to the same size doesn't interrupt a
    // running camera.
    const cv::Size before = askedSize();
    preset_ = preset;
    if (askedSize() != before && isRunning()) {
        stopCameraCapture();
        startCameraCapture();
    }
}

bool StillCamera::canSetSessionPreset(SessionPreset preset) const
{
    return device_->supportsFrameSize(frameSizeFor(preset));
}

void StillCamera::rotateCamera()
{
    const bool running = isRunning();
    if (running)
        stopCameraCapture();
    // Changed between stop and start, because the source gets the position only in its start
    // settings and mirroredAsSet() reads it for each picture.
    position_ = CameraSource::opposite(position_);
    if (running)
        startCameraCapture();
}

void StillCamera::setOutputImageOrientation(InterfaceOrientation orientation)
{
    const cv::Size before = askedSize();
    outputOrientation_ = orientation;
    if (askedSize() != before && isRunning()) {
        stopCameraCapture();
        startCameraCapture();
    }
}

cv::Size StillCamera::askedSize() const
{
    // Depends on preset, orientation and source together, so the setters compare it before and
    // after a change to decide on a restart.
    return askedFrameSize(preset_, outputOrientation_, source_->filmsAnyShape());
}

void StillCamera::setInputFinishedHandler(std::function<void()> handler)
{
    // The source's callback reads the handler without a lock, so it may be replaced only while the
    // camera is stopped.
    Q_ASSERT(!isRunning());
    finishedHandler_ = std::move(handler);
}

bool StillCamera::startCameraCapture()
{
    // A running camera counts as success and keeps the settings it was started with.
    if (source_->isRunning())
        return true;
    CameraSource::Settings settings;
    settings.position = position_;
    settings.frameSize = askedSize();
    settings.frameRate = frameRate_;
    settings.mirrored = false; // mirrored here, so that the switches act at once
    settings.clock = &clock_;
    // Picture times run on over a restart (a chain rebuild, a camera switch), so that a movie
    // recording through it goes on from where it was.
    if (delivered_ == 0)
        startTime_ = clock_.now();
    return source_->start(
        settings, [this](cv::Mat &frame) { deliver(frame); },
        [this] {
            if (finishedHandler_)
                finishedHandler_();
        });
}

void StillCamera::stopCameraCapture()
{
    source_->stop();
    failPhotoRequests("cannot capture photograph: the camera stopped");
}

// --- delivery ---

// Runs on the delivery thread.
void StillCamera::deliver(cv::Mat &frame)
{
    // Counted before the pause check, so pictures skipped by a pause still use up time when the
    // source is not live: at 30 pictures a second, index 90 is at 3.0 s however many were skipped.
    const std::int64_t index = delivered_++;
    if (paused_)
        return;
    const double seconds =
        isLive() ? Scheduler::seconds(clock_.now() - startTime_) : double(index) / frameRate_;
    // An exception from a target skips the steps after it; the exposure flag and the photograph
    // requests then stay for the next picture.
    try {
        const cv::Mat &picture = mirroredAsSet(frame);
        deliverToTargets(picture, seconds);
        // Reading clears the flag, so several changes between two pictures give the delegate one
        // call.
        if (exposureChanged_.exchange(false)) {
            if (StillCameraDelegate *delegate = delegate_.load())
                delegate->cameraUpdatedExposure(device_->exposure());
        }
        servePhotoRequests(picture);
    } catch (const cv::Exception &e) {
        qWarning().noquote() << "cannot process camera picture:" << e.what();
    }
}

// Runs on the delivery thread.
const cv::Mat &StillCamera::mirroredAsSet(const cv::Mat &frame)
{
    const bool mirror =
        position_ == CameraSource::Position::Front ? mirrorFront_.load() : mirrorRear_.load();
    if (!mirror)
        return frame;
    // Code 1 swaps left and right. The result goes to a member buffer, which the next mirrored
    // picture overwrites, so whoever keeps a picture must copy it.
    cv::flip(frame, mirrored_, 1);
    return mirrored_;
}

// --- exposure ---

float StillCamera::interpolate(float low, float high, float fraction)
{
    // The fraction is not clamped; 0.5 between 100 and 1600 gives 850.
    return low + (high - low) * fraction;
}

void StillCamera::setISO(float iso)
{
    std::lock_guard lock(exposureMutex_);
    stagedISO_ = iso;
}

void StillCamera::setExposureDuration(RationalTime duration)
{
    std::lock_guard lock(exposureMutex_);
    stagedDuration_ = duration;
}

bool StillCamera::commitExposure()
{
    std::optional<float> iso;
    std::optional<RationalTime> duration;
    {
        std::lock_guard lock(exposureMutex_);
        // Taking the staged values also clears them, so they are used up even if the device
        // refuses them below.
        iso = std::exchange(stagedISO_, std::nullopt);
        duration = std::exchange(stagedDuration_, std::nullopt);
    }
    const CaptureDevice::Exposure current = device_->exposure();
    const CaptureDevice::Format format = device_->activeFormat();
    // A value not staged keeps the device's: its set value, or while automatic the middle of
    // the range and the frame period.
    const float isoToSet = iso.value_or(
        current.automatic ? interpolate(format.minISO, format.maxISO, 0.5f) : current.iso);
    // At a frame rate of 29.97 the rounded rate is 30, which gives 1/30 s.
    const RationalTime durationToSet = duration.value_or(
        current.automatic ? RationalTime::make(1, std::int32_t(std::lround(frameRate_)))
                          : current.duration);
    if (!device_->setCustomExposure(isoToSet, durationToSet))
        return false;
    exposureChanged_ = true;
    return true;
}

bool StillCamera::setAutomaticExposure()
{
    // Nothing changes here, so the delegate is not notified.
    if (device_->exposure().automatic)
        return true;
    if (!device_->setAutomaticExposure())
        return false;
    exposureChanged_ = true;
    return true;
}

// --- photographs ---

void StillCamera::capturePhotoAsJPEGProcessedUpToFilter(ImageFilter *filter,
                                                        Image::Orientation orientation,
                                                        PhotoCompletion completion)
{
    // The filter is kept as a plain pointer and used when a later picture arrives, so it must live
    // until then; null means no filter.
    PhotoRequest request{filter, orientation, std::move(completion), {}};
    if (!isRunning()) {
        // Runs on a worker thread, as every answer does.
        dispatch::global([request = std::move(request)] {
            request.completion(std::nullopt,
                               "cannot capture photograph: the camera is not running");
        });
        return;
    }
    std::lock_guard lock(photoMutex_);
    photoRequests_.push_back(std::move(request));
}

// Runs on the delivery thread.
void StillCamera::servePhotoRequests(const cv::Mat &picture)
{
    std::vector<PhotoRequest> requests;
    {
        std::lock_guard lock(photoMutex_);
        // Swapped out so that the lock is not held while filters run; a request made meanwhile
        // waits for the next picture.
        requests.swap(photoRequests_);
    }
    // The device is queried only when a photograph is wanted, and once for all requests of this
    // picture.
    const PhotoFacts facts = requests.empty() ? PhotoFacts() : shotFacts();
    for (PhotoRequest &request : requests) {
        request.facts = facts;
        cv::Mat processed;
        std::optional<std::string> error;
        try {
            // Without filter work the picture is cloned, since its memory is reused while the
            // encoding is still to come.
            if (request.filter && !request.filter->isNeutral())
                request.filter->process(picture, processed);
            else
                processed = picture.clone();
        } catch (const cv::Exception &e) {
            error = std::string("cannot process photograph: ") + e.what();
        }
        // Runs on a worker thread: the encoding.
        dispatch::global([processed, error, request = std::move(request)]() mutable {
            if (error)
                request.completion(std::nullopt, error);
            else
                finishPhoto(std::move(processed), std::move(request));
        });
    }
}

void StillCamera::failPhotoRequests(const std::string &reason)
{
    std::vector<PhotoRequest> requests;
    {
        std::lock_guard lock(photoMutex_);
        // Removing the requests under the lock ensures that servePhotoRequests() can't answer them
        // a second time.
        requests.swap(photoRequests_);
    }
    for (PhotoRequest &request : requests) {
        // Runs on a worker thread.
        dispatch::global(
            [reason, request = std::move(request)] { request.completion(std::nullopt, reason); });
    }
}

// Runs on the delivery thread: what is known of the shot as its picture arrives. A camera
// is named by its source; the sensitivity and exposure time are those the controls set (none
// while the camera exposes by itself).
PhotoFacts StillCamera::shotFacts() const
{
    PhotoFacts facts = PhotoFacts::takenNow();
    if (std::string model = source_->model(); !model.empty())
        facts.model = std::move(model);
    const CaptureDevice::Exposure exposure = device_->exposure();
    if (!exposure.automatic) {
        if (exposure.iso > 0.0f)
            facts.isoSpeed = int(std::lround(exposure.iso));
        if (exposure.duration.seconds() > 0.0)
            facts.exposureSeconds = exposure.duration.seconds();
    }
    return facts;
}

// Runs on a worker thread.
void StillCamera::finishPhoto(cv::Mat picture, PhotoRequest request)
{
    std::string error;
    std::vector<std::uint8_t> jpeg;
    try {
        // Stored upright, so that every viewer shows it so, whether it reads the orientation
        // tag or not.
        const cv::Mat upright = Image(picture, request.orientation).uprightPixels();
        jpeg = imagecodec::encodeJpeg(upright, kJpegQuality, request.facts, error);
    } catch (const cv::Exception &e) {
        error = e.what();
    }
    // Both an encoder error and an exception leave the data empty, so this one test covers them.
    if (jpeg.empty()) {
        request.completion(std::nullopt, "cannot encode photograph: " + error);
        return;
    }
    request.completion(std::move(jpeg), std::nullopt);
}

// --- sound ---

void StillCamera::setAudioEncodingTarget(std::shared_ptr<MovieWriter> target)
{
    if (target == audioTarget_)
        return;
    audioTarget_ = std::move(target);
    if (!audioTarget_) {
        microphone_.reset();
        return;
    }
    if (!microphone_ && Microphone::available()) {
        auto microphone = std::make_unique<Microphone>();
        // Runs on the main thread, where the target is replaced.
        if (microphone->start([this](const std::int16_t *samples, std::size_t frames) {
                // The target is looked up for each buffer, so a new writer takes over without
                // restarting the microphone.
                if (audioTarget_)
                    audioTarget_->processAudioBuffer(samples, frames);
            }))
            microphone_ = std::move(microphone);
    }
    // Also needed when the microphone was already running, as the new target doesn't know its
    // format yet.
    if (microphone_)
        audioTarget_->setAudioInput(microphone_->sampleRate(), microphone_->channels());
}
