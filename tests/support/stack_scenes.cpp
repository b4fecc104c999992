/*
 * Builds synthetic camera frames in memory and measures how sharp a picture is. A scene is drawn
 * at kSceneDetail times the frame resolution, sampled through a shift and a turn, reduced to frame
 * size, and only then given noise. Lights and hot pixels are written in place into a frame the
 * caller already has. Noise comes from the caller's generator, which advances with each noisy
 * frame, so repeating a frame needs the same seed and the same order of calls.
 */
#include "support/stack_scenes.h"

#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace scenes {

namespace {

// Adds Gaussian noise of `sigma` to a B, G, R, A frame's colours; alpha stays 255.
void addNoise(cv::Mat &frame, double sigma, cv::RNG &rng)
{
    // Without noise the generator is left untouched, so later draws from it do not shift.
    if (sigma <= 0)
        return;
    cv::Mat noise(frame.size(), CV_32FC4);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, sigma);
    cv::Mat levels;
    frame.convertTo(levels, CV_32FC4);
    levels += noise;
    // The conversion back rounds and saturates, so noise on very dark or bright levels is cut off
    // at 0 or 255.
    levels.convertTo(frame, CV_8UC4);
    cv::Mat alpha(frame.size(), CV_8UC1, cv::Scalar(255));
    cv::insertChannel(alpha, frame, 3);
}

} // namespace

cv::Mat flatFrame(cv::Size size, int level, double sigma, cv::RNG &rng)
{
    cv::Mat frame(size, CV_8UC4, cv::Scalar(level, level, level, 255));
    addNoise(frame, sigma, rng);
    return frame;
}

cv::Mat texturedScene(cv::Size size, unsigned seed)
{
    cv::RNG rng(seed);
    constexpr int k = kSceneDetail;
    cv::Mat scene(size * k, CV_8UC3, cv::Scalar(20, 22, 25));
    const int area = size.width * size.height;
    // One shape per 400 frame pixels: 320 x 180 gives 144, of which every third is a rectangle.
    for (int i = 0; i < area / 400; ++i) {
        const cv::Point centre(rng.uniform(0, size.width * k), rng.uniform(0, size.height * k));
        const int radius = rng.uniform(2, 14) * k;
        const cv::Scalar colour(rng.uniform(30, 200), rng.uniform(30, 200), rng.uniform(30, 200));
        if (i % 3 == 0)
            cv::rectangle(scene, centre, centre + cv::Point(radius * 2, radius), colour, cv::FILLED,
                          cv::LINE_AA);
        else
            cv::circle(scene, centre, radius, colour, cv::FILLED, cv::LINE_AA);
    }
    cv::GaussianBlur(scene, scene, cv::Size(), 0.8 * k);
    return scene;
}

cv::Mat shotOf(const cv::Mat &scene, cv::Size size, cv::Point2d shift, double radians, double sigma,
               cv::RNG &rng)
{
    // Frame point p sees scene point centre + R^-1 (p - frameCentre - shift).
    const cv::Point2d sceneCentre(scene.cols / 2.0, scene.rows / 2.0);
    // Filmed at the scene's detail, then reduced to the frame's pixels by their area.
    constexpr int k = kSceneDetail;
    const cv::Point2d frameCentre(size.width * k / 2.0, size.height * k / 2.0);
    const double c = std::cos(radians), s = std::sin(radians);
    // Inverse map for warpAffine: scene = A * frame.
    const cv::Point2d o = frameCentre + shift * k;
    // The frame centre plus the shift maps to the scene's centre. With no turn and a shift of (2,
    // 0), o.x grows by 8 detailed pixels, which the reduction by 4 turns into 2 frame pixels.
    const cv::Matx23d toScene(c, s, sceneCentre.x - (c * o.x + s * o.y), -s, c,
                              sceneCentre.y - (-s * o.x + c * o.y));
    cv::Mat detailed, bgr;
    cv::warpAffine(scene, detailed, cv::Mat(toScene), size * k,
                   cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    cv::resize(detailed, bgr, size, 0, 0, cv::INTER_AREA);
    cv::Mat frame;
    cv::cvtColor(bgr, frame, cv::COLOR_BGR2BGRA);
    // Added after the reduction, since averaging 4 x 4 blocks would weaken the noise below sigma.
    addNoise(frame, sigma, rng);
    return frame;
}

void drawLight(cv::Mat &frame, cv::Point2d centre, int radius, int level)
{
    cv::circle(frame, cv::Point(int(std::lround(centre.x)), int(std::lround(centre.y))), radius,
               cv::Scalar(level, level, level, 255), cv::FILLED);
}

void burnHotPixels(cv::Mat &frame, const std::vector<cv::Point> &points, int level)
{
    for (const cv::Point &p : points)
        frame.at<cv::Vec4b>(p) = cv::Vec4b(uchar(level), uchar(level), uchar(level), 255);
}

double sharpness(const cv::Mat &picture)
{
    cv::Mat levels;
    // 65535 / 257 = 255, so 16-bit pictures score on the same scale as 8-bit ones.
    picture.convertTo(levels, CV_32F, picture.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    cv::Mat grey;
    cv::cvtColor(levels, grey, levels.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    cv::Mat laplacian;
    cv::Laplacian(grey, laplacian, CV_32F);
    cv::Scalar mean, deviation;
    cv::meanStdDev(laplacian, mean, deviation);
    return deviation[0] * deviation[0];
}

} // namespace scenes
