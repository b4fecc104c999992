#include "nightcam/camera_controller.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <opencv2/imgcodecs.hpp>

#include "filters/filter_group.h"
#include "filters/movie_writer.h"
#include "filters/transform_filter.h"
#include "nightcam_fixture.h"
#include "platform/image_view.h"
#include "platform/paths.h"
#include "support/event_loop.h"
#include "support/exif_probe.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/manual_scheduler.h"
#include "support/sample_media.h"
#include "support/small_storage.h"
#include "support/video_probe.h"

namespace fs = std::filesystem;

namespace {

// What a photograph completion received.
struct PhotoResult {
    std::mutex mutex; // guards everything below
    bool called = false;
    std::optional<std::vector<std::uint8_t>> jpeg;
    std::optional<std::string> error;

    CameraController::PhotoCompletion completion()
    {
        return [this](std::optional<std::vector<std::uint8_t>> data, std::optional<std::string> e) {
            std::lock_guard lock(mutex);
            jpeg = std::move(data);
            error = std::move(e);
            called = true;
        };
    }
    bool arrived()
    {
        std::lock_guard lock(mutex);
        return called;
    }
};

// The display rotation of a probed movie as the clockwise turn players apply: 0, 90, 180 or
// 270 degrees (FFmpeg reads counter-clockwise angles back).
int clockwiseDegrees(const VideoProbe &movie)
{
    return ((-movie.videoRotation() % 360) + 360) % 360;
}

} // namespace

class CameraControllerCaptureTest : public NightcamFixture {
protected:
    // A controller on a device with 3840 x 2160 (its 4K preset chosen), set up on the view.
    // Movies take the size of the pictures.
    CameraController &ready()
    {
        FakeCaptureDevice::Settings settings;
        settings.largestFrame = {3840, 2160};
        CameraController &c = makeController(settings);
        c.setupCamera(&view);
        return c;
    }

    // Takes a photograph of `picture` and waits for it.
    void photograph(CameraController &c, const cv::Mat &picture, PhotoResult &result)
    {
        c.capturePhoto(result.completion());
        show(picture);
        ASSERT_TRUE(waitUntil([&] { return result.arrived(); }));
    }

    // Records `frames` pictures; returns the movie's path given to the completion.
    std::string record(CameraController &c, int frames)
    {
        c.toggleMovieRecording({}, {});
        EXPECT_TRUE(c.isRecording());
        for (int i = 0; i < frames; ++i)
            show(marked({48, 64}));
        return stopMovie(c).value_or("");
    }
};

TEST_F(CameraControllerCaptureTest, PhotographCarriesTheDeviceOrientationAsExif)
{
    struct Row {
        DeviceOrientation deviceOrientation;
        const char *what;
        cv::Size decodedSize; // the 48 x 64 picture as a viewer applying EXIF shows it
        cv::Point redCorner;  // where the red top-left block ends up
    };
    const std::vector<Row> rows = {
        {DeviceOrientation::portrait, "portrait: up", {48, 64}, {0, 0}},
        {DeviceOrientation::portraitUpsideDown, "upside down: down", {48, 64}, {47, 63}},
        {DeviceOrientation::landscapeLeft,
         "landscape left: left, shown turned counter-clockwise",
         {64, 48},
         {0, 47}},
        {DeviceOrientation::landscapeRight,
         "landscape right: right, shown turned clockwise",
         {64, 48},
         {63, 0}},
        {DeviceOrientation::faceUp, "face up: up", {48, 64}, {0, 0}},
    };
    CameraController &c = ready();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        held.setOrientationOverride(row.deviceOrientation);
        PhotoResult result;
        photograph(c, marked({48, 64}), result);
        ASSERT_TRUE(result.jpeg.has_value()) << result.error.value_or("");
        const cv::Mat shown = cv::imdecode(*result.jpeg, cv::IMREAD_COLOR); // applies EXIF
        ASSERT_EQ(shown.size(), row.decodedSize);
        const cv::Vec3b corner = shown.at<cv::Vec3b>(row.redCorner);
        EXPECT_GT(corner[2], 150) << "red corner";
        EXPECT_LT(corner[0], 80);
    }
}

// Regression: photographs carried no EXIF but their orientation: other photo applications
// knew neither when nor how they were taken. Read back by exiv2, as those applications would.
TEST_F(CameraControllerCaptureTest, PhotographStatesItsShotInItsExif)
{
    struct Row {
        NVMode mode;
        const char *iso;      // none while the camera exposes by itself
        const char *exposure; // likewise
    };
    const Row rows[] = {
        {NVMode::normal, nullptr, nullptr},
        {NVMode::high, "2580", "1/12"}, // 80 % of the fake's 100 to 3200
        {NVMode::max, "3200", "1/3"},   // the fake's longest exposure
    };
    CameraController &c = ready();
    held.setOrientationOverride(DeviceOrientation::landscapeLeft);
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.mode));
        c.setNightVisionMode(row.mode);
        show(marked({48, 64})); // the exposure applies from the next picture
        const std::time_t before = std::time(nullptr);
        PhotoResult result;
        photograph(c, marked({48, 64}), result);
        ASSERT_TRUE(result.jpeg.has_value()) << result.error.value_or("");
        const std::string path = home.scratch() + "/photo.jpeg";
        ASSERT_TRUE(sample::writeFile(path, *result.jpeg));
        std::map<std::string, std::string> exif = exifOf(path);
        EXPECT_EQ(exif["Exif.Image.Orientation"], "1") << "stored upright";
        EXPECT_EQ(cv::imread(path, cv::IMREAD_IGNORE_ORIENTATION | cv::IMREAD_COLOR).size(),
                  cv::Size(64, 48));
        EXPECT_EQ(exif["Exif.Image.Software"].rfind("Nocterra ", 0), 0u);
        EXPECT_EQ(exif["Exif.Image.Model"], "Fake Camera") << "the name people know it by";
        char local[32];
        std::tm parts{};
        localtime_r(&before, &parts);
        std::strftime(local, sizeof local, "%Y:%m:%d %H:%M", &parts);
        EXPECT_EQ(exif["Exif.Photo.DateTimeOriginal"].substr(0, 16), local);
        EXPECT_EQ(exif["Exif.Photo.OffsetTimeOriginal"].size(), 6u);
        EXPECT_EQ(exif.count("Exif.Photo.ISOSpeedRatings") ? exif["Exif.Photo.ISOSpeedRatings"]
                                                           : "none",
                  row.iso ? row.iso : "none");
        EXPECT_EQ(exif.count("Exif.Photo.ExposureTime") ? exif["Exif.Photo.ExposureTime"] : "none",
                  row.exposure ? row.exposure : "none");
    }
}

TEST_F(CameraControllerCaptureTest, SquareGreenPhotographIsSquareAndGreen)
{
    CameraController &c = ready();
    c.applyGreenFilters(true);
    PhotoResult result;
    photograph(c, marked({90, 160}), result);
    ASSERT_TRUE(result.jpeg.has_value()) << result.error.value_or("");
    const cv::Mat shown = cv::imdecode(*result.jpeg, cv::IMREAD_COLOR);
    EXPECT_EQ(shown.size(), cv::Size(90, 90)) << "the top square of the portrait picture";
    const cv::Scalar mean = cv::mean(shown);
    EXPECT_LT(mean[0], 3.0);
    EXPECT_LT(mean[2], 3.0);
    EXPECT_GT(mean[1], 20.0);
}

// Regression: movies were recorded at the window's size in pixels (518 x 922 of a 1080 x 1920
// camera). They are the camera's picture after the chain, square crop and zoom included, however
// small the view that shows it.
TEST_F(CameraControllerCaptureTest, MovieIsTheCamerasPictureAfterTheChainWhateverTheView)
{
    struct Row {
        const char *what;
        bool green;
        bool square;
        double zoom;
        cv::Size movie;
    };
    const Row rows[] = {
        {"colour", false, false, 1.0, {1080, 1920}},
        {"colour, zoomed 2 times", false, false, 2.0, {1080, 1920}},
        {"green square", true, true, 1.0, {1080, 1080}},
        {"colour square, zoomed 3 times", false, true, 3.0, {1080, 1080}},
    };
    CameraController &c = ready();
    view.setPixelSize(QSize(259, 461)); // a small window's live area
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.green)
            c.applyGreenFilters(row.square);
        else
            c.applyColorFilters(row.square);
        c.transformFilter()->setScale(row.zoom, row.zoom);
        c.toggleMovieRecording({}, {});
        for (int i = 0; i < 3; ++i)
            show(marked({1080, 1920}));
        const std::optional<std::string> movie = stopMovie(c);
        ASSERT_TRUE(movie);
        const VideoProbe probe = probeVideo(*movie);
        EXPECT_EQ(cv::Size(probe.video["width"].toInt(), probe.video["height"].toInt()), row.movie);
        EXPECT_LT(view.lastFrame().size().area(), 300 * 500) << "the view shows it reduced";
    }
}

TEST_F(CameraControllerCaptureTest, PhotographWithoutCameraNeverAnswersAndAStoppedOneFails)
{
    CameraController &c = makeController();
    PhotoResult none;
    c.capturePhoto(none.completion());
    drainMainQueue();
    EXPECT_FALSE(none.arrived());

    c.setupCamera(&view);
    c.videoCamera()->stopCameraCapture();
    PhotoResult stopped;
    c.capturePhoto(stopped.completion());
    ASSERT_TRUE(waitUntil([&] { return stopped.arrived(); }));
    EXPECT_FALSE(stopped.jpeg.has_value());
    EXPECT_TRUE(stopped.error.has_value());
}

TEST_F(CameraControllerCaptureTest, RecordingCarriesTheRotationOfTheDeviceOrientation)
{
    struct Row {
        DeviceOrientation deviceOrientation;
        const char *what;
        int clockwiseDegrees;
    };
    const std::vector<Row> rows = {
        {DeviceOrientation::portrait, "portrait: 0", 0},
        {DeviceOrientation::portraitUpsideDown, "upside down: π", 180},
        {DeviceOrientation::landscapeLeft, "landscape left: −π/2", 270},
        {DeviceOrientation::landscapeRight, "landscape right: +π/2", 90},
    };
    CameraController &c = ready();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        held.setOrientationOverride(row.deviceOrientation);
        const std::string path = record(c, 2);
        ASSERT_EQ(path, paths::appHome() + "/Documents/Movie.mov");
        const VideoProbe movie = probeVideo(path);
        EXPECT_EQ(clockwiseDegrees(movie), row.clockwiseDegrees);
        EXPECT_EQ(movie.video["codec_name"].toString(), "h264");
        EXPECT_EQ(movie.audio["codec_name"].toString(), "aac");
    }
}

// Regression: stopping a movie finished its file and decoded its first frame on the main thread,
// which stood still meanwhile. Both happen on the global queue now; the views and the completion
// get the result on the main thread once the file is whole.
TEST_F(CameraControllerCaptureTest, StoppingFinishesTheMovieOffTheMainThreadThenShowsItsFirstFrame)
{
    CameraController &c = ready();
    c.toggleMovieRecording({}, {});
    show(marked({48, 64}));
    ImageView first, second;
    bool called = false, onMainThread = false;
    std::optional<std::string> path;
    std::optional<VideoProbe> movie;
    c.toggleMovieRecording({&first, &second}, [&](const std::optional<std::string> &moviePath) {
        called = true;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        path = moviePath;
        movie = probeVideo(moviePath.value_or(""));
    });
    EXPECT_FALSE(called) << "the stop returns before the file is finished";
    EXPECT_TRUE(c.isFinishingMovie());
    EXPECT_EQ(c.nightVisionCameraFilterGroup()->targets(), std::vector<ImageConsumer *>{&view})
        << "the writer gets no picture from the stop on";
    ASSERT_TRUE(waitUntil([&] { return called; }));
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(c.isFinishingMovie());
    EXPECT_EQ(path, c.moviePath());
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->video["codec_name"].toString(), "h264") << "the file is whole by then";
    ASSERT_FALSE(first.image().isNull());
    EXPECT_EQ(first.image().size(), cv::Size(48, 64)) << "the picture's own size";
    EXPECT_EQ(second.image().size(), cv::Size(48, 64));
    EXPECT_EQ(c.nightVisionCameraFilterGroup()->targets(), std::vector<ImageConsumer *>{&view})
        << "the writer is no longer a target";
}

// A press that starts a movie while the last one's file is still being finished would delete that
// file (both have the same path): it is ignored, and the one after the finish records.
TEST_F(CameraControllerCaptureTest, AStartWhileTheLastMovieIsBeingFinishedIsIgnored)
{
    CameraController &c = ready();
    c.toggleMovieRecording({}, {});
    show(marked({48, 64}));
    bool called = false;
    std::optional<std::string> path;
    c.toggleMovieRecording({}, [&](const std::optional<std::string> &moviePath) {
        called = true;
        path = moviePath;
    });
    MovieWriter *finishing = c.movieWriter();
    {
        LogCapture log;
        c.toggleMovieRecording({}, {}); // the completion cannot have come: nothing ran the queue
        EXPECT_FALSE(c.isRecording());
        EXPECT_EQ(c.movieWriter(), finishing);
        EXPECT_EQ(c.nightVisionCameraFilterGroup()->targets(), std::vector<ImageConsumer *>{&view});
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("still being finished"), std::string::npos);
    }
    ASSERT_TRUE(waitUntil([&] { return called; }));
    ASSERT_EQ(path, c.moviePath());
    EXPECT_EQ(probeVideo(*path).video["codec_name"].toString(), "h264");
    c.toggleMovieRecording({}, {});
    EXPECT_TRUE(c.isRecording()) << "once it is finished, the next press records";
}

// Regression: rebuilding the chain during a recording left the movie writer on the old group, and
// the restarted camera's picture times began again at zero; the movie went on frozen.
TEST_F(CameraControllerCaptureTest, ChainRebuiltDuringARecordingKeepsFeedingTheMovie)
{
    liveCamera = false; // every picture gets its own place in the movie
    CameraController &c = ready();
    c.toggleMovieRecording({}, {});
    const auto showThree = [&] {
        for (int i = 0; i < 3; ++i)
            show(marked({48, 64}));
    };
    showThree();
    c.applyGreenFilters(false);
    showThree();
    c.applyColorFilters(true);
    showThree();
    const std::string path = stopMovie(c).value_or("");

    const std::vector<cv::Mat> frames = readVideoFrames(path);
    ASSERT_EQ(frames.size(), 9u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const cv::Scalar bgr = cv::mean(frames[i]);
        const bool green = i >= 3 && i < 6;
        SCOPED_TRACE(i);
        if (green) {
            EXPECT_GT(bgr[1], bgr[2] + 10) << "green rendering";
            EXPECT_GT(bgr[1], bgr[0] + 10);
        } else {
            EXPECT_GT(bgr[2], bgr[1] + 10) << "colour rendering";
        }
    }
}

// Regression: stopping handed the completion the movie's path even when its file could not be
// finished, so the caller kept a broken movie as if it were whole.
TEST_F(CameraControllerCaptureTest, MovieThatCannotBeFinishedIsReportedAsNone)
{
    struct Row {
        const char *what;
        bool diskFills; // the file may not grow past its size after its first picture
    };
    for (const Row &row : {Row{"no picture arrived", false}, Row{"the disk filled up", true}}) {
        SCOPED_TRACE(row.what);
        CameraController &c = ready();
        c.toggleMovieRecording({}, {});
        ASSERT_TRUE(c.isRecording());
        std::optional<FileSizeLimit> full;
        if (row.diskFills) {
            show(marked({48, 64})); // the file is made at its size
            full.emplace(fs::file_size(c.moviePath()));
            for (int i = 0; i < 3; ++i)
                show(marked({48, 64}));
        }
        ImageView shown;
        LogCapture log;
        const std::optional<std::string> path = stopMovie(c, {&shown});
        full.reset();
        EXPECT_EQ(path, std::nullopt);
        EXPECT_TRUE(shown.image().isNull()) << "no first frame of a broken movie";
        EXPECT_FALSE(log.lines().empty()) << "the log says why";
    }
}

TEST_F(CameraControllerCaptureTest, MovieIsTimedByTheCamerasClock)
{
    // Two seconds of pictures, 30 a second, in virtual time: the movie lasts two seconds, and
    // its silent sound as long, although the pictures all came within a moment of real time.
    ManualScheduler virtualTime;
    clock = &virtualTime;
    CameraController &c = ready();
    c.toggleMovieRecording({}, {});
    ASSERT_TRUE(c.isRecording());
    const Scheduler::Clock start = virtualTime.now();
    for (int i = 0; i < 60; ++i) {
        const auto at =
            start + std::chrono::round<Scheduler::Clock>(std::chrono::duration<double>(i / 30.0));
        virtualTime.advance(at - virtualTime.now());
        show(marked({48, 64}));
    }
    // A live movie drops a picture its encoder has no room for yet: the last one comes again.
    for (int attempt = 0; attempt < 1000 && c.movieWriter()->recordedDuration() < 2.0; ++attempt)
        show(marked({48, 64}));
    const std::string path = stopMovie(c).value_or("");
    EXPECT_DOUBLE_EQ(c.movieWriter()->recordedDuration(), 2.0);
    const VideoProbe movie = probeVideo(path);
    EXPECT_NEAR(VideoProbe::seconds(movie.video), 2.0, 0.05);
    EXPECT_NEAR(VideoProbe::seconds(movie.audio), VideoProbe::seconds(movie.video), 0.05);
}

// Regression: with the disk full, a movie's counter ran on after writing had stopped, nothing
// was kept and nothing said. The recording stops by itself, its completion gets what the file
// holds (the fragments written before the disk filled, which play), and the controller has the
// sentence a screen shows.
TEST_F(CameraControllerCaptureTest, AMovieWhoseStorageFillsStopsKeepsWhatItHoldsAndSaysWhy)
{
    liveCamera = false; // every picture is encoded, timed by its count: the same file each run
    CameraController &c = ready();
    const std::string documents = paths::appHome() + "/Documents";
    fs::create_directories(documents);
    const SmallStorage storage(documents, 600 * 1024);
    bool called = false;
    std::optional<std::string> kept;
    c.toggleMovieRecording({}, [&](const std::optional<std::string> &moviePath) {
        called = true;
        kept = moviePath;
    });
    ASSERT_TRUE(c.isRecording());
    // A dark picture with a patch of fresh noise: a few kilobytes a frame, so that some whole
    // fragments fit before the room runs out.
    cv::Mat noise(240, 320, CV_8UC4, cv::Scalar(10, 10, 10, 255));
    cv::Mat patch = noise(cv::Rect(100, 80, 48, 48));
    cv::RNG random(5);
    for (int i = 0; i < 3000 && !called; ++i) {
        random.fill(patch, cv::RNG::UNIFORM, 0, 256);
        show(noise);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return called; })) << "the recording stopped by itself";
    EXPECT_FALSE(c.isRecording());
    ASSERT_TRUE(kept.has_value()) << c.movieProblem();
    const VideoProbe probe = probeVideo(*kept);
    EXPECT_GT(probe.videoFrames, 0);
    // The length said is that of the whole fragments, which play: at least the first, at most
    // what the file's headers claim (a last fragment may be cut).
    const std::string prefix = "Storage is full \u2014 the recording was kept up to ";
    ASSERT_EQ(c.movieProblem().rfind(prefix, 0), 0u) << c.movieProblem();
    int minutes = -1, seconds = -1;
    ASSERT_EQ(std::sscanf(c.movieProblem().c_str() + prefix.size(), "%d:%d", &minutes, &seconds),
              2);
    EXPECT_GE(minutes * 60 + seconds, 1);
    EXPECT_LE(minutes * 60 + seconds, VideoProbe::seconds(probe.video));
}

TEST_F(CameraControllerCaptureTest, TwoRecordingsUseTheSameFile)
{
    CameraController &c = ready();
    const std::string first = record(c, 3);
    const fs::path keep = fs::path(home.scratch()) / "first.mov";
    fs::create_hard_link(first, keep); // the first movie lives on under another name
    c.toggleMovieRecording({}, {});
    show(marked({48, 64})); // the file is made new at the first picture
    EXPECT_TRUE(fs::exists(first));
    EXPECT_FALSE(fs::equivalent(first, keep)) << "the second start deleted the first file";
    EXPECT_EQ(stopMovie(c), first);
}

TEST_F(CameraControllerCaptureTest, OldMovieThatCannotBeDeletedMeansNoRecording)
{
    CameraController &c = ready();
    const fs::path moviePath = fs::path(paths::appHome()) / "Documents" / "Movie.mov";
    fs::create_directories(moviePath / "inside"); // a folder with content cannot be removed
    LogCapture log;
    bool completed = false;
    c.toggleMovieRecording({}, [&](const std::optional<std::string> &) { completed = true; });
    EXPECT_FALSE(c.isRecording());
    EXPECT_EQ(c.movieWriter(), nullptr);
    EXPECT_FALSE(completed);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cannot delete old movie"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(c.nightVisionCameraFilterGroup()->targets(), std::vector<ImageConsumer *>{&view});

    fs::remove_all(moviePath);
    c.toggleMovieRecording({}, {});
    EXPECT_TRUE(c.isRecording()) << "the next press records";
}

TEST_F(CameraControllerCaptureTest, MovieFileThatCannotBeMadeMeansNoRecording)
{
    CameraController &c = ready();
    fs::create_directories(paths::appHome());
    std::ofstream(paths::appHome() + "/Documents") << "a file where the folder should be";
    LogCapture log;
    c.toggleMovieRecording({}, {});
    EXPECT_FALSE(c.isRecording());
    EXPECT_FALSE(log.lines().empty());
    EXPECT_EQ(c.nightVisionCameraFilterGroup()->targets(), std::vector<ImageConsumer *>{&view});
}

TEST_F(CameraControllerCaptureTest, RecordingDurationText)
{
    CameraController &c = ready();
    EXPECT_EQ(c.recordingDuration(), "") << "before the first recording";
    record(c, 1);
    EXPECT_EQ(c.recordingDuration(), "00:00:00") << "kept after the recording";
}
