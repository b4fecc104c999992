/*
 * Keeps one thickness and puts it into whatever rectangle the style proposes, so a new trackHeight
 * shows once trackRect() is asked again.
 */
#include "camera_screen/custom_slider.h"

CustomSlider::CustomSlider(QObject *parent) : Slider(parent) {}

CustomSlider::CustomSlider(double minimum, double maximum, double value, QObject *parent)
    : Slider(minimum, maximum, value, parent)
{
}

void CustomSlider::setTrackHeight(double height)
{
    if (trackHeight_ == height)
        return;
    trackHeight_ = height;
    emit trackHeightChanged();
}

QRectF CustomSlider::trackRect(const QRectF &standard) const
{
    // The top edge stays put: y 10 and height 4 become y 10 and height 3, not centred on the old
    // track.
    return QRectF(standard.x(), standard.y(), standard.width(), trackHeight_);
}
