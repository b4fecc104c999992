#pragma once

#include <QObject>

#include "platform/image.h"

// A view that shows one image, the way the camera preview and photo pages need it. The
// interface draws `image` inside the view's bounds by `contentMode`.
// Lives on the main thread; setImage() must be called there.
class ImageView : public QObject {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill };
    Q_ENUM(ContentMode)

    explicit ImageView(QObject *parent = nullptr);

    const Image &image() const { return image_; }
    void setImage(Image image);

    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);

    // Whether drawing is cut off at the view's bounds.
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);

    // Number of images set since creation; lets observers notice a new frame.
    quint64 imageSerial() const { return imageSerial_; }

signals:
    void imageChanged();
    void contentModeChanged();
    void clipsToBoundsChanged();

private:
    Image image_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    bool clipsToBounds_ = false;
    quint64 imageSerial_ = 0;
};
