// Whole chains of the camera and the editor at 1920×1080 and 3840×2160, on one and two
// threads: through a FilterGroup (fused) and through the same filters connected one to the next
// (each filter on its own). Times are wall-clock per picture; "fps" is pictures per second.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "bench_support.h"
#include "camera_chain.h"

namespace {

enum class Run { Fused, OneByOne };

// Arguments: width, height, threads.
void chain(benchmark::State &state, CameraChain::Kind kind, Run run)
{
    const cv::Size size(int(state.range(0)), int(state.range(1)));
    cv::setNumThreads(int(state.range(2)));
    const cv::Mat picture = noisePicture(size);
    CameraChain camera(kind);
    NullConsumer sink;
    ImageConsumer &entry =
        run == Run::Fused ? static_cast<ImageConsumer &>(camera.group) : camera.first();
    if (run == Run::Fused)
        camera.group.addTarget(&sink);
    else
        camera.last().addTarget(&sink);
    for (auto _ : state)
        entry.newFrame(picture, 0.0);
    countPictures(state);
}

} // namespace

BENCHMARK_CAPTURE(chain, NeutralColour, CameraChain::Kind::NeutralColour, Run::Fused)
    ->Apply(sizesAndThreads)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(chain, NeutralColourSquare, CameraChain::Kind::NeutralColourSquare, Run::Fused)
    ->Apply(sizesAndThreads)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(chain, GreenSquareFused, CameraChain::Kind::GreenSquare, Run::Fused)
    ->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(chain, GreenSquareOneByOne, CameraChain::Kind::GreenSquare, Run::OneByOne)
    ->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(chain, GreenFused, CameraChain::Kind::Green, Run::Fused)->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(chain, ColourFused, CameraChain::Kind::Colour, Run::Fused)
    ->Apply(sizesAndThreads);
BENCHMARK_CAPTURE(chain, EditorFused, CameraChain::Kind::Editor, Run::Fused)
    ->Apply(sizesAndThreads);
