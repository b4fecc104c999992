#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <opencv2/core.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <vector>

#include "capture/video_file_source.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/manual_scheduler.h"
#include "support/sample_media.h"
#include "support/video_probe.h"

namespace {

// Short test clips made with the ffmpeg tool in a temporary folder.
class VideoFileSourceTest : public ::testing::Test {
protected:
    std::string path(const char *name) const { return dir_.filePath(name).toStdString(); }

    // Writes `frames` frames of a 160 × 120 test pattern at `rate` per second; `extra` are
    // further output options.
    std::string makeClip(const char *name, int frames, int rate, QStringList extra = {})
    {
        QStringList arguments = {"-v",
                                 "error",
                                 "-y",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 QString("testsrc=size=160x120:rate=%1").arg(rate),
                                 "-frames:v",
                                 QString::number(frames),
                                 "-pix_fmt",
                                 "yuv420p"};
        arguments += extra;
        arguments << QString::fromStdString(path(name));
        EXPECT_EQ(QProcess::execute("ffmpeg", arguments), 0) << "cannot make " << name;
        return path(name);
    }

    struct Run {
        std::vector<cv::Size> sizes;
        std::vector<int> types;
        bool finished = false;
    };

    // Runs a source until it finishes (or `limit` frames arrived) and collects what came. With
    // `clock`, a paced source runs in its virtual time, each frame's handling taking `handling`.
    static Run collect(VideoFileSource &source, int limit = 1000, ManualScheduler *clock = nullptr,
                       Scheduler::Clock handling = {})
    {
        std::mutex mutex;
        Run run;
        std::atomic<bool> done{false};
        CameraSource::Settings settings; // asks 1920 × 1080, which files do not honour
        settings.clock = clock;
        EXPECT_TRUE(source.start(
            settings,
            [&](cv::Mat &frame) {
                if (clock)
                    clock->advance(handling);
                std::lock_guard lock(mutex);
                if (static_cast<int>(run.sizes.size()) >= limit)
                    return; // a frame may still arrive before stop() is reached
                run.sizes.push_back(frame.size());
                run.types.push_back(frame.type());
                if (static_cast<int>(run.sizes.size()) >= limit)
                    done = true;
            },
            [&] {
                std::lock_guard lock(mutex);
                run.finished = true;
                done = true;
            }));
        EXPECT_TRUE(waitUntil([&] { return done.load(); }));
        source.stop();
        std::lock_guard lock(mutex);
        return run;
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(VideoFileSourceTest, BatchDeliversEveryFrameAtTheFilesSizeThenFinishes)
{
    // Matroska stores no frame count: the count is an estimate there, and delivery must not
    // depend on it.
    for (const char *name : {"clip.mp4", "clip.mkv"}) {
        SCOPED_TRACE(name);
        VideoFileSource source(makeClip(name, 30, 25), VideoFileSource::Mode::Batch);
        EXPECT_FALSE(source.isLive());
        const Run run = collect(source);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.sizes.size(), 30u);
        EXPECT_EQ(run.sizes, std::vector<cv::Size>(run.sizes.size(), cv::Size(160, 120)));
        EXPECT_EQ(run.types, std::vector<int>(run.types.size(), CV_8UC4));
    }
    // What the file says of itself is known before the start, and the start that follows reads
    // from the same opening: from its first frame.
    VideoFileSource counted(path("clip.mp4"));
    EXPECT_EQ(counted.frameCount(), 30);
    EXPECT_EQ(counted.frameSize(), cv::Size(160, 120));
    EXPECT_DOUBLE_EQ(counted.frameRate(), 25.0);
    EXPECT_EQ(collect(counted).sizes.size(), 30u);
    EXPECT_EQ(collect(counted).sizes.size(), 30u) << "a second start opens the file again";
}

TEST_F(VideoFileSourceTest, AppliesTheFilesRotation)
{
    const std::string plain = makeClip("plain.mp4", 3, 25);
    const std::string turned = path("turned.mp4");
    ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", QString::fromStdString(plain),
                                           "-c", "copy", "-metadata:s:v:0", "rotate=90",
                                           QString::fromStdString(turned)}),
              0);
    VideoFileSource source(turned);
    EXPECT_EQ(source.frameSize(), cv::Size(120, 160));
    const Run run = collect(source);
    ASSERT_EQ(run.sizes.size(), 3u);
    EXPECT_EQ(run.sizes.front(), cv::Size(120, 160));
}

TEST_F(VideoFileSourceTest, PacedPlaysOnceLoopingStartsOver)
{
    using namespace std::chrono_literals;
    const std::string clip = makeClip("short.mp4", 6, 50);

    // A handler that takes a frame's time (20 ms) gets every frame; one that takes two, every
    // other one: a paced file keeps to its own time.
    for (const auto &[handling, expected] :
         {std::pair{20ms, std::size_t(6)}, std::pair{40ms, std::size_t(3)}}) {
        SCOPED_TRACE(handling.count());
        ManualScheduler clock;
        VideoFileSource once(clip, VideoFileSource::Mode::Paced);
        EXPECT_TRUE(once.isLive());
        const Run played = collect(once, 1000, &clock, handling);
        EXPECT_TRUE(played.finished);
        EXPECT_EQ(played.sizes.size(), expected);
    }

    ManualScheduler clock;
    VideoFileSource looping(clip, VideoFileSource::Mode::Looping);
    EXPECT_EQ(looping.frameCount(), -1);
    const Run looped = collect(looping, 12, &clock, 20ms);
    EXPECT_FALSE(looped.finished);
    EXPECT_EQ(looped.sizes.size(), 12u);
}

TEST_F(VideoFileSourceTest, MissingOrDamagedFilesFailToStart)
{
    {
        std::ofstream garbage(path("garbage.mp4"), std::ios::binary);
        for (int i = 0; i < 5000; ++i)
            garbage.put(static_cast<char>((i * 7919) % 251));
    }
    // A clip cut short: the header promises frames that are not there.
    const std::string clip = makeClip("whole.mp4", 30, 25, {"-movflags", "+faststart"});
    {
        std::ifstream whole(clip, std::ios::binary);
        std::vector<char> head(2000);
        whole.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream cut(path("cut.mp4"), std::ios::binary);
        cut.write(head.data(), whole.gcount());
    }
    for (const char *name : {"missing.mp4", "garbage.mp4", "cut.mp4"}) {
        SCOPED_TRACE(name);
        VideoFileSource source(path(name));
        EXPECT_FALSE(source.start({}, [](cv::Mat &) { ADD_FAILURE() << "frame delivered"; }));
        EXPECT_FALSE(source.isRunning());
        source.stop();

        // Played like a camera, the file opens on the delivery thread: the start returns at
        // once and the run ends with the reason in the log, having delivered nothing.
        for (const VideoFileSource::Mode mode :
             {VideoFileSource::Mode::Paced, VideoFileSource::Mode::Looping}) {
            LogCapture log;
            VideoFileSource live(path(name), mode);
            std::atomic<bool> finished{false};
            EXPECT_TRUE(live.start(
                {}, [](cv::Mat &) { ADD_FAILURE() << "frame delivered"; },
                [&] { finished = true; }));
            EXPECT_TRUE(waitUntil([&] { return !live.isRunning(); }));
            live.stop();
            EXPECT_FALSE(finished);
            const std::vector<std::string> lines = log.lines();
            EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string &line) {
                return line.starts_with("cannot open video file " + path(name));
            }));
        }
    }
}

// Regression: the first frame that could not be decoded ended the file, so a clip with a
// damaged middle gave half its length with no word of what was lost.
TEST_F(VideoFileSourceTest, DamagedMiddleIsSkippedNotTakenForTheEnd)
{
    const std::string clip = path("damaged.mp4");
    ASSERT_TRUE(sample::makeClipWithDamagedMiddle(clip));
    const int ffmpegFrames = probeVideo(clip).videoFrames;
    ASSERT_GT(ffmpegFrames, 45);
    ASSERT_LT(ffmpegFrames, 90) << "the damage must cost ffmpeg frames too";

    LogCapture log;
    VideoFileSource source(clip, VideoFileSource::Mode::Batch);
    const Run run = collect(source);
    EXPECT_TRUE(run.finished);
    EXPECT_GE(int(run.sizes.size()), ffmpegFrames - 1) << "frames after the damage are kept";
    EXPECT_LE(int(run.sizes.size()), 90);
    EXPECT_GT(source.lostFrames(), 0);
    EXPECT_EQ(run.sizes.size() + source.lostFrames(), 90u) << "every frame delivered or counted";
    const std::string said = std::to_string(source.lostFrames()) + " frames of video file " +
                             clip + " could not be decoded and were left out";
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), said), 1) << "one log line says how many";
}
