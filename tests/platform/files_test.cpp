/*
 * Tries replacing, identifying, moving and sweeping files, each test in a temporary folder of its
 * own that the fixture makes and drops. A test plants small files, calls one of the files
 * functions, then compares bytes, permission bits or the folder's listing with what must be left.
 * Since the listing includes hidden names, a forgotten staging file shows up as an extra entry.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "support/sample_media.h"

namespace fs = std::filesystem;

namespace {

// The permission bits of the file at `path`; -1 when it cannot be read.
int modeOf(const std::string &path)
{
    struct stat info {};
    // The mask drops the file type and the set-id and sticky bits, so the result compares directly
    // with literals such as 0640.
    return ::stat(path.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

class FilesTest : public ::testing::Test {
protected:
    std::string path(const std::string &name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    // The names in the folder, hidden ones included.
    std::vector<std::string> names() const
    {
        std::vector<std::string> list;
        // The iterator gives entries in no set order, so a test that expects several names must
        // sort them first.
        for (const fs::directory_entry &entry : fs::directory_iterator(dir_.path().toStdString()))
            list.push_back(entry.path().filename().string());
        return list;
    }
    QTemporaryDir dir_;
};

TEST_F(FilesTest, ReplaceWritesANewFileOrReplacesOneAndLeavesNoStagingFile)
{
    const std::string target = path("photo.jpeg");
    std::error_code error;
    ASSERT_TRUE(files::replace(target, {1, 2, 3}, error)) << error.message();
    EXPECT_EQ(sample::readFile(target), (std::vector<std::uint8_t>{1, 2, 3}));
    // The second content is shorter on purpose: writing over the old bytes without truncating
    // would leave 4, 5, 3.
    ASSERT_TRUE(files::replace(target, {4, 5}, error)) << error.message();
    EXPECT_EQ(sample::readFile(target), (std::vector<std::uint8_t>{4, 5}));
    EXPECT_EQ(names(), std::vector<std::string>{"photo.jpeg"});

    EXPECT_FALSE(files::replace(path("missing/photo.jpeg"), {1}, error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(files::writeNew(target, {9}, error)) << "writeNew still never replaces";
    EXPECT_EQ(error, std::errc::file_exists);
}

TEST_F(FilesTest, IdentityTellsALaterFileUnderTheSameNameApart)
{
    const std::string movie = path("Movie.mov");
    EXPECT_EQ(files::identityOf(movie), std::nullopt) << "no file yet";
    sample::writeFile(movie, std::vector<std::uint8_t>(1000, 'a'));
    const std::optional<files::Identity> first = files::identityOf(movie);
    // Stops here if no identity was read; otherwise two empty optionals would compare equal below
    // and the check would pass for nothing.
    ASSERT_TRUE(first);
    EXPECT_EQ(files::identityOf(movie), first) << "the same file, untouched";

    fs::remove(movie);
    // The file system may give the new file the inode number just freed, so the length and the
    // bytes differ too.
    sample::writeFile(movie, std::vector<std::uint8_t>(700, 'b'));
    EXPECT_NE(files::identityOf(movie), first) << "a new recording under the old name";
    EXPECT_EQ(files::identityOf(dir_.path().toStdString()), std::nullopt) << "a folder";
}

// Regression: replacing an existing output gave it the permissions of a new file (600 became
// 644), so a photograph or movie the user had made private was readable by all once written
// again. Both ways of replacing keep the old file's permission bits.
TEST_F(FilesTest, ReplacingAFileKeepsItsPermissions)
{
    struct Way {
        const char *name;
        std::function<bool(const std::string &target, std::error_code &error)> replace;
    };
    const Way ways[] = {
        {"replace", [](const std::string &target,
                       std::error_code &error) { return files::replace(target, {'n'}, error); }},
        {"moveReplacing",
         [this](const std::string &target, std::error_code &error) {
             const std::string finished = path(".finished.part");
             // 0604 is none of the modes in the cases below, so a target that took over the
             // finished file's mode instead of keeping its own is noticed.
             sample::writeFile(finished, {'n'});
             ::chmod(finished.c_str(), 0604);
             return files::moveReplacing(finished, target, error);
         }},
    };
    struct Case {
        const char *why;
        int replacedMode; // -1: nothing to replace
    };
    const Case cases[] = {
        {"a private file stays private", 0600},
        {"a group-readable file stays so", 0640},
        {"a read-only file stays read-only", 0444},
        {"a file that replaces nothing keeps its own mode", -1},
    };
    for (const Way &way : ways) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(way.name) + ": " + c.why);
            const std::string target = path("out.jpeg");
            // All rounds share one target name; without this the mode left by the previous case
            // would be inherited. Removing a missing file is no error, which covers the first
            // round.
            fs::remove(target);
            int ownMode = -1;
            if (c.replacedMode >= 0) {
                ASSERT_TRUE(sample::writeFile(target, {'o'}));
                ::chmod(target.c_str(), mode_t(c.replacedMode));
            } else { // what the way gives a new file
                // Measured by a trial run, because the mode of a new file can depend on the umask.
                // The result is removed again so that the real call below also replaces nothing.
                std::error_code error;
                ASSERT_TRUE(way.replace(target, error)) << error.message();
                ownMode = modeOf(target);
                fs::remove(target);
            }
            std::error_code error;
            ASSERT_TRUE(way.replace(target, error)) << error.message();
            EXPECT_EQ(modeOf(target), c.replacedMode >= 0 ? c.replacedMode : ownMode);
            EXPECT_EQ(sample::readFile(target), std::vector<std::uint8_t>{'n'});
            // For moveReplacing this also shows that .finished.part was moved away and not copied.
            EXPECT_EQ(names(), std::vector<std::string>{"out.jpeg"});
        }
    }
}

TEST_F(FilesTest, MovingAMissingFileFailsAndLeavesTheTargetAlone)
{
    const std::string target = path("out.jpeg");
    ASSERT_TRUE(sample::writeFile(target, {'o'}));
    ::chmod(target.c_str(), 0600);
    std::error_code error;
    EXPECT_FALSE(files::moveReplacing(path("missing"), target, error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    // Mode and content together show that the old file itself survived, not a new one made in its
    // place.
    EXPECT_EQ(modeOf(target), 0600);
    EXPECT_EQ(sample::readFile(target), std::vector<std::uint8_t>{'o'});
}

} // namespace

namespace {

// Regression: the staging files of library copies a crash or a kill cut short stayed for ever.
// Those whose process is gone are removed; a running writer's, links and other hidden files
// stay.
TEST_F(FilesTest, StagingFilesOfProcessesThatAreGoneAreRemoved)
{
    const pid_t child = ::fork(); // a process id that no process has any more
    // _exit ends the child without running the test's destructors, which would delete the folder
    // it shares with the parent. The wait then reaps it: until that happens a finished child still
    // occupies its process id.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child), running = std::to_string(::getpid());
    const std::vector<std::uint8_t> bytes = {'p', 'a', 'r', 't'};
    // The number after .part- is the writer's process id. Only the first two may go: the third
    // names this running test, .hidden has no such ending, and the last has x where the number
    // belongs.
    const std::vector<std::string> planted = {
        ".1.0.jpeg.part-" + gone + "-0-ab12", ".v.m4v.part-" + gone + "-7-ff",
        ".1.0.jpeg.part-" + running + "-1-cd34", ".hidden", ".clip.m4v.part-x-0-1"};
    for (const std::string &name : planted)
        ASSERT_TRUE(sample::writeFile(path(name), bytes));
    // Carries the id of the gone process, so only its being a link can spare it. It points to an
    // existing file, so code that followed it would see an ordinary one.
    fs::create_symlink(path(".hidden"), path(".l.jpeg.part-" + gone + "-2-ee"));

    const std::vector<std::string> removed = files::removeStaleStaging(dir_.path().toStdString());
    EXPECT_EQ(removed.size(), 2u);
    std::vector<std::string> left = names();
    // Six entries were planted and two removed; the four left sort by the character after the dot:
    // 1, c, h, l.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".1.0.jpeg.part-" + running + "-1-cd34",
                                              ".clip.m4v.part-x-0-1", ".hidden",
                                              ".l.jpeg.part-" + gone + "-2-ee"}));
}

} // namespace
