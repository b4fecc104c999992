#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

// Test clips of our own for the low-light stack: frames made in memory, B, G, R, A (CV_8UC4),
// each with its own Gaussian noise.
namespace scenes {

// A still, flat scene at `level` in every colour with noise of `sigma` levels, clamped to
// 0..255.
cv::Mat flatFrame(cv::Size size, int level, double sigma, cv::RNG &rng);

// A textured, dim scene to film from, `size` pixels of a frame large: blobs and edges of many
// sizes on a dark ground, B, G, R (CV_8UC3), the same for the same seed. It is drawn at
// kSceneDetail times the frames' resolution, so that filming it shifted blurs it no more than
// filming it still (as with a real scene).
constexpr int kSceneDetail = 4;
cv::Mat texturedScene(cv::Size size, unsigned seed);

// The part of `scene` a frame of `size` sees when the camera is moved by `shift` (the scene's
// content moves by it in the frame, in frame pixels) and turned by `radians` about the frame's
// centre, which sits at the scene's centre; with noise of `sigma` levels.
cv::Mat shotOf(const cv::Mat &scene, cv::Size size, cv::Point2d shift, double radians, double sigma,
               cv::RNG &rng);

// Draws a bright light, a disc of `radius` at `level`, into `frame`.
void drawLight(cv::Mat &frame, cv::Point2d centre, int radius, int level);

// Sets the colours of the pixels at `points` to `level`: a sensor's hot pixels.
void burnHotPixels(cv::Mat &frame, const std::vector<cv::Point> &points, int level);

// The variance of the Laplacian of the grey picture of `picture` (any depth, 3 or 4 channels,
// taken as 8-bit levels): a measure of its sharpness.
double sharpness(const cv::Mat &picture);

} // namespace scenes
