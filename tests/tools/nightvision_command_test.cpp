#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <signal.h>

#include <QProcess>

#include "support/sample_media.h"
#include "support/video_probe.h"
#include "tools/cli_fixture.h"

namespace fs = std::filesystem;

namespace {

// A clip of `seconds` at 640 x 480 and 30 frames/s with a sound track, made by ffmpeg.
bool makeClipWithSound(const std::string &path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi",
                            "-i", "testsrc=size=640x480:rate=30", "-f", "lavfi", "-i",
                            "sine=frequency=440", "-t", QString::number(seconds), "-c:v",
                            "libx264", "-preset", "ultrafast", "-c:a", "aac",
                            QString::fromStdString(path)});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Regression: SIGINT or SIGTERM during a movie ended the process like a kill: the movie stayed
// a hidden temporary file and was never delivered. The movie now ends as at the end of its
// input, with picture and sound of what was recorded, under its name.
TEST_F(CliTest, StopSignalDuringAMovieKeepsWhatWasRecorded)
{
    const std::string clip = home.scratch() + "/clip.mp4";
    ASSERT_TRUE(makeClipWithSound(clip, 30));
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        const std::string movie = home.scratch() + "/movie.mov";
        fs::remove(movie);
        const CliRun run = runCliUntilFrames({"nightvision", "--input",
                                              QString::fromStdString(clip), "-o",
                                              QString::fromStdString(movie)},
                                             30, signal);
        ASSERT_TRUE(run.finished) << run.err;
        EXPECT_EQ(run.exitCode, 128 + signal) << run.err;
        EXPECT_EQ(run.out, movie + "\n");
        const VideoProbe probe = probeVideo(movie);
        EXPECT_GE(probe.videoFrames, 30);
        EXPECT_LT(probe.videoFrames, 900); // it did stop early
        EXPECT_LE(probe.videoFrames, lastProgressFrames(run.err));
        EXPECT_FALSE(probe.audio.isEmpty());
        int files = 0;
        for (const auto &entry : fs::directory_iterator(home.scratch()))
            files += entry.path() != clip;
        EXPECT_EQ(files, 1); // no temporary file or mark beside it
    }
}

// Regression: a clip with a damaged middle gave a movie of its first half, exit 0, without a
// word. The frames after the damage are in the movie, and the tool says how many were lost.
TEST_F(CliTest, DamagedClipGivesAMovieOfTheFramesFfmpegKeeps)
{
    const std::string clip = home.scratch() + "/damaged.mp4";
    ASSERT_TRUE(sample::makeClipWithDamagedMiddle(clip));
    const int kept = probeVideo(clip).videoFrames;
    ASSERT_LT(kept, 90);
    const std::string movie = home.scratch() + "/movie.mov";
    const CliRun run = runCli({"nightvision", "--input", QString::fromStdString(clip), "-o",
                               QString::fromStdString(movie)});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const int frames = probeVideo(movie).videoFrames;
    EXPECT_NEAR(frames, kept, 1);
    EXPECT_NE(run.err.find("frames of " + clip + " could not be decoded: " +
                           std::to_string(frames) + " used"),
              std::string::npos)
        << run.err;
}

} // namespace
