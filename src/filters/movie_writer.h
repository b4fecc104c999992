#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "filters/image_consumer.h"
#include "filters/render_view.h"
#include "platform/scheduler.h"
#include "mediaio/video_file_writer.h"

// Records the pictures it is given as a movie: H.264 with an AAC sound track through
// VideoFileWriter, fragmented so that a file cut off by a crash still plays. Pictures are fitted
// to the movie's size in pixels by the fill mode. They are placed on the frame-rate grid by their
// times, so the movie runs in real time when a live source or the encoder drops pictures: a
// picture whose grid slot is taken is left out, one before a gap is shown until the next.
//
// The sound comes from an audio input (processAudioBuffer) when one is announced before the
// recording starts; otherwise the track is silent, filled at the pace of the pictures, since
// players stall on a file whose sound stops short. Announced sound that falls half a second
// behind the pictures (a stalled microphone) is caught up with silence. A live writer places the
// sound by the time it arrives on its clock, as the pictures are placed by theirs: sound from
// before the first picture is left out, and sound that arrives off its place is moved there.
//
// Setters belong to the main thread before startRecording(). newFrame() runs on the picture
// source's thread, processAudioBuffer() on the sound's, finishRecording() on the main thread.
class MovieWriter : public ImageConsumer {
public:
    // How a picture of another shape fills the movie's frame: as in the render view, so that
    // the movie keeps what the view shows (PreserveAspectRatio adds black bars).
    using FillMode = RenderView::FillMode;

    // The most pixels a live movie's pictures should have: this machine's encoder takes
    // 1920 x 1080 at 30 frames per second as the camera films.
    static constexpr int kLiveMostPixels = 1920 * 1080;

    // A movie of `size` pixels at `path` (.mov, .mp4 or .m4v); an empty size takes the size of
    // the first picture (see setMostPixels). `clock` (borrowed) is the one the pictures' times
    // come from (the camera's); none: real time.
    MovieWriter(std::string path, cv::Size size, const Scheduler *clock = nullptr);
    ~MovieWriter() override; // finishes a recording still running

    const std::string &path() const { return path_; }
    cv::Size size() const { return size_; }

    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode) { fillMode_ = mode; }
    // Without a size given: a first picture of more than `pixels` pixels makes the movie that
    // picture shrunk whole, its shape kept (even sides), and every picture is scaled to it;
    // 0 (the default): the first picture's own size.
    int mostPixels() const { return mostPixels_; }
    void setMostPixels(int pixels) { mostPixels_ = pixels; }
    // Frames per second of the movie (30 unless set).
    double frameRate() const { return frameRate_; }
    void setFrameRate(double frameRate) { frameRate_ = frameRate; }
    // Live (the default): a picture the encoder cannot take at once is left out, so the camera
    // never waits. Not live (batch input): the source waits and every picture is kept.
    bool isLive() const { return live_; }
    void setLive(bool live) { live_ = live; }
    // Runs on the thread of the picture that found it, once, with the writer's lock held (it
    // must only hand over): writing the file failed (a full disk), and the recording stopped
    // taking pictures and sound. finishRecording() then keeps what the file holds. Set before
    // startRecording().
    void setFailureHandler(std::function<void()> handler) { failureHandler_ = std::move(handler); }
    // After finishRecording(): the sentence for a screen when the writing failed ("Storage is
    // full — the recording was kept up to 0:33"); empty when it did not.
    std::string failureSentence() const;

    // Announces sound at `sampleRate` Hz with `channels` interleaved channels; 0 for none.
    void setAudioInput(int sampleRate, int channels);
    bool hasAudioInput() const { return audioSampleRate_ > 0; }

    // Creates the file and starts taking pictures, with the display rotation `radians` (0, π,
    // ±π/2: the turn players apply, clockwise as seen) in the file. False, logged, when the file
    // cannot be made; with an empty size it is left empty until the first picture.
    bool startRecording(double rotationRadians = 0.0);
    // Ends the file. True when it holds at least one picture: complete, or cut short by a
    // failed write (failureSentence() says so); false, logged, otherwise.
    bool finishRecording();
    bool isRecording() const;

    // Seconds of movie recorded; kept after the recording ends.
    double recordedDuration() const;
    // Seconds of sound handed to the file so far (before the end's padding).
    double recordedSoundDuration() const;

    // Runs on the thread of the output that feeds the writer.
    void newFrame(const cv::Mat &frame, double seconds) override;
    // Runs on the sound capture's thread. Adds interleaved 16-bit samples in the announced
    // format; ignored when not recording or without an announced input.
    void processAudioBuffer(const std::int16_t *samples, std::size_t frames);

    // Turns a rotation in radians into the nearest quarter turn clockwise, in degrees (0, 90,
    // 180 or 270).
    static int rotationDegrees(double radians);

private:
    // Called with mutex_ held.
    bool openLocked(cv::Size size);
    // The movie's size for a first picture of `picture` when none was given.
    cv::Size sizeForFirst(cv::Size picture) const;
    const cv::Mat &fitted(const cv::Mat &frame);
    void keepSoundPaceLocked();

    const std::string path_;
    const cv::Size size_;
    const Scheduler &clock_;
    FillMode fillMode_ = FillMode::PreserveAspectRatioAndFill;
    int mostPixels_ = 0;
    double frameRate_ = 30.0;
    bool live_ = true;
    int audioSampleRate_ = 0;
    int audioChannels_ = 1;
    std::function<void()> failureHandler_;

    mutable std::mutex mutex_; // guards everything below, and the writer's use
    VideoFileWriter writer_;
    bool recording_ = false;
    int rotation_ = 0;             // degrees clockwise
    cv::Size frameSize_;           // the open file's picture size
    double firstSeconds_ = -1.0;   // time of the first picture; negative before it
    std::int64_t soundFrames_ = 0; // sound frames handed to the file so far
    cv::Mat fitted_;               // reused picture of the movie's size
    std::vector<std::int16_t> silence_;
    Scheduler::Clock soundEpoch_{0}; // live sound: when the movie started, by clock_
    std::string failureSentence_;    // of the last recording, set by finishRecording()
};
