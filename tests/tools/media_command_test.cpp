#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

} // namespace
