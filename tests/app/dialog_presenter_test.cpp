/*
 * Exercises DialogPresenter from both sides: a worker thread blocks in ask() until the test, on
 * the main thread, answers, and the main thread asks with a callback instead of waiting. The tests
 * check that dialogs queue in order and that closing or destroying the presenter releases whoever
 * waits. The last two connect it to a PhotoLibrary through installHooks(), so that the library's
 * own questions appear as dialogs. Each test builds its own presenter and waits for a dialog to
 * show before answering it.
 */
#include "app/dialog_presenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

#include <opencv2/core.hpp>

#include "mediaio/image_file.h"
#include "mediaio/photo_library.h"
#include "support/event_loop.h"
#include "support/sample_media.h"
#include "support/temp_home.h"

namespace {

using Dialog = DialogPresenter::Dialog;

// Answers are indexes into the button list, so 0 is "No" and 1 is "Yes" in the tests below.
const Dialog kQuestion{"Keep it?", "A question from another thread.", {"No", "Yes"}};

// Asks `dialog` on a thread of its own; the answer arrives in the future.
std::future<std::optional<int>> askOnAThread(DialogPresenter &presenter,
                                             const Dialog &dialog = kQuestion)
{
    // std::launch::async forces a real thread; a deferred call would run ask() on the main thread
    // inside get(), where it gives no answer. The dialog is copied into the lambda, but the
    // presenter is held by reference and must live until ask() is released. The future's
    // destructor also waits for ask() to return.
    return std::async(std::launch::async, [&presenter, dialog] { return presenter.ask(dialog); });
}

bool ready(const std::future<std::optional<int>> &answer)
{
    // A wait of zero seconds only polls, so the main thread is not held up.
    return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TEST(DialogPresenterTest, QuestionFromAnotherThreadWaitsForTheButtonPressed)
{
    DialogPresenter presenter;
    auto answer = askOnAThread(presenter);

    ASSERT_TRUE(waitUntil([&] { return presenter.isShown(); }));
    EXPECT_EQ(presenter.title(), "Keep it?");
    EXPECT_EQ(presenter.message(), "A question from another thread.");
    EXPECT_EQ(presenter.buttons(), (QStringList{"No", "Yes"}));
    // Gives work already queued for the main thread its chance to run, so an answer sent too early
    // would be caught by the next check.
    drainMainQueue();
    EXPECT_FALSE(ready(answer)) << "the asking thread waits for the user";

    presenter.answer(1);
    // get() blocks the main thread, so the answer given just before has to release the asking
    // thread without any further help from the main thread.
    EXPECT_EQ(answer.get(), 1);
    EXPECT_FALSE(presenter.isShown());
}

TEST(DialogPresenterTest, DismissedWithoutAChoiceAnswersNone)
{
    DialogPresenter presenter;
    auto answer = askOnAThread(presenter);
    ASSERT_TRUE(waitUntil([&] { return presenter.isShown(); }));
    // -1 is no button's index; the asker receives an empty optional, not the number -1.
    presenter.answer(-1);
    EXPECT_EQ(answer.get(), std::nullopt);
}

TEST(DialogPresenterTest, DialogsComeOneAtATimeInTheOrderAsked)
{
    DialogPresenter presenter;
    // Presented before the asking thread starts, which fixes the order of the two dialogs.
    presenter.present({"", "The video engine is busy.", {}, "cannot open video writer: busy"});
    auto answer = askOnAThread(presenter);
    ASSERT_TRUE(waitUntil([&] { return presenter.buttons().size() == 1; }));

    // The alert first, with the one button that dismisses it.
    EXPECT_EQ(presenter.message(), "The video engine is busy.");
    // The alert was given an empty button list; the presenter supplies "OK" itself.
    EXPECT_EQ(presenter.buttons(), QStringList{"OK"});
    presenter.answer(0);
    // The thread may not have asked yet when the alert goes, so the test waits for the title
    // whether the question was already queued or is still to come.
    ASSERT_TRUE(waitUntil([&] { return presenter.title() == "Keep it?"; }));
    presenter.answer(0);
    EXPECT_EQ(answer.get(), 0);
    EXPECT_FALSE(presenter.isShown());
}

// The app quits while the photo library's thread waits for an answer: the wait ends with no
// answer, and later questions get none at once, instead of blocking the library for good.
TEST(DialogPresenterTest, ClosingEndsTheWaitsWithNoAnswer)
{
    DialogPresenter presenter;
    auto waiting = askOnAThread(presenter);
    ASSERT_TRUE(waitUntil([&] { return presenter.isShown(); }));

    presenter.close();

    EXPECT_EQ(waiting.get(), std::nullopt);
    EXPECT_FALSE(presenter.isShown());
    // Closing is lasting: nobody answers this second question, so get() returns only because ask()
    // gives up by itself.
    EXPECT_EQ(askOnAThread(presenter).get(), std::nullopt);
}

TEST(DialogPresenterTest, PresenterGoingWhileAThreadWaitsLeavesItWithNoAnswer)
{
    // Held by pointer so that the test can destroy it at a chosen moment, while the thread is
    // still inside ask().
    auto presenter = std::make_unique<DialogPresenter>();
    DialogPresenter *raw = presenter.get();
    auto waiting = askOnAThread(*raw);
    ASSERT_TRUE(waitUntil([&] { return raw->isShown(); }));

    presenter.reset();

    EXPECT_EQ(waiting.get(), std::nullopt);
}

TEST(DialogPresenterTest, MainThreadCannotWaitForItsOwnAnswer)
{
    DialogPresenter presenter;
    // Waiting here would block the very thread that has to deliver the answer, so ask() returns at
    // once and shows nothing.
    EXPECT_EQ(presenter.ask(kQuestion), std::nullopt);
    EXPECT_FALSE(presenter.isShown());
}

// A screen asks on the main thread without waiting: its answer comes as the user answers (the
// button, or none when dismissed), after the dialogs already shown, and none when the app
// closes first.
TEST(DialogPresenterTest, ScreensQuestionsAreAnsweredByCallInTurn)
{
    struct Row {
        const char *what;
        int press; // -1: dismissed; -2: the presenter closes instead
        std::optional<int> answer;
    };
    const Row rows[] = {
        {"delete pressed", 1, 1},
        {"cancel pressed", 0, 0},
        {"dismissed", -1, std::nullopt},
        {"closed", -2, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        DialogPresenter presenter;
        presenter.present({"", "An alert first.", {}, ""});
        int calls = 0;
        // 42 matches no row's answer. Starting from an empty optional would let the "dismissed"
        // and "closed" rows pass even if the callback stored nothing.
        std::optional<int> answer = 42;
        AlertPresenter &asker = presenter; // as screens hold it
        asker.ask({"Delete 3 items?", "They go to the trash.", {"Cancel", "Delete"}, ""},
                  [&](std::optional<int> button) {
                      ++calls;
                      answer = button;
                  });
        EXPECT_EQ(presenter.message(), "An alert first.");
        // Dismisses the alert. The question was asked on this same thread and is already queued,
        // so its title is checked at once, without waitUntil.
        presenter.answer(0);
        ASSERT_EQ(presenter.title(), "Delete 3 items?");
        EXPECT_EQ(presenter.buttons(), (QStringList{"Cancel", "Delete"}));
        EXPECT_EQ(calls, 0) << "no answer before the user's";
        if (row.press == -2)
            presenter.close();
        else
            presenter.answer(row.press);
        // The callback must have run exactly once by the time answer() or close() returns, as
        // nothing is waited for in between.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(answer, row.answer);
        EXPECT_FALSE(presenter.isShown());
    }
}

// The library asks for access on its service thread; the user's "Allow" grants it.
TEST(DialogPresenterTest, LibraryAsksForAccessThroughTheDialog)
{
    TempHome home;
    PhotoLibrary library;
    DialogPresenter presenter;
    presenter.installHooks(library);
    // Atomic because the reply may be written on another thread than the one that reads it.
    std::atomic<int> status{-1};

    library.requestAuthorization(
        [&](PhotoLibrary::AuthorizationStatus answer) { status = int(answer); });

    // The library's thread is held by the question until it is answered, so waitUntilIdle() must
    // come after answer(); called earlier, it would keep the main thread from ever answering.
    ASSERT_TRUE(waitUntil([&] { return presenter.isShown(); }));
    EXPECT_EQ(presenter.title(), DialogPresenter::accessDialog().title);
    EXPECT_EQ(presenter.buttons().last(), "Allow");
    presenter.answer(1);
    library.waitUntilIdle();
    EXPECT_EQ(status, int(PhotoLibrary::AuthorizationStatus::authorized));
    EXPECT_EQ(library.authorizationStatus(), PhotoLibrary::AuthorizationStatus::authorized);
}

// The user refuses to delete the copies: the library's change fails and the copy stays.
TEST(DialogPresenterTest, LibraryDeletesOnlyWhatTheUserConfirms)
{
    TempHome home;
    PhotoLibrary library;
    // Access is granted directly, so the deletion is the only question this test meets.
    library.setAuthorizationStatus(PhotoLibrary::AuthorizationStatus::authorized);
    DialogPresenter presenter;
    presenter.installHooks(library);
    std::string identifier;
    const std::string photo = home.scratch() + "/grey.jpeg";
    ASSERT_TRUE(sample::writeFile(
        photo, *jpegData(Image(cv::Mat(8, 8, CV_8UC4, cv::Scalar::all(90))), 1.0)));
    library.performChanges(
        [&](PhotoLibrary::Changes &changes) {
            identifier = changes.createAssetFromImageFile(photo).value_or("");
        },
        [](bool, const std::string &) {});
    // The change runs asynchronously and fills in the identifier, which may be read only after
    // this wait. No dialog is answered before it, so adding a photo must not ask anything.
    library.waitUntilIdle();
    const std::vector<PhotoLibrary::Asset> assets = library.fetchAssets({identifier});
    ASSERT_EQ(assets.size(), 1u);

    // Stays -1 until the completion runs, then holds 0 or 1, so the check for 0 below tells a
    // reported failure from a completion that never came.
    std::atomic<int> deleted{-1};
    // The assets are captured by reference and must outlive the change; the waitUntilIdle() after
    // the answer sees to that.
    library.performChanges([&](PhotoLibrary::Changes &changes) { changes.deleteAssets(assets); },
                           [&](bool success, const std::string &) { deleted = success; });
    ASSERT_TRUE(waitUntil([&] { return presenter.isShown(); }));
    EXPECT_EQ(presenter.title(), "Delete this item?");
    presenter.answer(0); // Cancel
    library.waitUntilIdle();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(library.fetchAssets({identifier}).size(), 1u);
}

} // namespace
