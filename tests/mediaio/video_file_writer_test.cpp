#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "mediaio/recording_marker.h"
#include "mediaio/video_file_writer.h"
#include "support/event_loop.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/rerun_in_child.h"
#include "support/sample_media.h"
#include "support/video_probe.h"

namespace {

const cv::Size kSmall(160, 120);
const char *const kCrashFileVariable = "NOCTERRA_TEST_CRASH_FILE";

// A frame of one colour with a white 16 x 16 block in its top-left corner.
cv::Mat markedFrame(cv::Size size, cv::Scalar colour, int type = CV_8UC4)
{
    cv::Mat frame(size, type, colour);
    frame(cv::Rect(0, 0, 16, 16)).setTo(cv::Scalar::all(255));
    return frame;
}

cv::Mat greyFrame(cv::Size size, int index, int type = CV_8UC4)
{
    const double level = 20 + (index * 7) % 200;
    return markedFrame(size, cv::Scalar(level, level, level, 255), type);
}

VideoFileWriter::Options optionsFor(cv::Size size)
{
    VideoFileWriter::Options options;
    options.frameSize = size;
    options.dropWhenBusy = false;
    return options;
}

class VideoFileWriterTest : public ::testing::Test {
protected:
    std::string file(const std::string &name) const
    {
        return dir_.filePath(name.c_str()).toStdString();
    }
    QTemporaryDir dir_;
};

TEST_F(VideoFileWriterTest, WritesH264InTheContainerOfItsExtension)
{
    // major_brand tells the MPEG-4 muxer ("iso…") from the QuickTime one ("qt  ").
    struct Case {
        const char *name;
        bool quickTime;
    };
    for (const Case &c :
         {Case{"clip.m4v", false}, Case{"clip.mp4", false}, Case{"clip.MOV", true}}) {
        SCOPED_TRACE(c.name);
        VideoFileWriter writer;
        ASSERT_TRUE(writer.open(file(c.name), optionsFor(kSmall)));
        for (int i = 0; i < 45; ++i)
            ASSERT_TRUE(writer.write(greyFrame(kSmall, i)));
        EXPECT_EQ(writer.framesWritten(), 45);
        EXPECT_DOUBLE_EQ(writer.durationSeconds(), 1.5);
        ASSERT_TRUE(writer.finish());
        EXPECT_FALSE(writer.isOpened());

        const VideoProbe p = probeVideo(file(c.name));
        EXPECT_TRUE(p.format["format_name"].toString().contains("mp4"));
        const QString brand = p.format["tags"].toObject()["major_brand"].toString();
        EXPECT_EQ(brand == "qt  ", c.quickTime) << brand.toStdString();
        EXPECT_EQ(p.video["codec_name"], "h264");
        EXPECT_EQ(p.video["pix_fmt"], "yuv420p");
        EXPECT_EQ(p.video["width"], kSmall.width);
        EXPECT_EQ(p.video["height"], kSmall.height);
        EXPECT_EQ(p.video["r_frame_rate"], "30/1");
        EXPECT_EQ(p.videoFrames, 45);
        EXPECT_TRUE(p.audio.isEmpty());
        EXPECT_EQ(writer.framesWritten(), 45); // kept after finishing
    }
}

TEST_F(VideoFileWriterTest, KeepsFrameOrderAndColoursOfBgrAndBgraFrames)
{
    // Blue, green and red frames in turn, three- and four-channel: a swapped channel or chroma
    // plane, or a frame out of order, shows as a wrong colour.
    const cv::Scalar colours[] = {{200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255}};
    VideoFileWriter writer;
    ASSERT_TRUE(writer.open(file("colours.mp4"), optionsFor(kSmall)));
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(writer.write(cv::Mat(kSmall, i % 2 ? CV_8UC3 : CV_8UC4, colours[i % 3])));
    ASSERT_TRUE(writer.finish());

    const std::vector<cv::Mat> frames = readVideoFrames(file("colours.mp4"));
    ASSERT_EQ(frames.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const cv::Scalar mean = cv::mean(frames[i]);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(mean[channel], colours[i % 3][channel], 8) << "frame " << i;
    }
}

TEST_F(VideoFileWriterTest, RotationMakesPlayersTurnThePictureClockwise)
{
    // The white block starts top-left; where a player shows it gives the turn.
    struct Case {
        int degrees;
        int reported; // what FFmpeg reads back: counter-clockwise degrees
        cv::Point shownBlock;
    };
    const cv::Size wide(kSmall.height, kSmall.width);
    for (const Case &c : {Case{0, 0, {5, 5}}, Case{90, -90, {wide.width - 6, 5}},
                          Case{180, 180, {kSmall.width - 6, kSmall.height - 6}},
                          Case{270, 90, {5, wide.height - 6}}}) {
        SCOPED_TRACE(c.degrees);
        VideoFileWriter::Options options = optionsFor(kSmall);
        options.rotationDegrees = c.degrees;
        const std::string path = file("turned" + std::to_string(c.degrees) + ".m4v");
        VideoFileWriter writer;
        ASSERT_TRUE(writer.open(path, options));
        ASSERT_TRUE(writer.write(markedFrame(kSmall, cv::Scalar(0, 0, 0, 255))));
        ASSERT_TRUE(writer.finish());

        const VideoProbe p = probeVideo(path);
        if (c.reported == 180) { // a half turn reads back as 180 or -180
            EXPECT_EQ(std::abs(p.videoRotation()), 180);
        } else {
            EXPECT_EQ(p.videoRotation(), c.reported);
        }
        const cv::Mat shown = sample::ffmpegFirstFrame(path, dir_.path().toStdString());
        ASSERT_EQ(shown.size(), c.degrees % 180 ? wide : kSmall);
        EXPECT_GT(shown.at<cv::Vec3b>(c.shownBlock)[1], 200);
        EXPECT_LT(shown.at<cv::Vec3b>(shown.rows / 2, shown.cols / 2)[1], 40);
    }
}

TEST_F(VideoFileWriterTest, SoundTrackIsAacAndLastsAsLongAsTheVideo)
{
    // Sound that stops halfway is padded with silence; a rate AAC lacks is resampled.
    struct Case {
        int rate;
        int channels;
        double soundShare; // of the video's duration, fed by the test
        int encodedRate;
    };
    for (const Case &c :
         {Case{48000, 2, 0.5, 48000}, Case{44100, 1, 1.0, 44100}, Case{11000, 1, 0.3, 48000}}) {
        SCOPED_TRACE(c.rate);
        VideoFileWriter::Options options = optionsFor(kSmall);
        options.audioSampleRate = c.rate;
        options.audioChannels = c.channels;
        const std::string path = file("sound" + std::to_string(c.rate) + ".mov");
        VideoFileWriter writer;
        ASSERT_TRUE(writer.open(path, options));
        const int perFrame = c.rate / 30;
        std::vector<std::int16_t> tone(std::size_t(perFrame * c.channels));
        for (std::size_t k = 0; k < tone.size(); ++k)
            tone[k] = std::int16_t(6000 * ((k / 40) % 2 ? 1 : -1));
        const int frames = 60;
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(writer.write(greyFrame(kSmall, i)));
            if (i < frames * c.soundShare) {
                ASSERT_TRUE(writer.writeAudio(tone.data(), std::size_t(perFrame)));
            }
        }
        ASSERT_TRUE(writer.finish());

        const VideoProbe p = probeVideo(path);
        EXPECT_EQ(p.videoFrames, frames);
        EXPECT_EQ(p.audio["codec_name"], "aac");
        EXPECT_EQ(p.audio["channels"], c.channels);
        EXPECT_EQ(p.audio["sample_rate"].toString().toInt(), c.encodedRate);
        // Within two AAC frames of 1024 samples (the encoder's start-up delay and the last one).
        EXPECT_NEAR(VideoProbe::seconds(p.audio), VideoProbe::seconds(p.video),
                    2048.0 / c.encodedRate);
        EXPECT_NEAR(VideoProbe::seconds(p.video), 2.0, 0.05);
    }
}

TEST_F(VideoFileWriterTest, RefusesSoundWithoutASoundTrack)
{
    VideoFileWriter writer;
    const std::int16_t samples[4] = {};
    EXPECT_FALSE(writer.writeAudio(samples, 4)); // not open
    ASSERT_TRUE(writer.open(file("silent.mp4"), optionsFor(kSmall)));
    EXPECT_FALSE(writer.writeAudio(samples, 4));
    ASSERT_TRUE(writer.finish());
    EXPECT_TRUE(probeVideo(file("silent.mp4")).audio.isEmpty());
}

TEST_F(VideoFileWriterTest, FileCutOffByACrashStillPlaysItsCompleteFragments)
{
    if (isRerunChild()) {
        // The child: writes four seconds of frames and is killed before it finishes the file.
        const char *path = std::getenv(kCrashFileVariable);
        VideoFileWriter writer;
        if (!path || !writer.open(path, optionsFor({320, 240})))
            std::_Exit(2);
        for (int i = 0; i < 120; ++i)
            writer.write(greyFrame({320, 240}, i));
        std::raise(SIGKILL);
    }
    const std::string path = file("crash.m4v");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kCrashFileVariable, QString::fromStdString(path));
    const ChildTestRun child = rerunThisTestInChild(environment, std::chrono::seconds(60));
    ASSERT_TRUE(child.crashed) << child.output;

    // 120 frames went in, of which the encoder had most; the fragments (one per key frame, at
    // least one a second) that were complete are on disk, the last one never is.
    const VideoProbe p = probeVideo(path);
    EXPECT_GE(p.videoFrames, 60);
    EXPECT_LT(p.videoFrames, 120);
    const std::vector<cv::Mat> frames = readVideoFrames(path);
    ASSERT_GE(frames.size(), 60u);
    for (int i : {0, 29, 59})
        EXPECT_NEAR(cv::mean(frames[std::size_t(i)](cv::Rect(20, 20, 200, 200)))[1],
                    cv::mean(greyFrame({320, 240}, i)(cv::Rect(20, 20, 200, 200)))[1], 4)
            << "frame " << i;
}

TEST_F(VideoFileWriterTest, RefusesFramesOfAnotherSizeOrTypeAndGoesOn)
{
    const cv::Mat refused[] = {
        greyFrame({kSmall.height, kSmall.width}, 0), // turned
        cv::Mat(kSmall, CV_8UC1, cv::Scalar(90)),    // grey
        cv::Mat(kSmall, CV_16UC4, cv::Scalar::all(900)),
        cv::Mat(),
    };
    LogCapture log;
    VideoFileWriter writer;
    ASSERT_TRUE(writer.open(file("sizes.mp4"), optionsFor(kSmall)));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(writer.write(greyFrame(kSmall, i)));
    for (const cv::Mat &frame : refused)
        EXPECT_FALSE(writer.write(frame));
    for (int i = 5; i < 10; ++i)
        ASSERT_TRUE(writer.write(greyFrame(kSmall, i)));
    EXPECT_EQ(writer.framesWritten(), 10);
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(probeVideo(file("sizes.mp4")).videoFrames, 10);
    EXPECT_EQ(log.lines().size(), 1u); // one line per file, not one per frame
}

TEST_F(VideoFileWriterTest, OddSizeLosesItsLastColumnAndRow)
{
    const cv::Size odd(161, 121);
    VideoFileWriter writer;
    ASSERT_TRUE(writer.open(file("odd.mp4"), optionsFor(odd)));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writer.write(greyFrame(odd, i, CV_8UC3)));
    ASSERT_TRUE(writer.finish());
    const VideoProbe p = probeVideo(file("odd.mp4"));
    EXPECT_EQ(p.video["width"], 160);
    EXPECT_EQ(p.video["height"], 120);
    EXPECT_EQ(p.videoFrames, 3);
}

TEST_F(VideoFileWriterTest, FileHoldsExactlyTheFramesWriteAccepted)
{
    // Blocking accepts every frame; dropping may refuse some when the encoder lags, but what
    // was accepted is in the file, in full.
    const cv::Size size(640, 480);
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 8; ++i) {
        cv::Mat frame(size, CV_8UC4);
        cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(255));
        frames.push_back(frame);
    }
    for (bool dropWhenBusy : {false, true}) {
        SCOPED_TRACE(dropWhenBusy);
        VideoFileWriter::Options options = optionsFor(size);
        options.dropWhenBusy = dropWhenBusy;
        const std::string path = file(dropWhenBusy ? "dropping.mp4" : "blocking.mp4");
        VideoFileWriter writer;
        ASSERT_TRUE(writer.open(path, options));
        int accepted = 0;
        for (int i = 0; i < 90; ++i)
            accepted += writer.write(frames[std::size_t(i) % frames.size()]);
        if (!dropWhenBusy) {
            EXPECT_EQ(accepted, 90);
        }
        EXPECT_EQ(writer.framesWritten(), accepted);
        ASSERT_TRUE(writer.finish());
        EXPECT_EQ(probeVideo(path).videoFrames, accepted);
    }
}

TEST_F(VideoFileWriterTest, StampedFramesTakeTheSlotOfTheirTime)
{
    VideoFileWriter::Options options = optionsFor(kSmall);
    options.audioSampleRate = 48000;
    const std::string path = file("stamped.mov");
    VideoFileWriter writer;
    ASSERT_TRUE(writer.open(path, options));
    struct Write {
        std::optional<double> seconds;
        bool accepted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Write> writes = {
        {0.0, true},   // slot 0
        {0.04, true},  // slot 1
        {0.05, true},  // 1.5 rounds to slot 2
        {0.06, false}, // slot 2 is taken
        {-1.0, false},        {nan, false},
        {1e300, false},       {1.0, true}, // slot 30: the one before is shown for 28 slots
        {std::nullopt, true},              // unstamped: the slot after the last, 31
        {31.0 / 30.0, false},              // taken by the unstamped frame
    };
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writer.write(greyFrame(kSmall, int(i)), writes[i].seconds), writes[i].accepted);
    }
    EXPECT_EQ(writer.framesWritten(), 5);
    EXPECT_DOUBLE_EQ(writer.durationSeconds(), 32.0 / 30.0);
    ASSERT_TRUE(writer.finish());

    // The sound encoder's start-up delay (1024 samples) moves the pictures after the first one
    // later by as much, so times are compared from the second frame's.
    const std::vector<double> times = videoFrameTimes(path);
    const std::vector<double> expected = {0.0, 1.0 / 30, 2.0 / 30, 1.0, 31.0 / 30};
    ASSERT_EQ(times.size(), expected.size());
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[1], expected[i] - expected[1], 1e-3) << "frame " << i;
    const VideoProbe p = probeVideo(path);
    EXPECT_NEAR(VideoProbe::seconds(p.video), 32.0 / 30.0, 1024.0 / 48000 + 1e-3);
    EXPECT_NEAR(VideoProbe::seconds(p.audio), 32.0 / 30.0, 2048.0 / 48000) << "sound to the end";
}

TEST_F(VideoFileWriterTest, FramesTheEncoderDropsDoNotShortenAStampedMovie)
{
    // Big frames written faster than the encoder takes them: many are dropped, yet the movie
    // lasts as long as the time the frames span, with each kept frame at its own time.
    const cv::Size size(1920, 1080);
    VideoFileWriter::Options options = optionsFor(size);
    options.dropWhenBusy = true;
    const std::string path = file("dropping-stamped.mp4");
    VideoFileWriter writer;
    ASSERT_TRUE(writer.open(path, options));
    cv::Mat frame(size, CV_8UC4);
    cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(255));
    std::vector<double> kept;
    for (int i = 0; i < 60; ++i) {
        if (writer.write(frame, i / 30.0))
            kept.push_back(i / 30.0);
    }
    // The last frame, at 2 s, is offered until the encoder has room for it.
    for (int attempt = 0; attempt < 500 && !writer.write(frame, 2.0); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kept.push_back(2.0);
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(writer.framesWritten(), std::int64_t(kept.size()));

    const std::vector<double> times = videoFrameTimes(path);
    ASSERT_EQ(times.size(), kept.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[0], kept[i] - kept[0], 1e-3) << "frame " << i;
    EXPECT_DOUBLE_EQ(writer.durationSeconds(), 61.0 / 30);
    EXPECT_NEAR(VideoProbe::seconds(probeVideo(path).video), 61.0 / 30, 1e-3);
}

TEST_F(VideoFileWriterTest, FinishFromAnotherThreadWhileWritingCompletesTheFile)
{
    VideoFileWriter::Options options = optionsFor(kSmall);
    options.audioSampleRate = 48000;
    VideoFileWriter writer;
    ASSERT_TRUE(writer.open(file("race.m4v"), options));
    std::atomic<int> accepted = 0;
    std::thread producer([&] {
        const std::vector<std::int16_t> samples(1600, 100);
        for (int i = 0; i < 100000; ++i) {
            if (!writer.write(greyFrame(kSmall, i)))
                return;
            ++accepted;
            writer.writeAudio(samples.data(), samples.size());
        }
    });
    ASSERT_TRUE(waitUntil([&] { return accepted >= 20; }));
    EXPECT_TRUE(writer.finish());
    producer.join();

    EXPECT_EQ(writer.framesWritten(), accepted);
    const VideoProbe p = probeVideo(file("race.m4v"));
    EXPECT_EQ(p.videoFrames, accepted);
    EXPECT_NEAR(VideoProbe::seconds(p.audio), VideoProbe::seconds(p.video), 0.05);
}

TEST_F(VideoFileWriterTest, OpenFailsWithOneLogLine)
{
    struct Case {
        const char *why;
        std::string path;
        cv::Size size;
        std::string preset = "superfast";
    };
    const Case cases[] = {
        {"folder missing", file("missing/clip.mp4"), kSmall},
        {"empty size", file("empty.mp4"), {0, 0}},
        {"one pixel", file("pixel.mp4"), {1, 1}},
        {"extension without an MPEG-4 muxer", file("clip.avi"), kSmall},
        {"no extension", file("clip"), kSmall},
        {"unknown preset", file("preset.mp4"), kSmall, "warpspeed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        LogCapture log;
        VideoFileWriter::Options options = optionsFor(c.size);
        options.x264Preset = c.preset;
        VideoFileWriter writer;
        EXPECT_FALSE(writer.open(c.path, options));
        EXPECT_FALSE(writer.isOpened());
        EXPECT_FALSE(writer.write(greyFrame(kSmall, 0)));
        EXPECT_FALSE(writer.finish());
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(c.path)));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("cannot open video file " + c.path + ": ", 0), 0u)
            << log.lines()[0];

        std::string reason; // asked for: it comes back instead of going to the log
        EXPECT_FALSE(writer.open(c.path, options, &reason));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ("cannot open video file " + c.path + ": " + reason, log.lines()[0]);
    }
}

// Regression: a link planted at a video's name (in a folder others can write to, under a name
// known in advance) made the writer write over the file it points to, and one at the mark's
// name made the mark empty it. Whatever is at either name is never written through.
TEST_F(VideoFileWriterTest, WhatIsAlreadyAtTheVideosOrTheMarksNameIsNeverWrittenThrough)
{
    const std::string victim = file("precious.txt");
    const std::vector<std::uint8_t> precious = {'m', 'i', 'n', 'e'};
    struct Case {
        const char *what;
        std::string plantedAt; // the video's name or its mark's
        std::function<void(const std::string &)> plant;
    };
    const auto link = [&](const std::string &at) {
        std::filesystem::create_symlink(victim, at);
    };
    const std::string video = file("clip.m4v");
    const Case cases[] = {
        {"a link to a file, at the video's name", video, link},
        {"a link to nowhere, at the video's name", video,
         [&](const std::string &at) {
             std::filesystem::create_symlink(file("nowhere"), at);
         }},
        {"a FIFO at the video's name", video,
         [](const std::string &at) {
             ::mkfifo(at.c_str(), 0600);
         }},
        {"a file at the video's name", video,
         [&](const std::string &at) {
             sample::writeFile(at, precious);
         }},
        {"a link to a file, at the mark's name", RecordingMarker::markerPathFor(video), link},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sample::writeFile(victim, precious));
        c.plant(c.plantedAt);
        LogCapture log;
        VideoFileWriter writer;
        EXPECT_FALSE(writer.open(video, optionsFor(kSmall)));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(sample::readFile(victim), precious);
        if (c.plantedAt == video && c.what != std::string("a file at the video's name"))
            EXPECT_TRUE(std::filesystem::is_symlink(video) || std::filesystem::is_fifo(video));
        std::filesystem::remove(c.plantedAt);
        EXPECT_FALSE(std::filesystem::exists(RecordingMarker::markerPathFor(video)));
    }
}

// Regression: a file that could not be written to its end (a full disk) was reported finished:
// the muxer's trailer gives its size even when a write failed.
TEST_F(VideoFileWriterTest, FileThatCannotBeWrittenToItsEndIsNotFinished)
{
    VideoFileWriter writer;
    ASSERT_TRUE(writer.open(file("full.mp4"), optionsFor(kSmall)));
    FileSizeLimit full(QFileInfo(QString::fromStdString(file("full.mp4"))).size());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writer.write(greyFrame(kSmall, i)));
    LogCapture log;
    EXPECT_FALSE(writer.finish());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("cannot ", 0), 0u) << log.lines()[0];
}

TEST_F(VideoFileWriterTest, OpeningAgainOrDestroyingFinishesTheFile)
{
    {
        VideoFileWriter writer;
        ASSERT_TRUE(writer.open(file("first.mp4"), optionsFor(kSmall)));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(writer.write(greyFrame(kSmall, i)));
        ASSERT_TRUE(writer.open(file("second.mp4"), optionsFor(kSmall)));
        EXPECT_EQ(writer.framesWritten(), 0);
        EXPECT_EQ(writer.path(), file("second.mp4"));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(writer.write(greyFrame(kSmall, i)));
    }
    EXPECT_EQ(probeVideo(file("first.mp4")).videoFrames, 5);
    EXPECT_EQ(probeVideo(file("second.mp4")).videoFrames, 3);
}

TEST_F(VideoFileWriterTest, WritesFailAfterFinish)
{
    VideoFileWriter writer;
    ASSERT_TRUE(writer.open(file("done.mp4"), optionsFor(kSmall)));
    ASSERT_TRUE(writer.write(greyFrame(kSmall, 0)));
    ASSERT_TRUE(writer.finish());
    EXPECT_FALSE(writer.write(greyFrame(kSmall, 1)));
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(writer.framesWritten(), 1);
    EXPECT_EQ(probeVideo(file("done.mp4")).videoFrames, 1);
}

} // namespace
