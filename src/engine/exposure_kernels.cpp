#include "engine/exposure_kernels.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace exposure {

void accumulateReference(cv::Mat &accumulator, const cv::Mat &frame, double beta,
                         cv::Mat &preview)
{
    cv::Mat difference = frame - accumulator;
    cv::addWeighted(accumulator, 1.0, difference, beta, 0.0, accumulator, -1);
    cv::cvtColor(accumulator, preview, cv::COLOR_BGRA2RGB);
}

void accumulate(cv::Mat &accumulator, const cv::Mat &frame, double beta, cv::Mat &preview,
                int /*threads*/)
{
    accumulateReference(accumulator, frame, beta, preview);
}

cv::Mat saturateReference(const cv::Mat &frame, double saturation)
{
    cv::Mat t;
    cv::cvtColor(frame, t, cv::COLOR_BGRA2RGB);
    cv::cvtColor(t, t, cv::COLOR_RGB2HSV);
    std::vector<cv::Mat> channels;
    cv::split(t, channels);
    cv::Mat s = channels[1] * saturation;
    cv::merge(std::vector<cv::Mat>{channels[0], s, channels[2]}, t);
    cv::Mat out;
    cv::cvtColor(t, out, cv::COLOR_HSV2RGB);
    return out;
}

void saturate(cv::Mat &frame, double saturation, int /*threads*/)
{
    cv::Mat rgb = saturateReference(frame, saturation);
    cv::cvtColor(rgb, frame, cv::COLOR_RGB2BGRA);
}

} // namespace exposure
