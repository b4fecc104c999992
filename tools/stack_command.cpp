// nocterra-cli stack: a low-light stack of a video file, a camera or the synthetic night scene:
// the frames averaged into one clean picture, brightened to a full exposure.
#include "commands.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "capture/camera_sources.h"
#include "cli.h"
#include "engine/night_stack.h"
#include "engine/video_camera.h"
#include "engine/video_camera_delegate.h"
#include "mediaio/deep_image_file.h"
#include "mediaio/image_file.h"
#include "platform/files.h"
#include "platform/stop_signals.h"

namespace fs = std::filesystem;

namespace {

// The defaults and ranges told here are repeated as plain numbers in runStack (10 s, seed 1, kappa
// 3 within 1 to 10, gain 1 to 16), so a change to one needs the same change in the other.
const char *const kUsage =
    "usage: nocterra-cli stack (--input FILE | --camera NAME | --synthetic) -o PATH [options]\n"
    "\n"
    "Averages the frames of a still, dim scene into one clean picture and brightens it to a\n"
    "full exposure: the noise falls with the square root of the number of frames.\n"
    "\n"
    "input (one of):\n"
    "  --input FILE        a video file, every frame used, as fast as it can be processed\n"
    "  --camera NAME       a camera (live): a name that nocterra-cli cameras lists, or a\n"
    "                      V4L2 device such as /dev/video0\n"
    "  --synthetic         the synthetic night scene (live)\n"
    "options:\n"
    "  -o PATH             the picture: .jpeg/.jpg (8-bit), .png or .tiff/.tif (16-bit)\n"
    "  --seconds N         stack length for live input (default 10)\n"
    "  --align             hand-held: register each frame against the first and move it onto\n"
    "                      it; frames that do not register are left out, and the edge not\n"
    "                      every frame covers is cut\n"
    "  --reject            leave out, pixel by pixel, samples far from the others (passing\n"
    "                      cars, planes): a sigma-clipped mean\n"
    "  --kappa K           with --reject: how far, in standard deviations (1 to 10, default 3)\n"
    "  --dark FILE         a frame taken with the lens covered (JPEG or PNG, the frames' size),\n"
    "                      subtracted from every frame\n"
    "  --gain G            brighten by G (1 to 16) instead of the gain the picture asks for\n"
    "  --seed N            scene seed for --synthetic (default 1)\n"
    "  --help              this text\n"
    "Ctrl-C (or SIGTERM) ends the stack early and keeps what was taken so far.\n"
    "exit codes: 0 done, 1 failed, 2 bad arguments, 3 unreadable input, 4 unwritable output,\n"
    "            130 (143) ended early by Ctrl-C (SIGTERM), the picture kept\n";

// Seconds on a clock that never steps back when the system time is set. Its zero point is
// arbitrary, so only the difference of two readings means anything.
double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Feeds the camera's frames to the stack. A file's frames are timed by its frame rate, a live
// camera's by the clock when they arrive.
class StackDriver final : public VideoCameraDelegate {
public:
    // A `fileFrameRate` of 0 selects timing by the clock. The stack is held by reference and must
    // outlive the driver.
    StackDriver(NightStack &stack, double fileFrameRate) : stack_(stack), frameRate_(fileFrameRate)
    {
    }

    // Runs on the delivery thread.
    void processImage(cv::Mat &image) override
    {
        // The count before this frame serves as its index, so the first frame of a file lies at 0
        // s; at 25 frames per second, index 50 lies at 2.0 s.
        const std::int64_t index = delivered_;
        const double seconds = frameRate_ > 0 ? double(index) / frameRate_ : monotonicSeconds();
        stack_.addFrame(image, seconds);
        // Raised only once addFrame has returned, so a count above zero tells the main thread that
        // a frame has been through the stack. Frames the stack turned down count as well, which is
        // why runStack also asks for frameCount().
        ++delivered_;
    }

    // Runs on the delivery thread.
    void inputFinished() override { finished_ = true; }

    std::int64_t delivered() const { return delivered_; }
    bool finished() const { return finished_; }

private:
    NightStack &stack_;
    const double frameRate_;
    // Written on the delivery thread while the timer in runStack reads them on the main thread,
    // hence atomic.
    std::atomic<std::int64_t> delivered_{0};
    std::atomic<bool> finished_{false};
};

// The choice fixes the sample depth too: runStack asks the stack for 8-bit pixels for `jpeg` and
// 16-bit for the other two.
enum class Output { jpeg, png, tiff };

// Picks the format from the extension, dot included; nullopt for any other ending, which runStack
// refuses before it opens the input.
std::optional<Output> outputFor(const std::string &path)
{
    const std::string extension = cli::lowerExtension(path);
    if (extension == ".jpeg" || extension == ".jpg")
        return Output::jpeg;
    if (extension == ".png")
        return Output::png;
    if (extension == ".tiff" || extension == ".tif")
        return Output::tiff;
    return std::nullopt;
}

// Writes `picture` (8-bit for a JPEG, 16-bit otherwise) to `path`, never leaving a partial file
// under its name.
bool writePicture(const std::string &path, Output output, const NightStack::Picture &picture,
                  std::string &error)
{
    if (output == Output::jpeg) {
        // The JPEG is encoded whole in memory first, so a failed encoding returns before the
        // target is touched.
        const std::optional<std::vector<std::uint8_t>> jpeg = jpegData(Image(picture.pixels), 1.0);
        if (!jpeg) {
            error = "cannot encode " + path + " as JPEG";
            return false;
        }
        std::error_code ec;
        if (!files::replace(path, *jpeg, ec)) {
            error = "cannot write " + path + ": " + ec.message();
            return false;
        }
        return true;
    }
    // PNG and TIFF are written straight to a file, so they go under a temporary name and take the
    // real one only when complete.
    const std::string temporary = cli::temporaryPathFor(path);
    const deepimage::Format format =
        output == Output::png ? deepimage::Format::png : deepimage::Format::tiff;
    if (!deepimage::write(temporary, picture.pixels, format, error)) {
        // Told with the name the user gave.
        const std::string prefix = "cannot write " + temporary + ": ";
        // For example "cannot write TEMP: disk full" becomes "cannot write PATH: disk full". A
        // message without that prefix is passed on as it is.
        if (error.compare(0, prefix.size(), prefix) == 0)
            error = "cannot write " + path + ": " + error.substr(prefix.size());
        return false;
    }
    return cli::commitTemporary(temporary, path, error);
}

} // namespace

// Checks all arguments first, then opens the input, then runs the event loop while frames reach
// the stack on the delivery thread. A timer on the main thread decides when to end, and only after
// the loop is the picture taken from the stack and written. Returns the process exit code.
int runStack(const std::vector<std::string> &args)
{
    int ended = cli::kOk;
    const std::optional<cli::Arguments> parsed = cli::parseInputCommand(
        "stack", args,
        {"--input", "--camera", "--seconds", "--seed", "--kappa", "--dark", "--gain", "-o"},
        {"--synthetic", "--align", "--reject"}, kUsage, ended);
    if (!parsed)
        return ended;
    const cli::Arguments &a = *parsed;
    std::string error;
    double seconds = 10, seed = 1, kappa = 3, gainValue = 1;
    if (!a.number("--seconds", 0.1, 24 * 3600, seconds, error) ||
        !a.number("--seed", 0, 1e15, seed, error) || !a.number("--kappa", 1, 10, kappa, error) ||
        !a.number("--gain", 1, 16, gainValue, error))
        return cli::fail(cli::kBadArguments, "stack: " + error);
    if (a.has("--kappa") && !a.has("--reject"))
        return cli::fail(cli::kBadArguments, "stack: --kappa goes with --reject");
    // Kept apart from `gainValue`, whose 1 is only a starting value: an empty gain leaves the
    // choice to the picture, while an explicit --gain 1 means no brightening.
    const std::optional<double> gain =
        a.has("--gain") ? std::optional<double>(gainValue) : std::nullopt;
    const std::optional<std::string> outputPath = a.value("-o");
    if (!outputPath)
        return cli::fail(cli::kBadArguments, "stack: give -o PATH");
    const std::optional<Output> output = outputFor(*outputPath);
    if (!output)
        return cli::fail(cli::kBadArguments,
                         "stack: -o wants a .jpeg, .jpg, .png, .tiff or .tif path");
    // Tested before any frame is taken, so a bad path fails at once and not after a long exposure.
    if (!cli::checkWritableTarget(*outputPath, error))
        return cli::fail(cli::kUnwritableOutput, error);

    NightStack::Settings settings;
    settings.align = a.has("--align");
    settings.reject = a.has("--reject");
    settings.kappa = float(kappa);
    if (const auto dark = a.value("--dark")) {
        std::error_code ec;
        if (!fs::is_regular_file(*dark, ec))
            return cli::fail(cli::kUnreadableInput, "cannot read " + *dark + ": no such file");
        const Image picture = imageFromFile(*dark);
        if (picture.isNull())
            return cli::fail(cli::kUnreadableInput,
                             "cannot read " + *dark + ": not a JPEG or PNG picture");
        settings.dark = picture.pixels();
    }

    // The input, as longexp takes it: the synthetic scene filmed portrait, as by a phone held
    // upright.
    std::unique_ptr<CameraSource> source;
    if (const auto input = a.value("--input")) {
        std::error_code ec;
        if (!fs::is_regular_file(*input, ec))
            return cli::fail(cli::kUnreadableInput, "cannot read " + *input + ": no such file");
        source = makeVideoFileSource(*input, /*paced=*/false);
    } else if (const auto device = a.value("--camera")) {
        cli::decideCameraAccess();
        source = makeNamedCameraSource(*device);
    } else {
        // The seed was read as a double. Its upper limit of 1e15 is below 2^53, so whole numbers
        // arrive exactly; a fraction is cut off.
        source = makeSyntheticCameraSource(std::uint64_t(seed));
    }
    // Read before `source` is moved into the camera below, after which the pointer is null. It
    // also sets the thread count: 6 hardware threads give 3, 16 are held to 4, and an unknown
    // count, reported as 0, is raised to 1.
    const bool batch = !source->isLive();
    const std::string inputName = source->name();
    // A file is read as fast as the stack takes it: the averaging gets the cores the decoder
    // leaves; live, two, as the camera screen has.
    settings.threads = batch ? int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u)) : 2;
    // A file that states no rate is taken as 30 frames per second, which keeps the rate above zero
    // and so keeps files off clock timing, meaningless when they are read unpaced.
    const double fileRate = batch && source->frameRate() > 0 ? source->frameRate() : 30.0;

    // The order of these three matters: locals are destroyed in reverse, so the camera goes before
    // the driver and the stack it feeds.
    NightStack stack(settings);
    StackDriver driver(stack, batch ? fileRate : 0.0);
    VideoCamera camera(nullptr, std::move(source));
    camera.setVideoOrientation(InterfaceOrientation::portrait);
    camera.setDelegate(&driver);
    if (!camera.start())
        return cli::fail(batch ? cli::kUnreadableInput : cli::kFailed,
                         "cannot read " + inputName + ": it gives no video frames");

    // Live input: the stack lasts `seconds` from its first frame. A stop signal ends any stack
    // at once, keeping what was taken.
    bool inputDone = false;
    // Negative until a tick has seen the first frame.
    double firstFrameAt = -1;
    // Sets the flag only; the next tick of `check` closes the progress line and leaves the event
    // loop.
    const StopSignals stopSignals([&](int) {
        camera.stop();
        inputDone = true;
    });
    cli::Progress progress(batch ? camera.source().frameCount() : -1);
    const auto check = [&] {
        if (!inputDone) {
            if (batch) {
                // Either sign is enough, so a reader that stops without reporting the end cannot
                // leave the loop waiting.
                inputDone = driver.finished() || !camera.running();
            } else if (!camera.running()) {
                inputDone = true; // the camera went away: what was gathered is kept
            } else if (driver.delivered() > 0) {
                const double now = monotonicSeconds();
                // The moment a tick first notices a frame, not the frame's own arrival. With 10
                // seconds asked and a first sighting at 100.0, the first tick at or after 110.0
                // ends the stack.
                if (firstFrameAt < 0)
                    firstFrameAt = now;
                if (now - firstFrameAt >= seconds) {
                    camera.stop();
                    inputDone = true;
                }
            }
        }
        // A separate test, not an else, so the tick that finds the end also acts on it.
        if (inputDone) {
            progress.finish(driver.delivered());
            QCoreApplication::quit();
        } else {
            progress.update(driver.delivered());
        }
    };
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, check);
    ticker.start(20);
    QCoreApplication::exec();
    ticker.stop();
    // Needed where the file ran out or the camera went away, since neither path has called stop.
    // After a signal or the time limit it is a second call.
    camera.stop();
    if (const std::int64_t lost = camera.source().lostFrames(); lost > 0)
        std::fprintf(stderr, "nocterra-cli: %lld frames of %s could not be decoded\n",
                     static_cast<long long>(lost), inputName.c_str());

    // Two cases: frames came but none was accepted, which is a plain failure, or none came at all,
    // which for a file counts as unreadable input. A signal before the first frame also ends here,
    // with no picture written.
    if (stack.frameCount() == 0) {
        const std::string why = camera.source().failure();
        if (driver.delivered() > 0)
            return cli::fail(cli::kFailed, "no frame of " + inputName + " could be stacked");
        return cli::fail(batch ? cli::kUnreadableInput : cli::kFailed,
                         "cannot read " + inputName + ": it gave no video frames" +
                             (why.empty() ? "" : " (" + why + ")"));
    }
    // The depth must match what writePicture expects for this format.
    const NightStack::Picture facts = stack.picture(*output == Output::jpeg ? CV_8U : CV_16U, gain);
    if (!writePicture(*outputPath, *output, facts, error))
        return cli::fail(cli::kUnwritableOutput, error);
    // The summary goes to stderr so that stdout carries nothing but the path, ready for a script
    // to read.
    std::fprintf(stderr,
                 "nocterra-cli: stacked %lld frames (%lld did not register) over %.1f s, "
                 "%dx%d, gain %.2f\n",
                 static_cast<long long>(facts.frames), static_cast<long long>(stack.refusedCount()),
                 facts.seconds, facts.pixels.cols, facts.pixels.rows, facts.gain);
    std::printf("%s\n", outputPath->c_str());
    // Asked only after the picture is written, so a signal's exit code also says that the picture
    // was kept.
    return stopSignals.received() ? stopSignals.exitCode() : cli::kOk;
}
