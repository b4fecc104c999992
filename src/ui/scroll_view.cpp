/*
 * Holds a pager's subviews and geometry between a controller, which sets them, and the interface,
 * which reads them as list rows and reports its size and resting offset back.
 */
#include "ui/scroll_view.h"

ScrollView::ScrollView(QObject *parent) : QAbstractListModel(parent) {}

void ScrollView::setSubviews(QList<QObject *> views)
{
    // The swap sits between the reset calls so that attached views drop their old rows and read
    // the new ones.
    beginResetModel();
    subviews_ = std::move(views);
    endResetModel();
}

void ScrollView::setContentSize(QSizeF size)
{
    if (contentSize_ == size)
        return;
    contentSize_ = size;
    emit contentSizeChanged();
}

void ScrollView::setContentOffset(QPointF offset)
{
    contentOffset_ = offset;
    emit contentOffsetChanged();
}

void ScrollView::setSizeInPixels(QSize size)
{
    if (sizeInPixels_ == size)
        return;
    sizeInPixels_ = size;
    emit sizeInPixelsChanged();
}

void ScrollView::scrollDidEnd(QPointF offset)
{
    // Stored without contentOffsetChanged(): the interface is already at this offset, and that
    // signal asks it to move.
    contentOffset_ = offset;
    emit didEndDecelerating();
}

int ScrollView::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(subviews_.size());
}

QVariant ScrollView::data(const QModelIndex &index, int role) const
{
    if (role != ViewRole || !index.isValid() || index.row() >= subviews_.size())
        return {};
    return QVariant::fromValue(subviews_.at(index.row()));
}

QHash<int, QByteArray> ScrollView::roleNames() const { return {{ViewRole, "view"}}; }
