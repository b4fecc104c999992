#pragma once

#include <opencv2/core/mat.hpp>

#include <unordered_map>
#include <vector>

// The sensor's hot pixels: pixels that stand far above all eight neighbours in most frames (a
// fixed pattern of the sensor, unlike a point of light, which the lens spreads over several
// pixels). The map learns them from the first frames and then repairs them in every frame: each
// colour of a hot pixel becomes the median of the same colour of its eight neighbours. While it
// learns, it repairs each frame's own spikes.
//
// Runs on the camera's delivery thread (one frame at a time); not thread-safe.
class HotPixelMap {
public:
    // A spike rises more than `threshold` levels above its neighbours; the map is decided after
    // `learningFrames` frames and holds the pixels that spiked in more than half of them.
    explicit HotPixelMap(int threshold = 48, int learningFrames = 8);

    // Repairs the hot pixels of `frame` (CV_8UC4) in place, learning from it while the map is not
    // decided. A frame of another size than the first starts the learning again.
    void process(cv::Mat &frame);
    // Forgets what was learnt.
    void reset();

    bool learned() const { return seen_ >= learningFrames_; }
    // The hot pixels, once learned(); row by row.
    const std::vector<cv::Point> &hotPixels() const { return hot_; }

    // Sets each colour of the pixels at `points` (not on the outer ring) to the median of the
    // same colour of its eight neighbours (the mean of the middle two, rounded up).
    static void repair(cv::Mat &frame, const std::vector<cv::Point> &points);

private:
    const int threshold_;
    const int learningFrames_;
    int seen_ = 0;
    cv::Size size_;
    std::unordered_map<int, int> counts_; // spikes per pixel index while learning
    std::vector<cv::Point> spikes_;       // this frame's, reused
    std::vector<cv::Point> hot_;
};
