// The long-exposure step per frame: the fused kernels against the OpenCV formulation, at 1080p
// and 2160p, on one and two threads. Times are wall-clock milliseconds per frame.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/exposure_kernels.h"

namespace {

// FusedAvx2: the fused kernels on at most AVX2 (float vectors instead of the AVX-512 table
// look-up). FusedBaseline: with OpenCV's optimisations off, i.e. on the vectors every processor
// of the platform has (SSE2 on x86-64) instead of the widest this one has.
enum class Kernels { Fused, FusedAvx2, FusedBaseline, Reference };
// AccumulateFading: with a fade (a comet tail); AccumulateBatch: without the preview, as a batch
// run folds frames.
enum class Work { Accumulate, AccumulateFading, AccumulateBatch, Saturate, SaturateAndAccumulate };

constexpr double kBeta = 1.5 * exposure::kThirtieth;
constexpr double kSaturation = 1.3;
constexpr double kFade = 0.05;

bool saturates(Work work)
{
    return work == Work::Saturate || work == Work::SaturateAndAccumulate;
}

exposure::Step stepOf(Work work)
{
    return {kBeta, work == Work::AccumulateFading ? kFade : 0.0};
}

// The frame handed in by the camera becomes, with saturation, the R, G, B picture that the
// reference converts back to B, G, R, A before accumulating.
void referenceStep(Work work, cv::Mat &accumulator, cv::Mat &frame, cv::Mat &preview)
{
    if (saturates(work))
        cv::cvtColor(exposure::saturateReference(frame, kSaturation), frame, cv::COLOR_RGB2BGRA);
    if (work != Work::Saturate)
        exposure::accumulateReference(accumulator, frame, stepOf(work), preview);
}

void fusedStep(Work work, cv::Mat &accumulator, cv::Mat &frame, cv::Mat &preview, int threads)
{
    if (saturates(work))
        exposure::saturate(frame, kSaturation, threads);
    if (work != Work::Saturate) {
        exposure::accumulate(accumulator, frame, stepOf(work),
                             work == Work::AccumulateBatch ? nullptr : &preview, threads);
    }
}

// Arguments: width, height, threads. OpenCV's own pool gets the same number of threads, so the
// reference's parallel colour conversions are held to it too.
void step(benchmark::State &state, Kernels kernels, Work work)
{
    const cv::Size size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int threads = static_cast<int>(state.range(2));
    cv::setNumThreads(threads);
    cv::setUseOptimized(kernels != Kernels::FusedBaseline);
    exposure::limitVectors(kernels == Kernels::FusedAvx2 ? exposure::VectorLimit::avx2
                                                         : exposure::VectorLimit::none);
    cv::RNG rng(7);
    cv::Mat accumulator(size, CV_8UC4);
    cv::Mat frame(size, CV_8UC4);
    rng.fill(accumulator, cv::RNG::UNIFORM, 0, 256);
    rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
    cv::Mat preview;
    // The per-pixel work does not depend on the values, so frames are reused as they come out.
    for (auto _ : state) {
        if (kernels == Kernels::Reference)
            referenceStep(work, accumulator, frame, preview);
        else
            fusedStep(work, accumulator, frame, preview, threads);
        benchmark::DoNotOptimize(accumulator.data);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    cv::setNumThreads(-1);
    cv::setUseOptimized(true);
    exposure::limitVectors(exposure::VectorLimit::none);
}

void sizesAndThreads(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"width", "height", "threads"});
    for (int threads : {1, 2}) {
        b->Args({1920, 1080, threads});
        b->Args({3840, 2160, threads});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK_CAPTURE(step, fused_accumulate, Kernels::Fused, Work::Accumulate)->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(step, fused_avx2_accumulate, Kernels::FusedAvx2, Work::Accumulate)
    ->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(step, fused_baseline_accumulate, Kernels::FusedBaseline, Work::Accumulate)
    ->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(step, reference_accumulate, Kernels::Reference, Work::Accumulate)
    ->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(step, fused_accumulate_batch, Kernels::Fused, Work::AccumulateBatch)
    ->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(step, fused_accumulate_fading, Kernels::Fused, Work::AccumulateFading)
    ->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(step, reference_accumulate_fading, Kernels::Reference, Work::AccumulateFading)
    ->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(step, fused_saturate, Kernels::Fused, Work::Saturate)->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(step, reference_saturate, Kernels::Reference, Work::Saturate)
    ->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(step, fused_saturate_and_accumulate, Kernels::Fused, Work::SaturateAndAccumulate)
    ->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(step, reference_saturate_and_accumulate, Kernels::Reference,
                  Work::SaturateAndAccumulate)
    ->Apply(sizesAndThreads);

namespace {

// A decoded video frame's planes folded into the accumulator: in one pass (planar) against
// converting them to B, G, R, A with the decoder's converter, then folding (converted).
enum class FromPlanes { planar, converted };

void stepFromPlanes(benchmark::State &state, FromPlanes how)
{
    const cv::Size size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    cv::RNG rng(7);
    cv::Mat accumulator(size, CV_8UC4);
    rng.fill(accumulator, cv::RNG::UNIFORM, 0, 256);
    cv::Mat planes(size.height * 3 / 2, size.width, CV_8UC1); // Y, then U, then V
    rng.fill(planes, cv::RNG::UNIFORM, 0, 256);
    YuvFrame frame;
    frame.size = size;
    frame.y = planes.data;
    frame.u = frame.y + size.area();
    frame.v = frame.u + size.area() / 4;
    frame.yStride = size.width;
    frame.uStride = frame.vStride = size.width / 2;
    frame.weights = YuvWeights::of(YuvWeights::Matrix::bt709, false);
    frame.toBgra = [&](cv::Mat &bgra) { cv::cvtColor(planes, bgra, cv::COLOR_YUV2BGRA_I420); };
    cv::setNumThreads(1);
    cv::Mat preview, bgra;
    for (auto _ : state) {
        if (how == FromPlanes::converted || !exposure::accumulatePlanar(accumulator, frame, kBeta, preview)) {
            frame.toBgra(bgra);
            exposure::accumulate(accumulator, bgra, kBeta, preview);
        }
        benchmark::DoNotOptimize(accumulator.data);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK_CAPTURE(stepFromPlanes, planar, FromPlanes::planar)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({640, 360}) // fits in the second-level cache: the arithmetic alone
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(stepFromPlanes, converted, FromPlanes::converted)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
