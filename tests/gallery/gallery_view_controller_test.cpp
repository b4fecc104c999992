#include <filesystem>
#include <fstream>

#include <opencv2/core.hpp>

#include "gallery_fixture.h"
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
        showTiles();
        return *gallery;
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
    ASSERT_TRUE(waitUntil([&] { return !gallery->isSelecting(); }));
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(fs::exists(paths[i]), i != 1 && i != 4) << paths[i];
    EXPECT_EQ(gallery->galleryItems().size(), 4u);
    EXPECT_TRUE(gallery->checkedIndexes().empty());
    EXPECT_TRUE(gallery->trashButton()->isHidden());
}

TEST_F(GalleryViewControllerTest, ADeletionReportedFailedLeavesTheSelectionAsItWas)
{
    const std::vector<std::string> paths = keepPhotos(3);
    showGallery();
    gallery->handleLongPress(tileCentre(0));
    gallery->handleTap(tileCentre(2));
    fs::remove(paths[2]); // gone behind the app's back: its removal fails
    gallery->trashAction();
    drainMainQueue();
    EXPECT_FALSE(fs::exists(paths[0]));
    EXPECT_TRUE(gallery->isSelecting());
    EXPECT_EQ(gallery->checkedIndexes(), std::vector<int>({0, 2}));
    EXPECT_EQ(gallery->galleryItems().size(), 3u);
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
