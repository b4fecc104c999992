// The default microphone against a private PulseAudio server whose default input hears a 440 Hz
// tone. Qt Multimedia reaches the sound server once per process, so each test starts the server
// and runs itself again in a child process pointed at it. The tests wait for what the sound
// system does, never for a fixed time.
#include "capture/microphone.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/pulse_audio_server.h"
#include "support/rerun_in_child.h"

namespace {

class MicrophoneTest : public ::testing::Test {
protected:
    // In the child: starts `microphone` and waits until it hears the tone.
    static void hear(Microphone &microphone)
    {
        ASSERT_TRUE(Microphone::available()) << "Qt Multimedia does not see the test's microphone";
        std::int16_t loudest = 0;
        ASSERT_TRUE(microphone.start([&](const std::int16_t *samples, std::size_t frames) {
            for (std::size_t i = 0; i < frames * std::size_t(microphone.channels()); ++i)
                loudest = std::max(loudest, samples[i]);
        }));
        EXPECT_EQ(microphone.sampleRate(), 48000) << "the rate asked for";
        EXPECT_EQ(microphone.channels(), 1);
        ASSERT_TRUE(waitUntil([&] { return loudest > 8000; })) << "the tone is heard";
    }

    // Whether a line of `log` holds both `first` and `second`.
    static bool logged(const LogCapture &log, const char *first, const char *second)
    {
        const std::vector<std::string> lines = log.lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string &line) {
            return line.find(first) != std::string::npos && line.find(second) != std::string::npos;
        });
    }
};

} // namespace

TEST_F(MicrophoneTest, SoundServerThatGoesAwayStopsTheMicrophoneWithALogLine)
{
    if (!isRerunChild())
        return rerunThisTestWithSoundServer(std::chrono::seconds(60));
    Microphone microphone;
    hear(microphone);
    LogCapture log;
    ASSERT_TRUE(PulseAudioServer::shutDown());
    EXPECT_TRUE(waitUntil([&] { return logged(log, "microphone", "stopped"); }))
        << "the log says that the microphone stopped";
    microphone.stop(); // after a failure as before: harmless
    EXPECT_FALSE(microphone.isRunning());
}

TEST_F(MicrophoneTest, UnpluggedMicrophoneIsNotOpenedAgain)
{
    // The server moves a running stream elsewhere when its source goes; the next movie finds no
    // input and records silence.
    if (!isRerunChild())
        return rerunThisTestWithSoundServer(std::chrono::seconds(60));
    Microphone microphone;
    hear(microphone);
    ASSERT_TRUE(PulseAudioServer::unplugMicrophone());
    EXPECT_TRUE(waitUntil([] { return !Microphone::available(); }));
    microphone.stop();
    LogCapture log;
    Microphone next;
    EXPECT_FALSE(next.start([](const std::int16_t *, std::size_t) {}));
    EXPECT_FALSE(next.isRunning());
    EXPECT_TRUE(logged(log, "cannot open microphone", "no audio input"));
}
