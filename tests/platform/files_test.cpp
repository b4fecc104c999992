#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QTemporaryDir>

#include "support/sample_media.h"

namespace fs = std::filesystem;

namespace {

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
    ASSERT_TRUE(first);
    EXPECT_EQ(files::identityOf(movie), first) << "the same file, untouched";

    fs::remove(movie);
    sample::writeFile(movie, std::vector<std::uint8_t>(700, 'b'));
    EXPECT_NE(files::identityOf(movie), first) << "a new recording under the old name";
    EXPECT_EQ(files::identityOf(dir_.path().toStdString()), std::nullopt) << "a folder";
}

} // namespace
