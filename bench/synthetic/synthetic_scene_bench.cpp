#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <cstdint>

#include "synthetic/night_scene_renderer.h"

namespace {

using Kind = NightSceneRenderer::Kind;

// One frame of the synthetic scene after the still part has been painted: the cost every live
// frame pays (budget: 33 ms at 30 frames per second, on one core).
void renderFrame(benchmark::State &state, Kind kind, cv::Size size)
{
    cv::setNumThreads(1);
    NightSceneRenderer renderer(kind, 1);
    cv::Mat frame;
    renderer.render(0, size, frame); // paints the still part
    std::int64_t index = 1;
    for (auto _ : state) {
        renderer.render(index++, size, frame);
        benchmark::DoNotOptimize(frame.data);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The first frame of a camera just opened at a size: the still scene is painted, on all cores.
void firstFrame(benchmark::State &state, Kind kind, cv::Size size)
{
    cv::setNumThreads(-1);
    cv::Mat frame;
    for (auto _ : state) {
        NightSceneRenderer renderer(kind, 1);
        renderer.render(0, size, frame);
        benchmark::DoNotOptimize(frame.data);
    }
}

// A frame right after the exposure changed, on all cores: what a slider dragged across the
// sensitivity range costs the delivery thread per step. `torch` toggles the torch each time
// instead of the gain.
void exposureChange(benchmark::State &state, Kind kind, cv::Size size, bool torch)
{
    cv::setNumThreads(-1);
    NightSceneRenderer renderer(kind, 1);
    cv::Mat frame;
    renderer.render(0, size, frame); // the first frame paints the still scene
    std::int64_t index = 1;
    NightSceneRenderer::Exposure exposure;
    for (auto _ : state) {
        if (torch)
            exposure.torch = !exposure.torch;
        else
            exposure.gain = exposure.gain == 1.0 ? 1.25 : 1.0;
        renderer.setExposure(exposure);
        renderer.render(index++, size, frame);
        benchmark::DoNotOptimize(frame.data);
    }
}

} // namespace

BENCHMARK_CAPTURE(renderFrame, street_1080p, Kind::Street, cv::Size(1920, 1080))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderFrame, street_2160p, Kind::Street, cv::Size(3840, 2160))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderFrame, room_1080p, Kind::Room, cv::Size(1920, 1080))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderFrame, room_2160p, Kind::Room, cv::Size(3840, 2160))
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(firstFrame, street_1080p, Kind::Street, cv::Size(1920, 1080))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(firstFrame, street_2160p, Kind::Street, cv::Size(3840, 2160))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(firstFrame, street_2160p_portrait, Kind::Street, cv::Size(2160, 3840))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(firstFrame, room_1080p, Kind::Room, cv::Size(1920, 1080))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(firstFrame, room_2160p, Kind::Room, cv::Size(3840, 2160))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

BENCHMARK_CAPTURE(exposureChange, gain_street_1080p, Kind::Street, cv::Size(1920, 1080), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exposureChange, gain_street_2160p, Kind::Street, cv::Size(3840, 2160), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exposureChange, gain_room_1080p, Kind::Room, cv::Size(1920, 1080), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exposureChange, gain_room_2160p, Kind::Room, cv::Size(3840, 2160), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exposureChange, torch_street_1080p, Kind::Street, cv::Size(1920, 1080), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exposureChange, torch_room_1080p, Kind::Room, cv::Size(1920, 1080), true)
    ->Unit(benchmark::kMillisecond);
