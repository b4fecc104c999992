/*
 * Records exposure videos with an engine, then reads the files back to check picture counts, sizes
 * and levels, and watches the delegate, alerts and log for what was reported. Most tests hand
 * frames straight to the engine with step(); two push them through the camera, so they also cross
 * its delivery thread. The first frame of a recording gives two pictures, the scene as seen and
 * black, and later ones give one accumulated picture apiece, so n frames make n + 1 pictures. A
 * file is finished after the stop returns, so tests wait for its delivery before reading it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QCoreApplication>

#include <opencv2/imgcodecs.hpp>

#include "engine_fixture.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/small_storage.h"
#include "support/video_probe.h"

namespace {

// Averages the first channel alone, which stands for the brightness only because the frames
// measured with it are grey, with equal B, G and R.
double meanLevel(const cv::Mat &frame)
{
    return cv::mean(frame)[0];
}

} // namespace

// Adds the wait that the recording tests share. It ends at once if delegate.videos already holds
// an entry, so a test that records again must clear that list first or it gets the earlier path.
class ExposureVideoTest : public EngineTest {
protected:
    // Waits for the finished file to be delivered.
    std::string waitForVideo()
    {
        EXPECT_TRUE(waitUntil([&] { return !delegate.videos.empty(); }));
        // A wait that times out has already failed the test without ending it; the empty path then
        // keeps back() from being called on an empty list.
        return delegate.videos.empty() ? std::string() : delegate.videos.back();
    }
};

// Bright factor 3 gives a new frame the weight 3/30 = 0.1, so a steady level of 200 builds up from
// black as 20, then 0.9 * 20 + 0.1 * 200 = 38, then about 54, 69 and 82.
TEST_F(ExposureVideoTest, RecordingOpensWithTheSceneThenBlackThenBuildsUp)
{
    engine->setBrightFactor(3.0);
    step(solid(64, 48, 200, 200, 200)); // the engine learns the frame size
    engine->startVideoCapturing();
    ASSERT_TRUE(engine->isVideoRecording());
    for (int i = 0; i < 6; ++i)
        step(solid(64, 48, 200, 200, 200));
    engine->stopVideoCapturing();
    EXPECT_TRUE(engine->isSaving());

    const std::string path = waitForVideo();
    EXPECT_FALSE(engine->isSaving());
    EXPECT_EQ(path, engine->fileName());
    const std::vector<cv::Mat> frames = readVideoFrames(path);
    ASSERT_EQ(frames.size(), 7u) << "the scene, black, then five accumulated frames";
    EXPECT_EQ(frames[0].size(), cv::Size(64, 48));
    EXPECT_NEAR(meanLevel(frames[0]), 200, 4);
    EXPECT_NEAR(meanLevel(frames[1]), 0, 4);
    EXPECT_NEAR(meanLevel(frames[2]), 20, 4);
    EXPECT_NEAR(meanLevel(frames[3]), 38, 4);
    // Later levels are compared with each other, which still shows growth without fixing their
    // exact values.
    EXPECT_GT(meanLevel(frames[6]), meanLevel(frames[5]));
}

// Feeds 64 x 48 frames whose left 16 columns are white. Turned clockwise, these become rows 0 to
// 15 of a 48 x 64 picture, which hold the point (24, 10); turned the other way they become rows 48
// to 63, which hold (24, 53).
TEST_F(ExposureVideoTest, LandscapeRecordingsAreTurnedUpright)
{
    struct Case {
        DeviceOrientation orientation;
        cv::Point bright; // where the frame's bright left column ends up
        const char *why;
    };
    const Case cases[] = {
        {DeviceOrientation::landscapeRight,
         {24, 10},
         "landscape right turns clockwise: the left column becomes the top row"},
        {DeviceOrientation::landscapeLeft,
         {24, 53},
         "landscape left turns counter-clockwise: it becomes the bottom row"},
    };
    for (const Case &c : cases) {
        // Without this the second round would find the first round's path and check the wrong
        // file.
        delegate.videos.clear();
        engine->setDeviceOrientation(c.orientation);
        // Factor 30 gives the weight 1, so an accumulated picture reaches full white after one
        // frame.
        engine->setBrightFactor(30.0);
        cv::Mat frame = solid(64, 48, 0, 0, 0);
        frame.colRange(0, 16).setTo(cv::Scalar(255, 255, 255, 255));
        step(frame);
        engine->startVideoCapturing();
        for (int i = 0; i < 4; ++i)
            step(frame);
        engine->stopVideoCapturing();
        const std::vector<cv::Mat> frames = readVideoFrames(waitForVideo());
        ASSERT_FALSE(frames.empty()) << c.why;
        // The last picture is the one to check, because the recording's second picture is black
        // and would fail the brightness test.
        EXPECT_EQ(frames.back().size(), cv::Size(48, 64)) << c.why;
        EXPECT_GT(frames.back().at<cv::Vec3b>(c.bright)[0], 200) << c.why;
    }
}

// Regression: a recording started before the first frame asked the writer for 0 x 0 pictures.
// It waits for the first frame, which gives it its size; one that no frame reaches made no file
// and delivers nothing.
TEST_F(ExposureVideoTest, RecordingStartedBeforeAnyFrameTakesItsSizeFromTheFirstFrame)
{
    engine->startVideoCapturing();
    EXPECT_TRUE(engine->isVideoRecording());
    EXPECT_TRUE(alerts.alerts.empty());
    for (int i = 0; i < 3; ++i)
        step(solid(64, 48, 200, 200, 200));
    engine->stopVideoCapturing();
    const std::vector<cv::Mat> frames = readVideoFrames(waitForVideo());
    ASSERT_EQ(frames.size(), 4u) << "the scene, black, then two accumulated frames";
    EXPECT_EQ(frames[0].size(), cv::Size(64, 48));

    // Second half: the engine starts with a recording configured, but the camera is given no frame
    // to push.
    delegate.videos.clear();
    engine->start(NocterraController::Configuration{.recordingVideo = true});
    EXPECT_TRUE(engine->isVideoRecording());
    LogCapture log;
    engine->stop();
    engine->stopVideoCapturing();
    // Runs what is still queued, so that a delivery on its way would show up in the checks for an
    // empty list.
    drainMainQueue();
    EXPECT_TRUE(delegate.videos.empty()) << "no frame came: no file";
    EXPECT_FALSE(engine->isSaving());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no camera frame arrived"), std::string::npos);
    EXPECT_TRUE(alerts.alerts.empty());
}

// Regression: whatever kept the exposure video from opening, all anyone learnt was "The video
// engine is busy". The alert keeps that text; the log and the alert's reason tell the real cause.
TEST_F(ExposureVideoTest, VideoThatCannotBeOpenedLogsAndReportsTheRealReason)
{
    // One way of failing to open a video. The first two rows fail inside startVideoCapturing();
    // the third gets past it and fails when its first frame arrives.
    struct Row {
        const char *what;
        bool homeIsAFile; // the app's home cannot hold folders
        cv::Size frame;
        const char *reason; // what the reason must say
        bool frameFirst = true; // false: the recording waits for the frame, then fails
    };
    const std::vector<Row> rows = {
        {"unwritable home", true, {64, 48}, "cannot create folder"},
        {"a 1 x 1 input", false, {1, 1}, "frame size 1x1"},
        {"a recording waiting for a 1 x 1 first frame", false, {1, 1}, "frame size 1x1", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        alerts.alerts.clear();
        const std::string homeFile = home.path().toStdString() + "/home-file";
        if (row.homeIsAFile) {
            std::ofstream(homeFile) << "not a folder";
            // Folders cannot be created below a regular file, so pointing the home at one makes
            // creating the video's folder fail.
            qputenv("NOCTERRA_HOME", QByteArray::fromStdString(homeFile));
        }
        if (row.frameFirst) {
            step(solid(row.frame.width, row.frame.height, 9, 9, 9));
        } else {
            engine->start(NocterraController::Configuration{}); // a new run: no frame size yet
            engine->stop();
        }
        // Created anew for each row and after its preparation, so the log holds just the lines of
        // the failing recording.
        LogCapture log;
        engine->startVideoCapturing();
        if (!row.frameFirst) {
            EXPECT_TRUE(engine->isVideoRecording());
            step(solid(row.frame.width, row.frame.height, 9, 9, 9));
            drainMainQueue(); // the alert comes from the delivery thread's failure
        }
        // Restored before the checks, because a failing ASSERT leaves the test at once and would
        // leave the variable pointing at the file.
        qputenv("NOCTERRA_HOME", home.path().toUtf8());

        EXPECT_FALSE(engine->isVideoRecording());
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].message,
                  "The video engine is busy. Please try again in a moment...");
        const std::string &reason = alerts.alerts[0].reason;
        EXPECT_NE(reason.find(row.reason), std::string::npos) << reason;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(reason.rfind("cannot ", 0), 0u) << reason;
        EXPECT_EQ(log.lines(), std::vector<std::string>{reason});
    }
}

TEST_F(ExposureVideoTest, StopWithoutRecordingAndStartWhileSavingDoNothing)
{
    engine->stopVideoCapturing();
    drainMainQueue();
    EXPECT_TRUE(delegate.videos.empty());
    EXPECT_FALSE(engine->isSaving());

    step(solid(32, 32, 1, 2, 3));
    engine->startVideoCapturing();
    step(solid(32, 32, 1, 2, 3));
    engine->stopVideoCapturing();
    // Kept for comparison: a refused start must leave the name as it is, since a changed name
    // would mean a second file had begun.
    const std::optional<std::string> first = engine->fileName();
    engine->startVideoCapturing(); // still finishing the first file
    EXPECT_FALSE(engine->isVideoRecording());
    EXPECT_EQ(engine->fileName(), first);
    EXPECT_TRUE(alerts.alerts.empty());
    // Lets the first file finish before the fixture is taken down.
    waitForVideo();
}

// The request stays pending through three frames without yielding a photo. After the stop neither
// it nor isRecording() is set, and the photo list is checked once the video has arrived, when
// events have had time to run.
TEST_F(ExposureVideoTest, CaptureRequestDuringARecordingHasNoEffect)
{
    step(solid(32, 32, 5, 5, 5));
    engine->startCapturing();
    engine->startVideoCapturing();
    engine->captureAndSavePhoto();
    for (int i = 0; i < 3; ++i)
        step(solid(32, 32, 50, 50, 50));
    EXPECT_TRUE(engine->captureThis());
    engine->stopVideoCapturing();
    EXPECT_FALSE(engine->captureThis());
    EXPECT_FALSE(engine->isRecording());
    waitForVideo();
    EXPECT_TRUE(delegate.photos.empty());
}

TEST_F(ExposureVideoTest, RestartingARecordingStartsANewFile)
{
    step(solid(32, 32, 5, 5, 5));
    engine->startVideoCapturing();
    step(solid(32, 32, 5, 5, 5));
    // Copied while the recording runs, because the restart replaces the name the engine reports.
    const std::string first = *engine->fileName();
    engine->startVideoCapturing();
    EXPECT_TRUE(engine->isVideoRecording());
    EXPECT_NE(*engine->fileName(), first) << "names keep six decimals of the second";
    step(solid(32, 32, 5, 5, 5));
    engine->stopVideoCapturing();
    EXPECT_EQ(waitForVideo(), *engine->fileName());
    EXPECT_EQ(delegate.videos.size(), 1u) << "the replaced file is never delivered";
    // No delivery announces the replaced file, so the test polls the file itself until pictures
    // can be read from it.
    EXPECT_TRUE(waitUntil([&] { return !readVideoFrames(first).empty(); }))
        << "the replaced file is still completed";
}

TEST_F(ExposureVideoTest, ResetCapturingDeletesTheFileAndDeliversNothing)
{
    step(solid(32, 32, 5, 5, 5));
    engine->startVideoCapturing();
    step(solid(32, 32, 5, 5, 5));
    // The reset clears the engine's file name, so the path has to be saved first to check that the
    // file disappears.
    const std::string path = *engine->fileName();
    engine->resetCapturing();
    EXPECT_FALSE(engine->isVideoRecording());
    EXPECT_FALSE(engine->fileName().has_value());
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(path); }));
    drainMainQueue();
    EXPECT_TRUE(delegate.videos.empty());
}

// Regression: with the disk full an exposure video went on "recording" and nothing was said.
// The recording ends by itself, the delegate is told why, and what the file holds is delivered.
TEST_F(ExposureVideoTest, ARecordingWhoseStorageIsFullEndsByItselfAndSaysWhy)
{
    const std::string folder = NocterraController::getLocalLibraryPath();
    const SmallStorage storage(folder, 160 * 1024);
    // A dark frame with a patch of fresh noise: a few kilobytes a frame, so that some whole
    // fragments fit before the room runs out.
    cv::Mat frame(240, 320, CV_8UC4, cv::Scalar(10, 10, 10, 255));
    // The patch is a view into the frame's own pixels, so filling it with noise changes the frame
    // passed to step().
    cv::Mat patch = frame(cv::Rect(100, 80, 48, 48));
    cv::RNG random(3);
    step(frame);
    engine->startVideoCapturing();
    ASSERT_TRUE(engine->isVideoRecording());
    // The limit of 5000 frames keeps the loop finite if no failure is ever reported; the assertion
    // after it then fails instead.
    for (int i = 0; i < 5000 && delegate.failures.empty(); ++i) {
        random.fill(patch, cv::RNG::UNIFORM, 0, 256);
        step(frame);
        // Handles this thread's pending events between frames, so that a failure posted to it can
        // reach the delegate and end the loop.
        QCoreApplication::processEvents();
    }
    // The failure may be reported while the file is still being finished, so both conditions must
    // hold before the delivered video is examined.
    ASSERT_TRUE(waitUntil([&] { return !delegate.failures.empty() && !engine->isSaving(); }));
    EXPECT_FALSE(engine->isVideoRecording()) << "ended without a stop";
    ASSERT_EQ(delegate.failures.size(), 1u);
    EXPECT_EQ(
        delegate.failures[0].rfind("Storage is full \u2014 the recording was kept up to 0:", 0), 0u)
        << delegate.failures[0];
    ASSERT_EQ(delegate.videos.size(), 1u);
    EXPECT_GE(probeVideo(delegate.videos[0]).videoFrames, 30) << "at least its first fragment";
}

// Neither exposure is stopped explicitly: finishInput() has to end both and deliver their results.
// The wait covers the video alone, so the photograph must have arrived by the time the video does.
TEST_F(ExposureVideoTest, FinishInputDeliversThePhotographAndTheVideo)
{
    engine->setBrightFactor(30.0);
    step(solid(32, 32, 0, 0, 0));
    engine->startCapturing();
    engine->startVideoCapturing();
    for (int i = 0; i < 3; ++i)
        step(solid(32, 32, 90, 90, 90));
    engine->finishInput();
    waitForVideo();
    ASSERT_EQ(delegate.photos.size(), 1u);
    EXPECT_FALSE(delegate.photos[0].empty());
    EXPECT_FALSE(engine->isRecording());
    EXPECT_FALSE(engine->isVideoRecording());
}

TEST_F(ExposureVideoTest, CameraFramesReachTheFileThroughTheDeliveryThread)
{
    engine->start();
    camera->push(solid(32, 32, 7, 7, 7));
    // Waits until the first frame has been processed; otherwise it could fall into the recording
    // and change the count.
    ASSERT_TRUE(camera->waitIdle());
    engine->startVideoCapturing();
    for (int i = 0; i < 10; ++i)
        camera->push(solid(32, 32, 100, 100, 100));
    // The ten frames must get through the delivery thread before the stop, or late ones would be
    // missing from the 11 pictures: scene, black and nine accumulated.
    ASSERT_TRUE(camera->waitIdle());
    engine->stopVideoCapturing();
    EXPECT_EQ(readVideoFrames(waitForVideo()).size(), 11u) << "batch input loses no frame";
    engine->stop();
}

TEST_F(ExposureVideoTest, ConfiguredStartBeginsBothExposuresWithTheFirstFrameOfOneCameraStart)
{
    // An earlier run saw 48 x 64 frames; this camera gives 24 x 32 ones.
    step(solid(48, 64, 1, 1, 1));
    engine->start({.brightFactor = 3.0,
                   .deviceOrientation = DeviceOrientation::landscapeRight,
                   .capturing = true,
                   .recordingVideo = true});
    EXPECT_EQ(engine->brightFactor(), 3.0);
    EXPECT_EQ(engine->deviceOrientation(), DeviceOrientation::landscapeRight);
    for (int i = 0; i < 3; ++i)
        camera->push(solid(24, 32, 200, 200, 200));
    ASSERT_TRUE(camera->waitIdle());
    // Stopping the camera must leave both exposures open, since finishInput() delivers them
    // afterwards.
    engine->stop();
    engine->finishInput();
    EXPECT_EQ(camera->starts().size(), 1u) << "the camera started once";

    // brightFactor 3 gives k = 0.1: 0, 20, 38 from the first frame on.
    const std::vector<cv::Mat> frames = readVideoFrames(waitForVideo());
    ASSERT_EQ(frames.size(), 4u) << "the first frame as seen, black, then two accumulated";
    EXPECT_EQ(frames[0].size(), cv::Size(32, 24)) << "this run's frames, turned for landscape";
    EXPECT_NEAR(meanLevel(frames[2]), 20, 4);
    EXPECT_NEAR(meanLevel(frames[3]), 38, 4);
    ASSERT_EQ(delegate.photos.size(), 1u);
    const cv::Mat photo = cv::imdecode(delegate.photos[0], cv::IMREAD_COLOR);
    EXPECT_EQ(photo.size(), cv::Size(32, 24));
    // The photo is the accumulation after three frames: 0, 20, 38. Had the still exposure begun
    // one frame later, it would have reached only 20.
    EXPECT_NEAR(meanLevel(photo), 38, 4) << "the still exposure began with the first frame too";
}
