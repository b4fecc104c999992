#include "platform/trash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace {

std::string contentOf(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// A trashed file lies in the desktop's trash with its record of where it came from, and comes
// back there with its bytes; the record goes with it.
TEST(TrashTest, AFileGoesToTheTrashAndComesBackInPlace)
{
    TempHome home;
    const std::string path = home.scratch() + "/1700000000.0.jpeg";
    std::ofstream(path) << "the picture";
    std::string error;
    const std::optional<trash::Trashed> trashed = trash::moveToTrash(path, error);
    ASSERT_TRUE(trashed) << error;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(trashed->restorable());
    EXPECT_EQ(trashed->original, path);
    EXPECT_EQ(fs::path(trashed->file).parent_path(),
              fs::path(home.home() + "/.local/share/Trash/files"));
    EXPECT_NE(contentOf(trashed->info).find("Path="), std::string::npos);

    ASSERT_TRUE(trash::restore(*trashed, error)) << error;
    EXPECT_EQ(contentOf(path), "the picture");
    EXPECT_FALSE(fs::exists(trashed->file));
    EXPECT_FALSE(fs::exists(trashed->info));
}

// What cannot be done is said, and nothing is lost: a missing file is not trashed, and a file
// whose place has been taken since stays in the trash rather than replace the newcomer.
TEST(TrashTest, NothingIsReplacedOrLost)
{
    TempHome home;
    std::string error;
    EXPECT_FALSE(trash::moveToTrash(home.scratch() + "/missing.jpeg", error));
    EXPECT_FALSE(error.empty());

    const std::string path = home.scratch() + "/item.m4v";
    std::ofstream(path) << "old";
    const std::optional<trash::Trashed> trashed = trash::moveToTrash(path, error);
    ASSERT_TRUE(trashed) << error;
    std::ofstream(path) << "new";
    error.clear();
    EXPECT_FALSE(trash::restore(*trashed, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(contentOf(trashed->file), "old");

    EXPECT_FALSE(trash::restore(trash::Trashed{path, {}, {}}, error))
        << "a trash that did not say where it keeps the file cannot give it back";
}
