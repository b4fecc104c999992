// Movies with the sound of a real microphone: a private PulseAudio server whose default input
// hears a 440 Hz tone. Qt Multimedia reaches the sound server once per process, so each test
// starts the server and runs itself again in a child process pointed at it.
#include "nightcam/camera_controller.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "capture/microphone.h"
#include "nightcam_fixture.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/pulse_audio_server.h"
#include "support/rerun_in_child.h"
#include "support/sound_probe.h"
#include "support/video_probe.h"

namespace {

constexpr double kTone = PulseAudioServer::kToneHz;

// A recorded movie as the tests measure it.
struct Movie {
    std::string path;
    VideoProbe probe;
    SoundTrack sound;

    double videoSeconds() const { return VideoProbe::seconds(probe.video); }
    double soundSeconds() const { return VideoProbe::seconds(probe.audio); }
};

} // namespace

class CameraControllerMicrophoneTest : public NightcamFixture {
protected:
    // In the parent process: starts a private sound server, runs this test again in a child
    // process that uses it, and passes on the child's result. Skips without PulseAudio.
    void runInChildWithSoundServer()
    {
        if (!PulseAudioServer::installed())
            GTEST_SKIP() << PulseAudioServer::kDaemon << ", " << PulseAudioServer::kControl
                         << " or " << PulseAudioServer::kRecorder
                         << " is missing (scripts/install-deps installs pulseaudio and "
                            "pulseaudio-utils)";
        PulseAudioServer server;
        ASSERT_TRUE(server.isRunning()) << server.failure();
        const ChildTestRun run =
            rerunThisTestInChild(server.environment(), std::chrono::seconds(120));
        ASSERT_TRUE(run.finished) << run.output;
        if (run.skipped)
            GTEST_SKIP() << "skipped in the child process:\n" << run.output;
        EXPECT_EQ(run.exitCode, 0) << "the child process failed:\n" << run.output;
    }

    // In the child: a controller on a live fake camera, set up on a small view, whose sound
    // server is the parent's.
    CameraController &ready()
    {
        CameraController &c = makeController();
        view.setSizeInPixels(QSize(64, 48));
        c.setupCamera(&view);
        return c;
    }

    // Hands the camera `picture` 30 times a second for `seconds`, running the main thread's
    // events in between (the microphone's sound comes through them). `at` runs once, on the
    // main thread, when `atSeconds` have passed.
    void film(double seconds, double atSeconds = -1.0, const std::function<void()> &at = {})
    {
        QElapsedTimer clock;
        clock.start();
        int pushed = 0;
        bool atDone = !at;
        while (clock.elapsed() < qint64(seconds * 1000)) {
            if (pushed <= clock.elapsed() * 30 / 1000) {
                source->push(picture);
                ++pushed;
            }
            if (!atDone && clock.elapsed() >= qint64(atSeconds * 1000)) {
                atDone = true;
                at();
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        ASSERT_TRUE(source->waitIdle());
    }

    // Records a movie of `seconds` through the controller (see film()); returns it measured.
    Movie record(CameraController &c, double seconds, double atSeconds = -1.0,
                 const std::function<void()> &at = {})
    {
        c.toggleMovieRecording({}, {});
        EXPECT_TRUE(c.isRecording());
        film(seconds, atSeconds, at);
        std::string path;
        c.toggleMovieRecording({}, [&](const std::optional<std::string> &moviePath) {
            path = moviePath.value_or("");
        });
        EXPECT_FALSE(path.empty());
        return {path, probeVideo(path), decodeSound(path)};
    }

    // How many streams record from the server's microphone once it has settled (a stream just
    // closed may take a moment to go); -1 when the server cannot be asked.
    static int settledRecordings(int expected)
    {
        int count = -1;
        waitUntil([&] { return (count = PulseAudioServer::microphoneRecordings()) == expected; },
                  std::chrono::seconds(3));
        return count;
    }

    cv::Mat picture = marked({64, 48}); // what the camera sees
};

TEST_F(CameraControllerMicrophoneTest, MovieCarriesTheMicrophonesToneAsLongAsItsPictures)
{
    if (!isRerunChild())
        return runInChildWithSoundServer();
    ASSERT_TRUE(Microphone::available()) << "Qt Multimedia does not see the test's microphone";
    CameraController &c = ready();
    const Movie movie = record(c, 3.0);

    EXPECT_EQ(movie.probe.audio["codec_name"].toString(), "aac");
    EXPECT_EQ(movie.probe.audio["sample_rate"].toString(), "48000") << "the rate asked for";
    EXPECT_EQ(movie.probe.audio["channels"].toInt(), 1);
    EXPECT_NEAR(movie.videoSeconds(), 3.0, 0.3);
    EXPECT_NEAR(movie.soundSeconds(), movie.videoSeconds(), 0.2)
        << "the sound lasts as long as the pictures";
    ASSERT_NEAR(movie.sound.seconds(), movie.soundSeconds(), 0.1);

    // The microphone needs a moment to start; from then on the tone runs to the end.
    const SoundTrack end =
        movie.sound.part(movie.sound.seconds() - 1.3, movie.sound.seconds() - 0.3);
    EXPECT_GT(end.rms(), 0.2) << "not silence";
    EXPECT_NEAR(end.crossingFrequency(), kTone, 5.0);
    EXPECT_GT(end.powerShareAt(kTone), 0.8) << "the tone is what is heard";
    EXPECT_GE(movie.sound.toneSeconds(kTone), 1.5);
}

TEST_F(CameraControllerMicrophoneTest, SoundKeepsInStepWithThePictures)
{
    if (!isRerunChild())
        return runInChildWithSoundServer();
    // Halfway through, the microphone hears the tone, and the camera sees light as soon as the
    // server has taken the order to play it (which may take a while on a busy machine).
    ASSERT_TRUE(PulseAudioServer::setToneMuted(true));
    CameraController &c = ready();
    double unmuting = 0.0; // seconds the order took
    const Movie movie = record(c, 3.0, 1.5, [&] {
        QElapsedTimer clock;
        clock.start();
        PulseAudioServer::setToneMuted(false);
        unmuting = clock.elapsed() / 1000.0;
        picture = cv::Mat(48, 64, CV_8UC4, cv::Scalar::all(255));
    });

    const std::vector<cv::Mat> frames = readVideoFrames(movie.path);
    const std::vector<double> times = videoFrameTimes(movie.path);
    ASSERT_EQ(frames.size(), times.size());
    double light = -1.0;
    for (std::size_t i = 0; i < frames.size() && light < 0.0; ++i) {
        if (cv::mean(frames[i])[0] > 200)
            light = times[i];
    }
    double tone = -1.0;
    for (double from = 0.0; from + 0.01 <= movie.sound.seconds() && tone < 0.0; from += 0.01) {
        if (movie.sound.part(from, from + 0.01).rms() > 0.1)
            tone = from;
    }
    ASSERT_GT(light, 1.0) << "the light comes halfway";
    ASSERT_GT(tone, 1.0) << "the tone comes halfway";
    EXPECT_LE(tone, light + 0.1) << "the sound is in step with the pictures";
    EXPECT_GE(tone, light - unmuting - 0.1) << "the sound is in step with the pictures";
}

TEST_F(CameraControllerMicrophoneTest, MicrophoneIsOpenOnlyWhileAMovieRecords)
{
    if (!isRerunChild())
        return runInChildWithSoundServer();
    CameraController &c = ready();
    EXPECT_EQ(settledRecordings(0), 0) << "a camera without a movie does not listen";
    for (int take = 1; take <= 2; ++take) {
        SCOPED_TRACE(take);
        int during = -1;
        const Movie movie =
            record(c, 2.0, 1.0, [&] { during = PulseAudioServer::microphoneRecordings(); });
        EXPECT_EQ(during, 1) << "one stream records while the movie runs";
        EXPECT_EQ(settledRecordings(0), 0) << "the microphone is released when the movie ends";
        EXPECT_GE(movie.sound.toneSeconds(kTone), 0.5) << "each movie hears the microphone";
    }
}

TEST_F(CameraControllerMicrophoneTest, SoundServerThatGoesAwayLeavesCompleteMoviesWithSilence)
{
    if (!isRerunChild())
        return runInChildWithSoundServer();
    CameraController &c = ready();
    LogCapture log;
    bool shutDown = false;
    const Movie cut = record(c, 3.5, 2.0, [&] { shutDown = PulseAudioServer::shutDown(); });
    ASSERT_TRUE(shutDown);
    EXPECT_NEAR(cut.videoSeconds(), 3.5, 0.3) << "the pictures go on";
    EXPECT_NEAR(cut.soundSeconds(), cut.videoSeconds(), 0.2) << "silence fills the sound";
    EXPECT_GT(cut.sound.part(0.0, 2.0).toneSeconds(kTone), 1.5) << "the tone before the end";
    EXPECT_LT(cut.sound.part(2.5, cut.sound.seconds()).rms(), 0.01) << "silence after it";
    const std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
        return line.find("microphone") != std::string::npos &&
               line.find("stopped") != std::string::npos;
    })) << "the log says that the microphone stopped";

    const Movie after = record(c, 1.0);
    EXPECT_NEAR(after.videoSeconds(), 1.0, 0.3) << "a movie still records without a server";
    EXPECT_NEAR(after.soundSeconds(), after.videoSeconds(), 0.2);
    EXPECT_LT(after.sound.rms(), 0.01);
}

TEST_F(CameraControllerMicrophoneTest, MicrophoneUnpluggedDuringAMovieLeavesCompleteMovies)
{
    if (!isRerunChild())
        return runInChildWithSoundServer();
    CameraController &c = ready();
    bool unplugged = false;
    const Movie cut =
        record(c, 2.5, 1.5, [&] { unplugged = PulseAudioServer::unplugMicrophone(); });
    ASSERT_TRUE(unplugged);
    EXPECT_NEAR(cut.videoSeconds(), 2.5, 0.3);
    EXPECT_NEAR(cut.soundSeconds(), cut.videoSeconds(), 0.2);
    EXPECT_GT(cut.sound.part(0.0, 1.5).toneSeconds(kTone), 1.0) << "the tone before it";

    const Movie after = record(c, 1.0);
    EXPECT_NEAR(after.videoSeconds(), 1.0, 0.3) << "a movie still records without a microphone";
    EXPECT_NEAR(after.soundSeconds(), after.videoSeconds(), 0.2);
}
