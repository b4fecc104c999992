#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "mediaio/recording_marker.h"

// Writes H.264 video (yuv420p), and optionally AAC sound, into an MPEG-4 family file (.mp4, .m4v,
// .mov), fragmented so that a file cut off by a crash still plays up to its last fragment.
// Encoding runs on a thread of the writer's own, so write() costs only a colour conversion.
//
// While the file is being written it carries a RecordingMarker, removed by finish(): a file that
// a crash or a kill cut off can be told from a finished one.
//
// Thread safety: write() and writeAudio() may be called from one thread while finish() is called
// from another; finish() waits for a write in progress, and writes after it fail. A full frame
// queue (four frames) drops the frame or blocks, as Options::dropWhenBusy says.
class VideoFileWriter {
public:
    struct Options {
        cv::Size frameSize;       // every frame written must have this size; an odd width
                                  // or height loses its last column or row in the file
        double frameRate = 30.0;  // the grid of frame times: slot n is n / frameRate s
        int rotationDegrees = 0;  // 0, 90, 180 or 270: the clockwise turn players apply to
                                  // show the picture (the file's display matrix; ffprobe
                                  // reports 90 as "rotation of -90.00 degrees")
        bool dropWhenBusy = true; // live input: drop a frame the encoder cannot take yet;
                                  // false blocks instead (batch input, no frame lost)
        int audioSampleRate = 0;  // 0: no sound track; otherwise 16-bit PCM in, AAC out;
                                  // finish() pads the sound with silence to the video's end
        int audioChannels = 1;
        // x264 speed preset. At 1080p with a noisy night picture "superfast" takes 1.1-1.7 of
        // the two cores at 30 frames/s, "ultrafast" 0.3-0.7, which leaves room for the app.
        std::string x264Preset = "ultrafast";
    };

    VideoFileWriter();
    ~VideoFileWriter(); // finishes the file if it is still open
    VideoFileWriter(const VideoFileWriter &) = delete;
    VideoFileWriter &operator=(const VideoFileWriter &) = delete;

    // Creates the file (an open file is finished first). Nothing may be at `path` yet, not even
    // a link, which is not followed. Nothing is written when the options are refused. False,
    // with the reason in the log, when the path cannot be created, its extension is not .mp4,
    // .m4v or .mov, the size is smaller than 2 x 2 or the encoder refuses the options.
    // With `reason`, the reason goes there instead of the log.
    bool open(const std::string &path, const Options &options, std::string *reason = nullptr);
    bool isOpened() const;

    // Adds one 8-bit B, G, R, A (or B, G, R) frame. Without `seconds` the frame takes the slot
    // after the last one written. With `seconds`, its time from the start of the file, it takes
    // the slot nearest that time and is shown until the next frame's: a live source whose frames
    // the encoder partly drops still makes a movie of its real length. False when the writer is
    // not open, when the frame's size or type differs from the file's, when its slot is not after
    // the last written frame's or `seconds` is negative or not finite (the frame is left out), or
    // when it was dropped.
    bool write(const cv::Mat &frame, std::optional<double> seconds = std::nullopt);

    // Whether a frame written at `seconds` would find its slot free (it is after the last
    // written frame's, and the time is valid); a caller can skip preparing a frame that would be
    // refused.
    bool isSlotFree(double seconds) const;

    // Adds interleaved 16-bit samples of the sound track; false without one.
    bool writeAudio(const std::int16_t *samples, std::size_t frames);

    // Encodes what is pending, writes the end of the file and closes it. True when the file is
    // complete. Does nothing and returns false when not open.
    bool finish();

    // For a process that ends while recordings run (SIGTERM, the window closed): finishes every
    // file still being written in the process, as finish() does, but leaves each one marked, so
    // that recovery (RecordingMarker::findCut, FileController::recoverCutRecordings) keeps it
    // even though no one took it. Any thread; writes after it fail.
    static void finishAllLeavingMarked();

    // Whether writing the file failed (a frame, the sound or the file's end could not be
    // written): every later write is refused, and finish() keeps what the file holds. Kept after
    // finish() until the next open(). Any thread.
    bool failed() const;
    // Whether that failure was the storage running out of room: a full disk, a quota, the
    // largest file the system allows.
    bool failedForRoom() const;
    // Seconds of video on disk in whole fragments, which play: all of it once finish() has
    // completed the file; after a failure, up to the last fragment written whole. Kept after
    // finish() until the next open().
    double keptSeconds() const;
    // The sentence a screen shows for a recording whose writing failed once `keptSeconds` of it
    // were in the file: "Storage is full — the recording was kept up to 0:33" (or why else).
    static std::string failureSentence(bool forRoom, double keptSeconds);

    // Frames accepted for the file so far (all in it once finish() succeeded), and the video
    // duration they make, in seconds: up to the end of the last frame's slot. Kept after finish()
    // until the next open().
    std::int64_t framesWritten() const;
    double durationSeconds() const;

    const std::string &path() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    std::mutex markerMutex_; // guards marker_
    RecordingMarker marker_; // held from open() until finish()
};
