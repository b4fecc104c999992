// Movies with the sound of a real microphone: a private PulseAudio server whose default input
// hears a 440 Hz tone. Qt Multimedia reaches the sound server once per process, so each test
// starts the server and runs itself again in a child process pointed at it.
//
// One movie is filmed in real time, as the microphone hears it (labelled slow, a test of its
// own in ctest); the timing of live sound is tested in virtual time with the movie writer, and
// the microphone's failures with the microphone itself.
#include "nightcam/camera_controller.h"

#include <chrono>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "capture/microphone.h"
#include "filters/movie_writer.h"
#include "nightcam_fixture.h"
#include "support/event_loop.h"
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
    // In the child: a controller on a live fake camera, set up on a small view, whose sound
    // server is the parent's.
    CameraController &ready()
    {
        CameraController &c = makeController();
        c.setupCamera(&view);
        return c;
    }

    // Hands the camera `picture` 30 times a second for `seconds` of real time, running the main
    // thread's events in between (the microphone's sound comes through them).
    void film(double seconds)
    {
        QElapsedTimer clock;
        clock.start();
        int pushed = 0;
        while (clock.elapsed() < qint64(seconds * 1000)) {
            if (pushed <= clock.elapsed() * 30 / 1000) {
                source->push(picture);
                ++pushed;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        ASSERT_TRUE(source->waitIdle());
    }

    // Records a movie of `seconds` through the controller (see film()); returns it measured.
    Movie record(CameraController &c, double seconds)
    {
        c.toggleMovieRecording({}, {});
        EXPECT_TRUE(c.isRecording());
        film(seconds);
        const std::string path = stopMovie(c).value_or("");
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
        return rerunThisTestWithSoundServer(std::chrono::seconds(120));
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

TEST_F(CameraControllerMicrophoneTest, MicrophoneIsOpenOnlyWhileAMovieRecords)
{
    if (!isRerunChild())
        return rerunThisTestWithSoundServer(std::chrono::seconds(120));
    CameraController &c = ready();
    EXPECT_EQ(settledRecordings(0), 0) << "a camera without a movie does not listen";
    for (int take = 1; take <= 2; ++take) {
        SCOPED_TRACE(take);
        c.toggleMovieRecording({}, {});
        ASSERT_TRUE(c.isRecording());
        show(picture);
        EXPECT_EQ(settledRecordings(1), 1) << "one stream records while the movie runs";
        EXPECT_TRUE(waitUntil([&] { return c.movieWriter()->recordedSoundDuration() > 0.0; }))
            << "each movie hears the microphone";
        stopMovie(c);
        EXPECT_EQ(settledRecordings(0), 0) << "the microphone is released when the movie ends";
    }
}
