#pragma once

#include <string>
#include <vector>

// The first sound track of a media file, decoded by the ffmpeg program to mono at a fixed rate,
// and the measures the tests take of it.
struct SoundTrack {
    static constexpr int kRate = 48000;
    std::vector<float> samples; // -1 to 1; empty when the file has no sound or ffmpeg failed

    double seconds() const { return double(samples.size()) / kRate; }
    // The part from `from` to `to` seconds (clamped to the track).
    SoundTrack part(double from, double to) const;
    // Root mean square of the samples; 0 for none.
    double rms() const;
    // The frequency by zero crossings, in Hz; 0 for fewer than two crossings.
    double crossingFrequency() const;
    // The share (0 to 1) of the track's power at `hz`, by the Goertzel filter: close to 1 for a
    // pure tone of that frequency, close to 0 for silence, noise or another tone.
    double powerShareAt(double hz) const;
    // Seconds of the track, in pieces of 50 ms, that carry a tone of `hz`: loud (RMS above 0.05)
    // with most of their power at that frequency.
    double toneSeconds(double hz) const;
};

SoundTrack decodeSound(const std::string &path);
