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
    QTemporaryDir dir_;
};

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
