// nocterra-cli nightvision: the night-vision chain on a video file, a camera or the synthetic
// night scene, kept as a photograph or a movie, through the pipeline the camera screen drives.
#include "commands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include <opencv2/videoio.hpp>

#include "capture/camera_sources.h"
#include "capture/session_preset.h"
#include "cli.h"
#include "filters/crop_filter.h"
#include "filters/exposure_filter.h"
#include "filters/filter_group.h"
#include "filters/image_consumer.h"
#include "filters/movie_writer.h"
#include "filters/render_view.h"
#include "filters/saturation_filter.h"
#include "filters/sharpen_filter.h"
#include "filters/still_camera.h"
#include "filters/transform_filter.h"
#include "nightcam/camera_controller.h"
#include "platform/audio_track_reader.h"
#include "platform/dispatch.h"

namespace fs = std::filesystem;

namespace {

const char *const kUsage =
    "usage: nocterra-cli nightvision (--input FILE | --camera DEVICE | --synthetic) -o PATH "
    "[options]\n"
    "\n"
    "Runs the night-vision chain (sharpen, zoom, saturation, exposure; green rendering adds a\n"
    "green monochrome tint and gamma in front, the square mode a square crop) and keeps the\n"
    "result as a photograph (.jpeg, .jpg) or a movie with sound (.mov, .mp4, .m4v).\n"
    "\n"
    "input (one of):\n"
    "  --input FILE        a video file, every frame used, as fast as it can be processed;\n"
    "                      a movie keeps the file's sound\n"
    "  --camera DEVICE     a V4L2 camera, e.g. /dev/video0 (live; sound from the microphone)\n"
    "  --synthetic         the synthetic night scene (live; sound from the microphone)\n"
    "options:\n"
    "  -o PATH             the photograph or the movie\n"
    "  --seconds N         live input: the movie's length, or the wait before the photograph\n"
    "                      (defaults 5 and 1); a file: the photograph's time (default 0), or the\n"
    "                      length of movie to make (default: the whole file)\n"
    "  --green             green rendering\n"
    "  --square            the square crop\n"
    "  --exposure F        exposure in stops, -4 to 4 (default 0)\n"
    "  --saturation F      colour saturation, 0 to 4 (default 1)\n"
    "  --zoom F            zoom, 1 to 8 (default 1)\n"
    "  --sharpen F         sharpness, -4 to 4 (default 0)\n"
    "  --preset P          normal | high | max: the camera's ISO and exposure time (not for "
    "files)\n"
    "  --front             the front camera\n"
    "  --interface I       portrait | landscape: the shape of the picture (default portrait for\n"
    "                      --synthetic, landscape for a camera, the file's own for a file); a\n"
    "                      picture of the other shape is cut to it around its middle\n"
    "  --orientation O     how the device is held: portrait | upside-down | landscape-left |\n"
    "                      landscape-right (default portrait); turns the photograph's EXIF\n"
    "                      orientation and the movie's rotation\n"
    "  --size WxH          the movie's size in pixels (default: the picture's own; for live\n"
    "                      input at most as many pixels as 1920x1080, which this machine\n"
    "                      encodes at 30 frames/s as it films; a bigger live movie keeps its\n"
    "                      length but shows fewer pictures)\n"
    "  --seed N            scene seed for --synthetic (default 1)\n"
    "  --help              this text\n"
    "exit codes: 0 done, 1 failed, 2 bad arguments, 3 unreadable input, 4 unwritable output\n";

// The device orientation code for an --orientation word; 0 for an unknown word.
int deviceOrientation(const std::string &word)
{
    if (word == "portrait")
        return 1;
    if (word == "upside-down")
        return 2;
    if (word == "landscape-left")
        return 3;
    if (word == "landscape-right")
        return 4;
    return 0;
}

std::optional<NVMode> presetNamed(const std::string &word)
{
    if (word == "normal")
        return NVMode::normal;
    if (word == "high")
        return NVMode::high;
    if (word == "max")
        return NVMode::max;
    return std::nullopt;
}

// "WxH" as a size with both sides from 2 to 8192; none otherwise.
std::optional<cv::Size> sizeNamed(const std::string &word)
{
    int width = 0, height = 0;
    char x = 0, rest = 0;
    if (std::sscanf(word.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x' ||
        width < 2 || height < 2 || width > 8192 || height > 8192)
        return std::nullopt;
    return cv::Size(width, height);
}

// The last target of the chain. Times count from the first picture it sees. It counts the
// pictures, hands the movie those before its end with the file's sound up to each picture's end,
// and asks for the photograph at its time.
class ChainTap final : public ImageConsumer {
public:
    // Runs on the camera's delivery thread.
    void newFrame(const cv::Mat &frame, double seconds) override
    {
        if (frames_++ == 0)
            start_ = seconds;
        const double time = seconds - start_;
        if (time + frameStep / 2 >= endSeconds) {
            pastEnd_ = true;
            return;
        }
        if (movie) {
            if (sound)
                sound->readUntil(time + frameStep,
                                 [this](const std::int16_t *samples, std::size_t count) {
                                     movie->processAudioBuffer(samples, count);
                                 });
            movie->newFrame(frame, seconds);
        }
        if (askForPhoto && !photoAsked_ && time + frameStep / 2 >= photoSeconds) {
            photoAsked_ = true;
            dispatch::sync(askForPhoto); // the request is served with this very picture
        }
    }

    std::int64_t frames() const { return frames_; }
    bool pastEnd() const { return pastEnd_; }
    bool photoAsked() const { return photoAsked_; }

    // Set before capture starts.
    MovieWriter *movie = nullptr;
    AudioTrackReader *sound = nullptr;
    double frameStep = 1.0 / 30.0;
    double endSeconds = 1e300;         // pictures from this time on are not wanted
    double photoSeconds = 0.0;         // the photograph's time
    std::function<void()> askForPhoto; // runs on the main thread

private:
    double start_ = 0.0; // delivery thread only
    std::atomic<std::int64_t> frames_{0};
    std::atomic<bool> pastEnd_{false};
    std::atomic<bool> photoAsked_{false};
};

// The default size of a live movie: the picture the camera is asked for, cropped as the chain
// crops it, shrunk to at most the pixels of 1920 x 1080 (even sides), which the encoder takes at
// 30 frames per second here. A bigger movie still runs in real time, with the pictures the
// encoder could not take left out.
cv::Size liveMovieSize(const StillCamera &camera, const CameraController &controller, bool square)
{
    constexpr double kMostLivePixels = 1920.0 * 1080.0;
    cv::Size picture = frameSizeFor(camera.captureSessionPreset());
    const int orientation = camera.outputImageOrientation();
    if (orientation == 1 || orientation == 2)
        picture = {picture.height, picture.width};
    if (square)
        picture = CropFilter::pixelRegion(controller.cropFilter()->cropRegion(), picture).size();
    const double scale = std::min(1.0, std::sqrt(kMostLivePixels / picture.area()));
    const auto even = [scale](int side) {
        return std::max(2, int(std::lround(side * scale / 2)) * 2);
    };
    return {even(picture.width), even(picture.height)};
}

// What the photograph completion received, from a worker thread.
struct PhotoResult {
    std::mutex mutex; // guards everything below
    bool arrived = false;
    std::optional<std::vector<std::uint8_t>> jpeg;
    std::optional<std::string> error;
};

} // namespace

int runNightVision(const std::vector<std::string> &args)
{
    std::string error;
    const std::optional<cli::Arguments> parsed = cli::Arguments::parse(
        args,
        {"--input", "--camera", "-o", "--seconds", "--exposure", "--saturation", "--zoom",
         "--sharpen", "--preset", "--interface", "--orientation", "--size", "--seed"},
        {"--synthetic", "--green", "--square", "--front", "--help", "-h"}, error);
    if (!parsed)
        return cli::fail(cli::kBadArguments, "nightvision: " + error);
    const cli::Arguments &a = *parsed;
    if (a.has("--help") || a.has("-h")) {
        std::fputs(kUsage, stdout);
        return cli::kOk;
    }
    if (!a.positional().empty())
        return cli::fail(cli::kBadArguments,
                         "nightvision: unexpected argument " + a.positional()[0]);
    const int inputs = int(a.has("--input")) + int(a.has("--camera")) + int(a.has("--synthetic"));
    if (inputs != 1)
        return cli::fail(cli::kBadArguments,
                         "nightvision: give exactly one of --input, --camera, --synthetic");
    const std::optional<std::string> output = a.value("-o");
    if (!output)
        return cli::fail(cli::kBadArguments, "nightvision: give -o PATH");
    const std::string extension = cli::lowerExtension(*output);
    const bool photo = extension == ".jpeg" || extension == ".jpg";
    if (!photo && extension != ".mov" && extension != ".mp4" && extension != ".m4v")
        return cli::fail(cli::kBadArguments,
                         "nightvision: -o wants a .jpeg or .jpg photograph or a .mov, .mp4 or "
                         ".m4v movie");
    const bool file = a.has("--input");
    double seconds = file ? (photo ? 0.0 : -1.0) : (photo ? 1.0 : 5.0);
    double exposure = 0.0, saturation = 1.0, zoom = 1.0, sharpness = 0.0, seed = 1;
    if ((a.has("--seconds") &&
         !a.number("--seconds", file ? 0.0 : 0.1, 24 * 3600, seconds, error)) ||
        !a.number("--exposure", -4, 4, exposure, error) ||
        !a.number("--saturation", 0, 4, saturation, error) ||
        !a.number("--zoom", 1, 8, zoom, error) || !a.number("--sharpen", -4, 4, sharpness, error) ||
        !a.number("--seed", 0, 1e15, seed, error))
        return cli::fail(cli::kBadArguments, "nightvision: " + error);
    int orientation = 1;
    if (const auto word = a.value("--orientation");
        word && !(orientation = deviceOrientation(*word)))
        return cli::fail(cli::kBadArguments, "nightvision: --orientation is portrait, "
                                             "upside-down, landscape-left or landscape-right, "
                                             "not " +
                                                 *word);
    std::optional<NVMode> preset;
    if (const auto word = a.value("--preset")) {
        if (!(preset = presetNamed(*word)))
            return cli::fail(cli::kBadArguments,
                             "nightvision: --preset is normal, high or max, not " + *word);
        if (file)
            return cli::fail(cli::kBadArguments,
                             "nightvision: --preset sets a camera's ISO and exposure time; a "
                             "file has none");
    }
    cv::Size size;
    if (const auto word = a.value("--size")) {
        const std::optional<cv::Size> named = sizeNamed(*word);
        if (!named)
            return cli::fail(cli::kBadArguments,
                             "nightvision: --size is WIDTHxHEIGHT, 2 to 8192 each, not " + *word);
        size = *named;
    }
    if (!cli::checkWritableTarget(*output, error))
        return cli::fail(cli::kUnwritableOutput, error);

    // The input, and the interface orientation that keeps its shape.
    std::unique_ptr<CameraSource> source;
    double frameRate = 30.0;
    int interfaceOrientation = 1; // portrait; 3 is landscape
    if (const auto input = a.value("--input")) {
        std::error_code ec;
        if (!fs::is_regular_file(*input, ec))
            return cli::fail(cli::kUnreadableInput, "cannot read " + *input + ": no such file");
        const cv::VideoCapture probe(*input, cv::CAP_FFMPEG);
        const double rate = probe.get(cv::CAP_PROP_FPS);
        if (std::isfinite(rate) && rate > 0.0 && rate <= 1000.0)
            frameRate = rate;
        if (probe.get(cv::CAP_PROP_FRAME_WIDTH) > probe.get(cv::CAP_PROP_FRAME_HEIGHT))
            interfaceOrientation = 3;
        source = makeVideoFileSource(*input, /*paced=*/false);
    } else if (const auto device = a.value("--camera")) {
        source = makeV4l2CameraSource(*device);
        interfaceOrientation = 3;
    } else {
        source = makeSyntheticCameraSource(std::uint64_t(seed));
    }
    if (const auto word = a.value("--interface")) {
        if (*word != "portrait" && *word != "landscape")
            return cli::fail(cli::kBadArguments,
                             "nightvision: --interface is portrait or landscape, not " + *word);
        interfaceOrientation = *word == "portrait" ? 1 : 3;
    }
    const bool batch = !source->isLive();
    const std::string inputName = source->name();
    const std::int64_t frameCount = source->frameCount();

    // The pipeline, set up as the camera screen does, then configured while capture is stopped.
    CameraController::Platform platform;
    platform.makeCameraSource = [&source] {
        return std::move(source);
    };
    CameraController controller(std::move(platform));
    controller.setDeviceOrientation(orientation);
    controller.setCameraOrientation(interfaceOrientation);
    RenderView view;
    controller.setupCamera(&view);
    StillCamera &camera = *controller.videoCamera();
    if (!camera.isRunning())
        return cli::fail(batch ? cli::kUnreadableInput : cli::kFailed,
                         "cannot read " + inputName + ": it gives no video frames");
    camera.stopCameraCapture();
    camera.setFrameRate(frameRate);
    if (a.has("--front"))
        controller.switchCamera();
    if (a.has("--green"))
        controller.applyGreenFilters(a.has("--square"));
    else if (a.has("--square"))
        controller.applyColorFilters(true);
    camera.stopCameraCapture();
    controller.exposureFilter()->setExposure(exposure);
    controller.saturationFilter()->setSaturation(saturation);
    controller.transformFilter()->setScale(zoom, zoom);
    controller.sharpenFilter()->setSharpness(sharpness);
    if (preset)
        controller.setNightVisionMode(*preset);
    FilterGroup &chain = *controller.nightVisionCameraFilterGroup();
    if (!photo && !batch && size.empty())
        size = liveMovieSize(camera, controller, a.has("--square"));

    ChainTap tap;
    tap.frameStep = 1.0 / frameRate;
    std::atomic<bool> inputFinished{false};
    camera.setInputFinishedHandler([&] { inputFinished = true; });

    // A photograph: asked for at its picture of a file, or after the wait on live input.
    PhotoResult result;
    const auto askForPhoto = [&] {
        controller.capturePhoto([&result](auto jpeg, auto failure) {
            std::lock_guard lock(result.mutex);
            result.jpeg = std::move(jpeg);
            result.error = std::move(failure);
            result.arrived = true;
        });
    };

    // A movie: written beside its final name, with the file's sound or the microphone's.
    std::shared_ptr<MovieWriter> movie;
    AudioTrackReader sound;
    const std::string temporary = cli::temporaryPathFor(*output);
    if (photo) {
        tap.photoSeconds = seconds;
        tap.askForPhoto = askForPhoto;
    } else {
        movie = std::make_shared<MovieWriter>(temporary, size);
        movie->setFillMode(view.fillMode());
        movie->setFrameRate(frameRate);
        movie->setLive(!batch);
        if (batch) {
            std::string why;
            if (sound.open(*a.value("--input"), why)) {
                movie->setAudioInput(sound.sampleRate(), sound.channels());
                tap.sound = &sound;
            } else {
                std::fprintf(stderr, "nocterra-cli: %s: the movie gets a silent track\n",
                             why.c_str());
            }
        } else {
            camera.setAudioEncodingTarget(movie); // the microphone, or a silent track
        }
        if (seconds > 0)
            tap.endSeconds = seconds;
        tap.movie = movie.get();
        if (!movie->startRecording(CameraController::recordingRotation(orientation)))
            return cli::fail(cli::kUnwritableOutput, "cannot write " + *output);
    }
    chain.addTarget(&tap);

    if (!camera.startCameraCapture())
        return cli::fail(batch ? cli::kUnreadableInput : cli::kFailed,
                         "cannot read " + inputName + ": it gives no video frames");

    cli::Progress progress(batch ? (photo ? std::llround(seconds * frameRate) + 1 : frameCount)
                                 : -1);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (batch)
            progress.update(tap.frames());
        bool done = false;
        if (photo) {
            std::lock_guard lock(result.mutex);
            done = result.arrived || (inputFinished && !tap.photoAsked());
        } else {
            done = inputFinished || tap.pastEnd();
        }
        if (done)
            QCoreApplication::quit();
    });
    ticker.start(20);
    QCoreApplication::exec();
    ticker.stop();
    camera.stopCameraCapture();
    chain.removeTarget(&tap);
    if (batch)
        progress.finish(tap.frames());
    if (tap.frames() == 0)
        return cli::fail(batch ? cli::kUnreadableInput : cli::kFailed,
                         "cannot read " + inputName + ": it gave no video frames");

    if (photo) {
        std::lock_guard lock(result.mutex);
        if (!result.arrived)
            return cli::fail(cli::kBadArguments, "nightvision: the input ends before " +
                                                     QString::number(seconds).toStdString() +
                                                     " s, where the photograph was to be taken");
        if (!result.jpeg)
            return cli::fail(cli::kFailed,
                             result.error.value_or("the photograph could not be made"));
        if (!cli::writeFileAtomically(*output, *result.jpeg, error))
            return cli::fail(cli::kUnwritableOutput, error);
    } else {
        camera.setAudioEncodingTarget(nullptr);
        if (!movie->finishRecording()) {
            std::error_code ec;
            fs::remove(temporary, ec);
            return cli::fail(cli::kFailed, "the movie could not be written");
        }
        if (!cli::commitTemporary(temporary, *output, error))
            return cli::fail(cli::kUnwritableOutput, error);
    }
    std::printf("%s\n", output->c_str());
    return cli::kOk;
}
