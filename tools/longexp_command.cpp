// nocterra-cli longexp: a long exposure of a video file, a camera or the synthetic night scene,
// through the same engine the camera screen drives.
#include "commands.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include <opencv2/core/utility.hpp>

#include "capture/camera_sources.h"
#include "cli.h"
#include "engine/nocterra_controller.h"
#include "engine/nocterra_controller_delegate.h"
#include "engine/video_camera_delegate.h"
#include "mediaio/image_file.h"
#include "platform/alert_presenter.h"
#include "platform/files.h"
#include "platform/stop_signals.h"

namespace fs = std::filesystem;

namespace {

const char *const kUsage =
    "usage: nocterra-cli longexp (--input FILE | --camera NAME | --synthetic) [options]\n"
    "\n"
    "Folds every frame into a long exposure: moving lights leave trails, a dim scene builds up.\n"
    "\n"
    "input (one of):\n"
    "  --input FILE        a video file, every frame used, as fast as it can be processed\n"
    "  --camera NAME       a camera (live): a name that nocterra-cli cameras lists, or a\n"
    "                      V4L2 device such as /dev/video0\n"
    "  --synthetic         the synthetic night scene (live)\n"
    "options:\n"
    "  --seconds N         exposure length for live input (default 10)\n"
    "  --seed N            scene seed for --synthetic (default 1)\n"
    "  --bright F          weight of each new frame, 1.5 to 30 (default 1.5)\n"
    "  --saturation F      colour saturation factor, 0 to 4 (default 1 = unchanged)\n"
    "  --fade D            share of the gathered light lost every frame, 0 to 1: moving\n"
    "                      lights draw comet tails (default 0 = nothing fades)\n"
    "  --orientation O     portrait | landscape-left | landscape-right (default portrait)\n"
    "  -o PATH             the photograph: .jpeg/.jpg as delivered, .png lossless\n"
    "  --video PATH        the exposure video (.m4v, H.264)\n"
    "  --help              this text\n"
    "Ctrl-C (or SIGTERM) ends the exposure early and keeps what was taken so far.\n"
    "exit codes: 0 done, 1 failed, 2 bad arguments, 3 unreadable input, 4 unwritable output,\n"
    "            130 (143) ended early by Ctrl-C (SIGTERM), the results delivered\n";

// Receives the engine's results on the main thread.
class ResultCollector final : public QObject, public NocterraControllerDelegate {
public:
    void exposurePhotoResult(const std::vector<std::uint8_t> &jpeg, std::uint64_t) override
    {
        photo = jpeg;
        photoArrived = true;
        if (arrived)
            arrived();
    }
    void exposureVideoResult(const std::string &path) override
    {
        videoPath = path;
        videoArrived = true;
        if (arrived)
            arrived();
    }

    void exposureVideoFailed(const std::string &sentence) override
    {
        videoProblem = sentence;
        if (arrived)
            arrived();
    }

    std::function<void()> arrived; // after each result
    std::string videoProblem;      // why the video's writing failed; what it holds may follow
    std::vector<std::uint8_t> photo;
    bool photoArrived = false;
    std::string videoPath;
    bool videoArrived = false;
};

// Remembers the engine's alerts. One with a reason is told by the failure it leads to; the app's
// text alone would say less, or something else (an unwritable folder is no busy engine).
class StderrAlertPresenter final : public AlertPresenter {
public:
    void present(const Alert &alert) override
    {
        if (alert.reason.empty())
            std::fprintf(stderr, "nocterra-cli: %s\n", alert.message.c_str());
        else
            reason = alert.reason;
        shown = true;
    }
    bool shown = false;
    std::string reason; // of the last alert that gave one
};

// Sits between the camera and the engine: tells of the first frame, counts frames.
class ExposureDriver final : public VideoCameraDelegate {
public:
    // `onFirstFrame` runs on the delivery thread when the first frame arrives.
    ExposureDriver(NocterraController &engine, std::function<void()> onFirstFrame)
        : engine_(engine), onFirstFrame_(std::move(onFirstFrame))
    {
    }

    // Runs on the delivery thread.
    void processImage(cv::Mat &image) override
    {
        if (frames_ == 0)
            onFirstFrame_();
        engine_.processImage(image);
        ++frames_;
    }

    // Runs on the delivery thread.
    bool processPlanarImage(const YuvFrame &frame, cv::Mat &image) override
    {
        if (frames_ == 0 || !engine_.processPlanarImage(frame, image))
            return false; // the camera converts the frame and calls processImage()
        ++frames_;
        return true;
    }

    // Runs on the delivery thread.
    void inputFinished() override
    {
        engine_.finishInput();
        finished_ = true;
    }

    std::int64_t frames() const { return frames_; }
    bool finished() const { return finished_; }

private:
    NocterraController &engine_;
    const std::function<void()> onFirstFrame_;
    std::atomic<std::int64_t> frames_{0};
    std::atomic<bool> finished_{false};
};

bool hasExtension(const std::string &path, std::initializer_list<const char *> extensions)
{
    const std::string extension = cli::lowerExtension(path);
    for (const char *candidate : extensions) {
        if (extension == candidate)
            return true;
    }
    return false;
}

// Moves the engine's finished video to the user's path without a partial file under that name.
// On another file system it is copied (into a new staging file of a name no one can guess,
// never through a link planted beside the path), then the engine's file goes.
bool moveVideo(const std::string &from, const std::string &to, std::string &error)
{
    std::error_code ec;
    if (files::moveReplacing(from, to, ec))
        return true;
    if (ec != std::errc::cross_device_link) {
        error = "cannot write " + to + ": " + ec.message();
        return false;
    }
    if (!files::copyReplacing(from, to, ec)) {
        error = "cannot write " + to + ": " + ec.message();
        return false;
    }
    fs::remove(from, ec);
    return true;
}

bool writePhoto(const std::string &path, const std::vector<std::uint8_t> &photo, std::string &error)
{
    std::error_code ec;
    if (!files::replace(path, photo, ec)) {
        error = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

int runLongExposure(const std::vector<std::string> &args)
{
    int ended = cli::kOk;
    const std::optional<cli::Arguments> parsed =
        cli::parseInputCommand("longexp", args,
                               {"--input", "--camera", "--seconds", "--seed", "--bright",
                                "--saturation", "--fade", "--orientation", "-o", "--video"},
                               {"--synthetic"}, kUsage, ended);
    if (!parsed)
        return ended;
    const cli::Arguments &a = *parsed;
    std::string error;
    double seconds = 10, seed = 1, bright = 1.5, saturation = 1.0, fade = 0.0;
    if (!a.number("--seconds", 0.1, 24 * 3600, seconds, error) ||
        !a.number("--seed", 0, 1e15, seed, error) ||
        !a.number("--bright", 1.5, 30, bright, error) ||
        !a.number("--saturation", 0, 4, saturation, error) ||
        !a.number("--fade", 0, 1, fade, error))
        return cli::fail(cli::kBadArguments, "longexp: " + error);
    DeviceOrientation orientation = DeviceOrientation::portrait;
    if (const auto o = a.value("--orientation")) {
        const std::optional<DeviceOrientation> named = cli::deviceOrientationNamed(*o);
        // The engine turns its pictures for the three ways the camera screen is held.
        if (!named || *named == DeviceOrientation::portraitUpsideDown)
            return cli::fail(cli::kBadArguments, "longexp: --orientation is portrait, "
                                                 "landscape-left or landscape-right, not " +
                                                     *o);
        orientation = *named;
    }
    const std::optional<std::string> photoPath = a.value("-o");
    const std::optional<std::string> videoPath = a.value("--video");
    if (!photoPath && !videoPath)
        return cli::fail(cli::kBadArguments, "longexp: give -o PATH, --video PATH or both");
    if (photoPath && !hasExtension(*photoPath, {".jpeg", ".jpg", ".png"}))
        return cli::fail(cli::kBadArguments, "longexp: -o wants a .jpeg, .jpg or .png path");
    if (videoPath && !hasExtension(*videoPath, {".m4v", ".mp4"}))
        return cli::fail(cli::kBadArguments, "longexp: --video wants a .m4v or .mp4 path");
    for (const auto &path : {photoPath, videoPath}) {
        if (path && !cli::checkWritableTarget(*path, error))
            return cli::fail(cli::kUnwritableOutput, error);
    }

    // The input. Its frames are kept whole, as nightvision keeps them; the synthetic scene is
    // filmed portrait, as by a phone held upright on the camera screen.
    std::unique_ptr<CameraSource> source;
    if (const auto input = a.value("--input")) {
        if (!cli::checkReadableInput(*input, error))
            return cli::fail(cli::kUnreadableInput, error);
        source = makeVideoFileSource(*input, /*paced=*/false);
        if (videoPath && !cli::checkVideoInputSize(*input, source->frameSize(), error))
            return cli::fail(cli::kUnreadableInput, error);
    } else if (const auto device = a.value("--camera")) {
        cli::decideCameraAccess();
        source = makeNamedCameraSource(*device);
    } else {
        source = makeSyntheticCameraSource(std::uint64_t(seed));
    }
    const bool batch = !source->isLive();
    const std::string inputName = source->name();
    // The engine splits a batch run's large frames between two threads of OpenCV's pool; a
    // pool of that size keeps idle workers from taking processor time from the decoder.
    if (batch)
        cv::setNumThreads(2);

    StderrAlertPresenter alerts;
    AlertPresenter::install(&alerts);
    ResultCollector results;
    std::shared_ptr<NocterraController> engine =
        NocterraController::create(nullptr, std::move(source));
    engine->setDelegate(&results);
    engine->videoCamera().setVideoOrientation(InterfaceOrientation::portrait);
    // Live input: the exposure lasts `seconds` from its first frame. A stop signal ends any
    // exposure the same way, at once, but not before it has started.
    bool inputDone = false;
    bool exposureStarted = false;
    int stopSignal = 0;
    QTimer exposureTimer;
    exposureTimer.setSingleShot(true);
    QObject::connect(&exposureTimer, &QTimer::timeout, [&] {
        engine->stop();
        engine->finishInput();
        inputDone = true;
    });
    // Runs on the main thread once the first frame, and with it the exposure, has come.
    const auto exposureBegan = [&] {
        exposureStarted = true;
        if (stopSignal)
            exposureTimer.start(0);
        else if (!batch)
            exposureTimer.start(int(seconds * 1000));
    };
    ExposureDriver driver(*engine, [&] {
        QMetaObject::invokeMethod(&exposureTimer, exposureBegan, Qt::QueuedConnection);
    });
    engine->videoCamera().setDelegate(&driver);

    // Everything is set before the camera starts, once: the exposure (and the video) begin with
    // the input's first frame.
    NocterraController::Configuration configuration;
    configuration.brightFactor = bright;
    configuration.saturation = saturation;
    configuration.fade = fade;
    configuration.deviceOrientation = orientation;
    // A file is worked through with nobody watching; a PNG photograph is encoded as PNG alone
    // (lossless: the same upright pixels a JPEG would be made from).
    configuration.batch = batch;
    if (photoPath && hasExtension(*photoPath, {".png"}))
        configuration.photoFormat = NocterraController::PhotoFormat::png;
    configuration.capturing = true;
    configuration.recordingVideo = videoPath.has_value();
    if (!engine->start(configuration)) {
        AlertPresenter::install(nullptr);
        return cli::fail(batch ? cli::kUnreadableInput : cli::kFailed,
                         "cannot read " + inputName + ": it gives no video frames");
    }

    // Ctrl-C or SIGTERM ends the exposure early; the photograph and the video of what was taken
    // so far are delivered.
    const StopSignals stopSignals([&](int signal) {
        stopSignal = signal;
        if (exposureStarted && !inputDone)
            exposureTimer.start(0);
    });

    // Wait for the input to end, then for the results.
    cli::Progress progress(batch ? engine->videoCamera().source().frameCount() : -1);
    bool progressEnded = false;
    // Checked on every tick, and as soon as a result arrives: the command ends without waiting
    // for the next tick.
    const auto check = [&] {
        if (batch && !inputDone)
            inputDone = driver.finished();
        if (!batch && !inputDone && !engine->videoCamera().running()) {
            // The camera stopped delivering (unplugged, not there): what was gathered is kept.
            exposureTimer.stop();
            engine->stop();
            engine->finishInput();
            inputDone = true;
        }
        if (!progressEnded) {
            progressEnded = inputDone;
            if (inputDone)
                progress.finish(driver.frames());
            else
                progress.update(driver.frames());
        }
        const bool photoDone = !photoPath || results.photoArrived;
        const bool videoDone =
            !videoPath || results.videoArrived || alerts.shown || !results.videoProblem.empty();
        if (inputDone && ((photoDone && videoDone) || driver.frames() == 0))
            QCoreApplication::quit();
    };
    results.arrived = check;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, check);
    ticker.start(20);
    QCoreApplication::exec();
    results.arrived = nullptr;
    engine->stop();
    AlertPresenter::install(nullptr);
    if (const std::int64_t lost = engine->videoCamera().source().lostFrames(); lost > 0)
        std::fprintf(stderr, "nocterra-cli: %lld frames of %s could not be decoded: %lld used\n",
                     static_cast<long long>(lost), inputName.c_str(),
                     static_cast<long long>(driver.frames()));

    if (driver.frames() == 0) {
        const std::string why = engine->videoCamera().source().failure();
        return cli::fail(batch ? cli::kUnreadableInput : cli::kFailed,
                         "cannot read " + inputName + ": it gave no video frames" +
                             (why.empty() ? "" : " (" + why + ")"));
    }
    int status = cli::kOk;
    if (photoPath) {
        if (results.photo.empty()) {
            status = cli::fail(cli::kFailed, "the photograph could not be made");
        } else if (!writePhoto(*photoPath, results.photo, error)) {
            status = cli::fail(cli::kUnwritableOutput, error);
        } else {
            std::printf("%s\n", photoPath->c_str());
        }
    }
    if (videoPath) {
        // A full disk, say: what the file holds is still delivered.
        if (!results.videoProblem.empty())
            status = cli::fail(cli::kUnwritableOutput, results.videoProblem);
        if (!results.videoArrived) {
            if (results.videoProblem.empty())
                status = cli::fail(cli::kFailed, alerts.reason.empty()
                                                     ? "the exposure video could not be written"
                                                     : alerts.reason);
        } else if (!moveVideo(results.videoPath, *videoPath, error)) {
            status = cli::fail(cli::kUnwritableOutput, error);
        } else {
            std::printf("%s\n", videoPath->c_str());
        }
    }
    return status == cli::kOk && stopSignals.received() ? stopSignals.exitCode() : status;
}
