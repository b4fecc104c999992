#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include "platform/image.h"
#include "platform/image_view.h"
#include "ui/button.h"

class CropViewControllerDelegate;

// The crop screen: a modal screen over the photo editor where the user keeps a rectangle of one
// picture and turns it by quarter turns. The interface file (CropScreen.qml) fits the turned
// picture in its area, draws the crop rectangle with handles, and calls the actions below; the
// delegate hears Done (with the picture cut at full size) or Cancel, once.
//
// The crop rectangle lives in pixels of the picture as the screen shows it: the handed picture
// upright (its orientation applied), turned by `angle`. It is always made of whole pixels, lies
// inside that picture and is at least minimumSide wide and high (less only where the picture is
// smaller). A turn turns the rectangle with the picture, so it keeps framing the same part.
//
// The picture on the screen is a copy shrunk to about kShownSide pixels on its longer side;
// Done cuts from the handed picture's own pixels.
//
// Main thread only.
class CropViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the editor's screens")
    // The turned picture, for the interface to draw fitted in shownPictureRect.
    Q_PROPERTY(ImageView *imageView READ imageView CONSTANT)
    // The turned picture's size in its own pixels (full size); empty without a picture.
    Q_PROPERTY(QSize pictureSize READ pictureSize NOTIFY angleChanged)
    // The turn applied on this screen, in degrees clockwise: 0, 90, 180 or 270.
    Q_PROPERTY(int angle READ angle NOTIFY angleChanged)
    // The part kept, in pixels of the turned picture.
    Q_PROPERTY(QRectF cropRect READ cropRect NOTIFY cropRectChanged)
    // The shortest side the crop rectangle may have, in pixels of the picture: 32, or 5 % of the
    // picture's shorter side when that is more.
    Q_PROPERTY(int minimumSide READ minimumSide CONSTANT)
    // Whether reset() would change anything: the rectangle or the turn differ from the start.
    Q_PROPERTY(bool canReset READ canReset NOTIFY canResetChanged)
    // Size of the area the picture is fitted in, in logical pixels; the interface writes it.
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)
    // Where the turned picture lies when fitted whole and centred in that area (logical pixels);
    // empty while the area or the picture is.
    Q_PROPERTY(QRectF shownPictureRect READ shownPictureRect NOTIFY shownRectsChanged)
    // Where the crop rectangle lies in that area (logical pixels).
    Q_PROPERTY(QRectF shownCropRect READ shownCropRect NOTIFY shownRectsChanged)
    // The shapes the rectangle can be given at once (aspectAction()), a button each, its tag an
    // Aspect: the picture's own, a square, 4:3 and 16:9, the last two standing as the rectangle
    // stands. A button is selected while the rectangle has its shape, to a pixel; more than one
    // may be (a 4:3 picture's own shape is 4:3).
    Q_PROPERTY(QList<Button *> aspectButtons READ aspectButtons CONSTANT)

public:
    // The longer side of the copy drawn on the screen (pixels, give or take one for rounding):
    // sharp on a phone's screen, light to turn.
    static constexpr int kShownSide = 2048;
    // The crop rectangle's shortest side: this many pixels, or kMinimumPercent of the picture's
    // shorter side (rounded up) when that is more.
    static constexpr int kMinimumPixels = 32;
    static constexpr int kMinimumPercent = 5;
    // A keyboard step of an edge: this per cent of the picture's side it moves along (at least
    // one pixel); a large step (Shift) kLargeStepPercent.
    static constexpr int kStepPercent = 1;
    static constexpr int kLargeStepPercent = 10;
    // The tags of aspectButtons.
    enum Aspect { Original = 0, Square = 1, FourThree = 2, SixteenNine = 3 };

    // The screen for `picture`: the whole picture kept, not turned. A null picture shows nothing
    // and Done reports a cancel.
    explicit CropViewController(Image picture, QObject *parent = nullptr);
    ~CropViewController() override;

    // Borrowed; null: nobody hears the outcome.
    void setDelegate(CropViewControllerDelegate *delegate) { delegate_ = delegate; }

    ImageView *imageView() const { return imageView_; }
    QSize pictureSize() const;
    int angle() const { return angle_; }
    QRectF cropRect() const { return QRectF(crop_); }
    int minimumSide() const { return minimumSide_; }
    bool canReset() const;
    QSizeF viewSize() const { return viewSize_; }
    void setViewSize(QSizeF size);
    QRectF shownPictureRect() const;
    QRectF shownCropRect() const;
    const QList<Button *> &aspectButtons() const { return aspectButtons_; }

    // --- the interface's actions ---
    // Moves the crop rectangle by `delta` (pixels of the picture, rounded to whole ones), as far
    // as the picture allows; its size stays. Returns how far it moved.
    Q_INVOKABLE QPointF moveBy(QPointF delta);
    // Moves the crop rectangle's `edges` (Qt.LeftEdge, Qt.TopEdge, Qt.RightEdge, Qt.BottomEdge;
    // a corner is two of them) by `delta` (pixels of the picture, rounded), each as far as the
    // picture and the minimum side allow. With both edges of one direction the rectangle moves
    // that way, keeping its size; moveBy() is all four. Returns how far the edges moved.
    Q_INVOKABLE QPointF moveEdgesBy(int edges, QPointF delta);
    // Moves `edges` (as moveEdgesBy()) by `across` and `down` keyboard steps (−1, 0 or 1 for
    // the arrow keys; kStepPercent of the picture's side, kLargeStepPercent when `large`).
    // Returns how far the edges moved, in pixels of the picture.
    Q_INVOKABLE QPointF stepEdges(int edges, int across, int down, bool large = false);
    // Moves `edges` (one edge or a corner) `steps` keyboard steps outwards, so that the
    // rectangle grows; inwards for a negative `steps`. A handle's "increase" and "decrease".
    Q_INVOKABLE QPointF growEdges(int edges, int steps);
    // `viewDelta`, a distance in logical pixels of the area, as pixels of the picture at the
    // scale it is shown at; none while nothing is shown.
    Q_INVOKABLE QPointF pictureDelta(QPointF viewDelta) const;
    // Gives the rectangle the shape of `sender` (one of aspectButtons): the largest rectangle of
    // that shape inside it, about the same centre; where that would be below the minimum side,
    // the smallest one at the minimum, kept inside the picture.
    Q_INVOKABLE void aspectAction(Button *sender);
    // Turn the picture a quarter counter-clockwise / clockwise; the rectangle turns with it.
    Q_INVOKABLE void turnLeft();
    Q_INVOKABLE void turnRight();
    // The whole picture, not turned.
    Q_INVOKABLE void reset();
    // Cuts the rectangle from the handed picture at full size, turned as shown, and hands it to
    // the delegate's done callback. Only the first of done() and cancel() reaches the delegate.
    Q_INVOKABLE void done();
    // Tells the delegate the user cancelled (unless done() or cancel() did already).
    Q_INVOKABLE void cancel();

signals:
    void angleChanged();
    void cropRectChanged();
    void canResetChanged();
    void viewSizeChanged();
    void shownRectsChanged();

private:
    // Turns the picture and the rectangle by `quarters` quarter turns clockwise (1 or 3).
    void turn(int quarters);
    // Shows the turned picture and announces the new turn.
    void showTurn();
    void setCrop(QRect crop);
    // The width-to-height ratio of `aspect` for the rectangle as it stands now.
    double ratio(Aspect aspect) const;
    // Selects the aspect buttons whose shape the rectangle has.
    void updateAspects();
    // The handed picture's orientation followed by the screen's turn.
    Image::Orientation shownOrientation() const;
    // The turned picture cut to the crop rectangle, at full size; null when it cannot be cut.
    Image croppedPicture() const;

    CropViewControllerDelegate *delegate_ = nullptr;
    Image picture_;
    Image shownCopy_; // picture_ shrunk for the screen, with the picture's own orientation
    ImageView *imageView_;
    int minimumSide_ = kMinimumPixels;
    int angle_ = 0;
    QRect crop_;
    QSizeF viewSize_;
    bool finished_ = false; // done() or cancel() has reached the delegate
    QList<Button *> aspectButtons_; // children of this controller
};
