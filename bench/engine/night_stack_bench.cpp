// The low-light stack per 1080p frame: the whole step (dark frame, hot pixels, alignment, the
// mean) on one core and live on two, and its pieces against their plain references. Times are
// wall-clock milliseconds per frame; the frame budget at 30 frames/s is 33 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/frame_aligner.h"
#include "engine/night_stack.h"
#include "engine/stack_kernels.h"

namespace {

// Times low-light stacking of 1080p frames, from the whole step down to its separate kernels, on
// one small set of synthetic pictures that the benchmarks share. The set is made on first use,
// ahead of the timed loops, so its cost is in no result. Each benchmark prepares its stack,
// aligner or kernel state first and leaves only the work under test in the loop. OpenCV's thread
// count belongs to the whole process, so each benchmark sets it on entry and hands the default
// back at the end.
const cv::Size kFrame(1920, 1080);

// A dim textured scene filmed hand-held: frames shifted by up to 24 pixels (and one in four
// turned by a third of a degree), with noise of 15 levels. Made once.
const std::vector<cv::Mat> &shakenFrames()
{
    static const std::vector<cv::Mat> frames = [] {
        // The fixed seed gives every run of the program the same pictures, so times from different
        // runs can be compared.
        cv::RNG rng(3);
        cv::Mat scene(kFrame + cv::Size(96, 96), CV_8UC3, cv::Scalar(20, 22, 25));
        for (int i = 0; i < 6000; ++i) {
            const cv::Point centre(rng.uniform(0, scene.cols), rng.uniform(0, scene.rows));
            const cv::Scalar colour(rng.uniform(30, 200), rng.uniform(30, 200),
                                    rng.uniform(30, 200));
            cv::circle(scene, centre, rng.uniform(2, 14), colour, cv::FILLED, cv::LINE_AA);
        }
        cv::GaussianBlur(scene, scene, cv::Size(), 0.8);
        std::vector<cv::Mat> made;
        for (int i = 0; i < 8; ++i) {
            // Frame 0 is neither shifted nor turned, and the aligner benchmarks register it first.
            // The turn below falls on frames 3 and 7 only, so frame 1, which several benchmarks
            // use alone, is shifted but not turned.
            const double dx = i == 0 ? 0 : rng.uniform(-24.0, 24.0);
            const double dy = i == 0 ? 0 : rng.uniform(-24.0, 24.0);
            const double turn = i % 4 == 3 ? 0.33 * CV_PI / 180 : 0.0;
            const cv::Matx23d toScene = cv::getRotationMatrix2D(
                cv::Point2f(kFrame.width / 2.0f, kFrame.height / 2.0f), turn * 180 / CV_PI, 1.0);
            cv::Mat m(toScene);
            m.at<double>(0, 2) += 48 - dx;
            m.at<double>(1, 2) += 48 - dy;
            cv::Mat bgr, frame, noise(kFrame, CV_16SC3);
            cv::warpAffine(scene, bgr, m, kFrame, cv::INTER_LINEAR);
            // The noise is drawn after the warp and anew for each frame, so it does not move with
            // the scene. It needs a signed type because about half its values are negative.
            rng.fill(noise, cv::RNG::NORMAL, 0, 15);
            cv::Mat sum;
            // The inputs differ in depth, so cv::add must be told the result's. In 16 bits a sum
            // such as 20 - 35 = -15 survives until convertTo clips it to 0.
            cv::add(bgr, noise, sum, cv::noArray(), CV_16SC3);
            sum.convertTo(bgr, CV_8UC3);
            cv::cvtColor(bgr, frame, cv::COLOR_BGR2BGRA);
            // push_back shares the pixels instead of copying them. This is right only because
            // `frame` is declared inside the loop: declared outside, cvtColor would reuse its
            // buffer and all eight entries would show the last picture.
            made.push_back(frame);
        }
        return made;
    }();
    return frames;
}

// Arguments: align, reject, threads. The stack starts again every 300 frames (10 s).
void stackStep(benchmark::State &state)
{
    const int threads = int(state.range(2));
    cv::setNumThreads(threads);
    NightStack::Settings settings;
    settings.align = state.range(0) != 0;
    settings.reject = state.range(1) != 0;
    settings.threads = threads;
    const std::vector<cv::Mat> &frames = shakenFrames();
    auto stack = std::make_unique<NightStack>(settings);
    std::int64_t i = 0;
    for (auto _ : state) {
        // The replacement, which also destroys the old stack, is kept out of the time. `i` runs
        // on: at i = 300 the new stack starts with frames[300 % 8] = frames[4] at second 10.
        if (i > 0 && i % 300 == 0) {
            state.PauseTiming();
            stack = std::make_unique<NightStack>(settings);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(stack->addFrame(frames[i % frames.size()], double(i) / 30));
        ++i;
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Read from the stack in use at the end, so it covers only the frames since the last restart:
    // after 700 iterations, the last 100.
    state.counters["refused"] = double(stack->refusedCount());
    cv::setNumThreads(-1);
}
// Eight runs, one for each combination. Real time matters for those with two threads, since CPU
// time would by default count the main thread alone.
BENCHMARK(stackStep)
    ->ArgNames({"align", "reject", "threads"})
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The live picture the camera screen shows of a running stack (aligned, clipped), at full size
// for the view's reduction, by one core: what the engine adds to each stacked frame.
void livePreview(benchmark::State &state)
{
    cv::setNumThreads(1);
    NightStack::Settings settings;
    settings.align = true;
    settings.reject = true;
    NightStack stack(settings);
    const std::vector<cv::Mat> &frames = shakenFrames();
    for (std::size_t i = 0; i < frames.size(); ++i)
        stack.addFrame(frames[i], double(i) / 30);
    cv::Mat out;
    // No frame is added here, so each iteration renders the same stack of eight frames.
    for (auto _ : state) {
        stack.renderPreview(out);
        benchmark::DoNotOptimize(out.data);
    }
    cv::setNumThreads(-1);
}
BENCHMARK(livePreview)->Unit(benchmark::kMillisecond)->UseRealTime();

// Registration alone, and the warp by one core.
void registration(benchmark::State &state)
{
    cv::setNumThreads(1);
    const std::vector<cv::Mat> &frames = shakenFrames();
    FrameAligner aligner;
    aligner.registerFrame(frames[0]);
    std::size_t i = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(aligner.registerFrame(frames[i]).shift);
        // Goes round frames 1 to 7 without returning to frame 0: after 6 comes 6 % 7 + 1 = 7,
        // after 7 comes 7 % 7 + 1 = 1.
        i = i % (frames.size() - 1) + 1;
    }
    cv::setNumThreads(-1);
}
BENCHMARK(registration)->Unit(benchmark::kMillisecond)->UseRealTime();

// The registration is found once, before the loop, so only applying it to frame 1 is timed.
void warp(benchmark::State &state)
{
    cv::setNumThreads(1);
    const std::vector<cv::Mat> &frames = shakenFrames();
    FrameAligner aligner;
    aligner.registerFrame(frames[0]);
    const FrameAligner::Registration found = aligner.registerFrame(frames[1]);
    cv::Mat out;
    for (auto _ : state) {
        aligner.warp(frames[1], found, out);
        benchmark::DoNotOptimize(out.data);
    }
    cv::setNumThreads(-1);
}
BENCHMARK(warp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The kernels against their references, one core.
enum class Kernel { mean, clipped, render, spikes };

// Runs one kernel, or its plain reference, over and over on frame 1. The mean and clipped states
// are not reset between iterations, so those two kernels keep folding the same frame into what
// earlier iterations left.
void kernel(benchmark::State &state, Kernel which, bool reference)
{
    cv::setNumThreads(1);
    const cv::Mat &frame = shakenFrames()[1];
    stacking::MeanState mean;
    mean.reset(kFrame);
    stacking::ClippedState clipped;
    clipped.reset(kFrame);
    // One frame goes in before the loop, so that `render` has means to draw from and `clipped`
    // does not start on an empty state.
    stacking::addClipped(frame, clipped, {});
    const stacking::ClipRule rule{3.0f, 225.0f, 4.0f};
    cv::Mat out;
    std::vector<cv::Point> spikes;
    for (auto _ : state) {
        switch (which) {
        case Kernel::mean:
            reference ? stacking::addToMeanReference(frame, mean)
                      : stacking::addToMean(frame, mean);
            break;
        case Kernel::clipped:
            reference ? stacking::addClippedReference(frame, clipped, rule)
                      : stacking::addClipped(frame, clipped, rule);
            break;
        case Kernel::render:
            reference ? stacking::renderReference(clipped.means, 2.0f, cv::Rect({}, kFrame), CV_8U,
                                                  4, out)
                      : stacking::render(clipped.means, 2.0f, cv::Rect({}, kFrame), CV_8U, 4, out);
            break;
        case Kernel::spikes:
            reference ? stacking::findSpikesReference(frame, 48, spikes)
                      : stacking::findSpikes(frame, 48, spikes);
            break;
        }
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(-1);
}
// Each kernel is registered twice, and the last argument selects the reference. The results to
// compare are pairs such as kernel/mean and kernel/meanReference.
BENCHMARK_CAPTURE(kernel, mean, Kernel::mean, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(kernel, meanReference, Kernel::mean, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(kernel, clipped, Kernel::clipped, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(kernel, clippedReference, Kernel::clipped, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(kernel, render, Kernel::render, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(kernel, renderReference, Kernel::render, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(kernel, spikes, Kernel::spikes, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(kernel, spikesReference, Kernel::spikes, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
