/*
 * Turns an item count and a tile size into grid geometry. setFlowLayout() fixes the column count
 * and the two pitches; contentHeight(), frameForItem() and indexAt() derive their answers from
 * these on each call, so nothing else needs refreshing when the count changes.
 */
#include "ui/collection_view.h"

#include <algorithm>
#include <cmath>

CollectionView::CollectionView(QObject *parent) : QAbstractListModel(parent) {}

void CollectionView::reloadData(int count)
{
    beginResetModel();
    const bool changed = count_ != std::max(count, 0);
    // Changed between the begin and end of the reset, as the model protocol demands; a negative
    // count becomes 0.
    count_ = std::max(count, 0);
    endResetModel();
    if (changed) {
        emit countChanged();
        emit layoutChanged(); // the content's height
    }
}

void CollectionView::setFlowLayout(qreal width, QSizeF itemSize, qreal minimumInteritemSpacing,
                                   qreal minimumLineSpacing)
{
    // For width 320, tiles 100 wide and spacing 8, floor(328 / 108) gives 3 columns; the gap grows
    // to (320 - 300) / 2 = 10 and the pitch to 110, so the last tile spans 220 to 320.
    const qreal tile = std::max<qreal>(itemSize.width(), 0);
    int columns = 1;
    if (tile + minimumInteritemSpacing > 0)
        columns = std::max(1, int(std::floor((width + minimumInteritemSpacing) /
                                             (tile + minimumInteritemSpacing))));
    // The spare width goes into the gaps, so the last column ends at the right edge.
    const qreal gap = columns > 1 ? (width - columns * tile) / (columns - 1) : 0;
    itemSize_ = itemSize;
    columns_ = columns;
    columnPitch_ = tile + std::max<qreal>(gap, 0);
    rowPitch_ = std::max<qreal>(itemSize.height(), 0) + minimumLineSpacing;
    emit layoutChanged();
}

qreal CollectionView::contentHeight() const
{
    // Rounds up: 7 items in 3 columns make 3 rows. The spacing below the last row is then taken
    // off.
    const int rows = (count_ + columns_ - 1) / columns_;
    return rows == 0 ? 0 : rows * rowPitch_ - (rowPitch_ - itemSize_.height());
}

QRectF CollectionView::frameForItem(int index) const
{
    return QRectF(QPointF((index % columns_) * columnPitch_, (index / columns_) * rowPitch_),
                  itemSize_);
}

int CollectionView::indexAt(QPointF point) const
{
    if (count_ == 0 || point.x() < 0 || point.y() < 0 || columnPitch_ <= 0 || rowPitch_ <= 0)
        return -1;
    const int column = int(point.x() / columnPitch_);
    const int row = int(point.y() / rowPitch_);
    if (column >= columns_)
        return -1;
    const int index = row * columns_ + column;
    // The pitch includes the gap, so a point between tiles still yields an index; only the frame
    // test rejects it.
    if (index >= count_ || !frameForItem(index).contains(point))
        return -1;
    return index;
}

void CollectionView::setAllowsMultipleSelection(bool allows)
{
    if (multipleSelection_ == allows)
        return;
    multipleSelection_ = allows;
    emit allowsMultipleSelectionChanged();
}

int CollectionView::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count_;
}

QVariant CollectionView::data(const QModelIndex &, int) const { return {}; }
