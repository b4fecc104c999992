#pragma once

// Internal to this layer (FFmpeg types in the interface): the video writer's sound track.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mediaio/ffmpeg_support.h"

// Encodes interleaved 16-bit PCM into an AAC stream of a file being written: converts the
// samples to the encoder's rate and format, cuts them into the encoder's frame size, and at the
// end tops the sound up with silence until it lasts as long as the video.
//
// Set up on the writer's caller thread by open(); after that every call runs on the writer's
// encoding thread.
class AacTrackEncoder {
public:
    // Encodes `frame` (none: the end of the stream) with `codec` and writes the packets into the
    // file as this track's; false once it failed (the sender logs why).
    using Send = std::function<bool(AVCodecContext *codec, AVStream *stream, const AVFrame *frame)>;
    // Reports a failure: what failed, FFmpeg's error code.
    using Fail = std::function<void(const std::string &what, int code)>;

    AacTrackEncoder(Send send, Fail fail);

    // Sets up the encoder for `channels` (1 to 8) at `inputRate` samples per second and adds its
    // stream to `format`. False, with `reason`, when the encoder refuses.
    bool open(AVFormatContext *format, int inputRate, int channels, std::string &reason);

    // Runs on the encoding thread. Encodes `samples` (frames × channels, interleaved).
    bool encode(const std::vector<std::int16_t> &samples);

    // Runs on the encoding thread. Encodes what is left, pads with silence up to `videoEnd`
    // (in `videoTimeBase` units) and ends the stream.
    bool finish(std::int64_t videoEnd, AVRational videoTimeBase);

private:
    bool resample(const std::uint8_t *const *input, int inputFrames);
    bool drainFifo(bool all);
    bool padTo(std::int64_t videoEnd, AVRational videoTimeBase);

    Send send_;
    Fail fail_;
    int channels_ = 0;
    CodecContextPtr codec_;
    AVStream *stream_ = nullptr;
    FramePtr frame_;
    int frameSize_ = 0; // samples per encoded frame
    SwrPtr swr_;
    AudioFifoPtr fifo_;
    std::vector<std::vector<float>> resampled_; // one plane per channel
    std::int64_t samplesEncoded_ = 0;           // at the encoder's rate
};
