#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <opencv2/core.hpp>

#include "mediaio/recording_marker.h"
#include "mediaio/video_file_writer.h"
#include "support/log_capture.h"
#include "support/temp_home.h"
#include "support/video_probe.h"

namespace fs = std::filesystem;

namespace {

TEST(RecordingMarker, MarkLeftBehindIsACutRecordingWithItsStartTime)
{
    const TempHome home;
    const std::string folder = home.scratch() + "/a/b";
    fs::create_directories(folder);
    const std::string video = folder + "/Movie.mov";
    EXPECT_EQ(RecordingMarker::markerPathFor(video), folder + "/.Movie.mov.recording");
    std::string error;
    {
        RecordingMarker marker;
        ASSERT_TRUE(marker.mark(video, 1702650000.25, error)) << error;
        EXPECT_TRUE(RecordingMarker::findCut(home.scratch()).empty()); // held: still recording
        RecordingMarker second;
        EXPECT_FALSE(second.mark(video, 1702650001.0, error)); // one writer per file
        EXPECT_EQ(error, "another recording is writing it");
    } // let go without clearing, as a process that dies
    const std::vector<RecordingMarker::Cut> cuts = RecordingMarker::findCut(home.scratch());
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].videoPath, video);
    EXPECT_EQ(cuts[0].markerPath, folder + "/.Movie.mov.recording");
    EXPECT_DOUBLE_EQ(cuts[0].startSeconds, 1702650000.25);

    RecordingMarker again;
    ASSERT_TRUE(again.mark(video, 1702650002.0, error)); // a new recording takes the mark over
    again.clear();
    EXPECT_FALSE(fs::exists(folder + "/.Movie.mov.recording"));
    EXPECT_TRUE(RecordingMarker::findCut(home.scratch()).empty());
}

TEST(RecordingMarker, VideoWriterMarksItsFileUntilItIsComplete)
{
    const TempHome home;
    const std::string video = home.scratch() + "/clip.m4v";
    VideoFileWriter::Options options;
    options.frameSize = {64, 48};
    options.dropWhenBusy = false;
    {
        VideoFileWriter writer;
        ASSERT_TRUE(writer.open(video, options));
        EXPECT_TRUE(fs::exists(RecordingMarker::markerPathFor(video)));
        writer.write(cv::Mat(48, 64, CV_8UC4, cv::Scalar::all(90)));
        ASSERT_TRUE(writer.finish());
        EXPECT_FALSE(fs::exists(RecordingMarker::markerPathFor(video)));

        fs::remove(video); // a writer makes its file new
        ASSERT_TRUE(writer.open(video, options));
        VideoFileWriter second;
        LogCapture log;
        EXPECT_FALSE(second.open(video, options)); // would write over the running recording
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(fs::exists(RecordingMarker::markerPathFor(video)));
    } // destroyed unfinished: completed, the mark removed
    EXPECT_FALSE(fs::exists(RecordingMarker::markerPathFor(video)));
    EXPECT_TRUE(RecordingMarker::findCut(home.scratch()).empty());
}

// Regression: SIGTERM ended the app like a kill, the last second or more of a recording lost.
// At the end of the process every recording still running is finished whole and left marked,
// so that recovery keeps it.
TEST(RecordingMarker, RecordingsFinishedAtTheEndOfTheProcessAreWholeAndLeftMarked)
{
    const TempHome home;
    VideoFileWriter::Options options;
    options.frameSize = {64, 48};
    options.dropWhenBusy = false;
    VideoFileWriter first, second, done;
    const std::string one = home.scratch() + "/one.m4v", two = home.scratch() + "/two.mov",
                      three = home.scratch() + "/three.m4v";
    ASSERT_TRUE(first.open(one, options));
    ASSERT_TRUE(second.open(two, options));
    ASSERT_TRUE(done.open(three, options));
    for (int i = 0; i < 45; ++i) { // a fragment and a half: the half is what a kill loses
        first.write(cv::Mat(48, 64, CV_8UC4, cv::Scalar::all(i * 5)));
        second.write(cv::Mat(48, 64, CV_8UC4, cv::Scalar::all(200 - i * 4)));
    }
    done.write(cv::Mat(48, 64, CV_8UC4, cv::Scalar::all(90)));
    ASSERT_TRUE(done.finish()); // finished and taken as usual: not marked

    VideoFileWriter::finishAllLeavingMarked();
    EXPECT_FALSE(first.write(cv::Mat(48, 64, CV_8UC4, cv::Scalar::all(1)))) << "it is closed";
    std::vector<std::string> cut;
    for (const RecordingMarker::Cut &c : RecordingMarker::findCut(home.scratch()))
        cut.push_back(c.videoPath);
    std::sort(cut.begin(), cut.end());
    EXPECT_EQ(cut, (std::vector<std::string>{one, two}));
    EXPECT_EQ(probeVideo(one).videoFrames, 45);
    EXPECT_EQ(probeVideo(two).videoFrames, 45);
    first.finish(); // nothing more to do: the marks stay
    EXPECT_EQ(RecordingMarker::findCut(home.scratch()).size(), 2u);
}

} // namespace
