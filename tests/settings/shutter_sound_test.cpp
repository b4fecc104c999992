#include "settings/shutter_sound.h"

#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/user_defaults.h"
#include "settings/app_settings.h"
#include "support/event_loop.h"
#include "support/pulse_audio_server.h"
#include "support/rerun_in_child.h"
#include "support/stop_process.h"
#include "support/temp_home.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRate = 48000;

// What the sound server's microphone hears, recorded by parec as 16-bit mono samples.
class Recording {
public:
    Recording()
    {
        parec_.start(PulseAudioServer::kRecorder,
                     {"--raw", "--format=s16le", "--rate=48000", "--channels=1",
                      QStringLiteral("--device=%1").arg(PulseAudioServer::kMicrophone)});
        parec_.waitForStarted(5000);
    }
    ~Recording() { stopProcess(parec_); }

    // Waits until `seconds` more of sound have come; false when they do not within 10 s.
    bool waitFor(double seconds)
    {
        const qint64 wanted = read().size() / 2 + qint64(seconds * kRate);
        return waitUntil([&] { return qint64(read().size() / 2) >= wanted; }, 10s);
    }
    // The loudest sample from `from` (a sample index) on, 0 to 1.
    double peakFrom(qint64 from)
    {
        const QByteArray &bytes = read();
        double peak = 0;
        for (qint64 i = from * 2; i + 1 < bytes.size(); i += 2) {
            std::int16_t sample;
            std::memcpy(&sample, bytes.constData() + i, 2);
            peak = std::max(peak, std::abs(sample / 32768.0));
        }
        return peak;
    }
    qint64 samples() { return read().size() / 2; }

private:
    const QByteArray &read()
    {
        bytes_ += parec_.readAllStandardOutput();
        return bytes_;
    }

    QProcess parec_;
    QByteArray bytes_;
};

// The shutter's sound is our own click, played through Qt Multimedia to the sound server while
// the setting is on, and not at all while it is off.
TEST(ShutterSoundTest, TheClickReachesTheSoundServerOnlyWhileTheSettingIsOn)
{
    if (!isRerunChild()) {
        rerunThisTestWithSoundServer(60s);
        return;
    }
    TempHome home;
    // The server's tone would be heard too: only the click is wanted.
    ASSERT_TRUE(PulseAudioServer::control({"unload-module", "module-sine"}));
    UserDefaults defaults;
    AppSettings settings(defaults);
    ShutterSound sound(settings);
    Recording heard;
    ASSERT_TRUE(heard.waitFor(0.3)) << "the microphone delivers sound";

    settings.setShutterSound(false);
    qint64 from = heard.samples();
    sound.play();
    ASSERT_TRUE(heard.waitFor(1.0));
    EXPECT_LT(heard.peakFrom(from), 0.01) << "silent while off";

    settings.setShutterSound(true);
    from = heard.samples();
    sound.play();
    ASSERT_TRUE(heard.waitFor(1.0));
    EXPECT_GT(heard.peakFrom(from), 0.2) << "the click is heard";
    EXPECT_EQ(sound.timesPlayed(), 1);
}

} // namespace
