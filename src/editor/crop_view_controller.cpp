/*
 * Keeps a crop rectangle on one picture, turns both by quarter turns and at the end cuts the kept
 * part from the full-size pixels. The state is crop_ and angle_, with crop_ counted in pixels of
 * the picture as turned by angle_, so the two must change together. Moves, keyboard steps and
 * aspect buttons end in setCrop(), which announces the change; turn() and reset() write both
 * members and send the signals themselves. The shown rectangles are worked out from this state on
 * each call, and done() maps crop_ back to the stored pixels through storedRect().
 */
#include "editor/crop_view_controller.h"

#include <QDebug>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/crop_view_controller_delegate.h"

namespace {

// How an orientation shows stored pixels: mirrored left to right first (or not), then turned
// `quarters` quarter turns clockwise. The eight orientations are the eight combinations.
struct Placement {
    bool mirrored = false;
    int quarters = 0;
};

Placement placementOf(Image::Orientation orientation)
{
    switch (orientation) {
    case Image::Orientation::Up:
        return {false, 0};
    case Image::Orientation::Right:
        return {false, 1};
    case Image::Orientation::Down:
        return {false, 2};
    case Image::Orientation::Left:
        return {false, 3};
    case Image::Orientation::UpMirrored:
        return {true, 0};
    case Image::Orientation::RightMirrored: // mirrored, then turned clockwise
        return {true, 1};
    case Image::Orientation::DownMirrored: // mirrored top to bottom: mirrored, then half a turn
        return {true, 2};
    case Image::Orientation::LeftMirrored: // transposed: mirrored, then turned counter-clockwise
        return {true, 3};
    }
    // A value the switch does not name is shown as stored.
    return {};
}

Image::Orientation orientationOf(Placement placement)
{
    static constexpr Image::Orientation plain[] = {
        Image::Orientation::Up, Image::Orientation::Right, Image::Orientation::Down,
        Image::Orientation::Left};
    static constexpr Image::Orientation mirrored[] = {
        Image::Orientation::UpMirrored, Image::Orientation::RightMirrored,
        Image::Orientation::DownMirrored, Image::Orientation::LeftMirrored};
    // The remainder is taken twice because % keeps the sign: −1 becomes 3, and 5 becomes 1.
    const int quarters = ((placement.quarters % 4) + 4) % 4;
    return placement.mirrored ? mirrored[quarters] : plain[quarters];
}

// `rect` of a picture `height` pixels high, after the picture turns a quarter clockwise: the
// point (x, y) goes to (height − y, x).
QRect turnedClockwise(QRect rect, int height)
{
    // The bottom left corner becomes the top left one, hence the subtracted height. In a picture
    // 100 high, a 30 × 40 rectangle at (10, 20) becomes 40 × 30 at (100 − 20 − 40, 10) = (40, 10).
    return QRect(height - rect.y() - rect.height(), rect.x(), rect.height(), rect.width());
}

// `rect` of a picture shown by `placement` from pixels stored at `stored`, as a rectangle of the
// stored pixels.
QRect storedRect(QRect rect, cv::Size stored, Placement placement)
{
    // Shown at `size`: the stored size, swapped by an odd turn. The turns that are left to make a
    // whole one bring the rectangle back to the mirrored stored pixels.
    QSize size = placement.quarters % 2 ? QSize(stored.height, stored.width)
                                        : QSize(stored.width, stored.height);
    // One quarter turn is undone by three more (turn = 1, 2, 3), none by none. The size is swapped
    // along the way because each turn needs the height of the picture it starts from.
    for (int turn = placement.quarters; turn % 4 != 0; ++turn) {
        rect = turnedClockwise(rect, size.height());
        size.transpose();
    }
    // Undone last because it was applied first; mirroring is its own inverse. In 100 stored
    // columns, x = 10 with width 30 goes to 60.
    if (placement.mirrored)
        rect.moveLeft(stored.width - rect.x() - rect.width());
    return rect;
}

// One direction of the crop rectangle, [lo, hi) inside [0, extent) and at least `least` long:
// moves its low and/or high edge by `by` as far as those bounds allow, both edges together
// keeping the length. Returns how far the edges moved.
int moveSpan(int &lo, int &hi, bool moveLo, bool moveHi, int by, int extent, int least)
{
    int moved = 0;
    if (moveLo && moveHi) {
        // The span [20, 50) in an extent of 100, moved by 80, stops after 50 at [70, 100).
        moved = std::clamp(by, -lo, extent - hi);
        lo += moved;
        hi += moved;
    } else if (moveLo) {
        // The new edge is clamped, then turned into a distance: [20, 60) with `least` 32, moved by
        // 15, may only reach 28 and so moves 8. The max() keeps the clamp's bounds in order,
        // without which std::clamp is undefined.
        moved = std::clamp(lo + by, 0, std::max(0, hi - least)) - lo;
        lo += moved;
    } else if (moveHi) {
        moved = std::clamp(hi + by, std::min(extent, lo + least), extent) - hi;
        hi += moved;
    }
    return moved;
}

// The largest rectangle of `ratio` (width to height) inside `within`, centred in it.
QRect fittedIn(QRect within, double ratio)
{
    QSize size = within.size();
    // `within` must not be empty, as its height divides. A square in 400 × 300 is limited by the
    // height and becomes 300 × 300, 50 pixels in; 16:9 is limited by the width and becomes 400 ×
    // 225.
    if (double(size.width()) / size.height() > ratio)
        size.setWidth(std::max(1, int(std::lround(size.height() * ratio))));
    else
        size.setHeight(std::max(1, int(std::lround(size.width() / ratio))));
    return QRect(within.x() + (within.width() - size.width()) / 2,
                 within.y() + (within.height() - size.height()) / 2, size.width(), size.height());
}

} // namespace

CropViewController::CropViewController(Image picture, QObject *parent)
    : QObject(parent), picture_(std::move(picture)), imageView_(new ImageView(this))
{
    aspectButtons_ = {new Button(Original, tr("Original"), this),
                      new Button(Square, tr("Square"), this),
                      new Button(FourThree, tr("4:3"), this),
                      new Button(SixteenNine, tr("16:9"), this)};
    // Whoever emits cropRectChanged() thus refreshes the buttons too. The constructor sets crop_
    // without the signal and has to call updateAspects() itself.
    connect(this, &CropViewController::cropRectChanged, this, &CropViewController::updateAspects);
    imageView_->setContentMode(ImageView::ContentMode::AspectFit);
    if (picture_.isNull())
        return;
    const cv::Size size = picture_.size();
    const int shorter = std::min(size.width, size.height);
    // Adding 99 rounds the percentage up: a shorter side of 1001 gives 5104 / 100 = 51, while 600
    // gives 30 and the 32 pixels win.
    minimumSide_ = std::max(kMinimumPixels, (shorter * kMinimumPercent + 99) / 100);
    shownCopy_ = picture_.reduced(cv::Size(kShownSide, kShownSide), Image::Fill::fit);
    imageView_->setImage(shownCopy_.withOrientation(shownOrientation()));
    crop_ = QRect(QPoint(0, 0), pictureSize());
    updateAspects();
}

CropViewController::~CropViewController() = default;

QSize CropViewController::pictureSize() const
{
    if (picture_.isNull())
        return {};
    const cv::Size upright = picture_.size();
    return angle_ % 180 ? QSize(upright.height, upright.width)
                        : QSize(upright.width, upright.height);
}

bool CropViewController::canReset() const
{
    // Worked out, not stored, so each method that changes the state compares the answer before and
    // after to know whether to emit canResetChanged().
    return angle_ != 0 || crop_ != QRect(QPoint(0, 0), pictureSize());
}

void CropViewController::setViewSize(QSizeF size)
{
    if (size == viewSize_)
        return;
    viewSize_ = size;
    emit viewSizeChanged();
    emit shownRectsChanged();
}

QRectF CropViewController::shownPictureRect() const
{
    const QSize picture = pictureSize();
    if (picture.isEmpty() || viewSize_.isEmpty())
        return {};
    // The tighter direction decides: 4000 × 3000 in an area of 800 × 800 takes min(0.2, 0.267) and
    // is shown as 800 × 600, 100 below the top.
    const qreal scale = std::min(viewSize_.width() / picture.width(),
                                 viewSize_.height() / picture.height());
    const QSizeF shown = QSizeF(picture) * scale;
    return QRectF(QPointF((viewSize_.width() - shown.width()) / 2,
                          (viewSize_.height() - shown.height()) / 2),
                  shown);
}

QRectF CropViewController::shownCropRect() const
{
    const QRectF picture = shownPictureRect();
    if (picture.isEmpty())
        return {};
    const qreal scale = picture.width() / pictureSize().width();
    return QRectF(picture.x() + crop_.x() * scale, picture.y() + crop_.y() * scale,
                  crop_.width() * scale, crop_.height() * scale);
}

QPointF CropViewController::moveBy(QPointF delta)
{
    return moveEdgesBy(Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge, delta);
}

QPointF CropViewController::moveEdgesBy(int edges, QPointF delta)
{
    const QSize picture = pictureSize();
    // A NaN or an infinity has no whole number to be rounded to.
    if (picture.isEmpty() || !std::isfinite(delta.x()) || !std::isfinite(delta.y()))
        return {};
    // The far edges lie one past the last pixel, as moveSpan() expects; QRect::right() and
    // bottom() would be one less.
    int left = crop_.x(), right = crop_.x() + crop_.width();
    int top = crop_.y(), bottom = crop_.y() + crop_.height();
    // The two directions are clamped apart, so a corner stopped in one still slides along the
    // other. A picture narrower than the minimum side lowers the minimum to its own width.
    const int across = moveSpan(left, right, edges & Qt::LeftEdge, edges & Qt::RightEdge,
                                qRound(delta.x()), picture.width(),
                                std::min(minimumSide_, picture.width()));
    const int down = moveSpan(top, bottom, edges & Qt::TopEdge, edges & Qt::BottomEdge,
                              qRound(delta.y()), picture.height(),
                              std::min(minimumSide_, picture.height()));
    setCrop(QRect(left, top, right - left, bottom - top));
    return QPointF(across, down);
}

QPointF CropViewController::stepEdges(int edges, int across, int down, bool large)
{
    const QSize picture = pictureSize();
    const int percent = large ? kLargeStepPercent : kStepPercent;
    // One per cent of 4000 is 40 pixels; of 50 it is 0 in whole numbers, hence the least step of
    // 1.
    const auto step = [percent](int side) { return std::max(1, side * percent / 100); };
    return moveEdgesBy(edges, QPointF(std::clamp(across, -1, 1) * step(picture.width()),
                                      std::clamp(down, -1, 1) * step(picture.height())));
}

QPointF CropViewController::growEdges(int edges, int steps)
{
    const auto outwards = [edges](int lower, int upper) {
        const bool movesLower = edges & lower, movesUpper = edges & upper;
        // The left or top edge grows towards smaller coordinates. With both edges of a direction,
        // or neither, there is no outward side and nothing moves that way.
        return movesLower == movesUpper ? 0 : movesLower ? -1 : 1;
    };
    const int across = outwards(Qt::LeftEdge, Qt::RightEdge);
    const int down = outwards(Qt::TopEdge, Qt::BottomEdge);
    QPointF moved;
    // Each step is clamped afresh and the distances really moved add up: a left edge at 60 with
    // steps of 40 moves 40, then 20, and 60 is returned.
    for (int i = 0; i < std::abs(steps); ++i) {
        const int sign = steps < 0 ? -1 : 1;
        moved += stepEdges(edges, sign * across, sign * down);
    }
    return moved;
}

QPointF CropViewController::pictureDelta(QPointF viewDelta) const
{
    const QRectF shown = shownPictureRect();
    if (shown.isEmpty())
        return {};
    // One factor serves both directions because the picture is shown undistorted: 4000 pixels
    // shown 800 wide turn a drag of 10 into 50.
    return viewDelta * (pictureSize().width() / shown.width());
}

double CropViewController::ratio(Aspect aspect) const
{
    const QSize picture = pictureSize();
    // A square rectangle counts as lying, so it is offered 4:3 and not 3:4. The picture's own
    // ratio follows the turn instead, through pictureSize().
    const bool standing = crop_.height() > crop_.width();
    switch (aspect) {
    case Original:
        return double(picture.width()) / picture.height();
    case Square:
        return 1.0;
    case FourThree:
        return standing ? 3.0 / 4.0 : 4.0 / 3.0;
    case SixteenNine:
        return standing ? 9.0 / 16.0 : 16.0 / 9.0;
    }
    return 1.0;
}

void CropViewController::aspectAction(Button *sender)
{
    // The tag is read as an Aspect below, which holds only for this controller's own buttons.
    if (!sender || !aspectButtons_.contains(sender) || picture_.isNull() || crop_.isEmpty())
        return;
    const double wanted = ratio(Aspect(sender->tag()));
    const QRect whole(QPoint(0, 0), pictureSize());
    QRect shape = fittedIn(crop_, wanted);
    const int least = std::min({minimumSide_, whole.width(), whole.height()});
    // A 48 × 48 rectangle asked for 16:9 fits 48 × 27; with a minimum of 32 it grows by 32 / 27 to
    // 57 × 32.
    if (std::min(shape.width(), shape.height()) < least) {
        // Grown to the minimum side about the same centre, within the picture.
        const double grow = double(least) / std::min(shape.width(), shape.height());
        QSize size(int(std::lround(shape.width() * grow)), int(std::lround(shape.height() * grow)));
        // Grown past the picture, the shape falls back to the largest one the picture holds. This
        // also keeps the upper bounds of the clamps below from going negative.
        if (size.width() > whole.width() || size.height() > whole.height())
            size = fittedIn(whole, wanted).size();
        const QPoint centre = crop_.center();
        shape = QRect(std::clamp(centre.x() - size.width() / 2, 0, whole.width() - size.width()),
                      std::clamp(centre.y() - size.height() / 2, 0, whole.height() - size.height()),
                      size.width(), size.height());
    }
    setCrop(shape);
}

void CropViewController::updateAspects()
{
    for (Button *button : aspectButtons_) {
        const double r = ratio(Aspect(button->tag()));
        // Whole pixels rarely give the exact ratio, so being a pixel off in either side is enough.
        // For 16:9, 100 × 57 is 1.33 off in width but 0.75 in height, and counts.
        const bool shaped = !crop_.isEmpty() &&
                            (std::abs(crop_.width() - crop_.height() * r) <= 1.0 ||
                             std::abs(crop_.height() - crop_.width() / r) <= 1.0);
        button->setSelected(shaped);
    }
}

void CropViewController::turnLeft()
{
    // Three quarter turns clockwise are one counter-clockwise.
    turn(3);
}

void CropViewController::turnRight()
{
    turn(1);
}

void CropViewController::turn(int quarters)
{
    if (picture_.isNull())
        return;
    const bool couldReset = canReset();
    QRect crop = crop_;
    for (int i = 0; i < quarters; ++i) {
        // The rectangle turns before angle_ does: pictureSize() follows angle_, and the height
        // needed is the one before this turn.
        crop = turnedClockwise(crop, pictureSize().height());
        angle_ = (angle_ + 90) % 360;
    }
    crop_ = crop;
    // Both members are in place before the first signal, so a listener never sees the new turn
    // with the old rectangle.
    showTurn();
    emit cropRectChanged();
    emit shownRectsChanged();
    if (canReset() != couldReset)
        emit canResetChanged();
}

void CropViewController::reset()
{
    if (picture_.isNull() || !canReset())
        return;
    const bool turned = angle_ != 0;
    angle_ = 0;
    crop_ = QRect(QPoint(0, 0), pictureSize());
    if (turned)
        showTurn();
    emit cropRectChanged();
    emit shownRectsChanged();
    // Needs no comparison: the check at the top let only a changed state through, and now nothing
    // is left to reset.
    emit canResetChanged();
}

void CropViewController::showTurn()
{
    imageView_->setImage(shownCopy_.withOrientation(shownOrientation()));
    emit angleChanged();
}

void CropViewController::setCrop(QRect crop)
{
    // An edge pushed against its limit ends here and sends no signals.
    if (crop == crop_)
        return;
    const bool couldReset = canReset();
    crop_ = crop;
    emit cropRectChanged();
    emit shownRectsChanged();
    if (canReset() != couldReset)
        emit canResetChanged();
}

Image::Orientation CropViewController::shownOrientation() const
{
    Placement placement = placementOf(picture_.orientation());
    // The screen's turn comes after the picture's own mirroring and turning, so the quarters
    // simply add up: Right (1) with 270 degrees (3) makes 4, which orientationOf() wraps to Up.
    placement.quarters += angle_ / 90;
    return orientationOf(placement);
}

Image CropViewController::croppedPicture() const
{
    if (picture_.isNull() || crop_.isEmpty())
        return {};
    const Image::Orientation orientation = shownOrientation();
    const QRect stored =
        storedRect(crop_, picture_.pixels().size(), placementOf(orientation));
    try {
        // Only the kept part is turned upright, not the whole picture.
        const cv::Mat part =
            picture_.pixels()(cv::Rect(stored.x(), stored.y(), stored.width(), stored.height()));
        // A part that needs no turn still shares the handed picture's pixels: copied, so that
        // the cropped picture does not hold the whole one alive.
        cv::Mat upright = orientation == Image::Orientation::Up
                              ? part.clone()
                              : Image(part, orientation).uprightPixels();
        return Image(std::move(upright), Image::Orientation::Up, picture_.scale());
    } catch (const cv::Exception &e) {
        // An OpenCV error leaves no picture, which done() turns into a cancel.
        qWarning().noquote() << "cannot crop the picture:" << e.what();
        return {};
    }
}

void CropViewController::done()
{
    if (finished_)
        return;
    const Image cropped = croppedPicture();
    if (cropped.isNull()) {
        qWarning() << "cannot crop: no picture to cut; the crop screen is cancelled instead";
        // finished_ must still be false here, or cancel() would return without telling the
        // delegate.
        cancel();
        return;
    }
    // Set before the delegate is called, so that a done() or cancel() from within its callback
    // does nothing.
    finished_ = true;
    if (delegate_)
        delegate_->cropViewControllerDidCrop(*this, cropped, crop_, angle_);
}

void CropViewController::cancel()
{
    if (finished_)
        return;
    finished_ = true;
    if (delegate_)
        delegate_->cropViewControllerDidCancel(*this);
}
