#pragma once

#include <opencv2/core/mat.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "capture/threaded_camera_source.h"
#include "mediaio/video_track_reader.h"

// A video file (or a single JPEG or PNG) as a camera. Frames keep the file's own size (the asked
// frame size is ignored) and come upright: the file's rotation metadata is applied. A damaged
// picture is left out and delivery goes on with the next one; lostFrames() counts them and the
// end of delivery logs how many there were.
//
// Batch: every frame, as fast as the handler takes it, then the FinishedHandler. The decoder
// works on the next frames on threads of its own while the handler runs. The file is opened,
// and its first frame decoded, by start(), which so says whether it can be read.
// Paced: frames at the file's own frame rate, dropping those that fall due while the handler is
// busy, like a camera; it finishes at the end of the file, or starts over when looping. Like a
// camera it opens on its delivery thread, so that a start never holds up the interface: a file
// that cannot be read logs why and stops running with no frame (start() returned true).
class VideoFileSource final : public ThreadedCameraSource {
public:
    enum class Mode { Batch, Paced, Looping };

    explicit VideoFileSource(std::string path, Mode mode = Mode::Batch);
    ~VideoFileSource() override;

    std::string name() const override { return path_; }
    std::string model() const override { return {}; }
    bool isLive() const override { return mode_ != Mode::Batch; }
    // The container's frame count (an estimate for some formats; delivery does not rely on it),
    // -1 when unknown or when looping.
    std::int64_t frameCount() const override;
    // As the file's video track states them; unknown when it cannot be opened.
    cv::Size frameSize() const override;
    double frameRate() const override;
    std::int64_t lostFrames() const override { return lost_; }

protected:
    std::optional<Stream> open(const Settings &settings) override;
    // Runs on the delivery thread.
    ReadResult read(std::int64_t index, cv::Mat &bgra, const std::stop_token &stop) override;
    // Runs on the delivery thread. Pictures of 8-bit 4:2:0 planes come as those planes.
    ReadResult readPlanar(std::int64_t index, cv::Mat &bgra, const YuvFrame *&planar,
                          const std::stop_token &stop) override;
    // Runs on the delivery thread.
    void close() override;

private:
    // Runs on the delivery thread. Frame `index` as read() or, with `planar`, readPlanar() gives it.
    ReadResult readAt(std::int64_t index, cv::Mat &bgra, const YuvFrame **planar);
    // Runs on the delivery thread. The next frame into `bgra`, or past it when null; starts over
    // at the end when looping. With `planar`, a picture of planes sets it to planar_ instead.
    ReadResult next(cv::Mat *bgra, const YuvFrame **planar = nullptr);

    const std::string path_;
    const Mode mode_;
    // Any thread. Reads what the file says of itself once: the first question before a start
    // opens the reader, and that start reads from it. factsMutex_ held.
    void learnFileLocked() const;

    // Guards what the file says of itself (learnt_ and below) and, until they are learnt, the
    // reader: questions may come from any thread while open() runs on the delivery thread.
    mutable std::mutex factsMutex_;
    mutable VideoTrackReader reader_;   // opened by learnFileLocked() or open()
    mutable bool readerUnread_ = false; // opened by learnFileLocked(), nothing read yet
    cv::Mat first_;         // the frame open() decoded to prove the file, until read(0) takes it
    YuvFrame planar_;       // the planes of the last picture read as planes
    std::int64_t read_ = 0; // frames read since start; the next one has this index
    std::atomic<std::int64_t> lost_{0}; // since start, over every pass of a looping file
    // What the file says of itself: set by learnFileLocked() or open().
    mutable bool learnt_ = false;
    mutable cv::Size frameSize_;
    mutable double frameRate_ = 0.0;
    mutable std::int64_t frameCount_ = -1;
};
