#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The sound of a media file, decoded in order as 16-bit interleaved samples at the track's own
// rate (mono stays mono, more channels become stereo), for recording it beside the file's
// pictures.
class AudioTrackReader {
public:
    // Receives decoded sound: `frames` frames of channels() samples each.
    using Sink = std::function<void(const std::int16_t *samples, std::size_t frames)>;

    AudioTrackReader();
    ~AudioTrackReader();
    AudioTrackReader(const AudioTrackReader &) = delete;
    AudioTrackReader &operator=(const AudioTrackReader &) = delete;

    // Opens the first sound track of `path`. False when the file has none or it cannot be
    // decoded; `error` then says why.
    bool open(const std::string &path, std::string &error);

    int sampleRate() const;
    int channels() const;

    // Hands `sink` the sound up to `seconds` from the track's start (all of it that remains at
    // the end of the file). False once decoding failed.
    bool readUntil(double seconds, const Sink &sink);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
