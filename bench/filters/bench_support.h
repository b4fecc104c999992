#pragma once

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "filters/image_consumer.h"

// The end of a benchmarked chain: takes each picture and does nothing with it.
class NullConsumer : public ImageConsumer {
public:
    void newFrame(const cv::Mat &frame, double) override { benchmark::DoNotOptimize(frame.data); }
};

// A B, G, R, A picture of noise.
inline cv::Mat noisePicture(cv::Size size)
{
    cv::Mat picture(size, CV_8UC4);
    cv::RNG(7).fill(picture, cv::RNG::UNIFORM, 0, 256);
    return picture;
}

// Arguments width, height and threads: 1920×1080 and 3840×2160 on one and two threads. The
// warm-up keeps the first picture's page faults (fresh buffers) out of the times.
inline void sizesAndThreads(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"w", "h", "threads"});
    for (int threads : {1, 2}) {
        b->Args({1920, 1080, threads});
        b->Args({3840, 2160, threads});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.2);
}

// Pictures per second, as a counter next to the time.
inline void countPictures(benchmark::State &state)
{
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
