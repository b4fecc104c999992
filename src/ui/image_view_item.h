#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <opencv2/core/mat.hpp>

#include <atomic>

#include "platform/image_view.h"

class QQuickWindow;
class QSGImageNode;

// Draws an ImageView in a Qt Quick scene: the view's image in the item's bounds by the view's
// content mode, cut off at the bounds when the view clips, nothing while the view is hidden or
// has no image. In QML (module Nocterra.Ui): `ImageViewItem { view: controller.preview }`.
//
// The item tells the view the size of its area in device pixels (ImageView::pixelSize), so that a
// live picture can be made no larger than it is drawn. Frames arrive up to 30 times a second, so
// nothing is allocated per frame: the texture is made once per image size and refilled in place
// with each new image, straight from the image's own B, G, R, A pixels (what live pictures are
// made as), or from one reused buffer for the other layouts (a fresh full-size buffer per frame
// would cost more in page faults than the drawing).
//
// Main thread, like every item; updatePaintNode() runs on the render thread while the main thread
// waits, and only it touches the render-side members.
class ImageViewItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The view drawn; borrowed, may be null (nothing is drawn).
    Q_PROPERTY(ImageView *view READ view WRITE setView NOTIFY viewChanged)
    // Where the image is drawn, in the item's coordinates (by the content mode, before any
    // clipping); empty while there is no image. For what is drawn over the picture itself.
    Q_PROPERTY(QRectF pictureRect READ pictureRect NOTIFY pictureRectChanged)

public:
    explicit ImageViewItem(QQuickItem *parent = nullptr);

    ImageView *view() const { return view_.data(); }
    void setView(ImageView *view);
    QRectF pictureRect() const { return pictureRect_; }

    // Textures made so far: one for every change of image size, none for a new frame.
    int texturesMade() const { return texturesMade_; }

signals:
    void viewChanged();
    void pictureRectChanged();

protected:
    // Runs on the render thread while the main thread waits.
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // Tells the view the item's size in device pixels in `shownIn` (empty without a window).
    void tellPixelSize(const QQuickWindow *shownIn);
    // Render thread: the texture's pixels for `image`, as 8-bit B, G, R, A rows without padding
    // (the image's own pixels when they are that already, else converted into buffer_).
    const cv::Mat &textureBgra(const Image &image);
    // Render thread: where the node draws and which part of the texture, by the content mode.
    void place(QSGImageNode &node, QSizeF imageSize) const;
    // Where an image of `imageSize` is drawn in `bounds` by `mode`.
    static QRectF fitted(const QRectF &bounds, QSizeF imageSize, ImageView::ContentMode mode);
    // Follows the view's image size, its content mode and the item's size.
    void updatePictureRect();

    QPointer<ImageView> view_;
    QRectF pictureRect_;
    QMetaObject::Connection imageConnection_, modeConnection_, clipConnection_, hiddenConnection_;

    // Render thread only.
    quint64 shownSerial_ = 0; // the view's imageSerial when the texture was last filled
    cv::Mat shown_;           // keeps the pixels the texture was last filled from alive
    cv::Mat buffer_;          // reused conversion buffer
    std::atomic<int> texturesMade_{0};
};

// ImageView as QML sees it, for its content modes: the platform layer it lives in has no QML.
struct ImageViewForeign {
    Q_GADGET
    QML_FOREIGN(ImageView)
    QML_NAMED_ELEMENT(ImageView)
    QML_UNCREATABLE("image views are made by the controllers")
};
