// A camera frame as it arrives (YUY2, NV12, I420, MJPEG) converted into the B, G, R, A picture
// the engines take, at 1920x1080, on one thread: the work a camera source does once for each
// delivered frame. Times are wall-clock milliseconds per frame.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "capture/camera_frame.h"
#include "capture/camera_frame_converter.h"
#include "mediaio/image_codec.h"

namespace {

// A 1080p scene with detail (JPEG's cost depends on it): a smooth random picture.
cv::Mat scene(cv::Size size)
{
    cv::Mat small(size / 8, CV_8UC3), bgr;
    cv::RNG(3).fill(small, cv::RNG::UNIFORM, 0, 256);
    cv::resize(small, bgr, size, 0, 0, cv::INTER_CUBIC);
    return bgr;
}

// The scene's bytes in `format`, laid out without padding.
std::vector<std::uint8_t> bytesIn(CameraPixelFormat format, const cv::Mat &bgr)
{
    const int w = bgr.cols, h = bgr.rows;
    cv::Mat i420;
    cv::cvtColor(bgr, i420, cv::COLOR_BGR2YUV_I420);
    const std::uint8_t *y = i420.data, *u = y + w * h, *v = u + w * h / 4;
    std::vector<std::uint8_t> out;
    switch (format) {
    case CameraPixelFormat::I420:
        out.assign(i420.data, i420.data + i420.total());
        break;
    case CameraPixelFormat::NV12:
        out.assign(y, y + w * h);
        for (int i = 0; i < w * h / 4; ++i)
            out.insert(out.end(), {u[i], v[i]});
        break;
    case CameraPixelFormat::YUY2:
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; x += 2) {
                const int c = row / 2 * (w / 2) + x / 2;
                out.insert(out.end(), {y[row * w + x], u[c], y[row * w + x + 1], v[c]});
            }
        break;
    default: { // MJPEG, at the quality webcams send
        std::string error;
        out = imagecodec::encodeJpeg(bgr, 85, error);
        break;
    }
    }
    return out;
}

// Arguments: width, height, the turn (0: none, 1: a quarter, as a phone's sensor needs).
void toBgra(benchmark::State &state, CameraPixelFormat format)
{
    const cv::Size size(int(state.range(0)), int(state.range(1)));
    const FrameTurn turn = state.range(2) ? FrameTurn::quarterCounterClockwise : FrameTurn::none;
    cv::setNumThreads(1);
    const std::vector<std::uint8_t> bytes = bytesIn(format, scene(size));
    const std::optional<CameraFrame> frame =
        CameraFrame::inOneBuffer(format, size, bytes.data(), bytes.size(), 0);
    if (!frame) {
        state.SkipWithError("the frame does not fit its bytes");
        return;
    }
    CameraFrameConverter converter;
    cv::Mat bgra;
    std::string error;
    for (auto _ : state) {
        if (!converter.toBgra(*frame, turn, bgra, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(bgra.data);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    cv::setNumThreads(-1);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"width", "height", "turn"});
    b->Args({1920, 1080, 0});
    b->Args({1920, 1080, 1});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK_CAPTURE(toBgra, yuy2, CameraPixelFormat::YUY2)->Apply(sizes);
BENCHMARK_CAPTURE(toBgra, nv12, CameraPixelFormat::NV12)->Apply(sizes);
BENCHMARK_CAPTURE(toBgra, i420, CameraPixelFormat::I420)->Apply(sizes);
BENCHMARK_CAPTURE(toBgra, mjpeg, CameraPixelFormat::MJPEG)->Apply(sizes);
