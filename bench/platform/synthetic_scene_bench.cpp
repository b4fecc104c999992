#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <cstdint>

#include "platform/night_scene_renderer.h"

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

// Painting the still part, once per frame size (and exposure), on all cores.
void paintStill(benchmark::State &state, Kind kind, cv::Size size)
{
    cv::setNumThreads(-1);
    NightSceneRenderer renderer(kind, 1);
    cv::Mat frame;
    double gain = 1.0;
    for (auto _ : state) {
        gain = gain == 1.0 ? 1.01 : 1.0; // a new exposure paints again
        renderer.setExposure({gain, false});
        renderer.render(0, size, frame);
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
BENCHMARK_CAPTURE(paintStill, street_1080p, Kind::Street, cv::Size(1920, 1080))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(paintStill, room_1080p, Kind::Room, cv::Size(1920, 1080))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
