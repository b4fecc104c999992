#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

#include <opencv2/imgcodecs.hpp>

#include "support/exif_probe.h"
#include "support/sample_media.h"
#include "support/video_probe.h"
#include "tools/cli_fixture.h"

namespace fs = std::filesystem;

namespace {

int modeOf(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Regression: writing a photograph or an exposure video over an existing file gave it the
// permissions of a new file (600 became 644).
TEST_F(CliTest, LongExposureOutputsWrittenAgainKeepTheirPermissions)
{
    const std::string clip = home.scratch() + "/clip.mp4";
    ASSERT_TRUE(sample::makeClip(clip, {64, 48}, 0.3));
    const std::string photo = home.scratch() + "/out.jpeg";
    const std::string video = home.scratch() + "/out.m4v";
    for (const std::string &path : {photo, video}) {
        ASSERT_TRUE(sample::writeFile(path, {'o', 'l', 'd'}));
        ::chmod(path.c_str(), 0600);
    }
    const CliRun run = runCli({"longexp", "--input", QString::fromStdString(clip), "-o",
                               QString::fromStdString(photo), "--video",
                               QString::fromStdString(video)});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(modeOf(photo), 0600);
    EXPECT_EQ(modeOf(video), 0600);
    EXPECT_GT(fs::file_size(photo), 3u); // the new contents
    EXPECT_GT(probeVideo(video).videoFrames, 0);
}

// A clip's whole picture is kept at its size, turned a quarter only for a device held sideways.
TEST_F(CliTest, LongExposureKeepsTheClipsWholePicture)
{
    struct Row {
        const char *what;
        cv::Size clip;
        const char *orientation;
        cv::Size kept;
    };
    const std::vector<Row> rows = {
        {"a landscape webcam clip", {1280, 720}, "portrait", {1280, 720}},
        {"held landscape left: turned upright", {1280, 720}, "landscape-left", {720, 1280}},
        {"a portrait clip", {720, 1280}, "portrait", {720, 1280}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::string clip = home.scratch() + "/clip.mp4";
        const std::string photo = home.scratch() + "/out.png";
        const std::string video = home.scratch() + "/out.m4v";
        ASSERT_TRUE(sample::makeClip(clip, row.clip, 0.2));
        const CliRun run = runCli(
            {"longexp", "--input", QString::fromStdString(clip), "--orientation", row.orientation,
             "-o", QString::fromStdString(photo), "--video", QString::fromStdString(video)});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(cv::imread(photo).size(), row.kept);
        const VideoProbe probe = probeVideo(video);
        EXPECT_EQ(cv::Size(probe.video["width"].toInt(), probe.video["height"].toInt()), row.kept);
    }
}

// Seconds between now and an ISO 8601 UTC time as ffprobe shows "creation_time"; a large number
// when it does not read.
double secondsSince(const std::string &creationTime)
{
    std::tm parts{};
    if (!strptime(creationTime.c_str(), "%Y-%m-%dT%H:%M:%S", &parts))
        return 1e9;
    return std::difftime(std::time(nullptr), timegm(&parts));
}

// Regression: photographs carried no EXIF and videos no creation_time, so other applications
// sorted them by file time and showed nothing of the shot. Read back with exiv2 and ffprobe: a
// long exposure's ExposureTime is its real length (8 frames added after the first at 30 per
// second: 8/30 s) and its description says how many frames at which weight; the movies and
// exposure videos say when they were made.
TEST_F(CliTest, KeptFilesStateTheirFactsToOtherTools)
{
    const std::string clip = home.scratch() + "/clip.mp4";
    ASSERT_TRUE(sample::makeClip(clip, {64, 48}, 0.3)); // 9 frames
    const std::string photo = home.scratch() + "/long.jpeg";
    const std::string video = home.scratch() + "/long.m4v";
    const std::string movie = home.scratch() + "/movie.mov";
    const CliRun exposure =
        runCli({"longexp", "--input", QString::fromStdString(clip), "--bright", "3", "-o",
                QString::fromStdString(photo), "--video", QString::fromStdString(video)});
    ASSERT_EQ(exposure.exitCode, 0) << exposure.err;
    const CliRun night = runCli({"nightvision", "--input", QString::fromStdString(clip), "-o",
                                 QString::fromStdString(movie)});
    ASSERT_EQ(night.exitCode, 0) << night.err;

    std::map<std::string, std::string> exif = exifOf(photo);
    EXPECT_EQ(exif["Exif.Photo.ExposureTime"], "4/15");
    EXPECT_EQ(exif["Exif.Image.ImageDescription"],
              "Long exposure of 8 frames, each added at weight 0.100 (3/30)");
    EXPECT_EQ(exif["Exif.Image.Orientation"], "1");
    EXPECT_EQ(exif["Exif.Image.Software"].rfind("Nocterra ", 0), 0u);
    EXPECT_EQ(exif["Exif.Photo.DateTimeOriginal"].size(), 19u);
    EXPECT_EQ(exif["Exif.Photo.OffsetTimeOriginal"].size(), 6u);
    EXPECT_EQ(exif.count("Exif.Image.Model"), 0u) << "a file is no camera";
    for (const std::string &path : {video, movie}) {
        SCOPED_TRACE(path);
        const std::string made =
            probeVideo(path).format["tags"].toObject()["creation_time"].toString().toStdString();
        EXPECT_LT(std::abs(secondsSince(made)), 300.0) << made;
    }
}

// Every file below `folder`, hidden ones included.
std::vector<std::string> filesIn(const std::string &folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory())
            found.push_back(it->path().string());
    return found;
}

// Regression: Ctrl-C during an exposure video ended the process like a kill: the video's
// fragments stayed in Documents/Library and nothing was delivered. The exposure now ends as at
// the end of its input: the photograph and the whole video so far are delivered, nothing is left
// behind, and the exit code says a signal ended it.
TEST_F(CliTest, CtrlCDuringAnExposureVideoDeliversWhatWasRecorded)
{
    const std::string clip = home.scratch() + "/clip.mp4";
    ASSERT_TRUE(sample::makeClip(clip, {640, 480}, 30.0));
    const std::string photo = home.scratch() + "/out.jpeg";
    const std::string video = home.scratch() + "/out.m4v";
    const CliRun run = runCliUntilFrames({"longexp", "--input", QString::fromStdString(clip),
                                          "-o", QString::fromStdString(photo), "--video",
                                          QString::fromStdString(video)},
                                         30, SIGINT);
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.exitCode, 128 + SIGINT) << run.err;
    EXPECT_EQ(run.out, photo + "\n" + video + "\n");
    const VideoProbe probe = probeVideo(video);
    EXPECT_GE(probe.videoFrames, 30);
    EXPECT_LT(probe.videoFrames, 900); // it did end early
    EXPECT_GT(fs::file_size(photo), 0u);
    EXPECT_EQ(filesIn(home.scratch()).size(), 3u); // no temporary file beside the outputs
    EXPECT_TRUE(filesIn(home.home() + "/.local/share/nocterra/Documents").empty());
}

// A kill leaves no chance to finish: the exposure video's complete fragments stay in
// Documents/Library, marked as cut off. The next start keeps them as an item.
TEST_F(CliTest, ExposureVideoCutOffByAKillIsKeptAtTheNextStart)
{
    const std::string clip = home.scratch() + "/clip.mp4";
    ASSERT_TRUE(sample::makeClip(clip, {640, 480}, 30.0));
    const CliRun killed =
        runCliUntilFrames({"longexp", "--input", QString::fromStdString(clip), "--video",
                           QString::fromStdString(home.scratch() + "/out.m4v")},
                          90, SIGKILL); // a key frame, so a fragment, comes every 30 frames
    ASSERT_FALSE(killed.finished) << killed.err;
    EXPECT_FALSE(fs::exists(home.scratch() + "/out.m4v"));

    const CliRun list = runCli({"media", "list"});
    ASSERT_TRUE(list.finished);
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.err.find("kept cut recording"), std::string::npos) << list.err;
    const std::vector<std::string> items = filesIn(home.mediaFolder());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(list.out, "video\t" + items[0] + "\n");
    EXPECT_GE(probeVideo(items[0]).videoFrames, 30);
}

// Regression: a clip with a damaged middle gave an exposure of its first half, exit 0, without a
// word. The frames after the damage count, and the tool says how many were lost.
TEST_F(CliTest, DamagedClipGivesAnExposureOfTheFramesFfmpegKeeps)
{
    const std::string clip = home.scratch() + "/damaged.mp4";
    ASSERT_TRUE(sample::makeClipWithDamagedMiddle(clip));
    const int kept = probeVideo(clip).videoFrames;
    ASSERT_LT(kept, 90);
    const std::string video = home.scratch() + "/out.m4v";
    const CliRun run = runCli({"longexp", "--input", QString::fromStdString(clip), "--video",
                               QString::fromStdString(video)});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The video opens with the first frame as seen, then one accumulated frame per input frame.
    EXPECT_NEAR(probeVideo(video).videoFrames, kept + 1, 1);
    EXPECT_NE(run.err.find("frames of " + clip + " could not be decoded: "), std::string::npos)
        << run.err;
}

} // namespace

// --fade 0 is the plain long exposure, bit for bit; a fade changes the picture; values outside
// 0 to 1 are refused as bad arguments.
TEST_F(CliTest, LongExposureFadeZeroIsThePlainExposureAndBadFadesAreRefused)
{
    const std::string clip = home.scratch() + "/clip.mp4";
    ASSERT_TRUE(sample::makeClip(clip, {64, 48}, 0.5));
    const auto photoWith = [&](const QStringList &options, const std::string &name) {
        const std::string photo = home.scratch() + "/" + name;
        const CliRun run = runCli(QStringList{"longexp", "--input", QString::fromStdString(clip),
                                              "-o", QString::fromStdString(photo)} +
                                  options);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return sample::readFile(photo);
    };
    const std::vector<std::uint8_t> plain = photoWith({}, "plain.png");
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(photoWith({"--fade", "0"}, "zero.png"), plain);
    ASSERT_FALSE(photoWith({"--fade", "0.5"}, "faded.png").empty());
    EXPECT_GT(cv::norm(cv::imread(home.scratch() + "/faded.png"),
                       cv::imread(home.scratch() + "/plain.png"), cv::NORM_INF),
              0);

    for (const char *bad : {"-0.1", "1.5", "much"}) {
        SCOPED_TRACE(bad);
        const CliRun run = runCli({"longexp", "--input", QString::fromStdString(clip), "--fade",
                                   bad, "-o", QString::fromStdString(home.scratch() + "/bad.png")});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("--fade"), std::string::npos) << run.err;
    }
}
