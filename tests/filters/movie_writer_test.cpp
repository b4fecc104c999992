/*
 * Makes short movies with MovieWriter in a temporary folder and reads them back, to compare
 * colours, picture times and sound lengths with what went in. A recording here runs in one order:
 * settings first, then startRecording(), pictures and sound, finishRecording(), and only then the
 * probes, which need a finished file. Pictures carry what the checks look for in their colours,
 * such as a red and a blue half or a grey level standing for a number. Picture times are made up
 * by the tests, so most expected durations are plain arithmetic on the frame rate.
 */
#include "filters/movie_writer.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include "filter_test_support.h"
#include "support/video_probe.h"

namespace {

class MovieWriterTest : public ::testing::Test {
protected:
    // Only joins the names and creates nothing on disk, which the test of an unwritable path
    // relies on.
    std::string path(const std::string &name) const
    {
        return dir.path().toStdString() + "/" + name;
    }

    // GoogleTest builds a new fixture for each test, so each has its own folder, deleted with the
    // movies in it when the fixture goes.
    QTemporaryDir dir;
};

} // namespace

TEST_F(MovieWriterTest, RotationInRadiansBecomesAQuarterTurn)
{
    using std::numbers::pi;
    EXPECT_EQ(MovieWriter::rotationDegrees(0.0), 0);
    EXPECT_EQ(MovieWriter::rotationDegrees(pi / 2), 90);
    // Negative angles wrap into 0..359: -90 becomes 270, and -180 becomes the same 180 as a
    // positive half turn.
    EXPECT_EQ(MovieWriter::rotationDegrees(-pi / 2), 270);
    EXPECT_EQ(MovieWriter::rotationDegrees(pi), 180);
    EXPECT_EQ(MovieWriter::rotationDegrees(-pi), 180);
    // About 360.6 degrees: the small excess is rounded away and the whole turn wraps to 0.
    EXPECT_EQ(MovieWriter::rotationDegrees(2 * pi + 0.01), 0);
}

TEST_F(MovieWriterTest, PicturesOfAnotherShapeFitByTheFillMode)
{
    struct Row {
        MovieWriter::FillMode mode;
        const char *what;
        cv::Vec3b topLeft; // of the 64 x 64 movie made from a 128 x 64 red|blue picture
        cv::Vec3b middleTop;
    };
    const cv::Vec3b black(0, 0, 0), red(0, 0, 255), blue(255, 0, 0);
    const std::vector<Row> rows = {
        {MovieWriter::FillMode::PreserveAspectRatio, "bars above and below", black, black},
        {MovieWriter::FillMode::PreserveAspectRatioAndFill, "the middle, cut", red, red},
        {MovieWriter::FillMode::Stretch, "squeezed", red, red},
    };
    // Channels are B, G, R, A: all blue first, then the left 64 columns are painted red through a
    // view of the same pixels.
    cv::Mat picture(64, 128, CV_8UC4, cv::Scalar(255, 0, 0, 255));
    picture(cv::Rect(0, 0, 64, 64)).setTo(cv::Scalar(0, 0, 255, 255));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::string file = path(std::string(row.what) + ".mov");
        MovieWriter writer(file, {64, 64});
        writer.setFillMode(row.mode);
        ASSERT_TRUE(writer.startRecording());
        writer.newFrame(picture, 0.0);
        ASSERT_TRUE(writer.finishRecording());
        const std::vector<cv::Mat> frames = readVideoFrames(file);
        ASSERT_EQ(frames.size(), 1u);
        ASSERT_EQ(frames[0].size(), cv::Size(64, 64));
        // Encoding shifts colours a little, so they are compared with a margin; black, red and
        // blue lie 255 apart in some channel and cannot be confused.
        const auto near = [](cv::Vec3b a, cv::Vec3b b) {
            return cv::norm(a, b, cv::NORM_INF) < 40;
        };
        // Keeping the shape scales 128 x 64 to 64 x 32, which leaves 16 rows of bar above and
        // below, so (2, 2) is black. The other two modes cover the whole height, so it is red
        // there.
        EXPECT_TRUE(near(frames[0].at<cv::Vec3b>(2, 2), row.topLeft))
            << frames[0].at<cv::Vec3b>(2, 2);
        // The middle row holds picture in all three modes, and the red|blue border stays at column
        // 32: the cut keeps source columns 32 to 95, the other modes halve the width.
        EXPECT_TRUE(near(frames[0].at<cv::Vec3b>(32, 8), red));
        EXPECT_TRUE(near(frames[0].at<cv::Vec3b>(32, 56), blue));
    }
}

TEST_F(MovieWriterTest, PicturesKeepTheirTimesAndTheSilentTrackKeepsPace)
{
    const std::string file = path("timed.mov");
    MovieWriter writer(file, {});
    // Slots are 0.1 s long. Counted from the first picture, 5.5 s falls in slot 5, 5.52 s (5.2
    // slots) finds that one taken, and 5.6 s falls in slot 6.
    writer.setFrameRate(10.0);
    writer.setLive(false); // every picture taken, whatever the encoder's pace
    ASSERT_TRUE(writer.startRecording(std::numbers::pi / 2));
    // A picture at 5.0 s (the first, time 0), a late one at 5.5 s (the first is shown until
    // then), one too early for a slot of its own, and one at 5.6 s.
    const std::vector<std::pair<double, cv::Scalar>> pictures = {{5.0, {0, 0, 255, 255}},
                                                                 {5.5, {0, 255, 0, 255}},
                                                                 {5.52, {255, 0, 255, 255}},
                                                                 {5.6, {255, 0, 0, 255}}};
    for (const auto &[seconds, colour] : pictures)
        writer.newFrame(uniformPicture({32, 24}, colour), seconds);
    ASSERT_TRUE(writer.finishRecording());
    // The last picture starts at 0.6 s and is shown for one slot of 0.1 s.
    EXPECT_DOUBLE_EQ(writer.recordedDuration(), 0.7);

    const std::vector<cv::Mat> frames = readVideoFrames(file);
    // The wait from 0 to 0.5 s is one long frame, not repeated ones, and the picture at 5.52 s is
    // missing.
    ASSERT_EQ(frames.size(), 3u);
    std::string colours;
    for (const cv::Mat &frame : frames) {
        const cv::Vec3b pixel = frame.at<cv::Vec3b>(12, 16);
        // Red is tested first, so the magenta picture would read as 'r' and show up as an extra
        // letter if it were kept.
        colours += pixel[2] > 128 ? 'r' : pixel[1] > 128 ? 'g' : pixel[0] > 128 ? 'b' : '?';
    }
    EXPECT_EQ(colours, "rgb");
    // The sound encoder's start-up delay (1024 samples at 48 kHz) moves the pictures after the
    // first one later by as much.
    const std::vector<double> times = videoFrameTimes(file);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], 0.5, 1024.0 / 48000 + 1e-3);
    // Both of these frames are moved by the same delay, which cancels out, so the margin can be
    // tight.
    EXPECT_NEAR(times[2] - times[1], 0.1, 1e-3);

    const VideoProbe movie = probeVideo(file);
    EXPECT_EQ(movie.videoRotation(), -90) << "players turn it a quarter clockwise";
    EXPECT_EQ(movie.audio["codec_name"].toString(), "aac");
    EXPECT_NEAR(VideoProbe::seconds(movie.audio), 0.7, 0.05) << "silence as long as the pictures";
}

TEST_F(MovieWriterTest, ALiveMovieShowsEachPictureAtItsTimeWhenTheEncoderFallsBehind)
{
    // Pictures far bigger than the encoder takes at 30 per second, given as fast as possible:
    // many are dropped, but each one kept is shown at its own time and the movie spans them all.
    // Picture i carries its number as the grey level of a block in its top-left corner.
    const std::string file = path("live.mov");
    MovieWriter writer(file, {1920, 1080});
    ASSERT_TRUE(writer.isLive());
    ASSERT_TRUE(writer.startRecording());
    const cv::Rect marker(0, 0, 128, 128);
    cv::Mat picture = noisePicture({1920, 1080});
    const auto offer = [&](int i) {
        // Steps of 4 grey levels keep neighbouring numbers apart after encoding, and the highest,
        // 4 * 60 = 240, still fits in a byte.
        picture(marker).setTo(cv::Scalar::all(4 * i));
        // Times start at 10 s because the movie counts from its first picture, not from zero.
        writer.newFrame(picture, 10.0 + i / 30.0);
    };
    for (int i = 0; i < 60; ++i)
        offer(i);
    // The last picture comes again until the encoder has room for it.
    for (int attempt = 0; attempt < 500 && writer.recordedDuration() < 2.0; ++attempt) {
        offer(60);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(writer.finishRecording());
    // Picture 60 starts at 60 / 30 = 2 s and lasts one more thirtieth.
    EXPECT_DOUBLE_EQ(writer.recordedDuration(), 61.0 / 30);

    const std::vector<cv::Mat> frames = readVideoFrames(file);
    const std::vector<double> times = videoFrameTimes(file);
    ASSERT_EQ(frames.size(), times.size());
    ASSERT_GE(frames.size(), 2u);
    const auto number = [&](const cv::Mat &frame) {
        // The mean over the block evens out encoding noise, and rounding forgives an error of just
        // under 2 grey levels: a mean of 41.3 gives 10.3, so picture 10.
        return int(std::lround(cv::mean(frame(marker))[1] / 4.0));
    };
    EXPECT_EQ(number(frames.front()), 0);
    EXPECT_EQ(number(frames.back()), 60);
    // From the second frame on: the sound encoder's start-up delay moves them all a little.
    for (std::size_t k = 2; k < frames.size(); ++k) {
        SCOPED_TRACE(k);
        // Measured from frame 1, which carries the same delay: numbers 4 and 10 must lie 6 / 30 =
        // 0.2 s apart, however many pictures were dropped between them.
        EXPECT_NEAR(times[k] - times[1], (number(frames[k]) - number(frames[1])) / 30.0, 2e-3);
    }
}

TEST_F(MovieWriterTest, AnnouncedSoundIsRecorded)
{
    const std::string file = path("sound.mov");
    MovieWriter writer(file, {32, 24});
    writer.setAudioInput(16000, 2);
    ASSERT_TRUE(writer.startRecording());
    // The picture comes before the sound, since a live movie leaves out sound that arrives ahead
    // of its first picture.
    writer.newFrame(noisePicture({32, 24}), 0.0);
    std::vector<std::int16_t> tone(2 * 16000);
    // Samples are interleaved, left and right in turn; the whole-number division i / 2 gives both
    // channels of a frame the same value.
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::int16_t(8000 * std::sin(double(i / 2) * 0.1));
    // The length is in frames, not samples: 16000 frames of two samples are one second.
    writer.processAudioBuffer(tone.data(), 16000);
    writer.newFrame(noisePicture({32, 24}), 1.0);
    ASSERT_TRUE(writer.finishRecording());
    const VideoProbe movie = probeVideo(file);
    EXPECT_EQ(movie.audio["channels"].toInt(), 2);
    EXPECT_GE(VideoProbe::seconds(movie.audio), 0.99);
}

TEST_F(MovieWriterTest, SoundThatStallsIsCaughtUpWithSilence)
{
    struct Row {
        const char *what;
        bool soundWithEveryPicture;
        // 21 pictures at 10 per second last 2.1 s. With sound, 21 pieces of 0.1 s must match that
        // exactly; without, up to 0.5 s may be lacking, hence 1.6.
        double minSound, maxSound; // seconds of sound after 2.1 s of pictures
    };
    for (const Row &row :
         {Row{"sound at the pictures' pace: nothing added", true, 2.1, 2.1},
          Row{"no sound arrives: silence, half a second behind at most", false, 1.6, 2.1}}) {
        SCOPED_TRACE(row.what);
        MovieWriter writer(path(std::string(row.what) + ".mov"), {32, 24});
        writer.setFrameRate(10.0);
        writer.setLive(false);
        writer.setAudioInput(16000, 1);
        ASSERT_TRUE(writer.startRecording());
        const std::vector<std::int16_t> tenth(1600, 100);
        for (int i = 0; i < 21; ++i) {
            // The first piece comes before any picture and still counts, as this movie is not
            // live; the full 2.1 s depends on it.
            if (row.soundWithEveryPicture)
                writer.processAudioBuffer(tenth.data(), tenth.size());
            writer.newFrame(noisePicture({32, 24}), i / 10.0);
        }
        // Read while still recording, because the lag allowed here is that of a running recording.
        EXPECT_GE(writer.recordedSoundDuration(), row.minSound);
        EXPECT_LE(writer.recordedSoundDuration(), row.maxSound);
        ASSERT_TRUE(writer.finishRecording());
    }
}

TEST_F(MovieWriterTest, NothingIsTakenOutsideARecording)
{
    const std::string file = path("idle.mov");
    MovieWriter writer(file, {32, 24});
    writer.newFrame(noisePicture({32, 24}), 0.0);
    EXPECT_FALSE(writer.finishRecording());
    EXPECT_EQ(writer.recordedDuration(), 0.0);
    // Without a size the movie's dimensions are unknown until a picture comes, yet a file that
    // cannot be written must be reported by startRecording() in both cases.
    for (const cv::Size size : {cv::Size(32, 24), cv::Size()}) {
        SCOPED_TRACE(size.empty() ? "sized by the first picture" : "sized");
        MovieWriter unwritable(path("missing/folder/x.mov"), size);
        EXPECT_FALSE(unwritable.startRecording()) << "known at the start, before any picture";
        EXPECT_FALSE(unwritable.isRecording());
    }
}

// Without a size the movie keeps the first picture whole: at its own size, or shrunk (its shape
// kept, even sides) to at most the pixels asked, never cut.
TEST_F(MovieWriterTest, AMovieSizedByItsFirstPictureKeepsItWhole)
{
    // A limit of 0 means none. Over the limit, both sides shrink by the root of limit / pixels,
    // then go down to even numbers: 100 x 75 at 1000 pixels scales by 0.365 to 36.5 x 27.4, giving
    // 36 x 26, and 90 x 160 halves to 45 x 80, giving 44 x 80.
    struct Row {
        const char *what;
        cv::Size picture;
        int mostPixels;
        cv::Size movie;
    };
    const std::vector<Row> rows = {
        {"no limit: the picture's size", {160, 90}, 0, {160, 90}},
        {"within the limit: the picture's size", {128, 72}, 128 * 72, {128, 72}},
        {"over the limit: shrunk whole", {256, 144}, 128 * 72, {128, 72}},
        {"portrait, over the limit", {90, 160}, 45 * 80, {44, 80}},
        {"4:3, shrunk to even sides", {100, 75}, 1000, {36, 26}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::string file = path(std::string(row.what) + ".mov");
        MovieWriter writer(file, {});
        writer.setMostPixels(row.mostPixels);
        // The mode that cuts when shapes differ, so a movie size of the wrong shape would show as
        // lost edges.
        writer.setFillMode(MovieWriter::FillMode::PreserveAspectRatioAndFill);
        writer.setLive(false);
        ASSERT_TRUE(writer.startRecording());
        // Red left half, blue right half: a cut would lose the edges, bars would darken them.
        cv::Mat picture(row.picture, CV_8UC4, cv::Scalar(255, 0, 0, 255));
        picture.colRange(0, row.picture.width / 2).setTo(cv::Scalar(0, 0, 255, 255));
        writer.newFrame(picture, 0.0);
        ASSERT_TRUE(writer.finishRecording());
        const std::vector<cv::Mat> frames = readVideoFrames(file);
        ASSERT_EQ(frames.size(), 1u);
        ASSERT_EQ(frames[0].size(), row.movie);
        const auto near = [](cv::Vec3b a, cv::Vec3b b) {
            return cv::norm(a, b, cv::NORM_INF) < 60;
        };
        const int middle = row.movie.height / 2;
        // One pixel in from each side, where a cut, a bar or a blended border would be seen first.
        EXPECT_TRUE(near(frames[0].at<cv::Vec3b>(middle, 1), {0, 0, 255}))
            << "the left edge is there: " << frames[0].at<cv::Vec3b>(middle, 1);
        EXPECT_TRUE(near(frames[0].at<cv::Vec3b>(middle, row.movie.width - 2), {255, 0, 0}))
            << "the right edge is there: " << frames[0].at<cv::Vec3b>(middle, row.movie.width - 2);
        EXPECT_TRUE(near(frames[0].at<cv::Vec3b>(1, row.movie.width / 4), {0, 0, 255}))
            << "no bar at the top";
    }
}
