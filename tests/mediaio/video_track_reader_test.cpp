#include "mediaio/video_track_reader.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QProcess>
#include <QStringList>

#include <string>
#include <vector>

#include "support/sample_media.h"
#include "support/temp_home.h"

namespace {

double meanDifference(const cv::Mat &a, const cv::Mat &b)
{
    return cv::norm(a, b, cv::NORM_L1) / double(a.total() * a.channels());
}

cv::Mat withoutAlpha(const cv::Mat &bgra)
{
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// Every picture of `path` as the ffmpeg program decodes it to B, G, R, A; empty when it fails.
// Pictures whose width is not a multiple of 8 are converted exactly: the fast path leaves their
// last columns unwritten.
std::vector<cv::Mat> ffmpegPictures(const std::string &path, cv::Size size)
{
    QStringList arguments = {"-v", "error", "-nostdin", "-i", QString::fromStdString(path)};
    if (size.width % 8)
        arguments << "-sws_flags" << "bilinear+accurate_rnd";
    arguments << "-f" << "rawvideo" << "-pix_fmt" << "bgra" << "-";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", arguments);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    const qsizetype frameBytes = qsizetype(size.area()) * 4;
    std::vector<cv::Mat> pictures;
    for (qsizetype at = 0; at + frameBytes <= bytes.size(); at += frameBytes)
        pictures.push_back(
            cv::Mat(size, CV_8UC4, const_cast<char *>(bytes.constData() + at)).clone());
    return pictures;
}

// Makes `frames` pictures of the test pattern at `size` ("WxH") with `codec`, in `pixels` when
// given.
bool makePatternClip(const std::string &path, const char *size, const char *codec, int frames,
                     const char *pixels = nullptr)
{
    QStringList arguments = {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                             QStringLiteral("testsrc2=size=%1:rate=30").arg(size), "-frames:v",
                             QString::number(frames), "-c:v", codec};
    if (pixels)
        arguments << "-pix_fmt" << pixels;
    QProcess make;
    make.start("ffmpeg", arguments << QString::fromStdString(path));
    return make.waitForFinished(60000) && make.exitCode() == 0;
}

// Every picture comes out byte for byte as the ffmpeg program decodes and converts it, for sizes
// that need the decoder's padding too.
TEST(VideoTrackReader, EveryPictureAsTheFfmpegProgramDecodesIt)
{
    TempHome home;
    struct Case {
        const char *name;
        const char *size;
        const char *codec;
    };
    const Case cases[] = {
        {"h264.mp4", "320x240", "libx264"},
        {"odd.mp4", "250x142", "libx264"}, // rows neither 16- nor 64-byte multiples
        {"window.mp4", "518x922", "libx264"}, // a window-sized movie: 518 is no multiple of 8
        {"mpeg4.avi", "176x144", "mpeg4"},
        {"mjpeg.avi", "160x120", "mjpeg"}, // full-range YUV
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = home.scratch() + "/" + c.name;
        ASSERT_TRUE(makePatternClip(clip, c.size, c.codec, 45));

        VideoTrackReader reader;
        std::string error;
        ASSERT_TRUE(reader.open(clip, error)) << error;
        const std::vector<cv::Mat> expected = ffmpegPictures(clip, reader.frameSize());
        ASSERT_EQ(expected.size(), 45u);
        cv::Mat frame;
        for (const cv::Mat &picture : expected) {
            ASSERT_EQ(reader.read(frame, error), VideoTrackReader::Result::Frame) << error;
            ASSERT_EQ(cv::norm(frame, picture, cv::NORM_INF), 0.0);
        }
        // The last column is the test pattern's, not left black.
        EXPECT_GT(cv::mean(frame.col(frame.cols - 1))[1], 10.0);
        EXPECT_EQ(reader.read(frame, error), VideoTrackReader::Result::End);
    }
}

// Pictures of 4:2:0 planes come as those planes, and their own conversion gives the picture a
// plain read gives; other pictures (4:2:2, turned) are converted as a plain read converts them.
TEST(VideoTrackReader, PlanarReadsHandOutFourTwoZeroPlanesAndConvertTheRest)
{
    TempHome home;
    struct Case {
        const char *name;
        const char *size;
        const char *codec;
        const char *pixels;
        int rotate;
        bool planar;
    };
    const Case cases[] = {
        {"h264.mp4", "250x142", "libx264", "yuv420p", 0, true},
        {"mjpeg.avi", "160x120", "mjpeg", "yuvj420p", 0, true}, // full range
        {"h422.mp4", "160x120", "libx264", "yuv422p", 0, false},
        {"turned.mov", "96x64", "libx264", "yuv420p", 90, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string made = home.scratch() + "/made-" + c.name;
        ASSERT_TRUE(makePatternClip(made, c.size, c.codec, 5, c.pixels));
        std::string clip = made;
        if (c.rotate) {
            clip = home.scratch() + "/" + c.name;
            ASSERT_TRUE(sample::copyWithRotation(made, clip, c.rotate));
        }
        VideoTrackReader plain, planes;
        std::string error;
        ASSERT_TRUE(plain.open(clip, error) && planes.open(clip, error)) << error;
        cv::Mat expected, bgra, converted;
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(plain.read(expected, error), VideoTrackReader::Result::Frame) << error;
            YuvFrame frame;
            bool planar = !c.planar;
            ASSERT_EQ(planes.readPlanar(frame, planar, bgra, error),
                      VideoTrackReader::Result::Frame)
                << error;
            ASSERT_EQ(planar, c.planar);
            if (planar) {
                EXPECT_EQ(frame.size, expected.size());
                frame.toBgra(converted);
                EXPECT_EQ(cv::norm(converted, expected, cv::NORM_INF), 0.0);
            } else {
                EXPECT_EQ(cv::norm(bgra, expected, cv::NORM_INF), 0.0);
            }
        }
        YuvFrame frame;
        bool planar = false;
        EXPECT_EQ(planes.readPlanar(frame, planar, bgra, error), VideoTrackReader::Result::End);
    }
}

TEST(VideoTrackReader, PicturesComeUprightAsTheFfmpegProgramShowsThem)
{
    TempHome home;
    const std::string plain = home.scratch() + "/plain.mp4";
    ASSERT_TRUE(sample::makeClip(plain, {96, 64}, 0.2));
    for (const int rotate : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotate);
        std::string clip = plain;
        if (rotate != 0) {
            clip = home.scratch() + "/turned" + std::to_string(rotate) + ".mov";
            ASSERT_TRUE(sample::copyWithRotation(plain, clip, rotate));
        }
        VideoTrackReader reader;
        std::string error;
        ASSERT_TRUE(reader.open(clip, error)) << error;
        EXPECT_EQ(reader.frameSize(), rotate % 180 ? cv::Size(64, 96) : cv::Size(96, 64));
        EXPECT_DOUBLE_EQ(reader.frameRate(), 30.0);
        EXPECT_EQ(reader.frameCount(), 6);

        cv::Mat frame;
        ASSERT_EQ(reader.read(frame, error), VideoTrackReader::Result::Frame) << error;
        ASSERT_EQ(frame.type(), CV_8UC4);
        const cv::Mat shown = sample::ffmpegFirstFrame(clip, home.scratch());
        ASSERT_EQ(frame.size(), shown.size());
        EXPECT_LT(meanDifference(withoutAlpha(frame), shown), 2.0);

        int frames = 1;
        while (reader.read(frame, error) == VideoTrackReader::Result::Frame)
            ++frames;
        EXPECT_EQ(frames, 6);
        EXPECT_EQ(reader.lostFrames(), 0);
    }
}

TEST(VideoTrackReader, AStillPictureIsOneOpaqueFrame)
{
    TempHome home;
    const cv::Mat picture = sample::markedPicture({80, 60});
    cv::Mat seeThrough;
    cv::cvtColor(picture, seeThrough, cv::COLOR_BGR2BGRA);
    seeThrough(cv::Rect(0, 0, 40, 60)).forEach<cv::Vec4b>([](cv::Vec4b &p, const int *) {
        p[3] = 0;
    });
    struct Case {
        const char *name;
        std::vector<std::uint8_t> bytes;
        double tolerance; // mean difference per channel from the picture
    };
    const Case cases[] = {
        {"photo.jpeg", sample::jpeg(picture), 3.0}, // full-range YUV
        {"photo.png", sample::png(picture), 0.0},
        {"transparent.png", sample::png(seeThrough), 0.0}, // shown opaque, colours kept
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home.scratch() + "/" + c.name;
        ASSERT_TRUE(sample::writeFile(path, c.bytes));
        VideoTrackReader reader;
        std::string error;
        ASSERT_TRUE(reader.open(path, error)) << error;
        cv::Mat frame;
        ASSERT_EQ(reader.read(frame, error), VideoTrackReader::Result::Frame) << error;
        ASSERT_EQ(frame.size(), picture.size());
        std::vector<cv::Mat> channels;
        cv::split(frame, channels);
        EXPECT_EQ(cv::countNonZero(channels[3] != 255), 0);
        EXPECT_LE(meanDifference(withoutAlpha(frame), picture), c.tolerance);
        EXPECT_EQ(reader.read(frame, error), VideoTrackReader::Result::End);
    }
}

TEST(VideoTrackReader, WhatIsNoVideoDoesNotOpen)
{
    TempHome home;
    const std::string text = home.scratch() + "/notes.mp4";
    ASSERT_TRUE(sample::writeFile(text, {'n', 'o', 't', 'e', 's', '\n'}));
    for (const std::string &path : {home.scratch() + "/missing.mp4", text}) {
        SCOPED_TRACE(path);
        VideoTrackReader reader;
        std::string error;
        EXPECT_FALSE(reader.open(path, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(reader.isOpen());
        cv::Mat frame;
        EXPECT_EQ(reader.read(frame, error), VideoTrackReader::Result::Failed);
    }
}

} // namespace

namespace {

// The converter writes whole vector blocks, so the last row of a picture 1080 pixels wide ran
// past its end: an exposure video's first frame corrupted the heap, and the app crashed as the
// video was kept. The memory after a picture handed in to be filled is left alone.
TEST(VideoTrackReader, WritesNothingPastThePicture)
{
    TempHome home;
    const std::string clip = home.scratch() + "/portrait.mp4";
    const cv::Size size(1080, 1920);
    ASSERT_TRUE(sample::makeClip(clip, size, 0.1));
    VideoTrackReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(clip, error)) << error;

    // A picture of exactly the clip's size, followed in memory by rows the reader knows nothing
    // of, marked.
    constexpr int kSpareRows = 4;
    std::vector<std::uint8_t> memory(std::size_t(size.width) * 4 * (size.height + kSpareRows), 0);
    cv::Mat spare(kSpareRows, size.width, CV_8UC4, memory.data() + size.area() * 4);
    spare.setTo(cv::Scalar(7, 7, 7, 7));
    cv::Mat bgra(size, CV_8UC4, memory.data());

    ASSERT_EQ(reader.read(bgra, error), VideoTrackReader::Result::Frame) << error;
    EXPECT_EQ(bgra.size(), size);
    EXPECT_EQ(cv::countNonZero(spare.reshape(1) != 7), 0) << "rows past the picture were written";
}

} // namespace

// Decoding ahead on the reader's own thread changes nothing the caller sees: the same pictures,
// the same count of lost ones at each, the same end; and closing while pictures wait, or
// opening again, neither hangs nor loses the new file's first pictures.
TEST(VideoTrackReader, DecodingAheadGivesTheSamePicturesLossesAndEnd)
{
    TempHome home;
    const std::string clean = home.scratch() + "/clean.mp4";
    const std::string damaged = home.scratch() + "/damaged.mp4";
    ASSERT_TRUE(sample::makeClip(clean, {96, 64}, 0.5));
    ASSERT_TRUE(sample::makeClipWithDamagedMiddle(damaged));
    for (const std::string &clip : {clean, damaged}) {
        SCOPED_TRACE(clip);
        VideoTrackReader plain, ahead;
        ahead.setDecodingAhead(true);
        std::string error, aheadError;
        ASSERT_TRUE(plain.open(clip, error) && ahead.open(clip, aheadError)) << error;
        cv::Mat expected, picture;
        for (int i = 0;; ++i) {
            const VideoTrackReader::Result result = plain.read(expected, error);
            ASSERT_EQ(ahead.read(picture, aheadError), result) << "picture " << i;
            ASSERT_EQ(ahead.lostFrames(), plain.lostFrames()) << "picture " << i;
            if (result != VideoTrackReader::Result::Frame)
                break;
            ASSERT_EQ(cv::norm(picture, expected, cv::NORM_INF), 0.0) << "picture " << i;
        }
        EXPECT_EQ(ahead.read(picture, aheadError), VideoTrackReader::Result::End);
    }

    VideoTrackReader reader;
    reader.setDecodingAhead(true);
    std::string error;
    cv::Mat picture;
    ASSERT_TRUE(reader.open(clean, error));
    ASSERT_EQ(reader.read(picture, error), VideoTrackReader::Result::Frame);
    reader.close(); // pictures decoded ahead are waiting
    ASSERT_TRUE(reader.open(clean, error));
    int pictures = 0;
    while (reader.read(picture, error) == VideoTrackReader::Result::Frame)
        ++pictures;
    EXPECT_EQ(pictures, 15);
}
