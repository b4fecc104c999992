#pragma once

#include <QHash>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "gallery/gallery_cell.h"
#include "gallery/gallery_collaborators.h"
#include "gallery/item_deleter.h"
#include "gallery/item_listing.h"
#include "media/gallery_item.h"
#include "ui/button.h"
#include "ui/collection_view.h"
#include "ui/screen.h"

class Device;
class FileController;

// The gallery: every kept photograph and video as a grid of square tiles, newest first. A tap
// opens the item in the preview pager; a long press starts a selection in which taps check and
// uncheck tiles and the trash button, once the user confirms, moves the checked items and their
// photo library copies to the trash (the notice that follows offers Undo). Back during a
// selection ends the selection. The items are read from the media store each time the screen
// appears.
//
// The interface's grid shows collectionView; each of its tiles asks cellForItem() for the tile
// of its row and hands it back with didEndDisplaying() when it leaves the screen.
// The keyboard and screen readers act on a tile by its row: activateItem() as a tap,
// toggleItem() as a long press, deleteAction() for the Delete key. Wide windows get more
// columns (columnsFor()).
// Main thread only.
class GalleryViewController : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the gallery's screens")
    Q_PROPERTY(CollectionView *collectionView READ collectionView CONSTANT)
    Q_PROPERTY(Button *trashButton READ trashButton CONSTANT)
    // Asks before deleting and shows the notice with Undo after.
    Q_PROPERTY(ItemDeleter *deleter READ deleter CONSTANT)
    // How many tiles are checked.
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY checkedIndexesChanged)
    // The items are being read from the store (the grid shows the earlier ones meanwhile).
    Q_PROPERTY(bool listing READ isListing NOTIFY listingChanged)
    // Device pixels per logical pixel of the screen the grid is on: tiles load at that density.
    Q_PROPERTY(qreal pixelRatio READ pixelRatio WRITE setPixelRatio NOTIFY pixelRatioChanged)

public:
    static constexpr const char *kIdentifier = "gallery";
    // The layout: N columns of tiles W / N − kTileInset wide (W the grid's width), at least
    // kInteritemSpacing apart in a row and kLineSpacing between rows. Phones get
    // kPhoneColumns (tiles of W × 0.25 − 3); a wider window one column per kWideColumnWidth,
    // so its tiles stay about as large as a phone's in landscape instead of growing huge.
    static constexpr int kPhoneColumns = 4;
    static constexpr double kWideColumnWidth = 160.0;
    static constexpr double kTileInset = 3.0;
    static constexpr double kInteritemSpacing = 0.5;
    static constexpr double kLineSpacing = 3.0;

    explicit GalleryViewController(GalleryCollaborators collaborators = {},
                                   QObject *parent = nullptr);

    // The number of columns of a grid `width` logical pixels wide.
    static int columnsFor(double width);

    CollectionView *collectionView() const { return collectionView_; }
    Button *trashButton() const { return trashButton_; }
    ItemDeleter *deleter() const { return deleter_; }
    qreal pixelRatio() const { return pixelRatio_; }
    void setPixelRatio(qreal ratio);

    const std::vector<GalleryItem> &galleryItems() const { return galleryItems_; }
    bool isListing() const { return listing_->isListing(); }
    // The rows of the checked tiles, in the order they were checked.
    const std::vector<int> &checkedIndexes() const { return checkedIndexes_; }
    int checkedCount() const { return int(checkedIndexes_.size()); }
    // Checking tiles: taps check and uncheck instead of opening the preview.
    bool isSelecting() const { return collectionView_->allowsMultipleSelection(); }

    // --- the grid's data source ---
    // The tile for `row`, configured for its item: a tile handed back earlier, else a new one.
    // Its check mark shows whether the row is checked. Null outside the items.
    Q_INVOKABLE GalleryCell *cellForItem(int row);
    // The tile left the screen; it waits to be reused.
    Q_INVOKABLE void didEndDisplaying(GalleryCell *cell);
    // The tile shown for `row`; null when none is.
    GalleryCell *visibleCell(int row) const;

    // --- actions; points are in the grid's content coordinates ---
    Q_INVOKABLE void handleTap(QPointF point);
    Q_INVOKABLE void handleLongPress(QPointF point);
    // What a tap does to the tile of `row` (Return or Space on it, a screen reader's press):
    // during a selection checks or unchecks it, else opens the item in the preview. Nothing
    // outside the items.
    Q_INVOKABLE void activateItem(int row);
    // What a long press does to the tile of `row` (Shift+Return or Shift+Space, a screen
    // reader's toggle): checks it and starts the selection; during a selection it checks or
    // unchecks it as a tap does.
    Q_INVOKABLE void toggleItem(int row);
    // Asks to delete the checked items; on yes they go and the selection ends.
    Q_INVOKABLE void trashAction();
    // The Delete key, with the keyboard on the tile of `row` (-1: on no tile): during a
    // selection deletes the checked items, else the item of `row`; asks first either way.
    Q_INVOKABLE void deleteAction(int row);
    // Ends a selection; without one, leaves for the camera screen.
    Q_INVOKABLE void backAction();

    // Reads the items from the media store off the main thread (a directory read and a stat per
    // item: some 400 ms for 50,000), then reloads the grid with them. A later call supersedes an
    // earlier one still under way.
    void loadItems();

    void viewWillAppear() override;
    void viewWillDisappear() override;
    void viewDidLayout() override;

signals:
    void pixelRatioChanged();
    void listingChanged();
    void checkedIndexesChanged();

private:
    // Lays the tiles out across the view's width.
    void layoutGrid();
    // Adds `row` to the checked list (once) or removes it, and shows the tile's check mark.
    void setRowChecked(int row, bool checked);
    // Asks to delete the items of `rows`; on yes they go and the selection ends.
    void deleteRows(const std::vector<int> &rows);
    // Checks `row` (kept checked when it is) and starts the selection, or goes on with it.
    void startSelection(int row);
    // Ends the selection: nothing checked, the trash button hidden.
    void leaveSelection();
    // After a deletion: the selection ended and the items read again.
    void resetSelection();
    // The tiles' size in device pixels.
    cv::Size tilePixels() const;

    FileController &fileController_;
    Device &device_;
    ItemImageLoader &imageLoader_;
    CollectionView *collectionView_;
    Button *trashButton_;
    ItemDeleter *deleter_;
    qreal pixelRatio_ = 1.0;
    std::vector<GalleryItem> galleryItems_;
    std::vector<int> checkedIndexes_;
    ItemListing *listing_;
    std::vector<GalleryCell *> reusable_;  // tiles off the screen (children of this screen)
    QHash<GalleryCell *, int> shownRows_;  // tiles on the screen and their rows
};
