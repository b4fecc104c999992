// A live movie's sound from a microphone: placed by the time it arrives, as the pictures are.
// The writer is fed in real time, as a camera and a microphone would feed it.
#include "filters/movie_writer.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "filter_test_support.h"
#include "support/sound_probe.h"
#include "support/video_probe.h"

namespace {

constexpr int kRate = 48000;
constexpr double kTone = 440.0;

// How a microphone hands its sound over while the camera films at 30 pictures a second.
struct Feed {
    double seconds = 1.5;    // how long the camera films
    double earlySound = 0.0; // seconds of sound handed over before the first picture
    double soundFrom = 0.0;  // when the microphone starts, in seconds after the first picture
    double piece = 0.05;     // it hands over what came in since the last piece this often
};

// `count` frames of a 440 Hz tone at half loudness, from frame `first` of an endless one.
std::vector<std::int16_t> tone(std::int64_t first, std::int64_t count)
{
    std::vector<std::int16_t> samples(std::size_t(std::max<std::int64_t>(0, count)));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int16_t(16384 * std::sin(2.0 * std::numbers::pi * kTone *
                                                   double(first + std::int64_t(i)) / kRate));
    return samples;
}

// Feeds `writer` (live, recording, sound announced at kRate mono) in real time.
void feed(MovieWriter &writer, const Feed &f)
{
    using Clock = std::chrono::steady_clock;
    const cv::Mat picture = noisePicture({32, 24});
    if (f.earlySound > 0.0) {
        const std::vector<std::int16_t> early = tone(0, std::llround(f.earlySound * kRate));
        writer.processAudioBuffer(early.data(), early.size());
    }
    const Clock::time_point start = Clock::now();
    std::int64_t pictures = 0;
    std::int64_t handed = 0; // microphone frames handed over
    double lastPiece = f.soundFrom;
    for (;;) {
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        if (now >= f.seconds)
            break;
        if (double(pictures) <= now * 30.0) {
            writer.newFrame(picture, now);
            ++pictures;
        }
        if (now >= f.soundFrom && now - lastPiece >= f.piece) {
            const std::int64_t heard = std::llround((now - f.soundFrom) * kRate);
            const std::vector<std::int16_t> piece = tone(handed, heard - handed);
            writer.processAudioBuffer(piece.data(), piece.size());
            handed = heard;
            lastPiece = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class MovieWriterLiveSoundTest : public ::testing::Test {
protected:
    // Records a live movie fed by `f`; false when the writer failed.
    bool record(const std::string &name, const Feed &f)
    {
        file = dir.path().toStdString() + "/" + name + ".mov";
        MovieWriter writer(file, {32, 24});
        writer.setAudioInput(kRate, 1);
        if (!writer.isLive() || !writer.startRecording())
            return false;
        feed(writer, f);
        if (!writer.finishRecording())
            return false;
        movie = probeVideo(file);
        sound = decodeSound(file);
        return true;
    }

    QTemporaryDir dir;
    std::string file;
    VideoProbe movie;
    SoundTrack sound;
};

} // namespace

TEST_F(MovieWriterLiveSoundTest, SoundFromBeforeTheFirstPictureIsLeftOut)
{
    // The microphone opened a second before the camera's first picture came.
    ASSERT_TRUE(record("early", {.seconds = 1.5, .earlySound = 1.0}));
    EXPECT_NEAR(VideoProbe::seconds(movie.audio), VideoProbe::seconds(movie.video), 0.1);
    EXPECT_GE(sound.part(0.0, 1.4).toneSeconds(kTone), 1.3) << "the tone from the start on";
}

TEST_F(MovieWriterLiveSoundTest, MicrophoneThatStartsLateIsHeardFromWhenItStarted)
{
    ASSERT_TRUE(record("late", {.seconds = 1.5, .soundFrom = 0.4}));
    EXPECT_NEAR(VideoProbe::seconds(movie.audio), VideoProbe::seconds(movie.video), 0.1);
    EXPECT_LT(sound.part(0.0, 0.3).rms(), 0.01) << "silence before the microphone started";
    EXPECT_GE(sound.part(0.5, 1.4).toneSeconds(kTone), 0.85) << "the tone after it";
}

TEST_F(MovieWriterLiveSoundTest, SoundThatComesInBurstsKeepsToThePictures)
{
    // A microphone that hands its sound over every 0.8 s: the writer fills in silence once the
    // sound is half a second late, and the late sound must not come after that silence; what
    // arrives after its place has been filled is left out.
    ASSERT_TRUE(record("bursts", {.seconds = 2.6, .piece = 0.8}));
    EXPECT_NEAR(VideoProbe::seconds(movie.audio), VideoProbe::seconds(movie.video), 0.15);
    EXPECT_GE(sound.part(1.0, 2.3).toneSeconds(kTone), 0.3) << "the bursts are heard";
}

TEST_F(MovieWriterLiveSoundTest, SteadyMicrophoneIsRecordedWithoutAGap)
{
    ASSERT_TRUE(record("steady", {.seconds = 2.0}));
    EXPECT_NEAR(VideoProbe::seconds(movie.audio), VideoProbe::seconds(movie.video), 0.1);
    // In pieces of 10 ms, after the encoder's first frame (which fades in) up to the last sound
    // handed over.
    std::string gaps;
    for (double from = 0.05; from + 0.01 <= sound.seconds() - 0.1; from += 0.01) {
        const SoundTrack piece = sound.part(from, from + 0.01);
        if (piece.rms() < 0.3)
            gaps += " " + std::to_string(from);
    }
    EXPECT_EQ(gaps, "") << "no piece of the tone is cut out or moved apart";
}
