#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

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

} // namespace
