#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// A scroll view as its controller lays it out: the subviews it holds, in order, the size of the
// content they make up and the offset of the content shown at the view's top left corner. The
// interface shows the subviews side by side (a pager: one per view width) and moves to the
// offset whenever the controller sets it; when the user's scroll comes to rest it reports the
// offset through scrollDidEnd(), and didEndDecelerating() follows.
//
// As a list model it gives the interface one row per subview, role "view" (the subview object).
// Main thread only.
class ScrollView : public QAbstractListModel {
    Q_OBJECT
    // In QML ScrollViewModel: "ScrollView" names Qt Quick Controls' ScrollView.
    QML_NAMED_ELEMENT(ScrollViewModel)
    QML_UNCREATABLE("made by the screen controllers")
    Q_PROPERTY(QSizeF contentSize READ contentSize NOTIFY contentSizeChanged)
    Q_PROPERTY(QPointF contentOffset READ contentOffset NOTIFY contentOffsetChanged)
    // The view's size in pixels on the screen (logical size × device pixel ratio), as the
    // interface reports it; empty until then.
    Q_PROPERTY(QSize sizeInPixels READ sizeInPixels WRITE setSizeInPixels NOTIFY
                   sizeInPixelsChanged)

public:
    enum Role { ViewRole = Qt::UserRole + 1 };

    explicit ScrollView(QObject *parent = nullptr);

    // --- subviews ---
    const QList<QObject *> &subviews() const { return subviews_; }
    // Replaces every subview with `views` (borrowed: they must outlive their place here).
    void setSubviews(QList<QObject *> views);

    // --- content ---
    QSizeF contentSize() const { return contentSize_; }
    void setContentSize(QSizeF size);
    QPointF contentOffset() const { return contentOffset_; }
    // Moves the content at once (no animation). The interface follows even when the offset is
    // the one it had: after new subviews it must go back to it.
    void setContentOffset(QPointF offset);

    QSize sizeInPixels() const { return sizeInPixels_; }
    void setSizeInPixels(QSize size);

    // The interface's report: a scroll by the user came to rest at `offset`.
    Q_INVOKABLE void scrollDidEnd(QPointF offset);

    // QAbstractListModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void contentSizeChanged();
    void contentOffsetChanged();
    void sizeInPixelsChanged();
    // A scroll by the user ended, decelerating to rest; contentOffset() is where.
    void didEndDecelerating();

private:
    QList<QObject *> subviews_;
    QSizeF contentSize_;
    QPointF contentOffset_;
    QSize sizeInPixels_;
};
