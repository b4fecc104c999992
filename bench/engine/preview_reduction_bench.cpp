// The live preview's one conversion per camera picture: a 1080p frame (portrait, as the camera
// screen films it) made into the B, G, R, A picture the 519 x 922 live area shows, against the
// ways it could be done. Times are wall-clock milliseconds per frame, on the threads given (the
// reductions are OpenCV's, which splits rows between them).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/view_reduction.h"

namespace {

const cv::Size kFrame(1080, 1920);
const cv::Size kArea(519, 922); // the live area of the camera screen on a 1280 x 1024 display

enum class Way {
    Halvings,        // ours: the factor of view_reduction, whole 2 x 2 blocks
    AreaToFit,       // INTER_AREA straight to the fitted size (a reduction by a fraction)
    LinearToFit,     // INTER_LINEAR to the fitted size (skips pixels: aliasing)
    ConvertThenHalve // R-G-B only: the conversion at full size first, then the halving
};

void reduce(benchmark::State &state, int channels, Way way)
{
    cv::setNumThreads(static_cast<int>(state.range(0)));
    cv::Mat frame(kFrame, CV_8UC(channels));
    cv::RNG(5).fill(frame, cv::RNG::UNIFORM, 0, 256);
    const int factor = viewreduction::factor(kFrame, kArea, viewreduction::Fill::whole);
    const double scale =
        std::min(double(kArea.width) / kFrame.width, double(kArea.height) / kFrame.height);
    const cv::Size fitted(int(kFrame.width * scale), int(kFrame.height * scale));
    const int toBgra = channels == 3 ? cv::COLOR_RGB2BGRA : -1;
    cv::Mat bgra, scratch, full;
    viewreduction::Scratch halves;
    for (auto _ : state) {
        switch (way) {
        case Way::Halvings:
            viewreduction::reduceToBgra(frame, factor, bgra, halves);
            break;
        case Way::AreaToFit:
        case Way::LinearToFit: {
            const int interpolation = way == Way::AreaToFit ? cv::INTER_AREA : cv::INTER_LINEAR;
            if (toBgra < 0) {
                cv::resize(frame, bgra, fitted, 0, 0, interpolation);
            } else {
                cv::resize(frame, scratch, fitted, 0, 0, interpolation);
                cv::cvtColor(scratch, bgra, toBgra);
            }
            break;
        }
        case Way::ConvertThenHalve:
            cv::cvtColor(frame, full, toBgra);
            viewreduction::reduceToBgra(full, factor, bgra, halves);
            break;
        }
        benchmark::DoNotOptimize(bgra.data);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    cv::setNumThreads(-1);
}

// What the live view did before: a full-size B-G-R copy of the picture (the hand-over to the
// interface), then its B-G-R-A texture pixels, both at camera size.
void previousPath(benchmark::State &state)
{
    cv::setNumThreads(static_cast<int>(state.range(0)));
    cv::Mat frame(kFrame, CV_8UC4);
    cv::RNG(5).fill(frame, cv::RNG::UNIFORM, 0, 256);
    cv::Mat bgr, bgra;
    for (auto _ : state) {
        cv::Mat fresh; // a new matrix per frame, as the hand-over made it
        cv::cvtColor(frame, fresh, cv::COLOR_BGRA2BGR);
        cv::cvtColor(fresh, bgra, cv::COLOR_BGR2BGRA);
        benchmark::DoNotOptimize(bgra.data);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    cv::setNumThreads(-1);
}

void threads(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"threads"})->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

// Idle frames: the camera's B, G, R, A picture.
BENCHMARK_CAPTURE(reduce, BgraHalvings, 4, Way::Halvings)->Apply(threads);
BENCHMARK_CAPTURE(reduce, BgraAreaToFit, 4, Way::AreaToFit)->Apply(threads);
BENCHMARK_CAPTURE(reduce, BgraLinearToFit, 4, Way::LinearToFit)->Apply(threads);
BENCHMARK(previousPath)->Apply(threads);
// Frames of a running exposure: the engine's R, G, B picture of its accumulator.
BENCHMARK_CAPTURE(reduce, RgbHalvingsThenConvert, 3, Way::Halvings)->Apply(threads);
BENCHMARK_CAPTURE(reduce, RgbConvertThenHalve, 3, Way::ConvertThenHalve)->Apply(threads);
BENCHMARK_CAPTURE(reduce, RgbAreaToFit, 3, Way::AreaToFit)->Apply(threads);
