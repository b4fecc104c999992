/*
 * Drives PhotoLibrary from the main thread against a temporary home and checks what ends up on
 * disk. Requests for access and changes run asynchronously on the library's own thread, so the
 * fixture's helpers start one, call waitUntilIdle and then read the results. A test first sets the
 * authorization status, since a change without access fails before its block runs. Inside a change
 * the block creates or deletes assets, and the identifiers it obtains are later resolved by
 * fetchAssets. The settings file behind stateFilePath holds both the access status and the index
 * of assets, and some tests write to it directly to set up a case.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSettings>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <opencv2/imgcodecs.hpp>

#include "platform/dispatch.h"
#include "mediaio/photo_library.h"
#include "support/event_loop.h"
#include "support/sample_media.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using Status = PhotoLibrary::AuthorizationStatus;

namespace {

// Gives each test a fresh home and library. The helpers pass lambdas that refer to their own local
// variables, so they must not return before waitUntilIdle has. Each also expects its callback to
// have run exactly once, which catches a dropped or repeated call in whichever test uses it.
class PhotoLibraryTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so work still queued finishes while the library and
    // the home exist.
    ~PhotoLibraryTest() override { library.waitUntilIdle(); }

    // Asks for access and waits for the handler; returns the status it was given.
    Status requestAndWait()
    {
        std::atomic<int> calls{0};
        std::atomic<int> status{-1};
        library.requestAuthorization([&](Status given) {
            status = int(given);
            ++calls;
        });
        library.waitUntilIdle();
        // Zero calls would leave the status at -1, so the count is checked before that value is
        // turned into a Status.
        EXPECT_EQ(calls, 1);
        return Status(status.load());
    }

    // Runs a change and waits for it; returns its success flag.
    bool change(const PhotoLibrary::ChangeBlock &block, std::string *error = nullptr)
    {
        std::atomic<int> completions{0};
        bool success = false;
        // The completion is expected even when the change is refused; it then brings false and a
        // message. The flag and the message are read after the wait, when the library's thread is
        // done with them.
        library.performChanges(block, [&](bool ok, const std::string &message) {
            success = ok;
            if (error)
                *error = message;
            ++completions;
        });
        library.waitUntilIdle();
        EXPECT_EQ(completions, 1);
        return success;
    }

    // A photograph from a JPEG file of 64 x 48 pixels.
    std::string createPhoto()
    {
        // Each call overwrites the same source file. Photographs made earlier are not affected,
        // because the library stores a copy. The status must be authorized beforehand, or the
        // block does not run and the identifier stays empty.
        const std::string jpeg = home.scratch() + "/photo.jpeg";
        EXPECT_TRUE(cv::imwrite(jpeg, sample::markedPicture({64, 48})));
        std::string identifier;
        EXPECT_TRUE(change([&](PhotoLibrary::Changes &changes) {
            identifier = changes.createAssetFromImageFile(jpeg).value_or("");
        }));
        return identifier;
    }

    // Declared before the library so that it is built first and destroyed last: the library's
    // files lie inside this home for its whole life.
    TempHome home;
    PhotoLibrary library;
};

// The sources are ranked: an installed hook decides alone, then the environment variable, then the
// setting. A hook that gives no answer ends the search too, so "granted" in the environment does
// not help there and the status stays notDetermined.
TEST_F(PhotoLibraryTest, FirstRequestTakesTheAnswerFromHookEnvironmentOrSettingAndKeepsIt)
{
    struct Case {
        const char *why;
        // Two levels of optional separate three situations. Plain std::nullopt leaves the outer
        // one empty: no hook. std::optional<bool>(std::nullopt) fills the outer one with an empty
        // answer: a hook that was asked and did not decide.
        std::optional<std::optional<bool>> hook; // none: no hook installed
        const char *environment;                 // nullptr: unset
        const char *setting;                     // nullptr: absent
        Status expected;
    };
    const Case cases[] = {
        {"the environment grants", std::nullopt, "granted", nullptr, Status::authorized},
        {"the environment denies", std::nullopt, "denied", nullptr, Status::denied},
        {"the setting grants", std::nullopt, nullptr, "granted", Status::authorized},
        {"the environment wins over the setting", std::nullopt, "denied", "granted",
         Status::denied},
        {"the app's prompt wins over the environment", std::optional<bool>(true), "denied", nullptr,
         Status::authorized},
        {"no one answers: still not determined", std::nullopt, nullptr, nullptr,
         Status::notDetermined},
        {"the prompt gets no answer", std::optional<bool>(std::nullopt), "granted", nullptr,
         Status::notDetermined},
        {"an unknown word is no answer", std::nullopt, "yes", nullptr, Status::notDetermined},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Clears the status kept from the previous case; a status already determined would be
        // returned without consulting the sources.
        library.setAuthorizationStatus(Status::notDetermined);
        // The temporary QSettings writes its change to the file when it is destroyed at the end of
        // this statement, before the request reads it. For an absent setting a null string
        // replaces the previous case's word.
        QSettings(QString::fromStdString(PhotoLibrary::stateFilePath()), QSettings::IniFormat)
            .setValue("authorization/answer", c.setting ? QString(c.setting) : QString());
        if (c.environment)
            qputenv("NOCTERRA_PHOTO_ACCESS", c.environment);
        else
            qunsetenv("NOCTERRA_PHOTO_ACCESS");
        // The answer is copied into the lambda because it is called on another thread. An empty
        // function removes the hook left by the previous case.
        if (c.hook)
            library.setPromptHook([answer = *c.hook] { return answer; });
        else
            library.setPromptHook({});

        EXPECT_EQ(requestAndWait(), c.expected);
        EXPECT_EQ(library.authorizationStatus(), c.expected);
        // Kept for later launches.
        EXPECT_EQ(PhotoLibrary().authorizationStatus(), c.expected);
    }
}

// Three requests are made without waiting between them. The first one prompts and its denial is
// kept, so the other two must be answered from the kept status: one prompt, three handlers.
TEST_F(PhotoLibraryTest, AsksOnceOnTheServiceThreadAndCallsEachHandlerOnceThere)
{
    std::atomic<int> prompts{0};
    std::atomic<bool> promptOnMain{false};
    library.setPromptHook([&]() -> std::optional<bool> {
        ++prompts;
        promptOnMain = dispatch::isMainThread();
        return false;
    });
    std::atomic<int> handlers{0};
    std::atomic<bool> handlerOnMain{false};
    for (int i = 0; i < 3; ++i) {
        library.requestAuthorization([&](Status status) {
            EXPECT_EQ(status, Status::denied);
            // Gathers over all the calls, so a single handler on the main thread is enough to fail
            // the test, whichever call it was.
            handlerOnMain = handlerOnMain || dispatch::isMainThread();
            ++handlers;
        });
    }
    library.waitUntilIdle();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(handlers, 3);
    EXPECT_FALSE(promptOnMain);
    EXPECT_FALSE(handlerOnMain);
}

TEST_F(PhotoLibraryTest, ChangeRunsItsBlockThenItsCompletionOnceEachOffTheMainThread)
{
    library.setAuthorizationStatus(Status::authorized);
    std::vector<std::string> order;
    std::mutex orderMutex;
    // The thread is noted in the entry itself, so the one comparison at the end checks the order,
    // the number of calls and the thread together.
    const auto note = [&](const char *what) {
        std::lock_guard lock(orderMutex);
        order.push_back(std::string(what) + (dispatch::isMainThread() ? " on main" : ""));
    };
    library.performChanges([&](PhotoLibrary::Changes &) { note("block"); },
                           [&](bool success, const std::string &) {
                               EXPECT_TRUE(success);
                               note("completion");
                           });
    library.waitUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"block", "completion"}));
}

TEST_F(PhotoLibraryTest, WithoutAccessTheBlockDoesNotRunAndTheChangeFails)
{
    for (Status status : {Status::notDetermined, Status::restricted, Status::denied}) {
        library.setAuthorizationStatus(status);
        bool ran = false;
        // The message must come with the failure, so that a caller can tell the user why nothing
        // was saved.
        std::string error;
        EXPECT_FALSE(change([&](PhotoLibrary::Changes &) { ran = true; }, &error));
        EXPECT_FALSE(ran);
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(PhotoLibraryTest, PhotographGoesAsJpegIntoTheUsersPicturesFolderUnderAStableIdentifier)
{
    library.setAuthorizationStatus(Status::authorized);
    const std::string identifier = createPhoto();
    ASSERT_FALSE(identifier.empty());

    // A second library object does the lookup, so the identifier has to be resolved from the
    // stored index and not from the members of the object that created it.
    const std::vector<PhotoLibrary::Asset> assets = PhotoLibrary().fetchAssets({identifier});
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].localIdentifier, identifier);
    EXPECT_EQ(assets[0].mediaType, PhotoLibrary::MediaType::image);
    EXPECT_EQ(fs::path(assets[0].path).parent_path(), fs::path(home.picturesDir()) / "Nocterra");
    EXPECT_EQ(fs::path(assets[0].path).extension(), ".jpeg");
    const cv::Mat stored = cv::imread(assets[0].path);
    EXPECT_EQ(stored.size(), cv::Size(64, 48));
    EXPECT_EQ(sample::readFile(assets[0].path), sample::readFile(home.scratch() + "/photo.jpeg"))
        << "a copy of the file's bytes, not a new encoding";
}

TEST_F(PhotoLibraryTest, VideoIsCopiedIntoTheUsersVideosFolderAndTheSourceStays)
{
    library.setAuthorizationStatus(Status::authorized);
    const std::string source = home.scratch() + "/movie.MOV";
    // Five bytes that are no movie: the library has to copy them as they are, without decoding
    // them.
    ASSERT_TRUE(sample::writeFile(source, {1, 2, 3, 4, 5}));
    std::optional<std::string> identifier;
    // Starts with a value, so that finding it empty afterwards proves the call returned nothing,
    // not merely that it was never made.
    std::optional<std::string> missing = "unset";
    ASSERT_TRUE(change([&](PhotoLibrary::Changes &changes) {
        identifier = changes.createAssetFromVideo(source);
        // A source that does not exist gives no identifier but does not fail the change, and the
        // video created just before it in the same block is kept.
        missing = changes.createAssetFromVideo(home.scratch() + "/nothing-here.mov");
    }));
    ASSERT_TRUE(identifier);
    EXPECT_FALSE(missing);

    const std::vector<PhotoLibrary::Asset> assets = library.fetchAssets({*identifier});
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].mediaType, PhotoLibrary::MediaType::video);
    EXPECT_EQ(fs::path(assets[0].path).parent_path(), fs::path(home.videosDir()) / "Nocterra");
    // The extension is stored in lower case: movie.MOV becomes a .mov file.
    EXPECT_EQ(fs::path(assets[0].path).extension(), ".mov");
    EXPECT_EQ(sample::readFile(assets[0].path), sample::readFile(source));
    EXPECT_TRUE(fs::exists(source));
}

TEST_F(PhotoLibraryTest, NeverOverwritesTheUsersFilesInTheLibraryFolder)
{
    library.setAuthorizationStatus(Status::authorized);
    // Files under every name the library could choose within the next seconds.
    const fs::path folder = fs::path(home.picturesDir()) / "Nocterra";
    fs::create_directories(folder);
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<fs::path> usersFiles;
    for (int second = 0; second < 3; ++second) {
        // Six files in all, three seconds by two endings. For 14:00:00 on 2 January 2027 they
        // would be nocterra-20270102-140000.jpeg and nocterra-20270102-140000-2.jpeg, so the
        // library has to go past its numbered name as well.
        const std::string stem =
            "nocterra-" + now.addSecs(second).toString("yyyyMMdd-HHmmss").toStdString();
        for (const char *suffix : {"", "-2"}) {
            usersFiles.push_back(folder / (stem + suffix + ".jpeg"));
            ASSERT_TRUE(sample::writeFile(usersFiles.back(), {'m', 'i', 'n', 'e'}));
        }
    }
    const std::string identifier = createPhoto();
    const std::vector<PhotoLibrary::Asset> assets = library.fetchAssets({identifier});
    ASSERT_EQ(assets.size(), 1u);
    for (const fs::path &file : usersFiles) {
        EXPECT_NE(fs::path(assets[0].path), file);
        // Comparing the contents also catches a file that was replaced under its old name, which a
        // check for existence would miss.
        EXPECT_EQ(sample::readFile(file), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
    }
}

TEST_F(PhotoLibraryTest, FetchSkipsUnknownIdentifiersVanishedFilesAndEntriesLeadingOutside)
{
    library.setAuthorizationStatus(Status::authorized);
    const std::string kept = createPhoto();
    const std::string vanished = createPhoto();
    // Removed directly on disk, not through deleteAssets, as a user would do in a file manager.
    fs::remove(library.fetchAssets({vanished}).at(0).path);
    // An index entry that would lead out of the library folder, and the file it points at.
    const std::string outside = home.picturesDir() + "/secret.jpeg";
    // The file must really exist; otherwise the entry would be skipped as vanished and the check
    // for leading outside would not be exercised.
    ASSERT_TRUE(sample::writeFile(outside, {1}));
    // The name is taken relative to the library folder, so from Pictures/Nocterra it leads to
    // Pictures/secret.jpeg.
    QSettings(QString::fromStdString(PhotoLibrary::stateFilePath()), QSettings::IniFormat)
        .setValue("assets/EVIL", "image:../secret.jpeg");

    const std::vector<PhotoLibrary::Asset> assets =
        library.fetchAssets({"UNKNOWN", vanished, kept, "EVIL", "assets/../x", ""});
    // Identifiers that cannot be resolved are left out of the result without a placeholder, so its
    // length may be less than that of the request.
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].localIdentifier, kept);

    // A deletion that names the bad entry leaves the outside file alone.
    library.setConfirmDeletionHook([](std::size_t) { return true; });
    EXPECT_TRUE(change([&](PhotoLibrary::Changes &changes) {
        // The asset is put together by hand, with the outside path in it as well, so neither the
        // index entry nor the path given by the caller may lead to a deletion. The change still
        // counts as a success.
        changes.deleteAssets({{"EVIL", PhotoLibrary::MediaType::image, outside}});
    }));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(PhotoLibraryTest, DeletionAsksTheUserAndRemovesTheFilesOnlyWhenConfirmed)
{
    library.setAuthorizationStatus(Status::authorized);
    struct Case {
        const char *why;
        std::optional<bool> confirm; // none: no hook installed
        bool removed;
    };
    // Without a hook the deletion is treated as refused, so files are not removed just because
    // nobody could be asked.
    for (const Case &c :
         {Case{"the user refuses", false, false}, Case{"no one can confirm", std::nullopt, false},
          Case{"the user confirms", true, true}}) {
        SCOPED_TRACE(c.why);
        // A new photograph for each case, since a confirmed deletion leaves nothing for a later
        // one to use.
        const std::string identifier = createPhoto();
        const std::string path = library.fetchAssets({identifier}).at(0).path;
        std::atomic<int> asked{0};
        std::atomic<bool> askedOnMain{false};
        if (c.confirm)
            library.setConfirmDeletionHook([&, answer = *c.confirm](std::size_t count) {
                // The hook is given the number of assets about to be deleted, here the single one
                // fetched in the block.
                EXPECT_EQ(count, 1u);
                askedOnMain = dispatch::isMainThread();
                ++asked;
                return answer;
            });
        else
            library.setConfirmDeletionHook({});

        std::string error;
        EXPECT_EQ(change(
                      [&](PhotoLibrary::Changes &changes) {
                          // The assets are looked up inside the running block, so fetchAssets has
                          // to work while a change is in progress.
                          changes.deleteAssets(library.fetchAssets({identifier}));
                      },
                      &error),
                  c.removed);
        EXPECT_EQ(asked, c.confirm ? 1 : 0);
        EXPECT_FALSE(askedOnMain);
        EXPECT_EQ(fs::exists(path), !c.removed);
        // A refusal must keep the index entry along with the file, and a confirmed deletion must
        // make both unavailable.
        EXPECT_EQ(library.fetchAssets({identifier}).size(), c.removed ? 0u : 1u);
        // The message is empty exactly when the change succeeded, so a refusal by the user is
        // reported like other failures.
        EXPECT_EQ(error.empty(), c.removed);
    }
}

TEST_F(PhotoLibraryTest, DeletingNothingNeedsNoConfirmationAndSucceeds)
{
    library.setAuthorizationStatus(Status::authorized);
    std::atomic<int> asked{0};
    // The hook would refuse, so a question asked by mistake shows up twice: in the counter and as
    // a failed change.
    library.setConfirmDeletionHook([&](std::size_t) {
        ++asked;
        return false;
    });
    EXPECT_TRUE(change([&](PhotoLibrary::Changes &changes) {
        // An unknown identifier fetches an empty list, and that is what deleteAssets receives
        // here.
        changes.deleteAssets(library.fetchAssets({"UNKNOWN"}));
    }));
    EXPECT_EQ(asked, 0);
}

} // namespace
