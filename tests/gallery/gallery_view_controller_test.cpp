#include <QDateTime>
#include <QLocale>

#include <filesystem>
#include <fstream>

#include <opencv2/core.hpp>

#include "gallery_fixture.h"
#include "platform/user_defaults.h"
#include "ui/application_delegate.h"
#include "ui/shared_values.h"

namespace fs = std::filesystem;

namespace {

class GalleryViewControllerTest : public GalleryTest {
protected:
    // Pushes the gallery in a view `width` wide; it appears, loads its items and lays out.
    GalleryViewController &showGallery(double width = 320)
    {
        gallery = qobject_cast<GalleryViewController *>(
            navigation.instantiate(GalleryViewController::kIdentifier));
        gallery->setViewSize(QSizeF(width, 2 * width));
        navigation.push(gallery);
        EXPECT_TRUE(listed());
        showTiles();
        return *gallery;
    }

    // Waits until the gallery's listing of the store has come in.
    bool listed() const
    {
        return waitUntil([&] { return !gallery->isListing(); });
    }

    // Does what the interface's grid does after a reload: hands its tiles back and asks for one
    // per item.
    void showTiles()
    {
        for (GalleryCell *cell : tiles)
            gallery->didEndDisplaying(cell);
        tiles.clear();
        for (int row = 0; row < gallery->collectionView()->count(); ++row)
            tiles.push_back(gallery->cellForItem(row));
    }

    // The middle of the tile of `row`, in the grid's content.
    QPointF tileCentre(int row) const
    {
        return gallery->collectionView()->frameForItem(row).center();
    }

    bool tilesLoaded() const
    {
        return waitUntil([&] {
            for (GalleryCell *cell : tiles)
                if (cell->loadingView()->isAnimating())
                    return false;
            return true;
        });
    }

    // Rows whose tiles show a check mark.
    std::vector<int> checkMarks() const
    {
        std::vector<int> rows;
        for (int row = 0; row < int(tiles.size()); ++row)
            if (!tiles[std::size_t(row)]->checkedImageView()->isHidden())
                rows.push_back(row);
        return rows;
    }

    GalleryViewController *gallery = nullptr; // owned by the stack
    std::vector<GalleryCell *> tiles;         // the tiles "on the screen", by row
};

} // namespace

TEST_F(GalleryViewControllerTest, EmptyStoreShowsAnEmptyGridWhereTouchesDoNothing)
{
    showGallery();
    EXPECT_EQ(gallery->collectionView()->count(), 0);
    gallery->handleLongPress(QPointF(10, 10));
    gallery->handleTap(QPointF(10, 10));
    EXPECT_FALSE(gallery->isSelecting());
    EXPECT_TRUE(gallery->trashButton()->isHidden());
    EXPECT_EQ(navigation.identifiers(), QStringList({"root", "gallery"}));
}

TEST_F(GalleryViewControllerTest, A320WideGridHas77PointTilesFourToARow)
{
    keepPhotos(6);
    showGallery(320);
    const CollectionView &grid = *gallery->collectionView();
    EXPECT_EQ(grid.itemSize(), QSizeF(77, 77));
    EXPECT_EQ(grid.columns(), 4);
    // The spare 12 points go into the three gaps; rows are 3 apart.
    EXPECT_EQ(grid.frameForItem(3), QRectF(243, 0, 77, 77));
    EXPECT_EQ(grid.frameForItem(4), QRectF(0, 80, 77, 77));
    EXPECT_EQ(grid.indexAt(QPointF(79, 10)), -1) << "a gap between tiles";
    EXPECT_EQ(grid.indexAt(QPointF(300, 100)), -1) << "after the last item";
    EXPECT_EQ(grid.indexAt(QPointF(100, 100)), 5);
}

TEST_F(GalleryViewControllerTest, TilesShowTheItemsNewestFirstWithThePlaySymbolOnVideos)
{
    const std::string photo = keepPhoto();
    const std::string video = keepVideo();
    fs::path unreadable = keepPhoto();
    std::ofstream(unreadable, std::ios::trunc) << "not a picture";
    showGallery();

    ASSERT_EQ(gallery->galleryItems().size(), 3u);
    EXPECT_EQ(gallery->galleryItems()[1], (GalleryItem{video, GalleryItemType::video}));
    EXPECT_EQ(gallery->galleryItems()[2], (GalleryItem{photo, GalleryItemType::image}));
    ASSERT_TRUE(tilesLoaded());
    EXPECT_TRUE(tiles[0]->imageView()->image().isNull()) << "an unreadable file shows nothing";
    EXPECT_TRUE(tiles[0]->playImageView()->isHidden());
    EXPECT_FALSE(tiles[1]->imageView()->image().isNull());
    EXPECT_FALSE(tiles[1]->playImageView()->isHidden());
    EXPECT_FALSE(tiles[2]->imageView()->image().isNull());
    EXPECT_TRUE(tiles[2]->playImageView()->isHidden());
    // Decoded at the tile's size, not the photograph's.
    const cv::Size tile = tiles[2]->imageView()->image().size();
    EXPECT_LE(std::min(tile.width, tile.height), 77);
}

// A tile whose file cannot be shown is marked so, a damaged video without the play symbol; the
// mark goes when the tile is reused for a sound item.
TEST_F(GalleryViewControllerTest, DamagedItemsAreMarkedAsCannotBeShown)
{
    struct Row {
        const char *what;
        std::string extension; // of a damaged file; empty: a sound photo or video
        bool video;
    };
    const Row rows[] = {
        {"sound photo", "", false},
        {"sound video", "", true},
        {"damaged photo", "jpeg", false},
        {"damaged video", "m4v", true},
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
        showGallery();
        ASSERT_TRUE(tilesLoaded());
        const bool damaged = !row.extension.empty();
        EXPECT_EQ(tiles[0]->isDamaged(), damaged);
        EXPECT_EQ(tiles[0]->playImageView()->isHidden(), damaged || !row.video);
        if (damaged) {
            tiles[0]->prepareForReuse();
            EXPECT_FALSE(tiles[0]->isDamaged()) << "a reused tile starts unmarked";
        }
        gallery->backAction();
    }
}

TEST_F(GalleryViewControllerTest, ATileReusedForAnotherItemShowsOnlyTheNewItem)
{
    const std::string red = keepPhoto(cv::Scalar(0, 0, 255), {1600, 1200});
    const std::string blue = keepPhoto(cv::Scalar(255, 0, 0), {32, 24});
    GalleryCell cell(loader);
    // The large red photograph is still decoding when the tile is given the blue one.
    cell.configure(red, GalleryItemType::image, {77, 77});
    cell.prepareForReuse();
    cell.configure(blue, GalleryItemType::image, {77, 77});
    ASSERT_TRUE(waitUntil([&] { return !cell.loadingView()->isAnimating(); }));
    QThreadPool::globalInstance()->waitForDone();
    drainMainQueue();
    const cv::Scalar shown = cv::mean(cell.imageView()->image().pixels());
    EXPECT_GT(shown[0], 200) << "blue";
    EXPECT_LT(shown[2], 50) << "not red";
}

TEST_F(GalleryViewControllerTest, LongPressChecksATileOnceAndStartsTheSelection)
{
    keepPhotos(5);
    showGallery();
    gallery->handleLongPress(tileCentre(2));
    // Held again, or pressed on the tile already checked: nothing more.
    gallery->handleLongPress(tileCentre(2));
    gallery->handleLongPress(QPointF(79, 10)); // a gap
    EXPECT_TRUE(gallery->isSelecting());
    EXPECT_FALSE(gallery->trashButton()->isHidden());
    EXPECT_EQ(gallery->checkedIndexes(), std::vector<int>({2}));
    EXPECT_EQ(checkMarks(), std::vector<int>({2}));
}

TEST_F(GalleryViewControllerTest, UncheckingEveryCheckedTileReturnsToBrowsing)
{
    keepPhotos(5);
    showGallery();
    gallery->handleLongPress(tileCentre(0));
    gallery->handleTap(tileCentre(3));
    gallery->handleTap(tileCentre(1));
    EXPECT_EQ(gallery->checkedIndexes(), std::vector<int>({0, 3, 1}));
    EXPECT_EQ(checkMarks(), std::vector<int>({0, 1, 3}));
    gallery->handleTap(tileCentre(3));
    gallery->handleTap(tileCentre(0));
    EXPECT_TRUE(gallery->isSelecting());
    gallery->handleTap(tileCentre(1));
    EXPECT_FALSE(gallery->isSelecting());
    EXPECT_TRUE(gallery->trashButton()->isHidden());
    EXPECT_TRUE(checkMarks().empty());
    EXPECT_EQ(navigation.identifiers(), QStringList({"root", "gallery"})) << "no preview opened";
}

// A relayout (a rotation, a resized window) reloads the grid. The tiles come back with the check
// marks of the checked list, so the trash button deletes what the user sees checked.
TEST_F(GalleryViewControllerTest, ARelayoutKeepsTheCheckMarksAndTrashDeletesWhatIsShownChecked)
{
    const std::vector<std::string> paths = keepPhotos(6);
    showGallery(320);
    gallery->handleLongPress(tileCentre(1));
    gallery->handleTap(tileCentre(4));
    gallery->setViewSize(QSizeF(640, 360)); // turned
    showTiles();
    EXPECT_EQ(checkMarks(), std::vector<int>({1, 4}));
    EXPECT_EQ(gallery->checkedIndexes(), std::vector<int>({1, 4}));

    gallery->trashAction();
    ASSERT_TRUE(user.answer(kDelete));
    ASSERT_TRUE(listed());
    EXPECT_FALSE(gallery->isSelecting());
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(fs::exists(paths[i]), i != 1 && i != 4) << paths[i];
    EXPECT_EQ(gallery->galleryItems().size(), 4u);
    EXPECT_TRUE(gallery->checkedIndexes().empty());
    EXPECT_TRUE(gallery->trashButton()->isHidden());
}

// The trash button asks once, naming what goes, before anything goes: Cancel or a dismissed
// question keeps every item and the selection; Delete moves the checked items to the trash and
// ends the selection. The question mentions the library copies only where there are some.
TEST_F(GalleryViewControllerTest, DeleteAsksFirstOnceAndOnlyDeleteDeletes)
{
    struct Row {
        const char *what;
        int checked;
        bool libraryAccess;
        std::optional<int> answer;
        std::string title;
        std::string message;
    };
    const Row rows[] = {
        {"cancel keeps all", 3, true, kCancel, "Delete 3 items?",
         "Their copies in Pictures and Videos go too."},
        {"dismissed keeps all", 1, false, std::nullopt, "Delete this item?",
         "It goes to the trash."},
        {"delete, three with copies", 3, true, kDelete, "Delete 3 items?",
         "Their copies in Pictures and Videos go too."},
        {"delete, one with a copy", 1, true, kDelete, "Delete this item?",
         "Its copy in Pictures or Videos goes too."},
        {"delete, two without copies", 2, false, kDelete, "Delete 2 items?",
         "They go to the trash."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        for (const std::string &path : files.allMediaFiles())
            fs::remove(path);
        PhotoLibrary::shared().setAuthorizationStatus(
            row.libraryAccess ? PhotoLibrary::AuthorizationStatus::authorized
                              : PhotoLibrary::AuthorizationStatus::denied);
        const std::vector<std::string> paths = keepPhotos(4);
        PhotoLibrary::shared().waitUntilIdle();
        showGallery();
        gallery->handleLongPress(tileCentre(0));
        for (int row2 = 1; row2 < row.checked; ++row2)
            gallery->handleTap(tileCentre(row2));
        user.questions.clear();
        gallery->trashAction();
        ASSERT_EQ(user.questions.size(), 1u);
        EXPECT_EQ(user.questions[0].title, row.title);
        EXPECT_EQ(user.questions[0].message, row.message);
        EXPECT_EQ(user.questions[0].buttons, std::vector<std::string>({"Cancel", "Delete"}));
        for (const std::string &path : paths)
            EXPECT_TRUE(fs::exists(path)) << "nothing goes before the answer";

        ASSERT_TRUE(user.answer(row.answer));
        ASSERT_TRUE(listed());
        const bool deleted = row.answer == kDelete;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(fs::exists(paths[std::size_t(i)]), !deleted || i >= row.checked) << i;
        EXPECT_EQ(gallery->galleryItems().size(), deleted ? 4u - row.checked : 4u);
        EXPECT_EQ(gallery->isSelecting(), !deleted);
        EXPECT_EQ(gallery->checkedCount(), deleted ? 0 : row.checked);
        EXPECT_EQ(gallery->deleter()->isShown(), deleted);
        EXPECT_EQ(user.questions.size(), 1u) << "the library does not ask again";
        if (!deleted)
            gallery->backAction(); // ends the selection
        gallery->backAction();
    }
    PhotoLibrary::shared().setAuthorizationStatus(PhotoLibrary::AuthorizationStatus::denied);
}

// The deleted items wait in the desktop's trash with their library copies; Undo brings both
// back where they were, so the grid lists the same items in the same order and the library's
// identifiers find their copies again.
TEST_F(GalleryViewControllerTest, UndoBringsTheItemsAndTheirLibraryCopiesBackInPlace)
{
    PhotoLibrary &library = PhotoLibrary::shared();
    library.setAuthorizationStatus(PhotoLibrary::AuthorizationStatus::authorized);
    const std::vector<std::string> paths = keepPhotos(3);
    library.waitUntilIdle();
    const auto copies = [&] {
        std::vector<std::string> found;
        for (const std::string &path : paths) {
            const auto identifier =
                UserDefaults::standard().stringForKey(fs::path(path).filename().string());
            for (const PhotoLibrary::Asset &asset : library.fetchAssets({identifier.value_or("")}))
                found.push_back(asset.path);
        }
        return found;
    };
    const std::vector<std::string> copiesBefore = copies();
    ASSERT_EQ(copiesBefore.size(), 3u);
    showGallery();
    const std::vector<GalleryItem> itemsBefore = gallery->galleryItems();

    gallery->handleLongPress(tileCentre(2));
    gallery->handleTap(tileCentre(0));
    gallery->trashAction();
    ASSERT_TRUE(user.answer(kDelete));
    ASSERT_TRUE(listed());
    EXPECT_EQ(gallery->galleryItems(), std::vector<GalleryItem>({itemsBefore[1]}));
    EXPECT_EQ(copies(), std::vector<std::string>({copiesBefore[1]}));
    EXPECT_EQ(trashedFiles().size(), 4u) << "two items and their two copies";
    EXPECT_EQ(gallery->deleter()->text(), "Deleted");
    ASSERT_TRUE(gallery->deleter()->canUndo());

    gallery->deleter()->undoAction();
    ASSERT_TRUE(listed());
    EXPECT_EQ(gallery->galleryItems(), itemsBefore);
    EXPECT_EQ(copies(), copiesBefore);
    EXPECT_TRUE(trashedFiles().empty());
    EXPECT_FALSE(gallery->deleter()->isShown());
    library.setAuthorizationStatus(PhotoLibrary::AuthorizationStatus::denied);
}

// The notice goes after its time, or as another screen covers the gallery, and with it the
// Undo: the items stay in the trash, where the file manager still finds them.
TEST_F(GalleryViewControllerTest, TheNoticeGoesAfterItsTimeOrWithTheScreen)
{
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "screen covered" : "time out");
        const std::vector<std::string> paths = keepPhotos(2);
        showGallery();
        gallery->handleLongPress(tileCentre(0));
        gallery->trashAction();
        ASSERT_TRUE(user.answer(kDelete));
        ASSERT_TRUE(listed());
        ASSERT_TRUE(gallery->deleter()->isShown());
        if (leave) {
            gallery->handleTap(tileCentre(0)); // the preview opens over it
            ASSERT_EQ(navigation.identifiers(), QStringList({"root", "gallery", "preview"}));
        } else {
            scheduler.advance(ItemDeleter::kNoticeTime - std::chrono::milliseconds(1));
            EXPECT_TRUE(gallery->deleter()->canUndo());
            scheduler.advance(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(gallery->deleter()->isShown());
        EXPECT_FALSE(gallery->deleter()->canUndo());
        gallery->deleter()->undoAction();
        ASSERT_TRUE(listed());
        EXPECT_FALSE(fs::exists(paths[0]));
        if (leave)
            navigation.pop();
        gallery->backAction();
    }
    EXPECT_EQ(trashedFiles().size(), 2u);
}

// An item that cannot go (gone behind the app's back) is said; the others go and come back.
TEST_F(GalleryViewControllerTest, AnItemThatCannotBeDeletedIsSaidAndTheOthersStillGo)
{
    const std::vector<std::string> paths = keepPhotos(3);
    showGallery();
    gallery->handleLongPress(tileCentre(0));
    gallery->handleTap(tileCentre(2));
    fs::remove(paths[2]);
    gallery->trashAction();
    ASSERT_TRUE(user.answer(kDelete));
    ASSERT_TRUE(listed());
    EXPECT_FALSE(fs::exists(paths[0]));
    EXPECT_EQ(gallery->deleter()->text(), "Deleted 1 of 2; the others cannot be deleted");
    EXPECT_EQ(gallery->galleryItems().size(), 1u);
    gallery->deleter()->undoAction();
    ASSERT_TRUE(listed());
    EXPECT_TRUE(fs::exists(paths[0]));
    EXPECT_EQ(gallery->galleryItems().size(), 2u);
}

// Back during a selection ends it, and only a second back leaves.
TEST_F(GalleryViewControllerTest, BackDuringASelectionClearsItFirst)
{
    keepPhotos(3);
    showGallery();
    gallery->handleLongPress(tileCentre(0));
    gallery->handleTap(tileCentre(1));
    gallery->backAction();
    EXPECT_FALSE(gallery->isSelecting());
    EXPECT_EQ(gallery->checkedCount(), 0);
    EXPECT_TRUE(checkMarks().empty());
    EXPECT_TRUE(gallery->trashButton()->isHidden());
    EXPECT_EQ(navigation.identifiers(), QStringList({"root", "gallery"}));
    gallery->backAction();
    EXPECT_EQ(navigation.identifiers(), QStringList({"root"}));
}

TEST_F(GalleryViewControllerTest, ATapWhileBrowsingOpensThePreviewAtThatRowWithEveryItem)
{
    keepPhotos(3);
    keepVideo();
    showGallery();
    gallery->handleTap(tileCentre(2));
    ASSERT_EQ(navigation.identifiers(), QStringList({"root", "gallery", "preview"}));
    auto *preview = qobject_cast<PreviewViewController *>(navigation.topScreen());
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isFromgallery());
    EXPECT_EQ(preview->currentIndex(), 2);
    EXPECT_EQ(preview->galleryItems(), gallery->galleryItems());
    EXPECT_EQ(preview->titleLabel()->text(), "3 of 4");
}

TEST_F(GalleryViewControllerTest, BackLeavesForTheCameraScreenWhichThenAppears)
{
    showGallery();
    gallery->backAction();
    EXPECT_TRUE(shared_values::cameraAppearing());
    EXPECT_EQ(navigation.identifiers(), QStringList({"root"}));
}

// Appearing, the gallery allows every orientation and asks the device for its landscape
// orientation when held so, else portrait; leaving, it hands the camera screen how the device
// is held: upright or on either side. Upside down, flat or unknown, the camera screen keeps
// the last orientation (a flat reading once turned its photographs by 90 degrees).
TEST_F(GalleryViewControllerTest, OrientationsOnAppearingAndLeaving)
{
    struct Row {
        DeviceOrientation held;
        DeviceOrientation requested;
        DeviceOrientation handed;
    };
    const Row rows[] = {
        {DeviceOrientation::portrait, DeviceOrientation::portrait, DeviceOrientation::portrait},
        {DeviceOrientation::landscapeLeft, DeviceOrientation::landscapeLeft,
         DeviceOrientation::landscapeLeft},
        {DeviceOrientation::landscapeRight, DeviceOrientation::landscapeRight,
         DeviceOrientation::landscapeRight},
        {DeviceOrientation::portraitUpsideDown, DeviceOrientation::portrait,
         DeviceOrientation::landscapeRight},
        {DeviceOrientation::faceUp, DeviceOrientation::portrait,
         DeviceOrientation::landscapeRight},
    };
    struct Delegate : ApplicationDelegate {
        int mask = 2;
        int orientation() const override { return mask; }
        void setOrientation(int m) override { mask = m; }
    } delegate;
    ApplicationDelegate::install(&delegate);
    for (const Row &row : rows) {
        device.setOrientationOverride(row.held);
        delegate.mask = ApplicationDelegate::kPortrait;
        showGallery();
        EXPECT_EQ(delegate.mask, 30);
        EXPECT_EQ(device.requestedOrientation(), row.requested) << int(row.held);
        device.setOrientationOverride(row.held);
        gallery->backAction();
        EXPECT_EQ(shared_values::lastDeviceOrientation(), row.handed) << int(row.held);
    }
    ApplicationDelegate::install(nullptr);
}

// Phones keep four tiles to a row (W × 0.25 − 3); a wider window takes a column per 160 logical
// pixels, so its tiles stay the size of a phone's in landscape; every row still ends at the
// right edge.
TEST_F(GalleryViewControllerTest, WideWindowsShowMoreColumnsOfPhoneSizedTiles)
{
    struct Row {
        double width;
        int columns;
        double tile;
    };
    const Row rows[] = {
        {320, 4, 77},      // the smallest phone
        {360, 4, 87},      // a phone upright
        {640, 4, 157},     // a phone on its side
        {799, 4, 196.75},  // the widest four-column grid
        {800, 5, 157},     // the first wide one
        {1280, 8, 157},    // a laptop's window
        {1920, 12, 157},   // a full-HD window
        {2000, 12, 163.67} // between two column counts
    };
    keepPhotos(1);
    showGallery();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.width);
        gallery->setViewSize(QSizeF(row.width, 600));
        const CollectionView &grid = *gallery->collectionView();
        EXPECT_EQ(GalleryViewController::columnsFor(row.width), row.columns);
        EXPECT_EQ(grid.columns(), row.columns);
        EXPECT_NEAR(grid.itemSize().width(), row.tile, 0.01);
        EXPECT_EQ(grid.itemSize().height(), grid.itemSize().width()) << "square";
        EXPECT_NEAR(grid.frameForItem(row.columns - 1).right(), row.width, 1e-9)
            << "the last column ends at the right edge";
        EXPECT_EQ(grid.frameForItem(row.columns).top(), grid.rowPitch()) << "then a new row";
    }
}

// Return or Space on a tile, or a screen reader's press, act as a tap; Shift with them, or a
// screen reader's toggle, as a long press that checks the tile and starts the selection.
TEST_F(GalleryViewControllerTest, KeyboardAndScreenReaderActionsActAsTapsAndLongPresses)
{
    keepPhotos(4);
    showGallery();
    gallery->activateItem(-1);
    gallery->activateItem(4);
    gallery->toggleItem(4);
    EXPECT_FALSE(gallery->isSelecting()) << "nothing outside the items";

    gallery->toggleItem(2);
    EXPECT_TRUE(gallery->isSelecting());
    EXPECT_FALSE(gallery->trashButton()->isHidden());
    EXPECT_EQ(gallery->checkedIndexes(), std::vector<int>({2}));
    gallery->activateItem(0);
    gallery->toggleItem(3);
    EXPECT_EQ(checkMarks(), std::vector<int>({0, 2, 3}));
    gallery->toggleItem(2); // during a selection the toggle unchecks
    gallery->activateItem(0);
    gallery->activateItem(3);
    EXPECT_FALSE(gallery->isSelecting()) << "the last one unchecked ends the selection";
    EXPECT_TRUE(checkMarks().empty());
    EXPECT_EQ(navigation.identifiers(), QStringList({"root", "gallery"}));

    gallery->activateItem(1);
    ASSERT_EQ(navigation.identifiers(), QStringList({"root", "gallery", "preview"}));
    auto *preview = qobject_cast<PreviewViewController *>(navigation.topScreen());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->currentIndex(), 1);
    EXPECT_EQ(preview->galleryItems(), gallery->galleryItems());
}

// The Delete key deletes the checked tiles during a selection, else the tile the keyboard is
// on, after the same question; on no tile and with nothing checked it asks nothing.
TEST_F(GalleryViewControllerTest, TheDeleteKeyDeletesTheSelectionElseTheTileOfTheKeyboard)
{
    struct Row {
        const char *what;
        std::vector<int> checked;
        int keyboardRow;
        std::string question; // empty: none
        std::vector<int> deleted;
    };
    const Row rows[] = {
        {"selection", {0, 2}, 1, "Delete 2 items?", {0, 2}},
        {"selection, keyboard off the grid", {3}, -1, "Delete this item?", {3}},
        {"tile of the keyboard", {}, 1, "Delete this item?", {1}},
        {"no tile, nothing checked", {}, -1, "", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        for (const std::string &path : files.allMediaFiles())
            fs::remove(path);
        const std::vector<std::string> paths = keepPhotos(4);
        showGallery();
        for (const int checked : row.checked)
            gallery->toggleItem(checked);
        user.questions.clear();
        gallery->deleteAction(row.keyboardRow);
        if (row.question.empty()) {
            EXPECT_TRUE(user.questions.empty());
        } else {
            ASSERT_EQ(user.questions.size(), 1u);
            EXPECT_EQ(user.questions[0].title, row.question);
            ASSERT_TRUE(user.answer(kDelete));
        }
        ASSERT_TRUE(listed());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(fs::exists(paths[std::size_t(i)]),
                      std::ranges::find(row.deleted, i) == row.deleted.end())
                << i;
        EXPECT_FALSE(gallery->isSelecting());
        gallery->backAction();
    }
}

// A screen reader names a tile after its item: a photograph by when it was kept, in the user's
// locale; a video by its length once read; a damaged item says that it cannot be shown.
TEST_F(GalleryViewControllerTest, TilesAreNamedForScreenReadersByWhenAndHowLong)
{
    const QDateTime kept(QDate(2027, 1, 2), QTime(21, 4, 30));
    clock = double(kept.toSecsSinceEpoch()) - 1; // the next keep happens then
    const std::string photo = keepPhoto();
    const std::string clip = home.scratch() + "/twelve.m4v";
    ASSERT_TRUE(sample::makeKeptClip(clip, 12.4, false));
    ASSERT_TRUE(files.saveVideo(clip));
    fs::create_directories(home.mediaFolder());
    std::ofstream(home.mediaFolder() + "/" + std::to_string(kept.toSecsSinceEpoch() + 60) + ".jpeg")
        << "not a picture";

    struct Row {
        const char *locale;
        std::vector<QString> names; // newest first: the damaged photo, the video, the photo
    };
    const Row rows[] = {
        {"en_GB",
         {"Photo, 2 Jan 2027 21:05, cannot be shown", "Video, 0:12", "Photo, 2 Jan 2027 21:04"}},
        {"de_DE",
         {"Photo, 2 Jan. 2027 21:05, cannot be shown", "Video, 0:12", "Photo, 2 Jan. 2027 21:04"}},
    };
    const QLocale before;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(row.locale)));
        showGallery();
        ASSERT_EQ(tiles.size(), 3u);
        ASSERT_TRUE(tilesLoaded());
        std::vector<QString> names;
        EXPECT_TRUE(waitUntil([&] {
            names.clear();
            for (GalleryCell *cell : tiles)
                names.push_back(cell->accessibleName());
            return names == row.names;
        })) << names[0].toStdString()
            << " | " << names[1].toStdString() << " | " << names[2].toStdString();
        gallery->backAction();
    }
    QLocale::setDefault(before);
}
