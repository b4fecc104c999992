#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>

#include <QProcess>

#include <opencv2/imgcodecs.hpp>

#include "support/sample_media.h"
#include "support/small_storage.h"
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

// Both commands keep a file's whole picture, whatever its shape, and the square is an exact
// min(w, h) square from its top left (a 1280 x 720 clip gave a 704 x 720 "square", cut by
// fractions of the picture).
TEST_F(CliTest, BothCommandsKeepTheWholePictureAndTheSquareIsExact)
{
    struct Row {
        const char *what;
        cv::Size clip;
        QStringList arguments; // after the input
        cv::Size kept;
    };
    const std::vector<Row> rows = {
        {"night vision of a landscape webcam clip", {1280, 720}, {}, {1280, 720}},
        {"its square: the left square", {1280, 720}, {"--square"}, {720, 720}},
        {"a portrait clip's square: the top square",
         {720, 1280},
         {"--square", "--exposure", "0.5"},
         {720, 720}},
        {"a 4:3 clip, held sideways: the pixels whole, stored turned upright",
         {640, 480},
         {"--orientation", "landscape-left"},
         {480, 640}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::string clip = home.scratch() + "/clip.mp4";
        const std::string photo = home.scratch() + "/photo.jpeg";
        ASSERT_TRUE(sample::makeClip(clip, row.clip, 0.2));
        const CliRun run =
            runCli(QStringList{"nightvision", "--input", QString::fromStdString(clip), "-o",
                               QString::fromStdString(photo)} +
                   row.arguments);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const cv::Mat kept = cv::imread(photo, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
        ASSERT_EQ(kept.size(), row.kept);
        // The clip's bright top-left block is in the top-left corner (the bottom left when
        // turned a quarter counter-clockwise), its dark rest across.
        const bool turned = row.kept.width < row.clip.width && row.kept.height > row.clip.height;
        const cv::Scalar topLeft = cv::sum(kept.at<cv::Vec3b>(turned ? kept.rows - 5 : 4, 4));
        const cv::Scalar bottomRight =
            cv::sum(kept.at<cv::Vec3b>(turned ? 4 : kept.rows - 5, kept.cols - 5));
        EXPECT_GT(topLeft[0], bottomRight[0] + 30) << topLeft[0] << " against " << bottomRight[0];
    }

    const std::string clip = home.scratch() + "/clip.mp4";
    const CliRun run =
        runCli({"nightvision", "--input", QString::fromStdString(clip), "--interface", "portrait",
                "-o", QString::fromStdString(home.scratch() + "/x.jpeg")});
    EXPECT_EQ(run.exitCode, 2) << "a file keeps its own shape: " << run.err;
}

namespace {

// The names in `folder`, hidden ones included.
std::vector<std::string> namesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Regression: a 1 x 1 clip made a photograph, then failed with "empty frame size" after an
// empty movie file was made; a damaged clip printed FFmpeg's own lines ("[mov,mp4,... @
// 0x55...] moov atom not found") before ours. An input that cannot make the video asked for is
// refused, with exit 3, before anything is written, and only our own lines are printed.
TEST_F(CliTest, AnInputThatCannotMakeTheVideoIsRefusedBeforeAnythingIsWritten)
{
    const std::string scratch = home.scratch();
    ASSERT_TRUE(sample::makeClip(scratch + "/pixel.mp4", {16, 16}));
    QProcess ffmpeg; // the same clip shrunk to one pixel
    ffmpeg.start("ffmpeg",
                 {"-loglevel", "error", "-nostdin", "-y", "-i",
                  QString::fromStdString(scratch + "/pixel.mp4"), "-vf", "scale=1:1", "-pix_fmt",
                  "yuv444p", "-c:v", "libx264", QString::fromStdString(scratch + "/one.mp4")});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    ASSERT_TRUE(sample::writeFile(scratch + "/text.mp4", {'h', 'e', 'l', 'l', 'o'}));
    const std::string out = scratch + "/out";
    fs::create_directory(out);
    const QString one = QString::fromStdString(scratch + "/one.mp4");
    const QString text = QString::fromStdString(scratch + "/text.mp4");
    const QString movie = QString::fromStdString(out + "/movie.m4v");
    const QString photo = QString::fromStdString(out + "/photo.jpeg");
    const struct {
        const char *what;
        QStringList arguments;
        std::string message;
    } cases[] = {
        {"a night-vision movie of a 1 x 1 clip",
         {"nightvision", "--input", one, "-o", movie},
         "its picture, 1\u00d71, is too small for a video"},
        {"an exposure video and photograph of it",
         {"longexp", "--input", one, "--video", movie, "-o", photo},
         "its picture, 1\u00d71, is too small for a video"},
        {"a movie of text", {"nightvision", "--input", text, "-o", movie}, "no video frames"},
        {"an exposure of text", {"longexp", "--input", text, "-o", photo}, "no video frames"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = runCli(c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        for (const QString &line : QString::fromStdString(run.err).split('\n'))
            EXPECT_FALSE(line.startsWith('[')) << "FFmpeg's own line: " << line.toStdString();
        EXPECT_TRUE(namesIn(out).empty());
    }
}

// Regression: the outputs' temporary files had names known in advance (".<name>.part-<pid>"),
// created through whatever was there; a link planted at the output's own name is replaced, never
// written through, by the photograph, the movie and the exposure video alike.
TEST_F(CliTest, ALinkAtAnOutputsNameIsReplacedAndWhatItPointsToStays)
{
    const std::string scratch = home.scratch();
    ASSERT_TRUE(sample::makeClip(scratch + "/clip.mp4", {64, 48}, 0.3));
    const QString clip = QString::fromStdString(scratch + "/clip.mp4");
    const std::string victim = scratch + "/precious.txt";
    const std::vector<std::uint8_t> precious = {'m', 'i', 'n', 'e'};
    const struct {
        const char *what;
        std::string output;
        QStringList arguments;
    } cases[] = {
        {"a night-vision movie", scratch + "/movie.m4v", {"nightvision", "--input", clip, "-o"}},
        {"a night-vision photograph",
         scratch + "/photo.jpeg",
         {"nightvision", "--input", clip, "-o"}},
        {"an exposure video", scratch + "/video.m4v", {"longexp", "--input", clip, "--video"}},
        {"a long-exposure photograph", scratch + "/long.jpeg", {"longexp", "--input", clip, "-o"}},
    };
    // Links at the names the next processes' temporary files and marks had under the old rule,
    // for the process ids about to be handed out.
    const auto plantAtOldTemporaryNames = [&](const std::string &output) {
        long last = 0;
        if (std::FILE *file = std::fopen("/proc/sys/kernel/ns_last_pid", "r")) {
            if (std::fscanf(file, "%ld", &last) != 1)
                last = 0;
            std::fclose(file);
        }
        const fs::path path(output);
        for (long pid = last + 1; last > 0 && pid <= last + 300; ++pid) {
            const std::string part = "." + path.filename().string() + ".part-" +
                                     std::to_string(pid) + path.extension().string();
            std::error_code ignored;
            fs::create_symlink(victim, path.parent_path() / part, ignored);
            fs::create_symlink(victim, path.parent_path() / ("." + part + ".recording"), ignored);
        }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sample::writeFile(victim, precious));
        fs::create_symlink(victim, c.output);
        plantAtOldTemporaryNames(c.output);
        const CliRun run = runCli(QStringList(c.arguments) << QString::fromStdString(c.output));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(sample::readFile(victim), precious);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.output)));
        EXPECT_GT(fs::file_size(c.output), 100u);
    }
    for (const std::string &name : namesIn(scratch))
        EXPECT_TRUE(name.find(".part-") == std::string::npos ||
                    fs::is_symlink(scratch + "/" + name))
            << name << ": a temporary file left behind";
}

} // namespace

namespace {

// Regression: with the disk full a movie ran on to its end, then nothing was kept and "the
// movie could not be written" was all that was said. It stops where the disk filled, keeps what
// was written whole under its name and says why, with exit 4 (the output's problem).
TEST_F(CliTest, AMovieOnAFullDiskKeepsWhatWasWrittenAndSaysWhy)
{
    const std::string clip = home.scratch() + "/noisy.mp4";
    QProcess ffmpeg; // 20 s of a moving pattern with grain: hundreds of kilobytes to write
    ffmpeg.start("ffmpeg",
                 {"-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                  "testsrc=s=320x240:d=20,noise=alls=12:allf=t", "-pix_fmt", "yuv420p", "-c:v",
                  "libx264", "-preset", "ultrafast", QString::fromStdString(clip)});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    const std::string out = home.scratch() + "/small";
    fs::create_directory(out);
    CliRun run;
    {
        const SmallStorage storage(out, 500 * 1024);
        run = runCli({"nightvision", "--input", QString::fromStdString(clip), "-o",
                      QString::fromStdString(out + "/movie.m4v")});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 4) << run.err;
        EXPECT_NE(
            run.err.find("nocterra-cli: Storage is full \u2014 the recording was kept up to 0:"),
            std::string::npos)
            << run.err;
        const VideoProbe movie = probeVideo(out + "/movie.m4v");
        EXPECT_GT(movie.videoFrames, 25) << "at least its first second";
        EXPECT_LT(movie.videoFrames, 500) << "not the whole clip";
        EXPECT_EQ(namesIn(out), std::vector<std::string>{"movie.m4v"}) << "nothing else left";
    }
}

} // namespace
