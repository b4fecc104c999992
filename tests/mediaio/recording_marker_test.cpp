#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <opencv2/core.hpp>

#include "mediaio/recording_marker.h"
#include "mediaio/video_file_writer.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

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

} // namespace
