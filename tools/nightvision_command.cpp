// nocterra-cli nightvision: the night-vision chain on a video file, a camera or the synthetic
// night scene, kept as a photograph or a movie, through the pipeline the camera screen drives.
#include "commands.h"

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

#include "capture/camera_sources.h"
#include "capture/session_preset.h"
#include "cli.h"
#include "filters/exposure_filter.h"
#include "filters/filter_group.h"
#include "filters/image_consumer.h"
#include "filters/movie_writer.h"
#include "filters/render_view.h"
#include "filters/saturation_filter.h"
#include "filters/sharpen_filter.h"
#include "filters/still_camera.h"
#include "filters/transform_filter.h"
#include "mediaio/audio_track_reader.h"
#include "nightcam/camera_controller.h"
#include "platform/device.h"
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/stop_signals.h"

namespace fs = std::filesystem;

namespace {

const char *const kUsage =
    "usage: nocterra-cli nightvision (--input FILE | --camera NAME | --synthetic) -o PATH "
    "[options]\n"
    "\n"
    "Runs the night-vision chain (sharpen, zoom, saturation, exposure; green rendering adds a\n"
    "green monochrome tint and gamma in front, the square mode a square crop) and keeps the\n"
    "result as a photograph (.jpeg, .jpg) or a movie with sound (.mov, .mp4, .m4v).\n"
    "\n"
    "input (one of):\n"
    "  --input FILE        a video file, every frame used, as fast as it can be processed;\n"
    "                      a movie keeps the file's sound\n"
    "  --camera NAME       a camera (live; sound from the microphone): a name that\n"
    "                      nocterra-cli cameras lists, or a V4L2 device such as /dev/video0\n"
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
    "  --interface I       portrait | landscape: the shape the synthetic scene is filmed in\n"
    "                      (default portrait, as a phone held upright films); a camera or a\n"
    "                      file gives its own pictures, kept whole\n"
    "  --orientation O     how the device is held: portrait | upside-down | landscape-left |\n"
    "                      landscape-right (default portrait); turns the photograph upright\n"
    "                      and sets the movie's rotation\n"
    "  --size WxH          the movie's size in pixels (default: the picture's own; for live\n"
    "                      input at most as many pixels as 1920x1080, which this machine\n"
    "                      encodes at 30 frames/s as it films; a bigger live movie keeps its\n"
    "                      length but shows fewer pictures)\n"
    "  --seed N            scene seed for --synthetic (default 1)\n"
    "  --help              this text\n"
    "Ctrl-C (or SIGTERM) ends a movie early and keeps what was recorded.\n"
    "exit codes: 0 done, 1 failed, 2 bad arguments, 3 unreadable input, 4 unwritable output,\n"
    "            130 (143) a movie ended early by Ctrl-C (SIGTERM), kept\n";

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

// What the photograph completion received, from a worker thread.
struct PhotoResult {
    std::mutex mutex; // guards everything below
    bool arrived = false;
    std::optional<std::vector<std::uint8_t>> jpeg;
    std::optional<std::string> error;
};

// The command line, read and checked.
struct Options {
    std::string output;
    bool photo = false;
    std::optional<std::string> input;  // a video file
    std::optional<std::string> camera; // a PipeWire camera's name or a V4L2 device
    double seconds = 0.0;              // see kUsage; negative: the whole file
    double exposure = 0.0, saturation = 1.0, zoom = 1.0, sharpness = 0.0, seed = 1;
    DeviceOrientation orientation = DeviceOrientation::portrait; // how the device is held
    std::optional<std::string> interface;
    std::optional<NVMode> preset;
    cv::Size size; // of the movie; empty: chosen from the input
    bool green = false, square = false, front = false;
};

// Reads `args` into `options`. An exit code when the command ends here (help, bad arguments,
// an unwritable output).
std::optional<int> parseOptions(const std::vector<std::string> &args, Options &options)
{
    int ended = cli::kOk;
    const std::optional<cli::Arguments> parsed = cli::parseInputCommand(
        "nightvision", args,
        {"--input", "--camera", "-o", "--seconds", "--exposure", "--saturation", "--zoom",
         "--sharpen", "--preset", "--interface", "--orientation", "--size", "--seed"},
        {"--synthetic", "--green", "--square", "--front"}, kUsage, ended);
    if (!parsed)
        return ended;
    const cli::Arguments &a = *parsed;
    std::string error;
    const std::optional<std::string> output = a.value("-o");
    if (!output)
        return cli::fail(cli::kBadArguments, "nightvision: give -o PATH");
    options.output = *output;
    const std::string extension = cli::lowerExtension(*output);
    options.photo = extension == ".jpeg" || extension == ".jpg";
    if (!options.photo && extension != ".mov" && extension != ".mp4" && extension != ".m4v")
        return cli::fail(cli::kBadArguments,
                         "nightvision: -o wants a .jpeg or .jpg photograph or a .mov, .mp4 or "
                         ".m4v movie");
    options.input = a.value("--input");
    options.camera = a.value("--camera");
    const bool file = options.input.has_value();
    options.seconds = file ? (options.photo ? 0.0 : -1.0) : (options.photo ? 1.0 : 5.0);
    if ((a.has("--seconds") &&
         !a.number("--seconds", file ? 0.0 : 0.1, 24 * 3600, options.seconds, error)) ||
        !a.number("--exposure", -4, 4, options.exposure, error) ||
        !a.number("--saturation", 0, 4, options.saturation, error) ||
        !a.number("--zoom", 1, 8, options.zoom, error) ||
        !a.number("--sharpen", -4, 4, options.sharpness, error) ||
        !a.number("--seed", 0, 1e15, options.seed, error))
        return cli::fail(cli::kBadArguments, "nightvision: " + error);
    if (const auto word = a.value("--orientation")) {
        const std::optional<DeviceOrientation> named = cli::deviceOrientationNamed(*word);
        if (!named)
            return cli::fail(cli::kBadArguments, "nightvision: --orientation is portrait, "
                                                 "upside-down, landscape-left or "
                                                 "landscape-right, not " +
                                                     *word);
        options.orientation = *named;
    }
    if (const auto word = a.value("--preset")) {
        if (!(options.preset = presetNamed(*word)))
            return cli::fail(cli::kBadArguments,
                             "nightvision: --preset is normal, high or max, not " + *word);
        if (file)
            return cli::fail(cli::kBadArguments,
                             "nightvision: --preset sets a camera's ISO and exposure time; a "
                             "file has none");
    }
    if (const auto word = a.value("--size")) {
        const std::optional<cv::Size> named = sizeNamed(*word);
        if (!named)
            return cli::fail(cli::kBadArguments,
                             "nightvision: --size is WIDTHxHEIGHT, 2 to 8192 each, not " + *word);
        options.size = *named;
    }
    if ((options.interface = a.value("--interface")) && *options.interface != "portrait" &&
        *options.interface != "landscape")
        return cli::fail(cli::kBadArguments,
                         "nightvision: --interface is portrait or landscape, not " +
                             *options.interface);
    if (options.interface && !a.has("--synthetic"))
        return cli::fail(cli::kBadArguments,
                         "nightvision: --interface shapes the synthetic scene only; a camera or "
                         "a file gives its own pictures, kept whole");
    options.green = a.has("--green");
    options.square = a.has("--square");
    options.front = a.has("--front");
    if (!cli::checkWritableTarget(*output, error))
        return cli::fail(cli::kUnwritableOutput, error);
    return std::nullopt;
}

// The camera source, and the interface orientation the synthetic scene is filmed in.
struct Input {
    std::unique_ptr<CameraSource> source;
    double frameRate = 30.0;
    InterfaceOrientation interfaceOrientation = InterfaceOrientation::portrait;
};

// Opens the input the options name. An exit code when it cannot be read.
std::optional<int> openInput(const Options &options, Input &input)
{
    if (options.input) {
        std::string error;
        if (!cli::checkReadableInput(*options.input, error))
            return cli::fail(cli::kUnreadableInput, error);
        input.source = makeVideoFileSource(*options.input, /*paced=*/false);
        // A movie of it, at its own size, could not be made: refused before anything is written.
        if (!options.photo && options.size.empty() &&
            !cli::checkVideoInputSize(*options.input, input.source->frameSize(), error))
            return cli::fail(cli::kUnreadableInput, error);
        // A file that cannot be read keeps the defaults; the source says why when it starts.
        const double rate = input.source->frameRate();
        if (std::isfinite(rate) && rate > 0.0 && rate <= 1000.0)
            input.frameRate = rate;
    } else if (options.camera) {
        cli::decideCameraAccess();
        input.source = makeNamedCameraSource(*options.camera);
    } else {
        input.source = makeSyntheticCameraSource(std::uint64_t(options.seed));
        if (options.interface == "landscape")
            input.interfaceOrientation = InterfaceOrientation::landscapeRight;
    }
    return std::nullopt;
}

// Sets the chain up as the options say, while capture is stopped.
void configureChain(CameraController &controller, StillCamera &camera, const Options &options,
                    double frameRate)
{
    camera.stopCameraCapture();
    camera.setFrameRate(frameRate);
    if (options.front)
        controller.switchCamera();
    if (options.green)
        controller.applyGreenFilters(options.square);
    else if (options.square)
        controller.applyColorFilters(true);
    camera.stopCameraCapture();
    controller.exposureFilter()->setExposure(options.exposure);
    controller.saturationFilter()->setSaturation(options.saturation);
    controller.transformFilter()->setScale(options.zoom, options.zoom);
    controller.sharpenFilter()->setSharpness(options.sharpness);
    if (options.preset)
        controller.setNightVisionMode(*options.preset);
}

// What the run makes: a photograph, or a movie written beside its final name with the file's
// sound or the microphone's.
struct Capture {
    PhotoResult result;
    std::shared_ptr<MovieWriter> movie;
    AudioTrackReader sound;
    std::string temporary;
};

// Readies the photograph's request or the movie on `tap`. An exit code when the movie cannot be
// written.
std::optional<int> prepareCapture(const Options &options, CameraController &controller,
                                  StillCamera &camera, const RenderView &view, bool batch,
                                  double frameRate, ChainTap &tap, Capture &capture)
{
    tap.frameStep = 1.0 / frameRate;
    if (options.photo) {
        // Asked for at its picture of a file, or after the wait on live input.
        tap.photoSeconds = options.seconds;
        tap.askForPhoto = [&controller, &result = capture.result] {
            controller.capturePhoto([&result](auto jpeg, auto failure) {
                std::lock_guard lock(result.mutex);
                result.jpeg = std::move(jpeg);
                result.error = std::move(failure);
                result.arrived = true;
            });
        };
        return std::nullopt;
    }
    capture.temporary = cli::temporaryPathFor(options.output);
    // Without --size the movie has the picture's own size; a live one is shrunk whole to what
    // the encoder takes as the camera films.
    auto movie = std::make_shared<MovieWriter>(capture.temporary, options.size);
    if (!batch)
        movie->setMostPixels(MovieWriter::kLiveMostPixels);
    movie->setFillMode(view.fillMode());
    movie->setFrameRate(frameRate);
    movie->setLive(!batch);
    if (batch) {
        std::string why;
        if (capture.sound.open(*options.input, why)) {
            movie->setAudioInput(capture.sound.sampleRate(), capture.sound.channels());
            tap.sound = &capture.sound;
        } else {
            std::fprintf(stderr, "nocterra-cli: %s: the movie gets a silent track\n",
                         why.c_str());
        }
    } else {
        camera.setAudioEncodingTarget(movie); // the microphone, or a silent track
    }
    if (options.seconds > 0)
        tap.endSeconds = options.seconds;
    tap.movie = movie.get();
    capture.movie = movie;
    if (!movie->startRecording(CameraController::recordingRotation(options.orientation)))
        return cli::fail(cli::kUnwritableOutput, "cannot write " + options.output);
    return std::nullopt;
}

// Runs the event loop until the photograph arrived, the movie reached its end or the input
// ended, drawing the progress of a file.
void runUntilDone(const Options &options, const ChainTap &tap, Capture &capture,
                  const StillCamera &camera, const std::atomic<bool> &inputFinished,
                  cli::Progress *progress)
{
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (progress)
            progress->update(tap.frames());
        // A camera that stopped delivering (unplugged, not there) ends the input too.
        const bool ended = inputFinished || (camera.isLive() && !camera.isRunning());
        bool done = false;
        if (options.photo) {
            std::lock_guard lock(capture.result.mutex);
            done = capture.result.arrived || (ended && !tap.photoAsked());
        } else {
            done = ended || tap.pastEnd() || !capture.movie->isRecording(); // a full disk
        }
        if (done)
            QCoreApplication::quit();
    });
    ticker.start(20);
    QCoreApplication::exec();
}

// Writes the photograph, or finishes the movie, under the output's name.
int deliver(const Options &options, StillCamera &camera, Capture &capture)
{
    std::string error;
    if (options.photo) {
        std::lock_guard lock(capture.result.mutex);
        if (!capture.result.arrived)
            return cli::fail(cli::kBadArguments, "nightvision: the input ends before " +
                                                     QString::number(options.seconds).toStdString() +
                                                     " s, where the photograph was to be taken");
        if (!capture.result.jpeg)
            return cli::fail(cli::kFailed,
                             capture.result.error.value_or("the photograph could not be made"));
        std::error_code ec;
        if (!files::replace(options.output, *capture.result.jpeg, ec))
            return cli::fail(cli::kUnwritableOutput,
                             "cannot write " + options.output + ": " + ec.message());
    } else {
        camera.setAudioEncodingTarget(nullptr);
        const bool kept = capture.movie->finishRecording();
        // A full disk, say: what the file holds is still delivered.
        const std::string problem = capture.movie->failureSentence();
        if (!kept) {
            std::error_code ec;
            fs::remove(capture.temporary, ec);
            return problem.empty() ? cli::fail(cli::kFailed, "the movie could not be written")
                                   : cli::fail(cli::kUnwritableOutput, problem);
        }
        if (!cli::commitTemporary(capture.temporary, options.output, error))
            return cli::fail(cli::kUnwritableOutput, error);
        if (!problem.empty()) {
            std::printf("%s\n", options.output.c_str());
            return cli::fail(cli::kUnwritableOutput, problem);
        }
    }
    std::printf("%s\n", options.output.c_str());
    return cli::kOk;
}

} // namespace

int runNightVision(const std::vector<std::string> &args)
{
    Options options;
    if (const std::optional<int> exit = parseOptions(args, options))
        return *exit;
    Input input;
    if (const std::optional<int> exit = openInput(options, input))
        return *exit;
    const bool batch = !input.source->isLive();
    const std::string inputName = input.source->name();
    const std::int64_t frameCount = input.source->frameCount();
    CameraSource *source = input.source.get(); // the pipeline's camera owns it from here on
    const auto noFrames = [&, source](const char *verb) {
        const std::string why = source->failure();
        return cli::fail(batch ? cli::kUnreadableInput : cli::kFailed,
                         "cannot read " + inputName + ": it " + verb + " no video frames" +
                             (why.empty() ? "" : " (" + why + ")"));
    };

    // The pipeline, set up as the camera screen does, then configured while capture is stopped.
    // The device is held as --orientation says, whatever a sensor reports.
    Device held(/*readSensor=*/false);
    held.setOrientationOverride(options.orientation);
    CameraController::Platform platform;
    platform.makeCameraSource = [&input] {
        return std::move(input.source);
    };
    platform.device = &held;
    CameraController controller(std::move(platform));
    controller.setCameraOrientation(input.interfaceOrientation);
    RenderView view;
    if (!controller.setupCamera(&view))
        return noFrames("gives");
    StillCamera &camera = *controller.videoCamera();
    configureChain(controller, camera, options, input.frameRate);
    FilterGroup &chain = *controller.nightVisionCameraFilterGroup();

    ChainTap tap;
    std::atomic<bool> inputFinished{false};
    camera.setInputFinishedHandler([&] { inputFinished = true; });
    Capture capture;
    if (const std::optional<int> exit = prepareCapture(options, controller, camera, view, batch,
                                                       input.frameRate, tap, capture))
        return *exit;
    chain.addTarget(&tap);
    if (!camera.startCameraCapture())
        return noFrames("gives");

    // Ctrl-C or SIGTERM ends a movie as the end of its input does: what was recorded is kept.
    // A photograph is written whole at the end or not at all; its signals keep their default.
    std::optional<StopSignals> stopSignals;
    if (!options.photo)
        stopSignals.emplace([](int) { QCoreApplication::quit(); });
    std::optional<cli::Progress> progress;
    if (batch)
        progress.emplace(options.photo ? std::llround(options.seconds * input.frameRate) + 1
                                       : frameCount);
    runUntilDone(options, tap, capture, camera, inputFinished, progress ? &*progress : nullptr);
    camera.stopCameraCapture();
    chain.removeTarget(&tap);
    if (progress)
        progress->finish(tap.frames());
    if (const std::int64_t lost = camera.source().lostFrames(); lost > 0)
        std::fprintf(stderr, "nocterra-cli: %lld frames of %s could not be decoded: %lld used\n",
                     static_cast<long long>(lost), inputName.c_str(),
                     static_cast<long long>(tap.frames()));
    if (tap.frames() == 0)
        return noFrames("gave");
    const int code = deliver(options, camera, capture);
    return code == cli::kOk && stopSignals && stopSignals->received() ? stopSignals->exitCode()
                                                                        : code;
}
