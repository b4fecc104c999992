#pragma once

#include <QAbstractListModel>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// A scrolling grid of equal tiles in one section, laid out row by row as a flow layout does: as
// many tiles as fit a row at the minimum spacing between them, the spare width spread over the
// gaps, rows the minimum line spacing apart. Its controller (the data source) says how many
// items there are and how big a tile is; this class holds the geometry the interface and the
// controller share: where a tile lies, which tile a point hits.
//
// As a list model it gives the interface's grid one row per item (no roles: the grid's delegates
// ask the controller for their tile by index). reloadData() resets the model, so the grid drops
// its tiles and asks for every shown one again.
// Main thread only.
class CollectionView : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen controllers")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The layout: tile size, the distance from one column's (row's) start to the next, the
    // number of columns, the height of all rows.
    Q_PROPERTY(QSizeF itemSize READ itemSize NOTIFY layoutChanged)
    Q_PROPERTY(qreal columnPitch READ columnPitch NOTIFY layoutChanged)
    Q_PROPERTY(qreal rowPitch READ rowPitch NOTIFY layoutChanged)
    Q_PROPERTY(int columns READ columns NOTIFY layoutChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY layoutChanged)
    // Taps select several tiles (a selection mode) instead of opening one.
    Q_PROPERTY(bool allowsMultipleSelection READ allowsMultipleSelection WRITE
                   setAllowsMultipleSelection NOTIFY allowsMultipleSelectionChanged)

public:
    explicit CollectionView(QObject *parent = nullptr);

    // --- data ---
    int count() const { return count_; }
    // The grid now holds `count` items; every shown tile is asked for again.
    void reloadData(int count);

    // --- layout ---
    // Lays the tiles out across `width`: tiles of `itemSize`, at least `minimumInteritemSpacing`
    // apart in a row and `minimumLineSpacing` between rows. At least one tile goes in a row.
    void setFlowLayout(qreal width, QSizeF itemSize, qreal minimumInteritemSpacing,
                       qreal minimumLineSpacing);
    QSizeF itemSize() const { return itemSize_; }
    qreal columnPitch() const { return columnPitch_; }
    qreal rowPitch() const { return rowPitch_; }
    int columns() const { return columns_; }
    qreal contentHeight() const;
    // Where the tile of `index` lies in the grid's content (from its top left corner).
    QRectF frameForItem(int index) const;
    // The item whose tile holds `point` (content coordinates); -1 between tiles and outside.
    Q_INVOKABLE int indexAt(QPointF point) const;

    bool allowsMultipleSelection() const { return multipleSelection_; }
    void setAllowsMultipleSelection(bool allows);

    // QAbstractListModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

signals:
    void countChanged();
    void layoutChanged();
    void allowsMultipleSelectionChanged();

private:
    int count_ = 0;
    QSizeF itemSize_;
    qreal columnPitch_ = 0;
    qreal rowPitch_ = 0;
    int columns_ = 1;
    bool multipleSelection_ = false;
};
