#include "capture/video_file_source.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <filesystem>
#include <utility>

namespace {

std::int64_t containerFrameCount(cv::VideoCapture &capture)
{
    const double count = capture.get(cv::CAP_PROP_FRAME_COUNT);
    return std::isfinite(count) && count > 0 ? static_cast<std::int64_t>(std::llround(count)) : -1;
}

} // namespace

VideoFileSource::VideoFileSource(std::string path, Mode mode) : path_(std::move(path)), mode_(mode)
{
}

VideoFileSource::~VideoFileSource() { stop(); }

std::int64_t VideoFileSource::frameCount() const
{
    if (mode_ == Mode::Looping)
        return -1;
    if (frameCount_ == -2) {
        std::int64_t count = -1;
        try {
            cv::VideoCapture probe;
            if (std::filesystem::is_regular_file(path_) && probe.open(path_, cv::CAP_FFMPEG))
                count = containerFrameCount(probe);
        } catch (const cv::Exception &) {
        }
        frameCount_ = count;
    }
    return frameCount_;
}

std::optional<ThreadedCameraSource::Stream> VideoFileSource::open(const Settings &)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path_, error)) {
        logFailure("open", "video file " + path_, "no such file");
        return std::nullopt;
    }
    try {
        if (!capture_.open(path_, cv::CAP_FFMPEG)) {
            logFailure("open", "video file " + path_, "not a video file that can be read");
            return std::nullopt;
        }
        // A damaged file may open yet decode nothing: the first frame proves it can be read.
        grabbed_ = 0;
        if (!capture_.grab()) {
            capture_.release();
            logFailure("open", "video file " + path_, "no frame can be decoded");
            return std::nullopt;
        }
        grabbed_ = 1;
        frameCount_ = containerFrameCount(capture_);
        return Stream{mode_ == Mode::Batch ? Pacing::Unpaced : Pacing::Clock,
                      capture_.get(cv::CAP_PROP_FPS)};
    } catch (const cv::Exception &e) {
        capture_.release();
        logFailure("open", "video file " + path_, e.what());
        return std::nullopt;
    }
}

ThreadedCameraSource::ReadResult VideoFileSource::grabNext()
{
    if (capture_.grab()) {
        ++grabbed_;
        return ReadResult::Frame;
    }
    if (mode_ != Mode::Looping)
        return ReadResult::End;
    // Reopening starts over more reliably than seeking back, which some containers do inexactly.
    if (capture_.open(path_, cv::CAP_FFMPEG) && capture_.grab()) {
        ++grabbed_;
        return ReadResult::Frame;
    }
    logFailure("read", "video file " + path_, "no frame after starting over");
    return ReadResult::Failed;
}

ThreadedCameraSource::ReadResult VideoFileSource::read(std::int64_t index, cv::Mat &bgra)
{
    // Paced delivery may skip frames: grabbing without converting is the cheap way past them.
    while (grabbed_ <= index) {
        const ReadResult result = grabNext();
        if (result != ReadResult::Frame)
            return result;
    }
    if (!capture_.retrieve(decoded_) || decoded_.empty()) {
        logFailure("read", "video file " + path_,
                   "frame " + std::to_string(index) + " cannot be decoded");
        return ReadResult::Failed;
    }
    toBgra(decoded_, bgra);
    return ReadResult::Frame;
}

void VideoFileSource::close() { capture_.release(); }
