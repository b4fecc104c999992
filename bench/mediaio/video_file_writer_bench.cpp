#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "mediaio/video_file_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

const cv::Size kFullHd(1920, 1080);
const char *const kPresets[] = {"ultrafast", "superfast"};

// Processor time of the whole process (all threads), in seconds.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + t.tv_usec / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
constexpr int kDistinctFrames = 8;

// Night-camera-like frames: a dark gradient, a light moving across, and sensor noise.
const std::vector<cv::Mat> &nightFrames()
{
    static const std::vector<cv::Mat> frames = [] {
        std::vector<cv::Mat> made;
        cv::RNG rng(7);
        for (int i = 0; i < kDistinctFrames; ++i) {
            cv::Mat frame(kFullHd, CV_8UC4);
            for (int y = 0; y < frame.rows; ++y)
                frame.row(y).setTo(cv::Scalar(10 + y / 40, 12 + y / 36, 8 + y / 50, 255));
            cv::circle(frame, {300 + i * 40, 500}, 80, cv::Scalar(120, 200, 230, 255), -1,
                       cv::LINE_AA);
            cv::Mat noise(kFullHd, CV_8UC4);
            rng.fill(noise, cv::RNG::NORMAL, 0, 6);
            cv::add(frame, noise, frame);
            made.push_back(frame);
        }
        return made;
    }();
    return frames;
}

VideoFileWriter::Options fullHdOptions(const char *preset, bool dropWhenBusy)
{
    VideoFileWriter::Options options;
    options.frameSize = kFullHd;
    options.x264Preset = preset;
    options.dropWhenBusy = dropWhenBusy;
    return options;
}

// Stands in for the rest of the app on the other core: a blend of two 1080p frames every frame
// interval, about what the long-exposure step costs.
class AppLoad {
public:
    explicit AppLoad(bool on)
    {
        if (!on)
            return;
        thread_ = std::thread([this] {
            cv::Mat accumulator = nightFrames()[0].clone();
            auto next = Clock::now();
            for (int i = 0; !stop_; ++i) {
                cv::addWeighted(accumulator, 1.0, nightFrames()[std::size_t(i) % kDistinctFrames],
                                0.05, 0, accumulator);
                next += std::chrono::microseconds(33333);
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~AppLoad()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// write() as a live camera calls it: one 1080p frame every 1/30 s while the encoder runs.
// Time is the cost of each write() call, "accepted ms" that of the calls that took their frame
// (a dropped frame costs next to nothing); "dropped" is the share of frames the encoder could not
// take. Args: preset, app load on the other core.
void BM_WriteLive30fps(benchmark::State &state)
{
    const char *preset = kPresets[state.range(0)];
    state.SetLabel(std::string(preset) + (state.range(1) ? " with app load" : ""));
    QTemporaryDir dir;
    VideoFileWriter writer;
    if (!writer.open(dir.filePath("live.m4v").toStdString(), fullHdOptions(preset, true))) {
        state.SkipWithError("cannot open the file");
        return;
    }
    AppLoad load(state.range(1) != 0);
    std::int64_t frames = 0;
    std::int64_t dropped = 0;
    double acceptedSeconds = 0;
    auto next = Clock::now();
    for (auto _ : state) {
        std::this_thread::sleep_until(next);
        next += std::chrono::microseconds(33333);
        const auto start = Clock::now();
        const bool accepted = writer.write(nightFrames()[std::size_t(frames) % kDistinctFrames]);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        ++frames;
        dropped += !accepted;
        acceptedSeconds += accepted ? seconds : 0;
    }
    writer.finish();
    state.counters["dropped"] = double(dropped) / double(std::max<std::int64_t>(frames, 1));
    state.counters["accepted ms"] =
        1000 * acceptedSeconds / double(std::max<std::int64_t>(frames - dropped, 1));
}
BENCHMARK(BM_WriteLive30fps)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(150)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Encoding as fast as it goes: 120 1080p frames, blocking writes, until the file is finished.
// "cores at 30/s" is the processor time of the process (encoder threads, conversion and the
// stand-in load, if on) per frame, times 30: the share of the machine a live recording takes,
// which a busy machine does not distort the way it does the frame rate. Args: preset, app load.
void BM_EncodeThroughput(benchmark::State &state)
{
    const char *preset = kPresets[state.range(0)];
    state.SetLabel(std::string(preset) + (state.range(1) ? " with app load" : ""));
    QTemporaryDir dir;
    const std::string path = dir.filePath("batch.m4v").toStdString();
    constexpr int kFrames = 120;
    nightFrames();
    AppLoad load(state.range(1) != 0);
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        VideoFileWriter writer;
        if (!writer.open(path, fullHdOptions(preset, false))) {
            state.SkipWithError("cannot open the file");
            return;
        }
        for (int i = 0; i < kFrames; ++i)
            writer.write(nightFrames()[std::size_t(i) % kDistinctFrames]);
        writer.finish();
    }
    const double frames = double(kFrames) * double(state.iterations());
    state.counters["cores at 30/s"] = (processCpuSeconds() - cpuStart) / frames * 30;
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeThroughput)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
