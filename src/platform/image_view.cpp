/*
 * Holds the state that the drawing side reads, and announces changes by signals. Setters store the
 * new value before they emit, so a slot that reads back sees it. All but setImage() stay silent
 * when the value is unchanged.
 */
#include "platform/image_view.h"

#include <QCoreApplication>

#include "platform/dispatch.h"

ImageView::ImageView(QObject *parent) : QObject(parent)
{
}

void ImageView::setImage(Image image)
{
    Q_ASSERT(dispatch::isMainThread() || !QCoreApplication::instance());
    image_ = std::move(image);
    // Raised on every call, even for the same picture or an empty one.
    ++imageSerial_;
    emit imageChanged();
}

QSize ImageView::imageSize() const
{
    const cv::Size size = image_.size();
    return {size.width, size.height};
}

void ImageView::setContentMode(ContentMode mode)
{
    if (contentMode_ == mode)
        return;
    contentMode_ = mode;
    emit contentModeChanged();
}

void ImageView::setClipsToBounds(bool clips)
{
    if (clipsToBounds_ == clips)
        return;
    clipsToBounds_ = clips;
    emit clipsToBoundsChanged();
}

void ImageView::setHidden(bool hidden)
{
    if (hidden_ == hidden)
        return;
    hidden_ = hidden;
    emit hiddenChanged();
}

void ImageView::setPixelSize(QSize size)
{
    if (pixelSize_ == size)
        return;
    pixelSize_ = size;
    emit pixelSizeChanged();
}
