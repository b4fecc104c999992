#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "gallery_fixture.h"
#include "ui/screen_entries.h"

namespace fs = std::filesystem;

namespace {

// A screen standing for the editor: it is pushed by the edit button and records what its entry
// got.
class EditorStandIn : public Screen, public EditorEntry {
    Q_OBJECT
    Q_INTERFACES(EditorEntry)

public:
    EditorStandIn() : Screen(QStringLiteral("EditVC")) {}
    void enterEditor(const QUrl &url) override { imageUrl = url; }
    QUrl imageUrl;
};

// A store whose listing waits until the test opens it. A listing on the main thread does not
// wait (the test would hang): it is counted.
class HeldStore : public FileController {
public:
    using FileController::FileController;
    ~HeldStore() override
    {
        open();
        QThreadPool::globalInstance()->waitForDone(); // no listing still reads this store
    }

    // Runs on a pool thread, or on the main thread when a screen lists there (the fault).
    std::vector<std::string> allMediaFiles() const override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            ++mainThreadListings;
        } else {
            std::unique_lock lock(mutex);
            opened.wait(lock, [this] { return isOpen; });
        }
        return FileController::allMediaFiles();
    }
    void open()
    {
        std::lock_guard lock(mutex);
        isOpen = true;
        opened.notify_all();
    }

    mutable std::atomic<int> mainThreadListings = 0;

private:
    mutable std::mutex mutex; // guards isOpen
    mutable std::condition_variable opened;
    bool isOpen = false;
};

class PreviewViewControllerTest : public GalleryTest {
protected:
    static constexpr double kWidth = 100;
    static constexpr double kHeight = 200;

    // Pushes the preview as the gallery does: with `items`, at `index`.
    PreviewViewController &showFromGallery(std::vector<GalleryItem> items, int index)
    {
        preview = qobject_cast<PreviewViewController *>(
            navigation.instantiate(PreviewViewController::kIdentifier));
        preview->setGalleryItems(std::move(items));
        preview->setCurrentIndex(index);
        preview->setIsFromgallery(true);
        preview->setViewSize(QSizeF(kWidth, kHeight));
        navigation.push(preview);
        return *preview;
    }

    // The user's scroll comes to rest on `page`.
    void scrollTo(int page) { preview->scrollView()->scrollDidEnd(QPointF(kWidth * page, 0)); }

    // Deletes the current item, confirming the question.
    void deleteCurrent()
    {
        preview->deleteAction();
        ASSERT_TRUE(user.answer(kDelete));
    }

    std::vector<GalleryItem> storeItems() const { return makeGalleryItems(files.allMediaFiles()); }

    PreviewViewController *preview = nullptr; // owned by the stack
};

} // namespace

TEST_F(PreviewViewControllerTest, TwelveItemsAtIndexTwoReadThreeOfTwelveWithThePagerOnThatPage)
{
    keepPhotos(12);
    showFromGallery(storeItems(), 2);
    EXPECT_EQ(preview->titleLabel()->text(), "3 of 12");
    EXPECT_EQ(preview->previewItems().size(), 12u);
    EXPECT_EQ(preview->scrollView()->subviews().size(), 12);
    EXPECT_EQ(preview->scrollView()->contentSize().width(), 12 * kWidth);
    EXPECT_EQ(preview->scrollView()->contentOffset(), QPointF(2 * kWidth, 0));
}

// Deleting shows the page before the deleted one (the first stays first); deleting the last
// item leaves the screen.
TEST_F(PreviewViewControllerTest, DeletingShowsThePreviousPageAndLeavesAfterTheLast)
{
    struct Row {
        int count;
        int index;
        int shownIndex;   // after the deletion
        QString title;    // after the deletion; empty: the screen left
        int shownOldIndex; // which of the original items is shown then
    };
    const Row rows[] = {
        {10, 4, 3, "4 of 9", 3},
        {10, 0, 0, "1 of 9", 1},
        {3, 2, 1, "2 of 2", 1},
        {1, 0, 0, "", -1},
    };
    for (const Row &row : rows) {
        for (const std::string &path : files.allMediaFiles())
            fs::remove(path);
        const std::vector<std::string> paths = keepPhotos(row.count);
        showFromGallery(storeItems(), row.index);
        deleteCurrent();
        EXPECT_FALSE(fs::exists(paths[std::size_t(row.index)]));
        if (row.title.isEmpty()) {
            EXPECT_EQ(navigation.identifiers(), QStringList({"root"})) << row.count;
            continue;
        }
        EXPECT_EQ(preview->currentIndex(), row.shownIndex);
        EXPECT_EQ(preview->titleLabel()->text(), row.title);
        EXPECT_EQ(preview->galleryItems()[std::size_t(row.shownIndex)].urlString,
                  paths[std::size_t(row.shownOldIndex)]);
        EXPECT_EQ(preview->scrollView()->contentOffset(), QPointF(kWidth * row.shownIndex, 0));
        EXPECT_EQ(preview->scrollView()->subviews().size(), row.count - 1);
        preview->backAction();
    }
}

TEST_F(PreviewViewControllerTest, ADeletionReportedFailedChangesNothing)
{
    const std::vector<std::string> paths = keepPhotos(3);
    showFromGallery(storeItems(), 1);
    fs::remove(paths[1]);
    deleteCurrent();
    EXPECT_EQ(preview->titleLabel()->text(), "2 of 3");
    EXPECT_EQ(preview->galleryItems().size(), 3u);
}

// Delete asks first; Cancel keeps the page. After Delete the notice's Undo brings the item back
// and shows it where it was.
TEST_F(PreviewViewControllerTest, DeleteAsksFirstAndUndoShowsTheItemAgain)
{
    const std::vector<std::string> paths = keepPhotos(4);
    showFromGallery(storeItems(), 2);
    preview->deleteAction();
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].title, "Delete this item?");
    ASSERT_TRUE(user.answer(kCancel));
    EXPECT_TRUE(fs::exists(paths[2]));
    EXPECT_EQ(preview->titleLabel()->text(), "3 of 4");
    EXPECT_FALSE(preview->deleter()->isShown());

    deleteCurrent();
    EXPECT_FALSE(fs::exists(paths[2]));
    EXPECT_EQ(preview->titleLabel()->text(), "2 of 3");
    ASSERT_TRUE(preview->deleter()->canUndo());
    preview->deleter()->undoAction();
    EXPECT_TRUE(fs::exists(paths[2]));
    ASSERT_TRUE(waitUntil([&] { return !preview->isListing(); })) << "read again off the GUI";
    EXPECT_EQ(preview->titleLabel()->text(), "3 of 4");
    EXPECT_EQ(preview->galleryItems()[2].urlString, paths[2]);
    EXPECT_EQ(preview->scrollView()->contentOffset(), QPointF(2 * kWidth, 0));
    EXPECT_EQ(preview->previewItems().size(), 4u);
}

TEST_F(PreviewViewControllerTest, PagingToAVideoHidesTheEditButtonAndBackShowsIt)
{
    keepVideo();
    keepPhoto();
    showFromGallery(storeItems(), 0);
    EXPECT_FALSE(preview->editButton()->isHidden());
    scrollTo(1);
    EXPECT_EQ(preview->currentIndex(), 1);
    EXPECT_EQ(preview->titleLabel()->text(), "2 of 2");
    EXPECT_TRUE(preview->editButton()->isHidden());
    scrollTo(0);
    EXPECT_FALSE(preview->editButton()->isHidden());
}

TEST_F(PreviewViewControllerTest, OpenedFromTheCameraScreenItPutsAGalleryBelowItself)
{
    keepPhotos(2);
    keepVideo();
    preview = qobject_cast<PreviewViewController *>(
        navigation.instantiate(PreviewViewController::kIdentifier));
    preview->setViewSize(QSizeF(kWidth, kHeight));
    navigation.push(preview);
    EXPECT_EQ(navigation.identifiers(), QStringList({"root", "gallery", "preview"}));
    ASSERT_TRUE(waitUntil([&] { return !preview->isListing(); }));
    EXPECT_EQ(preview->galleryItems(), storeItems());
    EXPECT_EQ(preview->titleLabel()->text(), "1 of 3");
    EXPECT_TRUE(preview->editButton()->isHidden()) << "the newest item is the video";
    preview->backAction();
    EXPECT_EQ(navigation.identifiers(), QStringList({"root", "gallery"}));
}

TEST_F(PreviewViewControllerTest, ReturningFromTheEditorShowsTheNewestOfTheItemsReadAgain)
{
    navigation.registerScreen(QStringLiteral("EditVC"), [] { return new EditorStandIn; }, QUrl());
    const std::vector<std::string> paths = keepPhotos(3);
    showFromGallery(storeItems(), 2);
    preview->editAction();
    auto *editor = qobject_cast<EditorStandIn *>(navigation.topScreen());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->imageUrl, QUrl::fromLocalFile(QString::fromStdString(paths[2])));

    const std::string video = keepVideo(); // what the editor saved, say
    shared_values::setPreviewNeedsReload(true);
    navigation.pop();
    EXPECT_FALSE(shared_values::previewNeedsReload());
    ASSERT_TRUE(waitUntil([&] { return !preview->isListing(); })) << "read again off the GUI";
    EXPECT_EQ(preview->currentIndex(), 0);
    EXPECT_EQ(preview->titleLabel()->text(), "1 of 4");
    EXPECT_EQ(preview->galleryItems().front().urlString, video);
    EXPECT_TRUE(preview->editButton()->isHidden());
    EXPECT_EQ(preview->scrollView()->contentOffset(), QPointF(0, 0));
}

// A damaged photograph's page says it cannot be shown and offers delete but no edit; a damaged
// video's says it cannot be played and offers no play control. Sound items say nothing.
TEST_F(PreviewViewControllerTest, DamagedItemsSaySoAndOfferNoEditOrPlay)
{
    struct Row {
        const char *what;
        std::string extension; // of a damaged file; empty: a sound photo or video
        bool video;
        QString says;
    };
    const Row rows[] = {
        {"sound photo", "", false, ""},
        {"sound video", "", true, ""},
        {"damaged photo", "jpeg", false, "This photo cannot be shown"},
        {"damaged video", "m4v", true, "This video cannot be played"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        for (const std::string &path : files.allMediaFiles())
            fs::remove(path);
        if (row.extension.empty()) {
            row.video ? keepVideo() : keepPhoto();
        } else {
            fs::create_directories(home.mediaFolder());
            std::ofstream(home.mediaFolder() + "/1800000000.0." + row.extension)
                << "not a picture, not a movie";
        }
        showFromGallery(storeItems(), 0);
        PreviewView &page = *preview->previewItems()[0];
        ASSERT_TRUE(waitUntil([&] { return !page.loadingView()->isAnimating(); }));
        const bool damaged = !row.extension.empty();
        EXPECT_EQ(page.isDamaged(), damaged);
        EXPECT_EQ(page.damageText(), row.says);
        EXPECT_EQ(preview->editButton()->isHidden(), damaged || row.video);
        EXPECT_EQ(preview->shareButton()->isHidden(), damaged && !row.video)
            << "a damaged video's file can still be shared, a damaged photo has no picture";
        EXPECT_EQ(page.playImageView()->isHidden(), damaged || !row.video);
        page.playAction();
        EXPECT_EQ(preview->player()->isPresented(), row.video && !damaged);
        preview->player()->dismiss();
        preview->deleteAction();
        EXPECT_TRUE(user.answer(kDelete)) << "delete is offered";
        EXPECT_TRUE(files.allMediaFiles().empty());
    }
}

// Only the page on the screen and its neighbours hold a picture, fitted to the page's pixels;
// paging on lets the others go.
TEST_F(PreviewViewControllerTest, OnlyThePagesOnAndNextToTheScreenHoldAPicture)
{
    for (int i = 0; i < 8; ++i)
        keepPhoto(cv::Scalar(20 * i, 60, 30), {800, 600});
    showFromGallery(storeItems(), 4);
    const auto holding = [&] {
        std::vector<int> pages;
        for (int i = 0; i < 8; ++i)
            if (preview->previewItems()[std::size_t(i)]->hasImage())
                pages.push_back(i);
        return pages;
    };
    ASSERT_TRUE(waitUntil([&] { return holding() == std::vector<int>({3, 4, 5}); }));
    // 800 x 600 fitted into 100 x 200 (or turned, 200 x 100) needs at least 150 rows: 1/4.
    EXPECT_EQ(preview->previewItems()[4]->imageView()->image().size(), cv::Size(200, 150));
    scrollTo(6);
    EXPECT_TRUE(waitUntil([&] { return holding() == std::vector<int>({5, 6, 7}); }));
}

TEST_F(PreviewViewControllerTest, APageWhoseFileCannotBeReadShowsNoPictureAndStopsItsSpinner)
{
    keepPhoto();
    const std::string broken = keepPhoto();
    std::ofstream(broken, std::ios::trunc) << "not a picture";
    showFromGallery(storeItems(), 0);
    const PreviewView &page = *preview->previewItems()[0];
    ASSERT_TRUE(waitUntil([&] { return !page.loadingView()->isAnimating(); }));
    EXPECT_FALSE(page.hasImage());
    EXPECT_TRUE(waitUntil([&] { return preview->previewItems()[1]->hasImage(); }));
}

// The play control of a video page presents the player, which plays once shown and closes itself
// at the video's end; on a photograph's page it does nothing.
TEST_F(PreviewViewControllerTest, PlayingAVideoPresentsThePlayerWhichClosesAtTheEnd)
{
    const std::string video = keepVideo();
    keepPhoto();
    showFromGallery(storeItems(), 0);
    PlayerViewController &player = *preview->player();
    preview->previewItems()[0]->playAction();
    EXPECT_FALSE(player.isPresented()) << "a photograph";

    scrollTo(1);
    preview->previewItems()[1]->playAction();
    EXPECT_TRUE(player.isPresented());
    EXPECT_EQ(player.source(), QUrl::fromLocalFile(QString::fromStdString(video)));
    EXPECT_FALSE(player.isPlaying()) << "not before the player is shown";
    player.presentationFinished();
    EXPECT_TRUE(player.isPlaying());
    player.playedToEnd();
    EXPECT_FALSE(player.isPresented());
    EXPECT_EQ(navigation.identifiers(), QStringList({"root", "preview"}));
}

// Share offers a video's file at once, a photograph once its page shows the picture.
TEST_F(PreviewViewControllerTest, ShareOffersTheVideoOrThePhotographShown)
{
    keepVideo();
    keepPhoto();
    showFromGallery(storeItems(), 0);
    ShareSheet &sheet = *preview->shareSheet();
    if (!preview->previewItems()[0]->hasImage()) {
        preview->shareAction();
        EXPECT_FALSE(sheet.isPresented()) << "the photograph's picture is not in yet";
    }
    ASSERT_TRUE(waitUntil([&] { return preview->previewItems()[0]->hasImage(); }));
    preview->shareAction();
    EXPECT_TRUE(sheet.isPresented());
    EXPECT_TRUE(sheet.title().startsWith("Photo, ")) << sheet.title().toStdString();
    EXPECT_FALSE(sheet.isVideo());
    sheet.dismiss();

    scrollTo(1);
    preview->shareAction();
    EXPECT_TRUE(sheet.isPresented());
    EXPECT_TRUE(sheet.isVideo());
    EXPECT_TRUE(sheet.title().startsWith("Video, ")) << sheet.title().toStdString();
}

#include "preview_view_controller_test.moc"

// A screen reader names each page after its item and its place, and the places follow a
// deletion.
TEST_F(PreviewViewControllerTest, PagesAreNamedByTheirItemAndPlace)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    const QDateTime kept(QDate(2027, 1, 2), QTime(21, 4, 10));
    clock = double(kept.toSecsSinceEpoch()) - 1;
    keepPhotos(3); // at 21:04:10, :11 and :12
    keepVideo();   // at 21:04:13, the newest
    showFromGallery(storeItems(), 1);
    const auto names = [&] {
        std::vector<QString> all;
        for (const auto &page : preview->previewItems())
            all.push_back(page->accessibleName());
        return all;
    };
    EXPECT_EQ(names(), std::vector<QString>(
                           {"Video, 2 Jan 2027 21:04, 1 of 4", "Photo, 2 Jan 2027 21:04, 2 of 4",
                            "Photo, 2 Jan 2027 21:04, 3 of 4", "Photo, 2 Jan 2027 21:04, 4 of 4"}));
    deleteCurrent();
    EXPECT_EQ(names(), std::vector<QString>({"Video, 2 Jan 2027 21:04, 1 of 3",
                                             "Photo, 2 Jan 2027 21:04, 2 of 3",
                                             "Photo, 2 Jan 2027 21:04, 3 of 3"}));
    QLocale::setDefault(before);
}

// Opened from the camera screen's gallery button on the newest item as the button knows it, the
// preview shows that item's page at once, while the store is still being listed off the GUI
// thread (here held until the test lets it go); the listing then brings the other pages, the
// count and the places, around the page shown, which keeps its picture.
TEST_F(PreviewViewControllerTest, FromTheCameraScreenTheKnownPageShowsBeforeTheListingArrives)
{
    struct Row {
        const char *what;
        int known;        // the item the button knows (index into the kept ones); -1: none yet
        int pagesAtOnce;  // pages before the listing
        QString title;    // once listed
    };
    const Row rows[] = {
        {"the newest", 0, 1, "1 of 12"},
        {"not known yet: the newest once listed", -1, 0, "1 of 12"},
        {"an older one (a newer came meanwhile): shown where it is", 1, 1, "2 of 12"},
    };
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    const QDateTime kept(QDate(2027, 1, 2), QTime(21, 4, 10));
    clock = double(kept.toSecsSinceEpoch()) - 1;
    const std::vector<std::string> paths = keepPhotos(12);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        HeldStore held;
        auto *screen = new PreviewViewController({&held, &device, &loader, &user, &scheduler});
        preview = screen;
        screen->enterPreview(row.known < 0 ? std::nullopt
                                           : std::optional(paths[std::size_t(row.known)]));
        screen->setViewSize(QSizeF(kWidth, kHeight));
        navigation.push(screen);

        EXPECT_EQ(navigation.identifiers(), QStringList({"root", "gallery", "preview"}));
        EXPECT_TRUE(screen->isListing());
        ASSERT_EQ(int(screen->previewItems().size()), row.pagesAtOnce);
        EXPECT_EQ(screen->titleLabel()->text(), "") << "the count is not known yet";
        PreviewView *first = nullptr;
        if (row.pagesAtOnce > 0) {
            first = screen->previewItems()[0].get();
            EXPECT_EQ(first->galleryItem()->urlString, paths[std::size_t(row.known)]);
            EXPECT_EQ(first->accessibleName(), "Photo, 2 Jan 2027 21:04") << "no place yet";
            EXPECT_FALSE(screen->editButton()->isHidden());
            ASSERT_TRUE(waitUntil([&] { return first->hasImage(); }))
                << "the page's picture loads while the store is being listed";
            screen->deleteAction();
            EXPECT_FALSE(user.asking()) << "no deletion before the listing";
        }

        held.open();
        ASSERT_TRUE(waitUntil([&] { return !screen->isListing(); }));
        EXPECT_EQ(held.mainThreadListings, 0) << "the store was listed on the GUI thread";
        const int at = std::max(row.known, 0);
        EXPECT_EQ(screen->galleryItems(), storeItems());
        ASSERT_EQ(screen->previewItems().size(), 12u);
        EXPECT_EQ(screen->currentIndex(), at);
        EXPECT_EQ(screen->titleLabel()->text(), row.title);
        EXPECT_EQ(screen->scrollView()->contentOffset(), QPointF(kWidth * at, 0));
        EXPECT_EQ(screen->previewItems()[std::size_t(at)]->accessibleName(),
                  QString("Photo, 2 Jan 2027 21:04, %1").arg(row.title));
        if (first) {
            EXPECT_EQ(screen->previewItems()[std::size_t(at)].get(), first);
            EXPECT_TRUE(first->hasImage()) << "the page shown kept its picture";
        }

        scrollTo(at + 2);
        EXPECT_EQ(screen->titleLabel()->text(), QString("%1 of 12").arg(at + 3));
        screen->deleteAction();
        ASSERT_TRUE(user.answer(kCancel)) << "deleting is offered once listed";
        scrollTo(0);
        EXPECT_EQ(screen->titleLabel()->text(), "1 of 12");
        navigation.pop();
        navigation.pop();
    }
    QLocale::setDefault(before);
}
