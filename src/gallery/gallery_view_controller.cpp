/*
 * Runs the gallery grid from a list of items and a list of checked row numbers. Appearing lists
 * the items in the background and reloads the grid, whose tiles then come back through
 * cellForItem(), which reuses tiles returned by didEndDisplaying(). Taps, long presses and keys
 * all end in row-based actions that either edit the checked rows or open the preview. Deleting
 * turns rows into paths, hands them to the deleter and lists again afterwards. Selection mode
 * itself is held by the collection view, apart from the checked list, so the two have to be
 * changed together.
 */
#include "gallery/gallery_view_controller.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

#include "ui/shared_values.h"
#include "gallery/preview_view_controller.h"
#include "media/file_controller.h"
#include "platform/device.h"
#include "ui/navigation_controller.h"

// The deleter and the listing are built from fileController_, which must stay declared ahead of
// them because members are initialised in declaration order.
GalleryViewController::GalleryViewController(GalleryCollaborators collaborators, QObject *parent)
    : Screen(QString::fromLatin1(kIdentifier), parent), fileController_(collaborators.files()),
      device_(collaborators.theDevice()), imageLoader_(collaborators.loader()),
      collectionView_(new CollectionView(this)), trashButton_(new Button(this)),
      deleter_(
          new ItemDeleter(fileController_, collaborators.asker(), collaborators.clock(), this)),
      listing_(new ItemListing(fileController_, this))
{
    trashButton_->setHidden(true);
    connect(listing_, &ItemListing::listingChanged, this, &GalleryViewController::listingChanged);
}

void GalleryViewController::setPixelRatio(qreal ratio)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative ratios.
    if (!(ratio > 0) || ratio == pixelRatio_)
        return;
    pixelRatio_ = ratio;
    emit pixelRatioChanged();
}

// --- loading and laying out ---

void GalleryViewController::loadItems()
{
    // The listing is the screen's child: it hands over nothing once the screen is gone.
    listing_->list([this](std::vector<GalleryItem> items) {
        galleryItems_ = std::move(items);
        collectionView_->reloadData(int(galleryItems_.size()));
    });
}

int GalleryViewController::columnsFor(double width)
{
    // A width of 390 gives 390 / 160 = 2, raised to 4 columns; a width of 1000 gives 6.
    return std::max(kPhoneColumns, int(std::max(width, 0.0) / kWideColumnWidth));
}

void GalleryViewController::layoutGrid()
{
    const double width = viewSize().width();
    // At 390 wide a tile is 390 / 4 − 3 = 94.5; the lower bound keeps a view without a width yet
    // from getting a negative size.
    const double tile = std::max(0.0, width / columnsFor(width) - kTileInset);
    collectionView_->setFlowLayout(width, QSizeF(tile, tile), kInteritemSpacing, kLineSpacing);
}

cv::Size GalleryViewController::tilePixels() const
{
    // Rounded up so the picture is not smaller than the tile: 94.5 at a ratio of 3 is 283.5, so
    // 284 pixels. The result is at least 1 by 1 even before the first layout.
    const int side = int(std::ceil(collectionView_->itemSize().width() * pixelRatio_));
    return cv::Size(std::max(side, 1), std::max(side, 1));
}

void GalleryViewController::viewWillAppear()
{
    loadItems();
    allowEveryOrientation(device_);
}

void GalleryViewController::viewWillDisappear()
{
    deleter_->hide();
    // The camera screen comes back turned as the device is held; a flat device keeps the last turn.
    shared_values::noteDeviceOrientation(device_.orientation());
}

void GalleryViewController::viewDidLayout()
{
    // The layout comes first because tiles configured by the reload take their pixel size from it.
    layoutGrid();
    collectionView_->reloadData(int(galleryItems_.size()));
}

// --- the grid's data source ---

GalleryCell *GalleryViewController::cellForItem(int row)
{
    if (row < 0 || row >= int(galleryItems_.size()))
        return nullptr;
    // A row already on the screen keeps its tile during a reload, so one row does not end up with
    // two tiles.
    GalleryCell *cell = visibleCell(row);
    if (cell) {
        cell->prepareForReuse();
    } else if (!reusable_.empty()) {
        cell = reusable_.back();
        reusable_.pop_back();
        cell->prepareForReuse();
    } else {
        cell = new GalleryCell(imageLoader_, this);
    }
    shownRows_.insert(cell, row);
    const GalleryItem &item = galleryItems_[std::size_t(row)];
    // configure() unchecks the tile, so the check mark has to be set after it.
    cell->configure(item.urlString, item.type, tilePixels());
    // The check mark follows the checked list, also after a reload: what is checked on the
    // screen is always what the trash button deletes.
    cell->setChecked(std::ranges::find(checkedIndexes_, row) != checkedIndexes_.end());
    return cell;
}

void GalleryViewController::didEndDisplaying(GalleryCell *cell)
{
    // A tile that is not recorded as shown is ignored, so handing one back twice cannot put it in
    // the reuse list twice and later give it to two rows.
    if (!cell || !shownRows_.remove(cell))
        return;
    reusable_.push_back(cell);
}

GalleryCell *GalleryViewController::visibleCell(int row) const
{
    for (auto it = shownRows_.cbegin(); it != shownRows_.cend(); ++it) {
        if (it.value() == row)
            return it.key();
    }
    return nullptr;
}

// --- selection ---

void GalleryViewController::setRowChecked(int row, bool checked)
{
    // A row without a tile on the screen only changes in the list; cellForItem() gives it its mark
    // when it scrolls in.
    if (GalleryCell *cell = visibleCell(row))
        cell->setChecked(checked);
    const auto found = std::ranges::find(checkedIndexes_, row);
    if (checked && found == checkedIndexes_.end())
        checkedIndexes_.push_back(row);
    else if (!checked && found != checkedIndexes_.end())
        std::erase(checkedIndexes_, row);
    else
        return;
    emit checkedIndexesChanged();
}

void GalleryViewController::leaveSelection()
{
    // checkedIndexes_ is not touched here: callers empty it first.
    collectionView_->setAllowsMultipleSelection(false);
    trashButton_->setHidden(true);
}

void GalleryViewController::handleTap(QPointF point)
{
    activateItem(collectionView_->indexAt(point));
}

void GalleryViewController::handleLongPress(QPointF point)
{
    const int row = collectionView_->indexAt(point);
    if (row >= 0)
        startSelection(row);
}

void GalleryViewController::startSelection(int row)
{
    setRowChecked(row, true);
    collectionView_->setAllowsMultipleSelection(true);
    trashButton_->setHidden(false);
}

void GalleryViewController::activateItem(int row)
{
    if (row < 0 || row >= int(galleryItems_.size()))
        return;
    if (isSelecting()) {
        const bool wasChecked = std::ranges::find(checkedIndexes_, row) != checkedIndexes_.end();
        setRowChecked(row, !wasChecked);
        // Unchecking the last tile ends the selection, so the next tap opens the preview again.
        if (checkedIndexes_.empty())
            leaveSelection();
        return;
    }
    NavigationController *navigation = navigationController();
    auto *preview = navigation ? qobject_cast<PreviewViewController *>(navigation->instantiate(
                                     QString::fromLatin1(PreviewViewController::kIdentifier)))
                               : nullptr;
    // Without a navigation controller, or when it yields another kind of screen, the tap does
    // nothing.
    if (!preview)
        return;
    preview->setGalleryItems(galleryItems_);
    preview->setCurrentIndex(row);
    preview->setIsFromgallery(true);
    navigation->push(preview, /*animated=*/true);
}

void GalleryViewController::toggleItem(int row)
{
    if (row < 0 || row >= int(galleryItems_.size()))
        return;
    if (isSelecting())
        activateItem(row);
    else
        startSelection(row);
}

void GalleryViewController::trashAction()
{
    deleteRows(checkedIndexes_);
}

void GalleryViewController::deleteAction(int row)
{
    // During a selection the checked rows win and `row` is ignored, even when the keyboard is on
    // an unchecked tile.
    if (isSelecting() || !checkedIndexes_.empty())
        deleteRows(checkedIndexes_);
    else if (row >= 0 && row < int(galleryItems_.size()))
        deleteRows({row});
}

void GalleryViewController::deleteRows(const std::vector<int> &rows)
{
    // Rows become paths before the question is asked, since a listing that arrives meanwhile can
    // renumber the rows.
    std::vector<std::string> paths;
    for (const int row : rows) {
        if (row >= 0 && row < int(galleryItems_.size()))
            paths.push_back(galleryItems_[std::size_t(row)].urlString);
    }
    QPointer<GalleryViewController> self(this);
    // The first callback drops the deleted paths from the grid and ends the selection; the second
    // ignores its paths and just lists again. Both check that the screen still exists.
    deleter_->deleteItems(
        paths,
        [self](const std::vector<std::string> &gone) {
            if (!self)
                return;
            // Gone from the grid at once; the listing that follows confirms it.
            std::erase_if(self->galleryItems_, [&](const GalleryItem &item) {
                return std::ranges::find(gone, item.urlString) != gone.end();
            });
            self->collectionView_->reloadData(int(self->galleryItems_.size()));
            self->resetSelection();
        },
        [self](const std::vector<std::string> &) {
            if (self)
                self->loadItems();
        });
}

void GalleryViewController::resetSelection()
{
    // Only the list is cleared here; tiles still showing a mark lose it when the reload after
    // loadItems() configures them again.
    checkedIndexes_.clear();
    emit checkedIndexesChanged();
    leaveSelection();
    loadItems();
}

void GalleryViewController::backAction()
{
    if (isSelecting() || !checkedIndexes_.empty()) {
        // Loops over a copy because setRowChecked() erases from checkedIndexes_ as it goes.
        for (const int row : std::vector<int>(checkedIndexes_))
            setRowChecked(row, false);
        leaveSelection();
        return;
    }
    // Reached only with nothing selected, so during a selection it takes a second Back to leave
    // the gallery.
    shared_values::setCameraAppearing(true);
    if (NavigationController *navigation = navigationController())
        navigation->pop(/*animated=*/true);
}
