#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <opencv2/core.hpp>

#include "media/file_controller.h"
#include "media/gallery_item.h"
#include "platform/dispatch.h"
#include "platform/paths.h"
#include "mediaio/photo_library.h"
#include "mediaio/recording_marker.h"
#include "platform/user_defaults.h"
#include "mediaio/video_file_writer.h"
#include "support/log_capture.h"
#include "support/rerun_in_child.h"
#include "support/sample_media.h"
#include "support/temp_home.h"
#include "support/video_probe.h"

namespace fs = std::filesystem;
using Status = PhotoLibrary::AuthorizationStatus;

namespace {

// The time a name stands for: the digits before ".jpeg" / ".m4v".
double timeOf(const std::string &path)
{
    const std::string name = fs::path(path).stem().string();
    double value = -1;
    std::from_chars(name.data(), name.data() + name.size(), value);
    return value;
}

// Whether every quantisation table of a JPEG holds only ones: the encoder's highest quality.
bool hasHighestQualityTables(const std::vector<std::uint8_t> &jpeg)
{
    int tables = 0;
    for (std::size_t at = 2; at + 4 < jpeg.size() && jpeg[at] == 0xFF;) {
        const std::size_t length = (std::size_t(jpeg[at + 2]) << 8) | jpeg[at + 3];
        if (jpeg[at + 1] == 0xDA)
            break;
        if (jpeg[at + 1] == 0xDB) { // one or more 8-bit tables of 1 + 64 bytes
            for (std::size_t t = at + 4; t + 65 <= at + 2 + length; t += 65, ++tables)
                for (std::size_t i = 1; i <= 64; ++i)
                    if (jpeg[t + i] != 1)
                        return false;
        }
        at += 2 + length;
    }
    return tables > 0;
}

class FileControllerTest : public ::testing::Test {
protected:
    FileControllerTest()
    {
        library().setPromptHook({});
        library().setConfirmDeletionHook({});
    }
    ~FileControllerTest() override
    {
        library().waitUntilIdle();
        library().setPromptHook({});
        library().setConfirmDeletionHook({});
    }

    static PhotoLibrary &library() { return PhotoLibrary::shared(); }
    void settle() { library().waitUntilIdle(); }
    void grant() { library().setAuthorizationStatus(Status::authorized); }

    // A video file to keep; the bytes need not be a real video for the store.
    std::string source(const std::string &name, char fill = 'v')
    {
        const std::string path = home.scratch() + "/" + name;
        sample::writeFile(path, std::vector<std::uint8_t>(1000, std::uint8_t(fill)));
        return path;
    }

    std::vector<std::uint8_t> photoBytes(cv::Size size = {64, 48})
    {
        return sample::jpeg(sample::markedPicture(size));
    }

    std::optional<std::string> libraryCopyOf(const std::string &item)
    {
        const std::optional<std::string> identifier =
            UserDefaults::standard().stringForKey(fs::path(item).filename().string());
        if (!identifier)
            return std::nullopt;
        const auto assets = library().fetchAssets({*identifier});
        return assets.empty() ? std::nullopt : std::optional(assets[0].path);
    }

    // deleteItems, waiting for its completion; notes whether it came before the call returned
    // and whether it came on the main thread.
    struct Deletion {
        bool result = false;
        bool beforeReturn = false;
        bool onMain = false;
    };
    Deletion deleteAndWait(const std::vector<std::string> &paths)
    {
        Deletion deletion;
        std::atomic<int> calls{0};
        bool returned = false;
        store.deleteItems(paths, [&](bool removed) {
            deletion.result = removed;
            deletion.beforeReturn = !returned;
            deletion.onMain = dispatch::isMainThread();
            ++calls;
        });
        returned = true;
        settle();
        EXPECT_EQ(calls, 1);
        return deletion;
    }

    TempHome home;
    double now = 1702650000.5;
    FileController store{[this] {
        return now;
    }};
};

TEST(FileControllerNames, ShortestRoundTripDecimalAlwaysWithAPoint)
{
    struct Case {
        double seconds;
        const char *extension;
        const char *name;
    };
    const Case cases[] = {
        {1702650000.0, "jpeg", "1702650000.0.jpeg"}, // whole seconds get ".0"
        {1700000000.0, "m4v", "1700000000.0.m4v"},   // never an exponent
        {1702650000.5, "jpeg", "1702650000.5.jpeg"},
        {1702650000.123, "m4v", "1702650000.123.m4v"},
        {1702650000.1234567, "jpeg", "1702650000.1234567.jpeg"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileController::fileName(c.seconds, c.extension), c.name);
}

TEST(FileControllerNames, NextRepresentableTimeReadsBackAndSortsAbove)
{
    // The mend for a taken name relies on this: T's successor is named by a string that reads
    // back exactly and sorts after T's, for photographs and videos alike.
    for (double t = 1702650000.0; t < 1702650000.0 + 2.0; t += 0.0123457) {
        const double next = std::nextafter(t, std::numeric_limits<double>::infinity());
        for (const char *extension : {"jpeg", "m4v"}) {
            const std::string name = FileController::fileName(t, extension);
            const std::string nextName = FileController::fileName(next, extension);
            EXPECT_EQ(timeOf(name), t);
            EXPECT_EQ(timeOf(nextName), next);
            EXPECT_GT(nextName, name);
            EXPECT_GT(nextName, FileController::fileName(t, "jpeg"));
            EXPECT_GT(nextName, FileController::fileName(t, "m4v"));
        }
    }
}

TEST_F(FileControllerTest, EmptyFolderIsCreatedAndListsNothing)
{
    EXPECT_TRUE(store.allMediaFiles().empty());
    EXPECT_TRUE(makeGalleryItems(store.allMediaFiles()).empty());
    EXPECT_TRUE(fs::is_directory(home.mediaFolder()));
    EXPECT_FALSE(store.latestItemImage());
}

TEST_F(FileControllerTest, ListsEveryFileNewestFirstByPath)
{
    store.allMediaFiles(); // creates the folder
    const std::string folder = home.mediaFolder() + "/";
    for (const char *name :
         {"1702650000.12.jpeg", "1702649999.9.jpeg", ".hidden.m4v", "1702650000.123.m4v"})
        sample::writeFile(folder + name, {'x'});
    const std::vector<GalleryItem> expected = {
        {folder + "1702650000.123.m4v", GalleryItemType::video}, // '3' sorts above '.'
        {folder + "1702650000.12.jpeg", GalleryItemType::image},
        {folder + "1702649999.9.jpeg", GalleryItemType::image},
        {folder + ".hidden.m4v", GalleryItemType::video}, // hidden files are items too
    };
    EXPECT_EQ(makeGalleryItems(store.allMediaFiles()), expected);
}

// Regression: the listing showed folders, symbolic links (one to /etc/passwd, one dangling) and
// empty files as items, and text files and PNGs as videos. Items are the store's own non-empty
// regular files; nothing else in the folder is one, whatever its name.
TEST_F(FileControllerTest, ListingShowsNoFoldersLinksEmptyFilesOrOtherKinds)
{
    store.allMediaFiles(); // creates the folder
    const std::string folder = home.mediaFolder() + "/";
    const std::string kept = folder + "1702650000.5.jpeg";
    sample::writeFile(kept, photoBytes());
    sample::writeFile(home.scratch() + "/1.0.m4v", {'v'});
    struct Stray {
        const char *what;
        std::string name;
        std::function<void(const std::string &path)> make;
    };
    const auto file = [](const std::string &path) { sample::writeFile(path, {'x'}); };
    const std::vector<Stray> strays = {
        {"a folder", "1702650001.0.m4v", [](auto &p) { fs::create_directory(p); }},
        {"a link to a system file", "1702650002.0.jpeg",
         [](auto &p) { fs::create_symlink("/etc/passwd", p); }},
        {"a link to a kept file", "1702650003.0.jpeg",
         [&](auto &p) { fs::create_symlink(kept, p); }},
        {"a link to a video elsewhere", "1702650004.0.m4v",
         [&](auto &p) { fs::create_symlink(home.scratch() + "/1.0.m4v", p); }},
        {"a dangling link", "1702650005.0.m4v",
         [](auto &p) { fs::create_symlink("/nonexistent/1.0.m4v", p); }},
        {"an empty photograph", "1702650006.0.jpeg", [](auto &p) { sample::writeFile(p, {}); }},
        {"an empty video", "1702650007.0.m4v", [](auto &p) { sample::writeFile(p, {}); }},
        {"a text file", "notes.txt", file},
        {"a PNG", "1702650008.0.png", file},
        {"a file without an ending", "1702650009", file},
        {"a hidden file of no kind", ".hidden", file},
        {"a staging file", ".1702650010.0.m4v.part-1-0-0", file},
    };
    for (const Stray &stray : strays) {
        SCOPED_TRACE(stray.what);
        stray.make(folder + stray.name);
        EXPECT_EQ(store.allMediaFiles(), std::vector<std::string>{kept});
    }
    EXPECT_TRUE(store.latestItemImage()); // the newest item, not a stray
}

TEST_F(FileControllerTest, PhotographIsStoredAsItsOwnJpegNamedByTheTime)
{
    const cv::Mat picture = sample::markedPicture({64, 48});
    const std::vector<std::uint8_t> input = sample::png(picture);
    const std::optional<std::string> path = store.savePhoto(input);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, home.mediaFolder() + "/1702650000.5.jpeg");
    EXPECT_EQ(store.allMediaFiles(), std::vector<std::string>{*path});
    const std::vector<std::uint8_t> stored = sample::readFile(*path);
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(stored[0], 0xFF); // a JPEG, not the PNG it came from
    EXPECT_EQ(stored[1], 0xD8);
    const std::optional<Image> loaded = FileController::loadStillImage(*path);
    ASSERT_TRUE(loaded);
    EXPECT_LT(cv::norm(loaded->pixels(), picture, cv::NORM_L1) / double(picture.total() * 3), 1.5);
    EXPECT_TRUE(hasHighestQualityTables(stored));
}

TEST_F(FileControllerTest, BytesThatAreNotAnImageKeepNothingAndExportNothing)
{
    std::atomic<int> prompts{0};
    library().setPromptHook([&]() -> std::optional<bool> {
        ++prompts;
        return true;
    });
    LogCapture log;
    EXPECT_FALSE(store.savePhoto({'n', 'o', 'p', 'e'}));
    EXPECT_FALSE(store.savePhoto({}));
    settle();
    EXPECT_TRUE(store.allMediaFiles().empty());
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(log.lines().empty());
}

// Regression: without library access the source stayed for ever beside the kept copy, every
// video stored twice. The video is moved into the store, byte for byte.
TEST_F(FileControllerTest, VideoIsKeptAsM4vAndNotStoredTwiceWithoutLibraryAccess)
{
    const std::string movie = source("Movie.mov");
    const std::vector<std::uint8_t> bytes = sample::readFile(movie);
    const std::optional<std::string> path = store.saveVideo(movie);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, home.mediaFolder() + "/1702650000.5.m4v");
    EXPECT_EQ(sample::readFile(*path), bytes);
    settle();
    EXPECT_FALSE(fs::exists(movie)); // not authorised: no second copy is left behind
}

TEST_F(FileControllerTest, MissingVideoSourceKeepsNothingAndIsLoggedOnce)
{
    LogCapture log;
    EXPECT_FALSE(store.saveVideo(home.scratch() + "/gone.m4v"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(store.allMediaFiles().empty());
}

// Regression: a second item kept at the same time replaced (photographs) or lost (videos) the
// first. Both must stay, named by the rule, the later one listed first.
TEST_F(FileControllerTest, ItemsKeptAtTheSameTimeAreAllKeptNewestFirst)
{
    struct Case {
        const char *why;
        bool firstIsPhoto;
        bool secondIsPhoto;
    };
    for (const Case &c : {Case{"two photographs", true, true}, Case{"two videos", false, false},
                          Case{"a video, then a photograph", false, true},
                          Case{"a photograph, then a video", true, false}}) {
        SCOPED_TRACE(c.why);
        for (const std::string &file : store.allMediaFiles())
            fs::remove(file);
        const auto keep = [&](bool photo, char fill) {
            return photo ? store.savePhoto(photoBytes({32 + fill % 8, 24}))
                         : store.saveVideo(source(std::string("clip-") + fill + ".mov", fill));
        };
        const std::optional<std::string> first = keep(c.firstIsPhoto, 'a');
        const std::optional<std::string> second = keep(c.secondIsPhoto, 'b');
        ASSERT_TRUE(first && second);
        EXPECT_EQ(store.allMediaFiles(), (std::vector<std::string>{*second, *first}));
        EXPECT_EQ(timeOf(*first), now);
        EXPECT_GT(timeOf(*second), now);
        EXPECT_EQ(fs::path(*second).filename().string(),
                  FileController::fileName(timeOf(*second), c.secondIsPhoto ? "jpeg" : "m4v"));
        if (!c.firstIsPhoto) {
            EXPECT_EQ(sample::readFile(*first), sample::readFile(source("clip-a.mov", 'a')));
        }
        if (!c.secondIsPhoto) {
            EXPECT_EQ(sample::readFile(*second), sample::readFile(source("clip-b.mov", 'b')));
        }
    }
}

TEST_F(FileControllerTest, FirstSaveAsksForAccessAndExportsWhenGranted)
{
    std::atomic<int> prompts{0};
    library().setPromptHook([&]() -> std::optional<bool> {
        ++prompts;
        return true;
    });
    const std::string movie = source("Movie.mov");
    const std::optional<std::string> photo = store.savePhoto(photoBytes());
    const std::optional<std::string> video = store.saveVideo(movie);
    settle();
    EXPECT_EQ(prompts, 1);

    const std::optional<std::string> photoCopy = libraryCopyOf(*photo);
    ASSERT_TRUE(photoCopy);
    EXPECT_EQ(fs::path(*photoCopy).parent_path(), fs::path(home.picturesDir()) / "Nocterra");
    const std::optional<std::string> videoCopy = libraryCopyOf(*video);
    ASSERT_TRUE(videoCopy);
    EXPECT_EQ(fs::path(*videoCopy).parent_path(), fs::path(home.videosDir()) / "Nocterra");
    EXPECT_EQ(sample::readFile(*videoCopy), sample::readFile(*video));
    EXPECT_FALSE(fs::exists(movie)); // the export removes the source once done
    EXPECT_TRUE(fs::exists(*video)); // the kept copy stays
}

// Regression: the export handed the library whatever lay at the source path when it ran, then
// removed it. A night-vision recording started meanwhile under the same fixed name was exported
// as the earlier movie and deleted while it recorded.
TEST_F(FileControllerTest, ExportTakesTheKeptCopyAndSparesANewFileUnderTheSourceName)
{
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    library().setPromptHook([answered]() -> std::optional<bool> {
        answered.wait(); // the export waits for the user's answer
        return true;
    });
    const std::string movie = source("Movie.mov", 'a');
    const std::optional<std::string> kept = store.saveVideo(movie);
    ASSERT_TRUE(kept);
    // The next recording takes the fixed name before the export runs.
    fs::remove(movie);
    const std::vector<std::uint8_t> recording(700, std::uint8_t('b'));
    sample::writeFile(movie, recording);
    answer.set_value();
    settle();

    const std::optional<std::string> copy = libraryCopyOf(*kept);
    ASSERT_TRUE(copy);
    EXPECT_EQ(sample::readFile(*copy), sample::readFile(*kept)) << "the library has the kept movie";
    ASSERT_TRUE(fs::exists(movie)) << "the new recording was removed";
    EXPECT_EQ(sample::readFile(movie), recording);
}

TEST_F(FileControllerTest, WhenAccessIsDeniedItemsAreKeptInTheFolderOnly)
{
    library().setPromptHook([] { return std::optional<bool>(false); });
    const std::string movie = source("Movie.mov");
    const std::optional<std::string> photo = store.savePhoto(photoBytes());
    const std::optional<std::string> video = store.saveVideo(movie);
    settle();
    ASSERT_TRUE(photo && video);
    EXPECT_EQ(UserDefaults::standard().stringForKey(fs::path(*photo).filename().string()),
              std::nullopt);
    EXPECT_EQ(UserDefaults::standard().stringForKey(fs::path(*video).filename().string()),
              std::nullopt);
    EXPECT_FALSE(fs::exists(home.picturesDir()));
    EXPECT_FALSE(fs::exists(home.videosDir()));
    EXPECT_FALSE(fs::exists(movie)) << "moved into the store";
}

TEST_F(FileControllerTest, DeleteFilesTellsWhetherEveryFileWent)
{
    store.allMediaFiles();
    const std::string a = home.mediaFolder() + "/1.0.jpeg";
    const std::string b = home.mediaFolder() + "/2.0.m4v";
    sample::writeFile(a, {1});
    sample::writeFile(b, {2});
    EXPECT_TRUE(store.deleteFiles({}));
    LogCapture log;
    EXPECT_FALSE(store.deleteFiles({a, home.mediaFolder() + "/missing.jpeg", b}));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(store.allMediaFiles().empty()); // the others went all the same
}

// A photograph's 16-bit copy "<T>.png" lies beside it and is no item; deleting, trashing and
// restoring the photograph take it along, so that none is left behind or lost. A video takes no
// PNG of the same time with it, and a photograph without a copy is handled as before.
TEST_F(FileControllerTest, APhotographsSixteenBitCopyGoesWhereItGoes)
{
    store.allMediaFiles();
    const std::string folder = home.mediaFolder();
    const std::string photo = folder + "/1.0.jpeg";
    const std::string bare = folder + "/2.0.jpeg";
    const std::string video = folder + "/3.0.m4v";
    const std::string copy = folder + "/1.0.png";
    const std::string videosNeighbour = folder + "/3.0.png";
    EXPECT_EQ(FileController::deepCopyOf(photo), copy);
    const auto writeAll = [&] {
        for (const std::string &path : {photo, bare, video, copy, videosNeighbour})
            sample::writeFile(path, {1, 2, 3});
    };
    writeAll();
    EXPECT_EQ(store.allMediaFiles(), (std::vector<std::string>{video, bare, photo}));

    const std::vector<FileController::TrashedItem> trashed = store.trashItems({photo, bare, video});
    ASSERT_EQ(trashed.size(), 3u);
    EXPECT_FALSE(fs::exists(copy)) << "trashed with its photograph";
    ASSERT_TRUE(trashed[0].deepCopy);
    EXPECT_EQ(trashed[0].deepCopy->original, copy);
    EXPECT_FALSE(trashed[1].deepCopy) << "a photograph without a copy";
    EXPECT_FALSE(trashed[2].deepCopy) << "a video has none";
    EXPECT_TRUE(fs::exists(videosNeighbour));

    EXPECT_EQ(store.restoreItems(trashed), (std::vector<std::string>{photo, bare, video}));
    EXPECT_TRUE(fs::exists(photo));
    EXPECT_TRUE(fs::exists(copy)) << "restored with its photograph";

    const Deletion deletion = deleteAndWait({photo, bare, video});
    EXPECT_TRUE(deletion.result);
    EXPECT_FALSE(fs::exists(copy)) << "deleted with its photograph";
    EXPECT_TRUE(fs::exists(videosNeighbour));
    EXPECT_TRUE(store.allMediaFiles().empty());
}

// A 16-bit copy written elsewhere is moved beside its photograph and never left where it was,
// even when its place is taken.
TEST_F(FileControllerTest, KeepingASixteenBitCopyMovesItBesideItsPhotograph)
{
    const std::optional<std::string> photo = store.savePhoto(photoBytes());
    ASSERT_TRUE(photo);
    const std::string written = home.scratch() + "/deep.png";
    sample::writeFile(written, {7, 8, 9});
    EXPECT_TRUE(store.keepDeepCopy(*photo, written));
    EXPECT_FALSE(fs::exists(written));
    EXPECT_EQ(sample::readFile(FileController::deepCopyOf(*photo)),
              (std::vector<std::uint8_t>{7, 8, 9}));

    sample::writeFile(written, {1});
    LogCapture log;
    EXPECT_FALSE(store.keepDeepCopy(*photo, written)) << "its place is taken";
    EXPECT_FALSE(fs::exists(written));
    EXPECT_EQ(sample::readFile(FileController::deepCopyOf(*photo)),
              (std::vector<std::uint8_t>{7, 8, 9}));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(FileControllerTest, WithoutAccessDeletionIsSynchronousAndLeavesLibraryCopies)
{
    grant();
    const std::optional<std::string> photo = store.savePhoto(photoBytes());
    settle();
    const std::optional<std::string> copy = libraryCopyOf(*photo);
    ASSERT_TRUE(copy);
    library().setAuthorizationStatus(Status::denied);

    const Deletion deletion = deleteAndWait({*photo});
    EXPECT_TRUE(deletion.result);
    EXPECT_TRUE(deletion.beforeReturn);
    EXPECT_TRUE(deletion.onMain);
    EXPECT_FALSE(fs::exists(*photo));
    EXPECT_TRUE(fs::exists(*copy));
    EXPECT_FALSE(deleteAndWait({*photo}).result); // already gone
}

TEST_F(FileControllerTest, WithAccessDeletionRemovesFilesWhateverTheUserSaysOfTheCopies)
{
    grant();
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirmed" : "refused");
        std::atomic<int> asked{0};
        library().setConfirmDeletionHook([&](std::size_t count) {
            EXPECT_EQ(count, 2u);
            ++asked;
            return confirm;
        });
        const std::optional<std::string> photo = store.savePhoto(photoBytes());
        const std::optional<std::string> video = store.saveVideo(source("Movie.mov"));
        settle();
        const std::optional<std::string> photoCopy = libraryCopyOf(*photo);
        const std::optional<std::string> videoCopy = libraryCopyOf(*video);
        ASSERT_TRUE(photoCopy && videoCopy);

        const Deletion deletion = deleteAndWait({*photo, *video});
        EXPECT_TRUE(deletion.result);
        EXPECT_FALSE(deletion.beforeReturn);
        EXPECT_FALSE(deletion.onMain);
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(fs::exists(*photo));
        EXPECT_FALSE(fs::exists(*video));
        EXPECT_EQ(fs::exists(*photoCopy), !confirm);
        EXPECT_EQ(fs::exists(*videoCopy), !confirm);
    }
}

TEST_F(FileControllerTest, WithAccessItemsWithoutLibraryCopiesAreDeletedWithoutAsking)
{
    // One kept while access was denied (no map entry), one whose copy the user already removed.
    library().setAuthorizationStatus(Status::denied);
    const std::optional<std::string> unexported = store.savePhoto(photoBytes());
    settle();
    grant();
    now += 1;
    const std::optional<std::string> exported = store.savePhoto(photoBytes());
    settle();
    fs::remove(*libraryCopyOf(*exported));
    std::atomic<int> asked{0};
    library().setConfirmDeletionHook([&](std::size_t) {
        ++asked;
        return false;
    });
    EXPECT_TRUE(deleteAndWait({*unexported, *exported}).result);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(store.allMediaFiles().empty());
}

// Regression: the completion reported "files removed OR library change succeeded", so a
// deletion whose file stayed was reported as done when the library change went through.
TEST_F(FileControllerTest, DeletionReportsWhetherTheFilesWentNotWhetherTheLibraryChanged)
{
    grant();
    library().setConfirmDeletionHook([](std::size_t) { return true; });
    const std::optional<std::string> photo = store.savePhoto(photoBytes());
    settle();
    const std::optional<std::string> copy = libraryCopyOf(*photo);
    ASSERT_TRUE(copy);
    // The same path twice: the second removal fails while the library change succeeds.
    EXPECT_FALSE(deleteAndWait({*photo, *photo}).result);
    EXPECT_FALSE(fs::exists(*copy));
    EXPECT_FALSE(deleteAndWait({home.mediaFolder() + "/missing.jpeg"}).result);
}

// Makes a folder read-only for this process, even for one that may override permissions (root):
// write permission is taken away and, when that is not enough, the immutable flag is set. Undone
// when it goes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : path_(std::move(path))
    {
        ::chmod(path_.c_str(), 0555);
        if (holds())
            return;
        const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~ReadOnlyFolder()
    {
        if (immutable_) {
            const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        ::chmod(path_.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Whether no file can be made in the folder any more.
    bool holds() const
    {
        const std::string probe = path_ + "/.write-probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

private:
    std::string path_;
    bool immutable_ = false;
};

// Regression: deleting from a read-only folder removed the library copies first, then failed to
// remove the files: the items stayed without their copies. An item whose file stays keeps its
// copy; the result says the deletion failed.
TEST_F(FileControllerTest, ItemThatCannotBeRemovedFromAReadOnlyFolderKeepsItsLibraryCopy)
{
    grant();
    std::atomic<int> asked{0};
    library().setConfirmDeletionHook([&](std::size_t) {
        ++asked;
        return true;
    });
    const std::optional<std::string> photo = store.savePhoto(photoBytes());
    const std::optional<std::string> video = store.saveVideo(source("Movie.mov"));
    settle();
    ASSERT_TRUE(photo && video);
    const std::optional<std::string> photoCopy = libraryCopyOf(*photo);
    const std::optional<std::string> videoCopy = libraryCopyOf(*video);
    ASSERT_TRUE(photoCopy && videoCopy);
    {
        const ReadOnlyFolder readOnly(home.mediaFolder());
        if (!readOnly.holds())
            GTEST_SKIP() << "the media folder cannot be made read-only here";
        LogCapture log;
        const Deletion deletion = deleteAndWait({*photo, *video});
        EXPECT_FALSE(deletion.result);
        EXPECT_EQ(log.lines().size(), 2u); // one line per file that stayed
        EXPECT_EQ(asked, 0);               // no copy to remove, nothing to confirm
    }
    EXPECT_TRUE(fs::exists(*photo));
    EXPECT_TRUE(fs::exists(*video));
    EXPECT_TRUE(fs::exists(*photoCopy));
    EXPECT_TRUE(fs::exists(*videoCopy));
    // Once the folder is writable again, the same deletion removes both, copies included.
    EXPECT_TRUE(deleteAndWait({*photo, *video}).result);
    EXPECT_FALSE(fs::exists(*photoCopy));
    EXPECT_FALSE(fs::exists(*videoCopy));
}

// A read-only media folder keeps nothing, and says so once per item; a video's source stays,
// so that nothing recorded is lost.
TEST_F(FileControllerTest, AReadOnlyStoreKeepsNothingSaysSoAndLeavesTheVideoWhereItIs)
{
    ASSERT_TRUE(store.allMediaFiles().empty()); // makes the folder
    const std::string movie = source("Movie.mov");
    const std::vector<std::uint8_t> bytes = sample::readFile(movie);
    const ReadOnlyFolder readOnly(home.mediaFolder());
    if (!readOnly.holds())
        GTEST_SKIP() << "the media folder cannot be made read-only here";
    LogCapture log;
    EXPECT_FALSE(store.savePhoto(photoBytes()));
    EXPECT_FALSE(store.saveVideo(movie));
    settle();
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].rfind("cannot save photo ", 0), 0u) << log.lines()[0];
    EXPECT_EQ(log.lines()[1].rfind("cannot save video ", 0), 0u) << log.lines()[1];
    EXPECT_EQ(sample::readFile(movie), bytes);
    EXPECT_TRUE(store.allMediaFiles().empty());
}

double wallSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Writes `frames` grey frames of 320 x 240 into an open writer.
void writeFrames(VideoFileWriter &writer, int frames)
{
    for (int i = 0; i < frames; ++i)
        writer.write(cv::Mat(240, 320, CV_8UC4, cv::Scalar::all(20 + (i * 7) % 200)));
}

VideoFileWriter::Options smallVideo()
{
    VideoFileWriter::Options options;
    options.frameSize = {320, 240};
    options.dropWhenBusy = false;
    return options;
}

// Regression: a crash or a kill during a recording left its playable fragments in the documents
// folder for ever, never kept. At start the store keeps a cut recording that plays, named by the
// time it started, and removes one that does not, with a log line each; a finished video waiting
// for its export and a recording still being written are left alone.
TEST_F(FileControllerTest, RecordingsCutOffByAKillAreKeptWhenTheyPlayAndRemovedWhenNot)
{
    const char *const kFolderVariable = "NOCTERRA_TEST_DOCUMENTS";
    if (isRerunChild()) {
        // The child: records a clip with four seconds of frames and a movie with none, and is
        // killed before it finishes either.
        const std::string documents = std::getenv(kFolderVariable);
        VideoFileWriter clip, movie;
        if (!clip.open(documents + "/Library/1702650000.000000.m4v", smallVideo()) ||
            !movie.open(documents + "/Movie.mov", smallVideo()))
            std::_Exit(2);
        writeFrames(clip, 120);
        std::raise(SIGKILL);
    }
    const std::string documents = paths::documentsDir();
    fs::create_directories(documents + "/Library");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kFolderVariable, QString::fromStdString(documents));
    const double before = wallSeconds();
    const ChildTestRun child = rerunThisTestInChild(environment, std::chrono::seconds(60));
    const double after = wallSeconds();
    ASSERT_TRUE(child.crashed) << child.output;
    const std::string cutClip = documents + "/Library/1702650000.000000.m4v";
    const std::string cutMovie = documents + "/Movie.mov";
    ASSERT_TRUE(fs::exists(RecordingMarker::markerPathFor(cutClip)));
    ASSERT_TRUE(fs::exists(RecordingMarker::markerPathFor(cutMovie)));

    // A finished video waiting for its export, and a recording of this process still running.
    const std::string finished = documents + "/Library/1702650001.000000.m4v";
    VideoFileWriter writer;
    ASSERT_TRUE(writer.open(finished, smallVideo()));
    writeFrames(writer, 3);
    ASSERT_TRUE(writer.finish());
    const std::string running = documents + "/Library/1702650002.000000.m4v";
    ASSERT_TRUE(writer.open(running, smallVideo()));
    writeFrames(writer, 3);

    grant();
    LogCapture log;
    const std::vector<std::string> kept = store.recoverCutRecordings();
    settle();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(store.allMediaFiles(), kept);
    EXPECT_GE(timeOf(kept[0]), before); // named by the time its recording started
    EXPECT_LE(timeOf(kept[0]), after);
    EXPECT_GE(probeVideo(kept[0]).videoFrames, 60); // its complete fragments
    EXPECT_TRUE(libraryCopyOf(kept[0]));
    for (const std::string &gone : {cutClip, cutMovie}) {
        EXPECT_FALSE(fs::exists(gone)) << gone; // the clip by its export, the movie as unplayable
        EXPECT_FALSE(fs::exists(RecordingMarker::markerPathFor(gone))) << gone;
    }
    EXPECT_TRUE(fs::exists(finished));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(RecordingMarker::markerPathFor(running)));

    // Nothing is left to recover, and the running recording finishes as usual.
    EXPECT_TRUE(store.recoverCutRecordings().empty());
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(writer.finish());
    EXPECT_FALSE(fs::exists(RecordingMarker::markerPathFor(running)));
    EXPECT_TRUE(store.recoverCutRecordings().empty());
}

TEST_F(FileControllerTest, VideoThumbnailIsTheUprightFirstFrame)
{
    const std::string plain = home.scratch() + "/plain.mp4";
    const std::string clip = home.scratch() + "/portrait.mov";
    ASSERT_TRUE(sample::makeClip(plain, {96, 64}));
    ASSERT_TRUE(sample::copyWithRotation(plain, clip, 90));
    const std::optional<Image> thumbnail = store.videoThumbnail(clip);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), cv::Size(64, 96)); // a portrait recording stays portrait
}

TEST_F(FileControllerTest, BrokenVideoGivesNoThumbnailAndOneLogLine)
{
    const std::string good = home.scratch() + "/good.m4v";
    ASSERT_TRUE(sample::makeClip(good, {96, 64}));
    const std::vector<std::uint8_t> bytes = sample::readFile(good);
    const std::string empty = home.scratch() + "/empty.m4v";
    const std::string cut = home.scratch() + "/cut.m4v";
    sample::writeFile(empty, {});
    sample::writeFile(cut, {bytes.begin(), bytes.begin() + bytes.size() / 3});
    for (const std::string &path : {empty, cut}) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_FALSE(store.videoThumbnail(path));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("cannot make a thumbnail of " + path + ": "),
                  std::string::npos);
    }
}

TEST_F(FileControllerTest, LatestItemImageShowsTheNewestItem)
{
    const std::string clip = home.scratch() + "/clip.mov";
    ASSERT_TRUE(sample::makeClip(clip, {96, 64}));
    store.savePhoto(photoBytes({40, 30}));
    std::optional<Image> latest = store.latestItemImage();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->size(), cv::Size(40, 30));

    now += 1;
    store.saveVideo(clip);
    latest = store.latestItemImage();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->size(), cv::Size(96, 64)); // the video's first frame

    now += 1;
    store.saveVideo(source("broken.mov"));
    LogCapture log;
    EXPECT_FALSE(store.latestItemImage());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(FileControllerTest, LatestItemImageAtAButtonsSizeIsReducedToCoverIt)
{
    // A large photograph is decoded at a reduced scale, a video's first frame shrunk, each still
    // covering the size asked; a small one stays as it is.
    const cv::Size button(48, 48);
    store.savePhoto(photoBytes({800, 600}));
    std::optional<Image> latest = store.latestItemImage(button);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->size(), cv::Size(100, 75)) << "decoded at 1/8";

    now += 1;
    const std::string clip = home.scratch() + "/clip.mov";
    ASSERT_TRUE(sample::makeClip(clip, {192, 128}));
    store.saveVideo(clip);
    latest = store.latestItemImage(button);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->size(), cv::Size(72, 48));

    now += 1;
    store.savePhoto(photoBytes({40, 30}));
    latest = store.latestItemImage(button);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->size(), cv::Size(40, 30)) << "never enlarged";
}

TEST_F(FileControllerTest, StillImageRuleGivesNothingSilentlyForUnreadableFiles)
{
    const std::string garbage = home.scratch() + "/garbage.jpeg";
    sample::writeFile(garbage, {'x', 'y'});
    LogCapture log;
    for (const std::string &path : {home.scratch() + "/missing.jpeg", garbage, home.scratch()})
        EXPECT_FALSE(FileController::loadStillImage(path)) << path;
    EXPECT_TRUE(log.lines().empty());
}

// Regression: a 44 kB JPEG claiming 65500 x 65500 took 43 s and 12.8 GB to show, and as the
// newest item made the app abort at every start. Tiles, pages and the gallery button get no
// picture and the reason, at once.
TEST_F(FileControllerTest, AGiantPictureInTheStoreIsRefusedWithItsReasonAndTakesNothingDown)
{
    ASSERT_TRUE(store.allMediaFiles().empty()); // makes the folder
    const std::string giant = home.mediaFolder() + "/1800000000.0.jpeg";
    ASSERT_TRUE(sample::writeFile(
        giant,
        sample::jpegClaimingSize(sample::jpeg(sample::markedPicture({64, 48})), {65500, 65500})));
    const std::string reason = "picture too large (65500\u00d765500)";
    std::string why;
    EXPECT_FALSE(FileController::loadStillImage(giant, &why)) << "a page";
    EXPECT_EQ(why, reason);
    why.clear();
    EXPECT_FALSE(FileController::loadReducedImage(giant, {174, 174}, Image::Fill::cover, &why))
        << "a tile";
    EXPECT_EQ(why, reason);
    EXPECT_FALSE(store.latestItemImage({96, 96})) << "the gallery button";
    EXPECT_FALSE(store.latestItemImage());
    why.clear();
    EXPECT_FALSE(FileController::loadStillImage(home.scratch(), &why));
    EXPECT_EQ(why, "not a regular file");
}

TEST_F(FileControllerTest, TileImageIsDecodedAtTheSmallestScaleThatCoversTheTile)
{
    const std::string photo = home.scratch() + "/big.jpeg";
    sample::writeFile(photo, sample::jpeg(sample::markedPicture({1600, 1200})));
    const std::string picture = home.scratch() + "/picture.png";
    sample::writeFile(picture, sample::png(sample::markedPicture({400, 300})));
    struct Case {
        const std::string &path;
        cv::Size tile;
        cv::Size expected;
    };
    const Case cases[] = {
        {photo, {100, 100}, {200, 150}},     // 1/8
        {photo, {200, 120}, {400, 300}},     // 1/4: 1/8 would be too small for 200 either way
        {photo, {500, 500}, {800, 600}},     // 1/2
        {photo, {700, 700}, {1600, 1200}},   // 1/2 would be too small: full size
        {photo, {4000, 4000}, {1600, 1200}}, // never enlarged
        {picture, {100, 100}, {134, 100}},   // not a JPEG: decoded whole, then shrunk
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tile.width << "x" << c.tile.height);
        const std::optional<Image> tile = FileController::loadReducedImage(c.path, c.tile);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->size(), c.expected);
        // Still the same picture: the red block in the top-left quarter.
        const cv::Vec3b corner = tile->pixels().at<cv::Vec3b>(2, 2);
        EXPECT_GT(corner[2], 180);
    }
    EXPECT_FALSE(FileController::loadReducedImage(home.scratch() + "/missing.jpeg", {10, 10}));
}

TEST_F(FileControllerTest, UncreatableFolderIsLoggedAndSavingFailsCleanly)
{
    // A file where the app's Library folder should be.
    fs::create_directories(fs::path(home.mediaFolder()).parent_path().parent_path().parent_path());
    sample::writeFile(fs::path(home.mediaFolder()).parent_path().parent_path().string(), {1});
    LogCapture log;
    EXPECT_TRUE(store.allMediaFiles().empty());
    EXPECT_FALSE(store.savePhoto(photoBytes()));
    EXPECT_FALSE(log.lines().empty());
}

} // namespace
