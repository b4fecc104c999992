/*
 * Draws the image of an ImageView as one textured node in Qt Quick's scene graph. On the main
 * thread, signals from the view and changes of geometry or window schedule repaints, recompute the
 * picture's rectangle and tell the view the item's size in device pixels. On the render thread,
 * updatePaintNode() gets the image as four-byte pixels, refreshes the texture only when the
 * image's serial has changed, and places the node. Both threads size the picture through fitted(),
 * so the published rectangle follows the same rule as the drawn one.
 */
#include "ui/image_view_item.h"

#include <QDebug>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QtQuick/private/qsgplaintexture_p.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>

ImageViewItem::ImageViewItem(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag Qt Quick would not call updatePaintNode().
    setFlag(ItemHasContents, true);
}

void ImageViewItem::setView(ImageView *view)
{
    if (view_ == view)
        return;
    if (view_) {
        // Drops every connection made below, the lambda's included, so the old view can no longer
        // repaint or clip this item.
        disconnect(view_, nullptr, this, nullptr);
        view_->setPixelSize(QSize()); // no longer drawn here
    }
    view_ = view;
    if (view) {
        connect(view, &ImageView::imageChanged, this, &QQuickItem::update);
        connect(view, &ImageView::contentModeChanged, this, &QQuickItem::update);
        connect(view, &ImageView::imageChanged, this, &ImageViewItem::updatePictureRect);
        connect(view, &ImageView::contentModeChanged, this, &ImageViewItem::updatePictureRect);
        connect(view, &ImageView::hiddenChanged, this, &QQuickItem::update);
        connect(view, &ImageView::clipsToBoundsChanged, this,
                [this] { setClip(view_ && view_->clipsToBounds()); });
        connect(view, &QObject::destroyed, this, &QQuickItem::update);
        setClip(view->clipsToBounds());
    }
    // These follow the change of view_, which they read; viewChanged comes last, so its listeners
    // find the pixel size and rectangle already brought up to date.
    tellPixelSize(window());
    update();
    updatePictureRect();
    emit viewChanged();
}

void ImageViewItem::updatePictureRect()
{
    const QSize size = view_ ? view_->imageSize() : QSize();
    const QRectF rect = size.isEmpty() ? QRectF()
                                       : fitted(boundingRect(), size, view_->contentMode());
    if (rect == pictureRect_)
        return;
    pictureRect_ = rect;
    emit pictureRectChanged();
}

void ImageViewItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move changes neither result, since boundingRect() is in the item's own coordinates.
    if (newGeometry.size() != oldGeometry.size()) {
        tellPixelSize(window());
        updatePictureRect();
    }
}

void ImageViewItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        tellPixelSize(value.window);
    else if (change == ItemDevicePixelRatioHasChanged)
        tellPixelSize(window());
}

void ImageViewItem::tellPixelSize(const QQuickWindow *shownIn)
{
    if (!view_)
        return;
    // Without a window the ratio is 0, so the view is told 0 × 0. An item of 200 × 100 at ratio
    // 1.5 reports 300 × 150.
    const qreal ratio = shownIn ? shownIn->effectiveDevicePixelRatio() : 0.0;
    view_->setPixelSize(QSize(qRound(width() * ratio), qRound(height() * ratio)));
}

// Runs on the render thread while the main thread waits.
QSGNode *ImageViewItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(oldNode);
    const ImageView *view = view_.data();
    if (!view || view->isHidden() || view->image().isNull() || width() <= 0 || height() <= 0) {
        delete node; // and its texture
        shown_.release();
        shownSerial_ = 0;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    auto *texture = static_cast<QSGPlainTexture *>(node->texture());
    // A repaint for a new size or content mode finds the serial unchanged, skips the conversion
    // and only places the node again.
    if (!texture || view->imageSerial() != shownSerial_) {
        try {
            // QImage wraps these bytes without copying them and the texture uploads them later, so
            // shown_ has to keep the matrix alive until then.
            const cv::Mat &bgra = textureBgra(view->image());
            const QImage pixels(bgra.data, bgra.cols, bgra.rows, int(bgra.step),
                                QImage::Format_RGB32); // B, G, R, A bytes; alpha ignored
            if (texture && texture->textureSize() == pixels.size()) {
                texture->setImage(pixels); // refilled in place
                node->markDirty(QSGNode::DirtyMaterial);
            } else {
                texture = new QSGPlainTexture;
                texture->setImage(pixels);
                node->setTexture(texture); // the node drops the old one
                ++texturesMade_;
            }
            // Reached only on success: if the conversion throws, an existing texture stays up and
            // the next repaint tries again.
            shownSerial_ = view->imageSerial();
        } catch (const cv::Exception &e) {
            qWarning().noquote() << "cannot draw image:" << e.what();
            if (!texture) {
                delete node;
                return nullptr;
            }
        }
    }
    // Uses the texture's own size, so an older picture kept after a failure is not stretched to
    // the new image's proportions.
    place(*node, texture->textureSize());
    return node;
}

// Runs on the render thread.
const cv::Mat &ImageViewItem::textureBgra(const Image &image)
{
    // A turned image is turned upright here, into a new matrix: photographs rather than frames.
    const cv::Mat pixels =
        image.orientation() == Image::Orientation::Up ? image.pixels() : image.uprightPixels();
    // Pixels already in this layout are shared; others go through buffer_, whose memory OpenCV
    // reuses while size and type stay the same.
    if (pixels.type() == CV_8UC4 && pixels.isContinuous()) {
        shown_ = pixels; // images never change their pixels in place
        return shown_;
    }
    switch (pixels.channels()) {
    case 1:
        cv::cvtColor(pixels, buffer_, cv::COLOR_GRAY2BGRA);
        break;
    case 3:
        cv::cvtColor(pixels, buffer_, cv::COLOR_BGR2BGRA);
        break;
    default:
        pixels.copyTo(buffer_);
        break;
    }
    shown_ = buffer_;
    return shown_;
}

// Runs on the render thread.
void ImageViewItem::place(QSGImageNode &node, QSizeF imageSize) const
{
    node.setRect(fitted(boundingRect(), imageSize, view_->contentMode()));
    node.setSourceRect(QRectF(QPointF(0, 0), imageSize));
}

// Centres the picture in `bounds`; `imageSize` must not be empty, as it divides. For 4000 × 3000
// in 400 × 400 the ratios are 0.1 and 0.133: AspectFit takes the smaller, giving 400 × 300 with 50
// free above and below, while the larger gives about 533 × 400, reaching past both sides.
QRectF ImageViewItem::fitted(const QRectF &bounds, QSizeF imageSize, ImageView::ContentMode mode)
{
    if (mode == ImageView::ContentMode::ScaleToFill)
        return bounds;
    const qreal across = bounds.width() / imageSize.width();
    const qreal down = bounds.height() / imageSize.height();
    const qreal scale = mode == ImageView::ContentMode::AspectFit ? std::min(across, down)
                                                                  : std::max(across, down);
    const QSizeF size = imageSize * scale;
    return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}
