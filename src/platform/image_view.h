#pragma once

#include <QObject>
#include <QSize>

#include "platform/image.h"

// A view that shows one image, the way the camera preview and photo pages need it. The
// interface draws `image` inside the view's bounds by `contentMode` (in QML: ImageViewItem).
// Lives on the main thread; its setters must be called there.
class ImageView : public QObject {
    Q_OBJECT
    // Size of the image as seen, in pixels (turned orientations swap width and height); empty
    // without an image.
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY imageChanged)
    // Number of images set since creation: one more with every new frame.
    Q_PROPERTY(quint64 imageSerial READ imageSerial NOTIFY imageChanged)
    // How the image fills the view's bounds: stretched, fitted whole, or filling them.
    Q_PROPERTY(
        ContentMode contentMode READ contentMode WRITE setContentMode NOTIFY contentModeChanged)
    // Whether drawing is cut off at the view's bounds (an AspectFill image overflows them).
    Q_PROPERTY(
        bool clipsToBounds READ clipsToBounds WRITE setClipsToBounds NOTIFY clipsToBoundsChanged)
    // Whether the view is hidden: nothing of it is drawn.
    Q_PROPERTY(bool hidden READ isHidden WRITE setHidden NOTIFY hiddenChanged)

public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill };
    Q_ENUM(ContentMode)

    explicit ImageView(QObject *parent = nullptr);

    const Image &image() const { return image_; }
    void setImage(Image image);
    QSize imageSize() const;

    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);

    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);

    // The size, in device pixels, of the area the view is drawn in, as the item drawing it last
    // said; empty while unknown. Whoever makes the view's pictures may make them no larger, and
    // hears of every change (pixelSizeChanged).
    QSize pixelSize() const { return pixelSize_; }
    void setPixelSize(QSize size);

    quint64 imageSerial() const { return imageSerial_; }

signals:
    void imageChanged();
    void contentModeChanged();
    void clipsToBoundsChanged();
    void hiddenChanged();
    void pixelSizeChanged();

private:
    Image image_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    bool clipsToBounds_ = false;
    bool hidden_ = false;
    quint64 imageSerial_ = 0;
    QSize pixelSize_;
};
