/*
 * Turns the first sound track of a media file into mono samples with ffmpeg and measures them.
 * decodeSound() fills a SoundTrack, part() cuts a stretch out of it, and the other methods give
 * loudness, pitch and the share of one tone. toneSeconds() builds on rms() and powerShareAt(),
 * applied piece by piece. A failed decoding gives an empty track, for which the measurements
 * return 0.
 */
#include "support/sound_probe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include <QProcess>

SoundTrack decodeSound(const std::string &path)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-i", QString::fromStdString(path), "-map", "0:a:0", "-ac", "1",
                  "-ar", QString::number(SoundTrack::kRate), "-f", "s16le", "-"});
    SoundTrack track;
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return track;
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    // The division drops an odd byte at the end.
    track.samples.resize(std::size_t(bytes.size()) / sizeof(std::int16_t));
    for (std::size_t i = 0; i < track.samples.size(); ++i) {
        std::int16_t sample;
        std::memcpy(&sample, bytes.constData() + i * sizeof sample, sizeof sample);
        // Maps -32768 to -1.0 and 32767 to just under 1.0.
        track.samples[i] = float(sample) / 32768.0f;
    }
    return track;
}

SoundTrack SoundTrack::part(double from, double to) const
{
    // Times before the start become 0 and times past the end become samples.size(), so both ends
    // are valid positions.
    const auto index = [this](double seconds) {
        return std::min(std::size_t(std::llround(std::max(0.0, seconds) * kRate)), samples.size());
    };
    SoundTrack result;
    // `end` is never before `begin`: a reversed range gives an empty part.
    const std::size_t begin = index(from), end = std::max(begin, index(to));
    result.samples.assign(samples.begin() + std::ptrdiff_t(begin),
                          samples.begin() + std::ptrdiff_t(end));
    return result;
}

double SoundTrack::rms() const
{
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    for (const float sample : samples)
        sum += double(sample) * sample;
    return std::sqrt(sum / double(samples.size()));
}

double SoundTrack::crossingFrequency() const
{
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f)) {
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    }
    if (crossings < 2)
        return 0.0;
    // n crossings enclose n - 1 half periods. Were kRate 48000, crossings at samples 100, 150 and
    // 200 would be one period in 100 samples, or 480 Hz.
    return double(crossings - 1) / 2.0 / (double(last - first) / kRate);
}

double SoundTrack::powerShareAt(double hz) const
{
    if (samples.empty())
        return 0.0;
    // Goertzel: the power of the DFT bin at `hz`, against the total power (Parseval), for a
    // real tone whose power splits between the bin and its mirror.
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / kRate);
    double previous = 0.0, beforePrevious = 0.0, total = 0.0;
    for (const float sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
        total += double(sample) * sample;
    }
    if (total <= 0.0)
        return 0.0;
    const double binPower = previous * previous + beforePrevious * beforePrevious -
                            coefficient * previous * beforePrevious;
    // For a pure tone of amplitude A over N samples the bin holds (A*N/2)^2 and the total is
    // N*A^2/2, which makes the result 1. The cap takes off the small excess when N is no whole
    // number of half periods.
    return std::min(1.0, 2.0 * binPower / (double(samples.size()) * total));
}

double SoundTrack::toneSeconds(double hz) const
{
    // Pieces last 50 ms, and a shorter rest at the end is not counted: a tone of 1.02 s gives 20
    // pieces, so 1.0 s.
    constexpr std::size_t kPiece = kRate / 20;
    std::size_t pieces = 0;
    SoundTrack piece;
    for (std::size_t begin = 0; begin + kPiece <= samples.size(); begin += kPiece) {
        piece.samples.assign(samples.begin() + std::ptrdiff_t(begin),
                             samples.begin() + std::ptrdiff_t(begin + kPiece));
        // The loudness test comes first, so that a faint trace of the tone in near silence is not
        // counted; an rms of 0.05 is a sine of amplitude 0.07.
        if (piece.rms() > 0.05 && piece.powerShareAt(hz) > 0.5)
            ++pieces;
    }
    return double(pieces * kPiece) / kRate;
}
