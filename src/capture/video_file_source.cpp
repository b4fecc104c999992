/*
 * Delivers the pictures of one video file as camera frames, all decoded in order through a single
 * reader. open() decodes the first frame to prove the file readable and keeps it in first_; next()
 * hands that one out before it reads on, and readAt() skips through next() up to the index asked
 * for. Questions about size, rate and count may open the same reader before a start, which then
 * takes it over unread. next() and close() use the reader without factsMutex_: a successful open()
 * has set learnt_, so later questions no longer touch the reader.
 */
#include "capture/video_file_source.h"

#include <QDebug>
#include <QString>

#include <filesystem>
#include <utility>

VideoFileSource::VideoFileSource(std::string path, Mode mode)
    : ThreadedCameraSource(mode == Mode::Batch ? Opening::OnStartingThread
                                               : Opening::OnDeliveryThread),
      path_(std::move(path)), mode_(mode)
{
    // Every picture of the file is decoded, delivered or not: the decoder may as well work on
    // the next ones while the handler has this one.
    reader_.setDecodingAhead(true);
}

// Stopped here, while the reader and the overrides still exist: the delivery thread uses both, and
// they are gone by the time the base destructor runs.
VideoFileSource::~VideoFileSource() { stop(); }

void VideoFileSource::learnFileLocked() const
{
    if (learnt_)
        return;
    // Set before the attempt, so that a file that cannot be opened is not tried again by every
    // question; the facts stay unknown until a start succeeds.
    learnt_ = true;
    std::string error;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec) || !reader_.open(path_, error))
        return; // the start says why
    readerUnread_ = true;
    frameSize_ = reader_.frameSize();
    frameRate_ = reader_.frameRate();
    frameCount_ = reader_.frameCount();
}

std::int64_t VideoFileSource::frameCount() const
{
    if (mode_ == Mode::Looping)
        return -1;
    std::lock_guard lock(factsMutex_);
    learnFileLocked();
    return frameCount_;
}

cv::Size VideoFileSource::frameSize() const
{
    std::lock_guard lock(factsMutex_);
    learnFileLocked();
    return frameSize_;
}

double VideoFileSource::frameRate() const
{
    std::lock_guard lock(factsMutex_);
    learnFileLocked();
    return frameRate_;
}

std::optional<ThreadedCameraSource::Stream> VideoFileSource::open(const Settings &)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) {
        logFailure("open", "video file " + path_, "no such file");
        return std::nullopt;
    }
    std::string error;
    std::lock_guard lock(factsMutex_);
    // A reader a question opened and nothing has read from serves this start.
    const bool unread = readerUnread_ && reader_.isOpen();
    // Cleared however this start ends: the next one must open the file anew, not go on from where
    // this one left the reader.
    readerUnread_ = false;
    if (!unread && !reader_.open(path_, error)) {
        logFailure("open", "video file " + path_, error);
        return std::nullopt;
    }
    // A damaged file may open yet decode nothing: the first frame proves it can be read.
    read_ = 0;
    lost_ = 0;
    if (reader_.read(first_, error) != VideoTrackReader::Result::Frame) {
        reader_.close();
        logFailure("open", "video file " + path_,
                   error.empty() ? "no frame can be decoded" : error);
        return std::nullopt;
    }
    learnt_ = true;
    frameSize_ = reader_.frameSize();
    frameRate_ = reader_.frameRate();
    frameCount_ = reader_.frameCount();
    return Stream{mode_ == Mode::Batch ? Pacing::Unpaced : Pacing::Clock, frameRate_};
}

ThreadedCameraSource::ReadResult VideoFileSource::next(cv::Mat *bgra, const YuvFrame **planar)
{
    if (planar)
        *planar = nullptr;
    // Frame 0 was decoded by open(). It comes as BGRA even when planes are asked for, so `planar`
    // stays null; with no `bgra` it is dropped.
    if (read_ == 0 && !first_.empty()) {
        if (bgra)
            *bgra = std::move(first_);
        first_.release();
        ++read_;
        return ReadResult::Frame;
    }
    std::string error;
    for (bool startedOver = false;;) {
        // Only the difference made by this call is added to lost_, so the total goes on growing
        // when a looping file is reopened: 2 lost in one pass and 3 in the next make 5.
        const std::int64_t lostBefore = reader_.lostFrames();
        bool isPlanar = false;
        const VideoTrackReader::Result result =
            !bgra    ? reader_.skip(error)
            : planar ? reader_.readPlanar(planar_, isPlanar, *bgra, error)
                     : reader_.read(*bgra, error);
        if (isPlanar)
            *planar = &planar_;
        lost_ += reader_.lostFrames() - lostBefore;
        if (result == VideoTrackReader::Result::Frame) {
            // Not set back when a looping file starts over: after 100 frames, the first picture of
            // the second pass is frame 100.
            ++read_;
            return ReadResult::Frame;
        }
        if (result == VideoTrackReader::Result::Failed) {
            logFailure("read", "video file " + path_, error);
            return ReadResult::Failed;
        }
        if (mode_ != Mode::Looping)
            return ReadResult::End;
        // Reopening starts over more reliably than seeking back, which some containers do
        // inexactly. A file that gives nothing after starting over would loop for ever.
        if (startedOver || !reader_.open(path_, error)) {
            logFailure("read", "video file " + path_,
                       error.empty() ? "no frame after starting over" : error);
            return ReadResult::Failed;
        }
        startedOver = true;
    }
}

ThreadedCameraSource::ReadResult VideoFileSource::read(std::int64_t index, cv::Mat &bgra,
                                                         const std::stop_token &)
{
    return readAt(index, bgra, nullptr);
}

ThreadedCameraSource::ReadResult VideoFileSource::readPlanar(std::int64_t index, cv::Mat &bgra,
                                                              const YuvFrame *&planar,
                                                              const std::stop_token &)
{
    return readAt(index, bgra, &planar);
}

// With read_ at 5 and `index` 8, frames 5, 6 and 7 are skipped and 8 is delivered. There is no way
// back: a lower index gets the next frame.
ThreadedCameraSource::ReadResult VideoFileSource::readAt(std::int64_t index, cv::Mat &bgra,
                                                           const YuvFrame **planar)
{
    // Paced delivery may skip frames: decoding without converting is the cheap way past them.
    while (read_ < index) {
        const ReadResult result = next(nullptr);
        // The end of the file or a failure met while skipping ends the read as well.
        if (result != ReadResult::Frame)
            return result;
    }
    return next(&bgra, planar);
}

void VideoFileSource::close()
{
    reader_.close();
    first_.release();
    if (const std::int64_t lost = lost_; lost > 0)
        qWarning().noquote() << QStringLiteral("%1 frames of video file %2 could not be decoded "
                                               "and were left out")
                                    .arg(lost)
                                    .arg(QString::fromStdString(path_));
}
