#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/videoio.hpp>

#include <atomic>
#include <cstdint>
#include <string>

#include "capture/threaded_camera_source.h"

// A video file as a camera, read through OpenCV's FFmpeg backend. Frames keep the file's own
// size (the asked frame size is ignored) and come upright: the file's rotation metadata is
// applied.
//
// Batch: every frame, as fast as the handler takes it, then the FinishedHandler.
// Paced: frames at the file's own frame rate, dropping those that fall due while the handler is
// busy, like a camera; it finishes at the end of the file, or starts over when looping.
class VideoFileSource final : public ThreadedCameraSource {
public:
    enum class Mode { Batch, Paced, Looping };

    explicit VideoFileSource(std::string path, Mode mode = Mode::Batch);
    ~VideoFileSource() override;

    std::string name() const override { return path_; }
    bool isLive() const override { return mode_ != Mode::Batch; }
    // The container's frame count (an estimate for some formats; delivery does not rely on it),
    // -1 when unknown or when looping.
    std::int64_t frameCount() const override;

protected:
    std::optional<Stream> open(const Settings &settings) override;
    // Runs on the delivery thread.
    ReadResult read(std::int64_t index, cv::Mat &bgra) override;
    // Runs on the delivery thread.
    void close() override;

private:
    // Runs on the delivery thread (or in open()). Grabs the next frame, starting over at the end
    // when looping.
    ReadResult grabNext();

    const std::string path_;
    const Mode mode_;
    cv::VideoCapture capture_;
    cv::Mat decoded_;
    std::int64_t grabbed_ = 0; // frames grabbed since start; the last one has index grabbed_ - 1
    mutable std::atomic<std::int64_t> frameCount_{-2}; // -2: not probed yet
};
