// The night-vision pipeline as the camera screen runs it: camera pictures through the still
// camera, the controller's chain and the render view, with and without a movie being written.
// Chains: the colour chain as built (neutral) and the green square chain with every value away
// from neutral (sharpen 0.5, zoom 1.5, saturation 1.3, exposure 0.7, gamma 1.2). Times are
// wall-clock per picture; "fps" is pictures per second.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "filters/exposure_filter.h"
#include "filters/filter_group.h"
#include "filters/gamma_filter.h"
#include "filters/movie_writer.h"
#include "filters/render_view.h"
#include "filters/saturation_filter.h"
#include "filters/sharpen_filter.h"
#include "filters/still_camera.h"
#include "filters/transform_filter.h"
#include "nightcam/camera_controller.h"

namespace {

// A camera whose pictures the benchmark hands in on its own thread, one call per picture, as
// fast as the pipeline takes them (like a file read in batch).
class PushedCamera final : public CameraSource {
public:
    std::string name() const override { return "pushed pictures"; }
    bool start(const Settings &, FrameHandler onFrame, FinishedHandler) override
    {
        onFrame_ = std::move(onFrame);
        return running_ = true;
    }
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }
    bool isLive() const override { return false; }

    void push(const cv::Mat &picture)
    {
        cv::Mat frame = picture; // the handler may replace the matrix, never the pixels
        onFrame_(frame);
    }

private:
    FrameHandler onFrame_;
    bool running_ = false;
};

enum class Chain { NeutralColour, GreenSquareActive };

// The pipeline on landscape pictures of `size`, with its chain built and set.
struct Pipeline {
    Pipeline(Chain chain, cv::Size size)
    {
        CameraController::Platform platform;
        platform.makeCameraSource = [this] {
            auto source = std::make_unique<PushedCamera>();
            camera = source.get();
            return source;
        };
        controller = std::make_unique<CameraController>(std::move(platform));
        // Landscape: the pictures keep their shape.
        controller->setCameraOrientation(InterfaceOrientation::landscapeRight);
        controller->setupCamera(&view);
        if (chain == Chain::GreenSquareActive) {
            controller->applyGreenFilters(true);
            controller->sharpenFilter()->setSharpness(0.5);
            controller->transformFilter()->setScale(1.5, 1.5);
            controller->saturationFilter()->setSaturation(1.3);
            controller->exposureFilter()->setExposure(0.7);
            controller->gammaFilter()->setGamma(1.2);
        }
        picture = cv::Mat(size, CV_8UC4);
        cv::RNG(7).fill(picture, cv::RNG::UNIFORM, 0, 256);
    }

    RenderView view;
    PushedCamera *camera = nullptr; // owned by the controller's still camera
    std::unique_ptr<CameraController> controller;
    cv::Mat picture;
};

// Arguments: width, height, threads.
void toView(benchmark::State &state, Chain chain)
{
    cv::setNumThreads(int(state.range(2)));
    Pipeline pipeline(chain, {int(state.range(0)), int(state.range(1))});
    for (auto _ : state)
        pipeline.camera->push(pipeline.picture);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Arguments: width, height, threads, movie width, movie height. Every picture is encoded (the
// writer waits for the encoder, as for a file); the encoder runs on a thread of its own.
void toMovie(benchmark::State &state, Chain chain)
{
    cv::setNumThreads(int(state.range(2)));
    Pipeline pipeline(chain, {int(state.range(0)), int(state.range(1))});
    const std::string path =
        (std::filesystem::temp_directory_path() / "nocterra-pipeline-bench.mov").string();
    auto movie =
        std::make_shared<MovieWriter>(path, cv::Size(int(state.range(3)), int(state.range(4))));
    movie->setLive(false);
    pipeline.controller->nightVisionCameraFilterGroup()->addTarget(movie.get());
    if (!movie->startRecording()) {
        state.SkipWithError("cannot write the movie");
        return;
    }
    for (auto _ : state)
        pipeline.camera->push(pipeline.picture);
    movie->finishRecording();
    pipeline.controller->nightVisionCameraFilterGroup()->removeTarget(movie.get());
    std::filesystem::remove(path);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void viewSizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"w", "h", "threads"});
    for (int threads : {1, 2}) {
        b->Args({1920, 1080, threads});
        b->Args({3840, 2160, threads});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.2);
}

// The movie at 1920 x 1080 (a neutral chain) or at the square's 1080 x 1080 and 1440 x 1440.
void movieSizes(benchmark::internal::Benchmark *b, bool square)
{
    b->ArgNames({"w", "h", "threads", "mw", "mh"});
    if (square) {
        b->Args({1920, 1080, 2, 1080, 1080});
        b->Args({3840, 2160, 2, 1440, 1440});
    } else {
        b->Args({1920, 1080, 2, 1920, 1080});
        b->Args({3840, 2160, 2, 1920, 1080});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5)->MinTime(2.0);
}

} // namespace

BENCHMARK_CAPTURE(toView, NeutralColour, Chain::NeutralColour)->Apply(viewSizes);
BENCHMARK_CAPTURE(toView, GreenSquareActive, Chain::GreenSquareActive)->Apply(viewSizes);
BENCHMARK_CAPTURE(toMovie, NeutralColour, Chain::NeutralColour)
    ->Apply([](benchmark::internal::Benchmark *b) { movieSizes(b, false); });
BENCHMARK_CAPTURE(toMovie, GreenSquareActive, Chain::GreenSquareActive)
    ->Apply([](benchmark::internal::Benchmark *b) { movieSizes(b, true); });
