/*
 * Runs the stack command through the CliTest fixture and judges it by exit code, output streams
 * and the picture it writes. Three of the tests first have ffmpeg make a noisy clip in the scratch
 * folder, then pass it to runCli(); the last films the synthetic scene and interrupts it. Results
 * are read back with ffprobe, for the stored pixel format, and with OpenCV, for levels and noise.
 * Levels of 16-bit pictures are brought to the 8-bit scale, so one set of limits serves both
 * depths. Both ffmpeg and ffprobe must be on the PATH.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "support/sample_media.h"
#include "tools/cli_fixture.h"

namespace fs = std::filesystem;

namespace {

// A clip of a still grey scene at level 128 with noise that changes every frame (ffmpeg's
// temporal noise), 160 x 120, `seconds` at 30 frames/s, nearly lossless.
bool makeNoisyClip(const std::string &path, double seconds)
{
    // The length sets the frame count the tests rely on: 2.0 seconds at 30 frames/s gives the 60
    // frames expected of the stack, 0.3 gives 9.
    const QString scene =
        QStringLiteral("color=c=0x808080:s=160x120:r=30:d=%1,noise=alls=40:allf=t").arg(seconds);
    // execute() returns a negative number when ffmpeg cannot start or crashes, so a machine
    // without it yields false here, as a failed encoding does. The low -qp matters: stronger
    // compression would smooth away the noise that the tests measure.
    return QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", scene, "-c:v",
                                        "libx264", "-qp", "4", "-pix_fmt", "yuv444p",
                                        QString::fromStdString(path)}) == 0;
}

// What ffprobe says of a still picture: "width,height,pix_fmt".
std::string probeStill(const std::string &path)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=width,height,pix_fmt", "-of",
                            "csv=p=0", QString::fromStdString(path)});
    // If ffprobe does not start, the output stays empty and the caller's comparison fails, showing
    // an empty string.
    probe.waitForFinished();
    return probe.readAllStandardOutput().trimmed().toStdString();
}

// Standard deviation of channel 1, green in OpenCV's BGR order, in 8-bit levels. The picture needs
// colour channels: with a single one, deviation[1] would be 0 and any picture would pass as
// noiseless.
double noiseOf(const cv::Mat &picture)
{
    cv::Mat levels;
    // 65535 / 257 = 255, so full scale is the same number at either depth.
    picture.convertTo(levels, CV_64F, picture.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    cv::Scalar mean, deviation;
    cv::meanStdDev(levels, mean, deviation);
    return deviation[1];
}

// Every format -o takes, checked by ffprobe: the stack of a noisy clip is its own size, at the
// depth the format promises, and far less noisy than one of its frames.
TEST_F(CliTest, StackOfAClipIsKeptAsJpegOr16BitPngOrTiff)
{
    const std::string clip = home.scratch() + "/noisy.mp4";
    ASSERT_TRUE(makeNoisyClip(clip, 2.0));
    const std::string frame = home.scratch() + "/frame.png";
    ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", QString::fromStdString(clip),
                                           "-frames:v", "1", QString::fromStdString(frame)}),
              0);
    const double frameNoise = noiseOf(cv::imread(frame));
    // Guards the comparison below: were the clip nearly still, a quarter of its noise would be too
    // small a limit to mean anything.
    ASSERT_GT(frameNoise, 8.0) << "the clip shows noise";

    struct Row {
        const char *name;
        const char *probed; // ffprobe's width, height and pixel format
        int depth;
    };
    // PNG stores 16-bit samples big-endian, while the TIFF is expected little-endian, hence
    // rgb48be and rgb48le for the same depth.
    const std::vector<Row> rows = {
        {"stack.jpeg", "160,120,yuvj420p", CV_8U},
        {"stack.png", "160,120,rgb48be", CV_16U},
        {"stack.tiff", "160,120,rgb48le", CV_16U},
    };
    for (const Row &row : rows) {
        const std::string out = home.scratch() + "/" + row.name;
        const CliRun run = runCli({"stack", "--input", QString::fromStdString(clip), "--reject",
                                   "-o", QString::fromStdString(out)});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Standard output holds the path and nothing else, so a script can use it directly;
        // messages and progress go to stderr.
        EXPECT_EQ(run.out, out + "\n");
        EXPECT_NE(run.err.find("stacked 60 frames"), std::string::npos) << run.err;
        EXPECT_EQ(lastProgressFrames(run.err), 60);
        EXPECT_EQ(probeStill(out), row.probed) << row.name;
        // Without IMREAD_UNCHANGED OpenCV would convert 16-bit pictures to 8 bits and the depth
        // check would fail.
        const cv::Mat picture = cv::imread(out, cv::IMREAD_UNCHANGED);
        ASSERT_EQ(picture.depth(), row.depth) << row.name;
        // Averaging 60 frames of independent noise divides its deviation by about 7.7 (the square
        // root of 60), so a quarter leaves room for rejection and JPEG compression.
        EXPECT_LT(noiseOf(picture), frameNoise / 4) << row.name;
    }
}

// The dark frame's level comes off every frame; one of another size is left out, with a word.
TEST_F(CliTest, StackSubtractsTheDarkFrameOfTheFramesSize)
{
    const std::string clip = home.scratch() + "/noisy.mp4";
    ASSERT_TRUE(makeNoisyClip(clip, 1.0));
    struct Row {
        const char *what;
        cv::Size size;
        double level; // of the stack, at gain 1
        bool told;    // stderr says the dark frame does not fit
    };
    // The clip's grey is 128 and the dark frame's 100, so a fitting dark frame leaves 28, and one
    // that is left out leaves 128.
    const std::vector<Row> rows = {
        {"a dark frame of the frames' size", {160, 120}, 128 - 100, false},
        {"one of another size", {80, 60}, 128, true},
    };
    for (const Row &row : rows) {
        const std::string dark = home.scratch() + "/dark.png";
        ASSERT_TRUE(
            sample::writeFile(dark, sample::png(cv::Mat(row.size, CV_8UC3, cv::Scalar::all(100)))));
        const std::string out = home.scratch() + "/stack.png";
        const CliRun run = runCli({"stack", "--input", QString::fromStdString(clip), "--dark",
                                   QString::fromStdString(dark), "--gain", "1", "-o",
                                   QString::fromStdString(out)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Comparing with `told` checks both ways: the warning must appear for the wrong size and
        // must be absent for the right one.
        EXPECT_EQ(run.err.find("cannot subtract the dark frame") != std::string::npos, row.told)
            << row.what << ": " << run.err;
        const cv::Mat picture = cv::imread(out, cv::IMREAD_UNCHANGED);
        // The tolerance of 3 absorbs noise and coding error, yet is far below the 100 levels
        // between the two outcomes.
        EXPECT_NEAR(cv::mean(picture)[1] / 257.0, row.level, 3.0) << row.what;
    }
}

// Each failure has its exit code and a message that names it; nothing is written.
TEST_F(CliTest, StackFailuresHaveTheirExitCodes)
{
    const std::string clip = home.scratch() + "/noisy.mp4";
    ASSERT_TRUE(makeNoisyClip(clip, 0.3));
    // Serves two rows: as an input that is no video and as a dark frame that is no picture.
    const std::string notVideo = home.scratch() + "/words.mp4";
    ASSERT_TRUE(
        sample::writeFile(notVideo, {'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o'}));
    const QString in = QString::fromStdString(clip);
    const QString out = QString::fromStdString(home.scratch() + "/out.jpeg");
    struct Row {
        const char *what;
        QStringList arguments;
        int exitCode;
        const char *message;
    };
    // Exit code 2 stands for wrong arguments, 3 for an input that cannot be read and 4 for an
    // output that cannot be written. Each message is only a fragment to be found in stderr. The
    // /nowhere paths count on that folder not existing.
    const std::vector<Row> rows = {
        {"no input", {"stack", "-o", out}, 2, "give exactly one of"},
        {"two inputs", {"stack", "--input", in, "--synthetic", "-o", out}, 2, "exactly one"},
        {"no output", {"stack", "--input", in}, 2, "give -o PATH"},
        {"an output format it does not write",
         {"stack", "--input", in, "-o", "out.gif"},
         2,
         ".tiff"},
        {"kappa without rejection",
         {"stack", "--input", in, "--kappa", "2", "-o", out},
         2,
         "--kappa goes with --reject"},
        {"a gain out of range",
         {"stack", "--input", in, "--gain", "0.5", "-o", out},
         2,
         "--gain wants a number from 1 to 16"},
        {"a missing clip",
         {"stack", "--input", "/nowhere/clip.mp4", "-o", out},
         3,
         "cannot read /nowhere/clip.mp4"},
        {"a file that is no video",
         {"stack", "--input", QString::fromStdString(notVideo), "-o", out},
         3,
         "cannot read"},
        {"a dark frame that is no picture",
         {"stack", "--input", in, "--dark", QString::fromStdString(notVideo), "-o", out},
         3,
         "not a JPEG or PNG picture"},
        {"a folder that does not exist",
         {"stack", "--input", in, "-o", "/nowhere/out.tiff"},
         4,
         "cannot write /nowhere/out.tiff"},
    };
    for (const Row &row : rows) {
        const CliRun run = runCli(row.arguments);
        ASSERT_TRUE(run.finished) << row.what;
        EXPECT_EQ(run.exitCode, row.exitCode) << row.what << ": " << run.err;
        EXPECT_NE(run.err.find(row.message), std::string::npos) << row.what << ": " << run.err;
        // One output path is shared by the rows, so a file left by any of them would also fail the
        // rows after it.
        EXPECT_FALSE(fs::exists(out.toStdString())) << row.what;
    }
}

// Ctrl-C ends a live stack early and keeps the picture of what was taken.
TEST_F(CliTest, CtrlCEndsALiveStackAndKeepsItsPicture)
{
    const std::string out = home.scratch() + "/night.png";
    const CliRun run = runCliUntilFrames(
        {"stack", "--synthetic", "--seconds", "60", "-o", QString::fromStdString(out)}, 10, SIGINT);
    ASSERT_TRUE(run.finished) << run.err;
    // 130 is the shell convention for a program ended by a signal: 128 plus SIGINT's number, 2.
    EXPECT_EQ(run.exitCode, 130) << run.err;
    const cv::Mat picture = cv::imread(out, cv::IMREAD_UNCHANGED);
    // Must come before the depth check, since an unreadable file gives an empty Mat, whose depth
    // says nothing.
    ASSERT_FALSE(picture.empty()) << run.err;
    EXPECT_EQ(picture.depth(), CV_16U);
}

} // namespace
