// The camera's green square chain over the frames of a raw file, read as they come: our half of
// bench/compare-filters.sh. Registered only when NOCTERRA_RAW_FRAMES names a file of B, G, R, A
// frames of NOCTERRA_RAW_SIZE (WIDTHxHEIGHT); NOCTERRA_RAW_THREADS sets the threads (2 unless
// given). Each iteration reads the whole file and runs every frame through the group; "fps"
// counts frames per second of wall-clock time.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "bench_support.h"
#include "camera_chain.h"

namespace {

void greenSquareOnRawFile(benchmark::State &state, const std::string &path, cv::Size size,
                          int threads)
{
    cv::setNumThreads(threads);
    CameraChain camera(CameraChain::Kind::GreenSquare);
    NullConsumer sink;
    camera.group.addTarget(&sink);
    cv::Mat frame(size, CV_8UC4);
    const std::streamsize bytes = std::streamsize(frame.total() * frame.elemSize());
    std::int64_t frames = 0;
    for (auto _ : state) {
        std::ifstream file(path, std::ios::binary);
        while (file.read(reinterpret_cast<char *>(frame.data), bytes)) {
            camera.group.newFrame(frame, 0.0);
            ++frames;
        }
    }
    if (frames == 0)
        state.SkipWithError("the raw file holds no whole frame");
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

[[maybe_unused]] const bool kRegistered = [] {
    const char *path = std::getenv("NOCTERRA_RAW_FRAMES");
    const char *sizeText = std::getenv("NOCTERRA_RAW_SIZE");
    const char *threadsText = std::getenv("NOCTERRA_RAW_THREADS");
    cv::Size size;
    if (!path || !sizeText || std::sscanf(sizeText, "%dx%d", &size.width, &size.height) != 2)
        return false;
    const int threads = threadsText ? std::atoi(threadsText) : 2;
    benchmark::RegisterBenchmark("GreenSquareOnRawFile",
                                 [path = std::string(path), size, threads](benchmark::State &s) {
                                     greenSquareOnRawFile(s, path, size, threads);
                                 })
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

} // namespace
