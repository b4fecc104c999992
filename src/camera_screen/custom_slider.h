#pragma once

#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include "ui/slider.h"

// A slider whose track is `trackHeight` thick instead of the style's own.
class CustomSlider : public Slider {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the camera screen")
    // Thickness of the track in logical pixels; 3.0 unless set.
    Q_PROPERTY(double trackHeight READ trackHeight WRITE setTrackHeight NOTIFY trackHeightChanged)

public:
    explicit CustomSlider(QObject *parent = nullptr);
    CustomSlider(double minimum, double maximum, double value, QObject *parent = nullptr);

    double trackHeight() const { return trackHeight_; }
    void setTrackHeight(double height);

    // The style's track rectangle `standard` with its height replaced by trackHeight (same
    // origin and width).
    QRectF trackRect(const QRectF &standard) const;

signals:
    void trackHeightChanged();

private:
    double trackHeight_ = 3.0;
};
