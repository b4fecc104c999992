// A live movie's sound from a microphone: placed by the time it arrives, as the pictures are.
// The writer is fed as a camera and a microphone would feed it, in virtual time.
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
#include "support/manual_scheduler.h"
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
    double soundUntil = 1e9; // when it stops
    double piece = 0.05;     // it hands over what came in since the last piece this often
    double lightFrom = 1e9;  // when the camera's picture turns white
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

// Feeds `writer` (live, recording, sound announced at kRate mono, on `clock`) in steps of 2 ms
// of virtual time. A picture the encoder has no room for yet is offered again until it takes it,
// so that what the movie shows does not hang on how fast this machine encodes.
void feed(MovieWriter &writer, ManualScheduler &clock, const Feed &f)
{
    using namespace std::chrono_literals;
    const cv::Mat dark = noisePicture({32, 24});
    const cv::Mat white = uniformPicture({32, 24}, cv::Scalar::all(255));
    if (f.earlySound > 0.0) {
        const std::vector<std::int16_t> early = tone(0, std::llround(f.earlySound * kRate));
        writer.processAudioBuffer(early.data(), early.size());
    }
    const Scheduler::Clock start = clock.now();
    std::int64_t pictures = 0;
    std::int64_t handed = 0; // microphone frames handed over
    double lastPiece = f.soundFrom;
    for (;; clock.advance(2ms)) {
        const double now = Scheduler::seconds(clock.now() - start);
        if (now >= f.seconds)
            break;
        if (double(pictures) <= now * 30.0) {
            const cv::Mat &picture = now >= f.lightFrom ? white : dark;
            writer.newFrame(picture, now);
            while (writer.recordedDuration() < double(pictures + 1) / 30.0 - 1e-9) {
                std::this_thread::yield();
                writer.newFrame(picture, now);
            }
            ++pictures;
        }
        const double heardUntil = std::min(now, f.soundUntil);
        if (now >= f.soundFrom && heardUntil - lastPiece >= f.piece) {
            const std::int64_t heard = std::llround((heardUntil - f.soundFrom) * kRate);
            const std::vector<std::int16_t> piece = tone(handed, heard - handed);
            writer.processAudioBuffer(piece.data(), piece.size());
            handed = heard;
            lastPiece = heardUntil;
        }
    }
}

class MovieWriterLiveSoundTest : public ::testing::Test {
protected:
    // Records a live movie fed by `f`; false when the writer failed.
    bool record(const std::string &name, const Feed &f)
    {
        file = dir.path().toStdString() + "/" + name + ".mov";
        MovieWriter writer(file, {32, 24}, &clock);
        writer.setAudioInput(kRate, 1);
        if (!writer.isLive() || !writer.startRecording())
            return false;
        feed(writer, clock, f);
        if (!writer.finishRecording())
            return false;
        movie = probeVideo(file);
        sound = decodeSound(file);
        return true;
    }

    ManualScheduler clock;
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

TEST_F(MovieWriterLiveSoundTest, SoundAndLightThatComeTogetherStayTogether)
{
    // Halfway through, the microphone starts to hear the tone as the camera starts to see light.
    ASSERT_TRUE(record("together", {.seconds = 3.0, .soundFrom = 1.5, .lightFrom = 1.5}));
    const std::vector<cv::Mat> frames = readVideoFrames(file);
    const std::vector<double> times = videoFrameTimes(file);
    ASSERT_EQ(frames.size(), times.size());
    double light = -1.0;
    for (std::size_t i = 0; i < frames.size() && light < 0.0; ++i) {
        if (cv::mean(frames[i])[0] > 200)
            light = times[i];
    }
    double heard = -1.0;
    for (double from = 0.0; from + 0.01 <= sound.seconds() && heard < 0.0; from += 0.01) {
        if (sound.part(from, from + 0.01).rms() > 0.1)
            heard = from;
    }
    ASSERT_NEAR(light, 1.5, 0.05);
    EXPECT_NEAR(heard, light, 0.04) << "the sound is in step with the pictures";
}

TEST_F(MovieWriterLiveSoundTest, MicrophoneThatStopsLeavesSilenceToTheEnd)
{
    // The microphone goes away (unplugged, the sound server gone) two seconds in.
    ASSERT_TRUE(record("stops", {.seconds = 3.5, .soundUntil = 2.0}));
    EXPECT_NEAR(VideoProbe::seconds(movie.audio), VideoProbe::seconds(movie.video), 0.1)
        << "silence fills the sound to the pictures' end";
    EXPECT_GE(sound.part(0.0, 2.0).toneSeconds(kTone), 1.8) << "the tone before it stopped";
    EXPECT_LT(sound.part(2.1, sound.seconds()).rms(), 0.01) << "silence after";
}
