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
    ++imageSerial_;
    emit imageChanged();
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
