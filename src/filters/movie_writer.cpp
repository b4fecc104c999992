#include "filters/movie_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include "capture/centred_fit.h"
#include "platform/files.h"
#include "platform/qt_scheduler.h"

namespace {

// Sound format of the silent track.
constexpr int kSilentSampleRate = 48000;
// How far announced sound may fall behind the pictures before silence fills the gap.
constexpr double kSoundLagLimitSeconds = 0.5;
// How far a live input's sound may arrive off its place before it is moved there.
constexpr double kSoundDriftLimitSeconds = 0.1;

// Adds `frames` frames of silence of `channels` channels to `writer`, from the zeros in `silence`
// (grown as needed).
bool writeSilence(VideoFileWriter &writer, std::vector<std::int16_t> &silence, std::size_t frames,
                  int channels)
{
    if (silence.size() < frames * std::size_t(channels))
        silence.assign(frames * std::size_t(channels), 0);
    return writer.writeAudio(silence.data(), frames);
}

} // namespace

MovieWriter::MovieWriter(std::string path, cv::Size size, const Scheduler *clock)
    : path_(std::move(path)), size_(size), clock_(clock ? *clock : QtScheduler::shared())
{
}

MovieWriter::~MovieWriter()
{
    if (isRecording())
        finishRecording();
}

void MovieWriter::setAudioInput(int sampleRate, int channels)
{
    audioSampleRate_ = std::max(0, sampleRate);
    audioChannels_ = std::max(1, channels);
}

int MovieWriter::rotationDegrees(double radians)
{
    const long quarterTurns = std::lround(radians / (std::numbers::pi / 2.0));
    return int(((quarterTurns % 4) + 4) % 4) * 90;
}

bool MovieWriter::startRecording(double rotationRadians)
{
    std::lock_guard lock(mutex_);
    if (recording_)
        return true;
    rotation_ = rotationDegrees(rotationRadians);
    firstSeconds_ = -1.0;
    soundFrames_ = 0;
    if (!size_.empty()) {
        if (!openLocked(size_))
            return false;
    } else {
        // The file is made at the first picture, which gives its size; whether it can be made
        // at all is found out now, without making it, so that a recording that cannot be does
        // not start and nothing unmarked is left.
        std::error_code error;
        if (!files::canCreate(path_, error)) {
            qWarning().noquote() << QStringLiteral("cannot create movie %1: %2")
                                        .arg(QString::fromStdString(path_),
                                             QString::fromStdString(error.message()));
            return false;
        }
    }
    recording_ = true;
    return true;
}

bool MovieWriter::openLocked(cv::Size size)
{
    VideoFileWriter::Options options;
    options.frameSize = size;
    options.frameRate = frameRate_;
    options.rotationDegrees = rotation_;
    options.dropWhenBusy = live_;
    options.audioSampleRate = hasAudioInput() ? audioSampleRate_ : kSilentSampleRate;
    options.audioChannels = hasAudioInput() ? audioChannels_ : 1;
    // The camera's pictures are encoded as they come; the fastest preset keeps up at 1080p.
    options.x264Preset = live_ ? "ultrafast" : "superfast";
    if (!writer_.open(path_, options)) // logs why it cannot
        return false;
    frameSize_ = size;
    return true;
}

cv::Size MovieWriter::sizeForFirst(cv::Size picture) const
{
    if (mostPixels_ <= 0 || picture.area() <= mostPixels_)
        return picture;
    const double scale = std::sqrt(double(mostPixels_) / picture.area());
    const auto even = [scale](int side) {
        return std::max(2, int(side * scale / 2) * 2);
    };
    return {even(picture.width), even(picture.height)};
}

bool MovieWriter::finishRecording()
{
    std::lock_guard lock(mutex_);
    if (!recording_ && !writer_.isOpened())
        return false;
    recording_ = false;
    const bool pictures = writer_.isOpened() && writer_.framesWritten() > 0;
    const bool finished = writer_.finish(); // logs a failure
    failureSentence_.clear();
    if (writer_.failed()) {
        // Cut short: the fragments written before the failure play.
        const double kept = writer_.keptSeconds();
        failureSentence_ = VideoFileWriter::failureSentence(writer_.failedForRoom(), kept);
        return kept > 0.0;
    }
    if (!pictures)
        qWarning().noquote() << QStringLiteral("cannot finish movie %1: it received no pictures")
                                    .arg(QString::fromStdString(path_));
    return pictures && finished;
}

std::string MovieWriter::failureSentence() const
{
    std::lock_guard lock(mutex_);
    return failureSentence_;
}

bool MovieWriter::isRecording() const
{
    std::lock_guard lock(mutex_);
    return recording_;
}

double MovieWriter::recordedDuration() const
{
    std::lock_guard lock(mutex_);
    return writer_.durationSeconds();
}

double MovieWriter::recordedSoundDuration() const
{
    std::lock_guard lock(mutex_);
    return double(soundFrames_) / (hasAudioInput() ? audioSampleRate_ : kSilentSampleRate);
}

// Runs on the thread of the output that feeds the writer.
void MovieWriter::newFrame(const cv::Mat &frame, double seconds)
{
    std::lock_guard lock(mutex_);
    if (!recording_ || frame.empty())
        return;
    try {
        if (!writer_.isOpened() && !openLocked(sizeForFirst(frame.size()))) {
            recording_ = false; // the file cannot be made; the log says why
            return;
        }
        if (firstSeconds_ < 0.0)
            firstSeconds_ = seconds;
        // A picture whose slot on the frame-rate grid is taken is left out before it is fitted.
        const double sinceFirst = seconds - firstSeconds_;
        if (!writer_.isSlotFree(sinceFirst))
            return;
        // Live: a full encoder queue refuses the picture; the one before is shown until the next.
        if (writer_.write(fitted(frame), sinceFirst)) {
            keepSoundPaceLocked();
        } else if (writer_.failed()) {
            recording_ = false; // the file takes nothing more: what it holds is kept
            if (failureHandler_)
                failureHandler_();
        }
    } catch (const cv::Exception &e) {
        qWarning().noquote() << QStringLiteral("cannot record picture into %1: %2")
                                    .arg(QString::fromStdString(path_),
                                         QString::fromUtf8(e.what()));
    }
}

// Runs on the sound capture's thread. Sound given with the pictures (not live) follows them frame
// by frame. A live input's sound is placed by the time it arrives, as its pictures are, its end
// at that time: sound before the first picture is left out, the first piece is placed exactly,
// and a later one that arrives more than kSoundDriftLimitSeconds off its place (a microphone
// that stalled, or whose clock runs apart from the camera's) is moved there, by silence before
// it or by leaving out what the track already covers.
void MovieWriter::processAudioBuffer(const std::int16_t *samples, std::size_t frames)
{
    std::lock_guard lock(mutex_);
    if (!recording_ || !hasAudioInput() || !writer_.isOpened())
        return;
    if (live_) {
        if (writer_.framesWritten() == 0)
            return;
        const double end = Scheduler::seconds(clock_.now() - soundEpoch_);
        const std::int64_t place = std::llround(end * audioSampleRate_) - std::int64_t(frames);
        const std::int64_t ahead = soundFrames_ - place; // negative: a gap before this piece
        const auto limit = std::int64_t(kSoundDriftLimitSeconds * audioSampleRate_);
        if (ahead < -limit || (soundFrames_ == 0 && ahead < 0)) {
            if (writeSilence(writer_, silence_, std::size_t(-ahead), audioChannels_))
                soundFrames_ = place;
        } else if (ahead > limit || (soundFrames_ == 0 && ahead > 0)) {
            const std::size_t covered = std::min(frames, std::size_t(ahead));
            samples += covered * std::size_t(audioChannels_);
            frames -= covered;
        }
    }
    if (writer_.writeAudio(samples, frames))
        soundFrames_ += std::int64_t(frames);
}

// Called with mutex_ held.
const cv::Mat &MovieWriter::fitted(const cv::Mat &frame)
{
    const cv::Size target = frameSize_;
    if (frame.size() == target)
        return frame;
    // A picture of the movie's shape up to the rounding of its sides (one shrunk to the most
    // pixels) is scaled to it whole, without bars or cuts a pixel wide.
    const cv::Rect fit = centredFit(target, frame.size());
    const bool sameShape = target.width - fit.width <= 2 && target.height - fit.height <= 2;
    switch (sameShape ? RenderView::Stretch : fillMode_) {
    case RenderView::Stretch:
        cv::resize(frame, fitted_, target, 0, 0, cv::INTER_LINEAR);
        break;
    case RenderView::PreserveAspectRatio: {
        fitted_.create(target, frame.type());
        fitted_.setTo(cv::Scalar(0, 0, 0, 255));
        cv::Mat inside = fitted_(fit);
        cv::resize(frame, inside, fit.size(), 0, 0, cv::INTER_LINEAR);
        break;
    }
    case RenderView::PreserveAspectRatioAndFill:
        cv::resize(frame(centredFit(frame.size(), target)), fitted_, target, 0, 0,
                   cv::INTER_LINEAR);
        break;
    }
    return fitted_;
}

// Called with mutex_ held. Keeps the sound as long as the pictures written: a silent track is
// topped up with every picture; announced sound only once it has fallen more than
// kSoundLagLimitSeconds behind (a microphone that stalls), so that the fragments written so far
// play with sound up to their end.
void MovieWriter::keepSoundPaceLocked()
{
    // The time of the movie's start on the clock, by which live sound is placed: the earliest
    // that the arrival of a picture, at its place in the movie, puts it at.
    const double placed = writer_.durationSeconds() - 1.0 / frameRate_; // the last picture's
    const Scheduler::Clock epoch =
        clock_.now() - std::chrono::round<Scheduler::Clock>(std::chrono::duration<double>(placed));
    if (writer_.framesWritten() == 1 || epoch < soundEpoch_)
        soundEpoch_ = epoch;
    const int rate = hasAudioInput() ? audioSampleRate_ : kSilentSampleRate;
    const int channels = hasAudioInput() ? audioChannels_ : 1;
    const auto due = std::int64_t(std::llround(writer_.durationSeconds() * rate));
    const std::int64_t lag = hasAudioInput() ? std::int64_t(kSoundLagLimitSeconds * rate) : 0;
    if (due - soundFrames_ <= lag)
        return;
    if (writeSilence(writer_, silence_, std::size_t(due - soundFrames_), channels))
        soundFrames_ = due;
}
