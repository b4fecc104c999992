#include "engine/frame_stacker.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/core.hpp>

namespace {

constexpr double kMidGrey = 118.0;
constexpr double kHighlight = 250.0;
constexpr double kBrightestShare = 0.01;
constexpr double kMostGain = 8.0;
// Every how many pixels, across and down, the gain looks at one.
constexpr int kGainStep = 4;
// A frame's noise is taken as at least this many levels (JPEG and video noise is never below).
constexpr float kLeastNoise = 1.0f;

} // namespace

FrameStacker::FrameStacker(Method method, float kappa, int threads)
    : method_(method), threads_(std::max(threads, 1))
{
    rule_.kappa = kappa;
    rule_.noiseVariance = 0;
}

cv::Size FrameStacker::size() const
{
    return frames_ == 0 ? cv::Size() : planes()[0].size();
}

void FrameStacker::reset()
{
    frames_ = 0;
    rule_.noiseVariance = 0;
}

// Runs on the camera's delivery thread.
void FrameStacker::add(const cv::Mat &frame)
{
    CV_Assert(frame.type() == CV_8UC4);
    if (frames_ > 0 && frame.size() != size())
        reset();
    if (method_ == Method::mean) {
        if (frames_ == 0)
            mean_.reset(frame.size());
        stacking::addToMean(frame, mean_, threads_);
    } else {
        if (frames_ == 0)
            clipped_.reset(frame.size());
        else if (frames_ == 1)
            estimateNoise(frame);
        stacking::addClipped(frame, clipped_, rule_, threads_);
    }
    ++frames_;
}

// Runs on the camera's delivery thread: the noise of one frame from its difference to the first
// (whose levels the means still hold), by the median of the absolute green differences, which
// passing lights and edges barely move: sigma = 1.4826 median / sqrt(2).
void FrameStacker::estimateNoise(const cv::Mat &frame)
{
    cv::extractChannel(frame, green_, 1);
    clipped_.means[1].convertTo(meanGreen_, CV_8U);
    cv::absdiff(green_, meanGreen_, difference_);
    std::array<std::int64_t, 256> histogram{};
    for (int y = 0; y < difference_.rows; ++y) {
        const uchar *row = difference_.ptr(y);
        for (int x = 0; x < difference_.cols; ++x)
            ++histogram[row[x]];
    }
    const std::int64_t half = std::int64_t(difference_.total()) / 2;
    std::int64_t below = 0;
    int median = 0;
    while (median < 255 && below + histogram[median] <= half)
        below += histogram[median++];
    const float sigma = std::max(float(1.4826 * median / std::sqrt(2.0)), kLeastNoise);
    rule_.noiseVariance = sigma * sigma;
}

const std::array<cv::Mat, 3> &FrameStacker::planes() const
{
    return method_ == Method::mean ? mean_.sums : clipped_.means;
}

float FrameStacker::levelScale() const
{
    return method_ == Method::mean ? float(1.0 / double(std::max<std::int64_t>(frames_, 1))) : 1.0f;
}

void FrameStacker::render(double gain, cv::Rect area, int depth, int channels, cv::Mat &out) const
{
    if (frames_ == 0) {
        out.release();
        return;
    }
    stacking::render(planes(), float(levelScale() * gain), area, depth, channels, out, threads_);
}

double FrameStacker::chooseGain(cv::Rect area) const
{
    if (frames_ == 0)
        return 1.0;
    area &= cv::Rect(cv::Point(), size());
    const std::array<cv::Mat, 3> &p = planes();
    const double scale = levelScale();
    std::array<std::int64_t, 256> histogram{};
    double sum = 0;
    std::int64_t count = 0;
    for (int y = area.y; y < area.y + area.height; y += kGainStep) {
        const float *b = p[0].ptr<float>(y), *g = p[1].ptr<float>(y), *r = p[2].ptr<float>(y);
        for (int x = area.x; x < area.x + area.width; x += kGainStep) {
            const double luma = scale * (0.114 * b[x] + 0.587 * g[x] + 0.299 * r[x]);
            sum += luma;
            ++histogram[std::clamp(int(luma + 0.5), 0, 255)];
            ++count;
        }
    }
    if (count == 0)
        return 1.0;
    const double mean = sum / double(count);
    std::int64_t above = 0;
    int brightest = 255;
    while (brightest > 0 && double(above + histogram[brightest]) <= kBrightestShare * count)
        above += histogram[brightest--];
    const double toMidGrey = mean > 0 ? kMidGrey / mean : kMostGain;
    const double toHighlight = kHighlight / double(std::max(brightest, 1));
    return std::clamp(std::min(toMidGrey, toHighlight), 1.0, kMostGain);
}
