#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "mediaio/yuv_frame.h"

// The pictures of a media file's first video track (a video, or a single JPEG or PNG), decoded
// in order into 8-bit B, G, R, A and turned upright by the track's rotation metadata.
//
// Decoding runs on the decoder's own threads a few pictures ahead of the caller, so the caller's
// work on one picture overlaps the decoding of the next ones; with setDecodingAhead() a thread
// of the reader's own also keeps feeding the decoder while the caller works. A damaged packet is skipped and
// decoding goes on with the next picture that can be decoded; lostFrames() counts what was
// skipped.
//
// One thread at a time; any thread.
class VideoTrackReader {
public:
    enum class Result { Frame, End, Failed };

    VideoTrackReader();
    ~VideoTrackReader();
    VideoTrackReader(const VideoTrackReader &) = delete;
    VideoTrackReader &operator=(const VideoTrackReader &) = delete;

    // Opens the first video track of `path` (closing what was open). False when the file has
    // none or its decoder cannot start; `error` then says why.
    bool open(const std::string &path, std::string &error);
    // From the next open() on, or for the open file before its first read: a thread of the
    // reader's own decodes the next few pictures while the caller works on one, so that the
    // decoder never waits for the caller to ask. Costs a few decoded pictures of memory, and
    // the decoding of pictures that are never read; for reading a whole track.
    void setDecodingAhead(bool ahead);
    void close();
    bool isOpen() const;

    // The upright picture size.
    cv::Size frameSize() const;
    // Pictures per second as the container states them; 0 when unknown.
    double frameRate() const;
    // The number of pictures the container announces (an estimate for some formats), or -1.
    std::int64_t frameCount() const;

    // Decodes the next picture into `bgra` (CV_8UC4, its buffer reused when it has the size).
    // End after the last picture; Failed, with `error`, when reading the file failed for good.
    Result read(cv::Mat &bgra, std::string &error);
    // Decodes the next picture. An upright picture of 8-bit 4:2:0 planes in a known colour
    // standard is left as it is: `planar` becomes true and `frame` views its planes until the
    // next read, skip or close. Any other picture is converted into `bgra` as read() does and
    // `planar` becomes false.
    Result readPlanar(YuvFrame &frame, bool &planar, cv::Mat &bgra, std::string &error);
    // Passes over the next picture without converting it.
    Result skip(std::string &error);

    // Pictures skipped so far because their data could not be decoded.
    std::int64_t lostFrames() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
