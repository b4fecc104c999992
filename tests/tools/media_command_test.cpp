#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <opencv2/imgcodecs.hpp>

#include "support/exif_probe.h"
#include "support/sample_media.h"
#include "tools/cli_fixture.h"

namespace fs = std::filesystem;

namespace {

// The files under `folder`, none when it does not exist.
std::vector<std::string> filesIn(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().string());
    return names;
}

// Regression: `media save` kept an empty .m4v, a text file named .mp4 and a clip cut off in the
// middle, said so with exit code 0 and copied them to the Videos library. A video that does not
// play keeps nothing and says why.
TEST_F(CliTest, MediaSaveKeepsNoVideoThatDoesNotPlay)
{
    const std::string clip = home.scratch() + "/clip.mp4";
    ASSERT_TRUE(sample::makeClip(clip, {64, 48}, 1.0));
    const std::vector<std::uint8_t> whole = sample::readFile(clip);
    struct Case {
        const char *why;
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"an empty file", "empty.m4v", {}},
        {"a text file", "notes.mp4", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"the first half of a clip", "half.m4v", {whole.begin(), whole.begin() + whole.size() / 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const std::string input = home.scratch() + "/" + c.name;
        ASSERT_TRUE(sample::writeFile(input, c.bytes));
        const CliRun run = runCli({"media", "save", QString::fromStdString(input), "--grant"});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
        EXPECT_NE(run.err.find("cannot keep " + input + ": it does not play"), std::string::npos)
            << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_TRUE(filesIn(home.mediaFolder()).empty());
        EXPECT_TRUE(filesIn(home.videosDir()).empty());
        EXPECT_EQ(sample::readFile(input), c.bytes); // the input is left alone
    }

    // The whole clip plays: it is kept and copied to the library.
    const CliRun run = runCli({"media", "save", QString::fromStdString(clip), "--grant"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(filesIn(home.mediaFolder()).size(), 1u);
    EXPECT_EQ(filesIn(home.videosDir() + "/Nocterra").size(), 1u);
}

// Regression: `media save` of a 1.2 kB PNG claiming 100000 x 100000 aborted, a 44 kB JPEG
// claiming 65500 x 65500 took 43 s and 12.8 GB and was kept; a folder, a FIFO or a device given
// as input was "no such file" (a FIFO waited for a writer for ever); a picture too wide for a
// JPEG was "cannot keep" with exit 4, the code of an unwritable output.
TEST_F(CliTest, MediaSaveNamesWhatIsWrongWithTheInputAndKeepsNothing)
{
    const std::vector<std::uint8_t> jpeg = sample::jpeg(sample::markedPicture({64, 48}));
    const std::vector<std::uint8_t> png = sample::png(sample::markedPicture({8, 8}));
    const std::string scratch = home.scratch();
    ASSERT_TRUE(
        sample::writeFile(scratch + "/giant.jpeg", sample::jpegClaimingSize(jpeg, {65500, 65500})));
    ASSERT_TRUE(
        sample::writeFile(scratch + "/giant.png", sample::pngClaimingSize(png, {100000, 100000})));
    ASSERT_TRUE(cv::imwrite(scratch + "/wide.png", cv::Mat(1, 65600, CV_8UC3, cv::Scalar(9))));
    fs::create_directory(scratch + "/folder.jpeg");
    ASSERT_EQ(::mkfifo((scratch + "/fifo.png").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", scratch + "/device.png");
    struct Case {
        const char *name;
        std::string message;
    };
    const Case cases[] = {
        {"giant.jpeg",
         "cannot open " + scratch + "/giant.jpeg: picture too large (65500\u00d765500)"},
        {"giant.png",
         "cannot open " + scratch + "/giant.png: picture too large (100000\u00d7100000)"},
        {"wide.png",
         "cannot open " + scratch + "/wide.png: picture too large for a JPEG (65600\u00d71)"},
        {"folder.jpeg", "cannot read " + scratch + "/folder.jpeg: not a regular file"},
        {"fifo.png", "cannot read " + scratch + "/fifo.png: not a regular file"},
        {"device.png", "cannot read " + scratch + "/device.png: not a regular file"},
        {"missing.jpeg", "cannot read " + scratch + "/missing.jpeg: no such file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run =
            runCli({"media", "save", QString::fromStdString(scratch + "/" + c.name), "--grant"},
                   std::chrono::seconds(30));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_EQ(run.err, "nocterra-cli: " + c.message + "\n");
        EXPECT_TRUE(filesIn(home.mediaFolder()).empty());
        EXPECT_TRUE(filesIn(home.picturesDir()).empty());
    }
}

// A kept photograph is the JPEG it was given, byte for byte, and so is its library copy: no
// second generation of loss, and the photograph's facts stay.
TEST_F(CliTest, MediaSaveKeepsAJpegAndItsLibraryCopyByteForByte)
{
    const std::string photo = home.scratch() + "/photo.jpeg";
    ASSERT_TRUE(cv::imwrite(photo, sample::markedPicture({640, 480})));
    ASSERT_EQ(
        std::system(
            ("exiv2 -q -M'set Exif.Photo.DateTimeOriginal 2026:12:24 18:30:00' " + photo).c_str()),
        0);
    const CliRun run = runCli({"media", "save", QString::fromStdString(photo), "--grant"});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> kept = filesIn(home.mediaFolder());
    const std::vector<std::string> copies = filesIn(home.picturesDir() + "/Nocterra");
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(sample::readFile(kept[0]), sample::readFile(photo));
    EXPECT_EQ(sample::readFile(copies[0]), sample::readFile(photo));
    EXPECT_EQ(exifOf(copies[0])["Exif.Photo.DateTimeOriginal"], "2026:12:24 18:30:00");
}

// `media delete` removes only what `media list` shows: a link, a folder, an empty file or a file
// the store does not name stays, whatever its name, and so does what a link points to.
TEST_F(CliTest, MediaDeleteRemovesOnlyTheItemsTheStoreLists)
{
    const std::string photo = home.scratch() + "/photo.png";
    ASSERT_TRUE(sample::writeFile(photo, sample::png(sample::markedPicture({16, 16}))));
    const CliRun saved = runCli({"media", "save", QString::fromStdString(photo)});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const std::vector<std::string> items = filesIn(home.mediaFolder());
    ASSERT_EQ(items.size(), 1u);

    const std::string folder = home.mediaFolder();
    const std::string precious = home.scratch() + "/precious.jpeg";
    ASSERT_TRUE(sample::writeFile(precious, {'m', 'i', 'n', 'e'}));
    fs::create_symlink(precious, folder + "/1800000000.0.jpeg");
    fs::create_directory(folder + "/1800000001.0.m4v");
    ASSERT_TRUE(sample::writeFile(folder + "/1800000002.0.jpeg", {}));
    ASSERT_TRUE(sample::writeFile(folder + "/notes.txt", {'n'}));
    for (const char *name : {"1800000000.0.jpeg", "1800000001.0.m4v", "1800000002.0.jpeg",
                             "notes.txt", "missing.jpeg", "..", "../popop"}) {
        SCOPED_TRACE(name);
        const CliRun run = runCli({"media", "delete", name, "--yes"});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("is not an item of"), std::string::npos) << run.err;
    }
    EXPECT_EQ(filesIn(folder).size(), 5u);
    EXPECT_EQ(sample::readFile(precious), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));

    const CliRun run = runCli({"media", "delete", QString::fromStdString(items[0]), "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(fs::exists(items[0]));
    EXPECT_EQ(filesIn(folder).size(), 4u);
}

} // namespace
