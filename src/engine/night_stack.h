#pragma once

#include <opencv2/core/mat.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/frame_aligner.h"
#include "engine/frame_stacker.h"
#include "engine/hot_pixel_map.h"

// The low-light stack: averages the frames of a still, dim scene into a clean picture and
// brightens it to a full exposure. Each frame, in this order: the dark frame (taken with the
// lens covered) is subtracted; the sensor's hot pixels are repaired (HotPixelMap); with
// alignment, the frame is registered against the first and moved onto it, or refused when it
// does not register (FrameAligner); then it is averaged in (FrameStacker), by the plain mean or,
// with rejection, the sigma-clipped mean. The picture keeps only the part every frame covers.
//
// Threads: addFrame() runs on the camera's delivery thread, one frame at a time; everything else
// may be called from any thread (the main thread, for a live view), and waits for a frame step
// in progress for the few milliseconds the averaging takes.
class NightStack {
public:
    struct Settings {
        bool align = false;  // register hand-held frames and move them onto the first
        bool reject = false; // the sigma-clipped mean instead of the plain one
        float kappa = 3.0f;  // with `reject`: how many standard deviations a sample may stray
        bool repairHotPixels = true;
        // The frame of the covered lens, B, G, R (CV_8UC3) or B, G, R, A (CV_8UC4); empty: none.
        // Used only on frames of its size (the log says when it does not fit).
        cv::Mat dark;
        int threads = 1; // for moving, averaging, rendering; > 1 splits rows between threads
    };

    // A picture of the stack and what went into it.
    struct Picture {
        cv::Mat pixels;    // B, G, R: CV_8UC3 or CV_16UC3; empty before the first frame
        double gain = 1.0; // applied to the mean
        std::int64_t frames = 0;
        double seconds = 0.0; // see totalSeconds()
        cv::Rect area;        // of the first frame that every stacked frame covers
    };

    explicit NightStack(Settings settings);

    // Runs on the camera's delivery thread. Adds a B, G, R, A frame (CV_8UC4) filmed at `seconds`
    // (on any clock that counts up). False when it was refused: it did not register, or it is no
    // B, G, R, A frame. A frame of another size than the first starts the stack again.
    bool addFrame(const cv::Mat &frame, double seconds);

    // Frames in the stack, and frames refused because they did not register.
    std::int64_t frameCount() const { return frames_; }
    std::int64_t refusedCount() const { return refused_; }
    // The time the stacked frames span, from the first one's start to the last one's end (the
    // mean interval taken as one frame's length); 0 with fewer than two frames.
    double totalSeconds() const;
    // False after a dark frame was given that does not fit the frames.
    bool darkFrameUsed() const { return darkFits_; }

    // The stack so far, brightened by the gain its picture asks for, cut to the part every frame
    // covers, as 8-bit B, G, R, A; shrunk (area average, proportions kept) to fit `atMost` when
    // that is not empty. Empty before the first frame.
    cv::Mat preview(cv::Size atMost = {}) const;
    // The same picture at full size into `out`, reusing its buffer when the size stays: the live
    // view's, which the camera reduces to the size the view is drawn at.
    void renderPreview(cv::Mat &out) const;
    // The picture at `depth` (CV_8U or CV_16U), brightened by `gain`, or by the gain its picture
    // asks for (FrameStacker::chooseGain) when none is given.
    Picture picture(int depth, std::optional<double> gain = std::nullopt) const;

    // Starts over: the next frame is the first.
    void reset();

    const Settings &settings() const { return settings_; }

private:
    // Runs on the camera's delivery thread: the frame with the dark frame subtracted and the hot
    // pixels repaired, in work_ or `frame` itself when nothing changed it.
    const cv::Mat &cleaned(const cv::Mat &frame);

    const Settings settings_;
    cv::Mat dark_; // B, G, R, A with alpha 0, so that subtracting keeps the frame's alpha
    std::atomic<bool> darkFits_{true};
    // Delivery thread only.
    HotPixelMap hotPixels_;
    FrameAligner aligner_;
    cv::Mat work_, warped_;

    mutable std::mutex mutex_; // guards stacker_, covered_, firstSeconds_, lastSeconds_
    FrameStacker stacker_;
    cv::Rect covered_;
    double firstSeconds_ = 0.0;
    double lastSeconds_ = 0.0;
    std::atomic<std::int64_t> frames_{0};
    std::atomic<std::int64_t> refused_{0};
};
