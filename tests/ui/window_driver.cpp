/*
 * Turns calls that name an item into Qt Test mouse, touch and key events on one window, and
 * measures the pixels of pictures taken from it. click(), tap() and dragItem() share one path:
 * find() picks the item, reachable() checks it, and the press goes to the item's centre in window
 * coordinates; a failed check sends nothing and returns its reason. longPress(), drag() and
 * touchDrag() take bare coordinates and check nothing. The picture functions at the end need no
 * window: they clip the rectangle to the image and average over what is left.
 */
#include "ui/window_driver.h"

#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <cstdlib>

#include "support/event_loop.h"

namespace {

// Every item below `item` (itself included) named `objectName`, depth first in drawing order.
void collect(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &found)
{
    // An item is added before its children, so the first entry is the one met earliest from the
    // root.
    if (item->objectName() == objectName)
        found.append(item);
    // childItems() is the visual tree, so delegates made by a Repeater are met too, whichever
    // object owns them.
    for (QQuickItem *child : item->childItems())
        collect(child, objectName, found);
}

bool visibleWithAncestors(const QQuickItem *item)
{
    // opacity() is the item's own value and does not include its parents', so the walk goes up to
    // the root: an item at opacity 1 inside a parent at opacity 0 counts as hidden.
    for (; item; item = item->parentItem()) {
        if (!item->isVisible() || item->opacity() <= 0.0)
            return false;
    }
    return true;
}

QString describe(const QQuickItem *item)
{
    return QStringLiteral("\"%1\" (%2)").arg(item->objectName(), item->metaObject()->className());
}

} // namespace

// The touch methods send through this one device, so a press, its moves and its release belong
// together.
WindowDriver::WindowDriver(QQuickWindow &window)
    : window_(window), touchscreen_(QTest::createTouchDevice())
{
}

WindowDriver::~WindowDriver() = default;

::testing::AssertionResult WindowDriver::show(std::chrono::milliseconds timeout)
{
    window_.show();
    // show() only asks the window system for the window; exposure is reported later by an event,
    // hence the wait.
    if (!waitUntil([&] { return window_.isExposed(); }, timeout))
        return ::testing::AssertionFailure()
               << "the window was not on the screen within " << timeout.count() << " ms";
    return ::testing::AssertionSuccess();
}

QQuickItem *WindowDriver::find(const QString &objectName) const
{
    QList<QQuickItem *> found;
    collect(window_.contentItem(), objectName, found);
    for (QQuickItem *item : found) {
        if (visibleWithAncestors(item))
            return item;
    }
    // A hidden match is still returned, so that reachable() can say it is hidden instead of "no
    // such item".
    return found.isEmpty() ? nullptr : found.first();
}

::testing::AssertionResult WindowDriver::reachable(const QQuickItem *item) const
{
    // The null check comes first because the later checks read the item. The message names the
    // first check that fails.
    if (!item)
        return ::testing::AssertionFailure() << "no such item";
    if (!visibleWithAncestors(item))
        return ::testing::AssertionFailure()
               << describe(item).toStdString() << " or an item it sits in is hidden";
    if (!item->isEnabled())
        return ::testing::AssertionFailure() << describe(item).toStdString() << " is disabled";
    const QRectF rect = sceneRect(item);
    if (rect.isEmpty())
        return ::testing::AssertionFailure() << describe(item).toStdString() << " has no size";
    // Only the centre counts, since that is where click() and tap() press. An item 100 wide at x =
    // -40 passes with its centre at 10; at x = -60 its centre is at -10 and it fails.
    const QPointF middle = rect.center();
    if (!QRectF(0, 0, window_.width(), window_.height()).contains(middle))
        return ::testing::AssertionFailure()
               << describe(item).toStdString() << " has its centre at (" << middle.x() << ", "
               << middle.y() << "), outside the " << window_.width() << " × " << window_.height()
               << " window";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WindowDriver::waitForReachable(const QString &objectName,
                                                          std::chrono::milliseconds timeout)
{
    // The name is looked up afresh on each poll, so an item created or shown during the wait is
    // noticed.
    if (waitUntil([&] { return bool(reachable(find(objectName))); }, timeout))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << objectName.toStdString() << "\" was not reachable within " << timeout.count()
           << " ms: " << reachable(find(objectName)).message();
}

// The item must not be null. Positions, scales and turns of the item and its ancestors are
// included: a 100 × 40 item turned by 90 degrees gives a box of 40 × 100.
QRectF WindowDriver::sceneRect(const QQuickItem *item) const
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QPointF WindowDriver::centre(const QQuickItem *item) const
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

::testing::AssertionResult WindowDriver::click(const QString &objectName)
{
    QQuickItem *item = find(objectName);
    if (::testing::AssertionResult can = reachable(item); !can)
        return ::testing::AssertionFailure()
               << "cannot click \"" << objectName.toStdString() << "\": " << can.message();
    // Press and release use the same rounded point, so the pair has no movement that could make it
    // a drag.
    const QPoint at = centre(item).toPoint();
    QTest::mousePress(&window_, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&window_, Qt::LeftButton, Qt::NoModifier, at);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WindowDriver::tap(const QString &objectName)
{
    QQuickItem *item = find(objectName);
    if (::testing::AssertionResult can = reachable(item); !can)
        return ::testing::AssertionFailure()
               << "cannot tap \"" << objectName.toStdString() << "\": " << can.message();
    const QPoint at = centre(item).toPoint();
    // The sequence object sends its event when it is destroyed at the end of the statement, so
    // press and release arrive as two events. The shared point id 0 makes them one finger.
    QTest::touchEvent(&window_, touchscreen_).press(0, at, &window_);
    QTest::touchEvent(&window_, touchscreen_).release(0, at, &window_);
    return ::testing::AssertionSuccess();
}

void WindowDriver::longPress(QPointF at, std::chrono::milliseconds hold)
{
    const QPoint point = at.toPoint();
    QTest::touchEvent(&window_, touchscreen_).press(0, point, &window_);
    // qWait() keeps the event loop running, which press-and-hold timers need; a plain sleep would
    // stop them from firing.
    QTest::qWait(int(hold.count()));
    QTest::touchEvent(&window_, touchscreen_).release(0, point, &window_);
}

void WindowDriver::drag(QPointF from, QPointF to, int steps, std::chrono::milliseconds stepInterval)
{
    // Guards the division below: zero or negative steps become one move straight to the end.
    steps = std::max(steps, 1);
    const int delay = int(stepInterval.count());
    QTest::mousePress(&window_, Qt::LeftButton, Qt::NoModifier, from.toPoint(), delay);
    for (int i = 1; i <= steps; ++i) {
        // From x = 100 to x = 250 in 10 steps the moves go to 115, 130 and so on. The last factor
        // is 1, so the final move is already at `to` when the button is released.
        const QPointF at = from + (to - from) * (double(i) / steps);
        QTest::mouseMove(&window_, at.toPoint(), delay);
    }
    QTest::mouseRelease(&window_, Qt::LeftButton, Qt::NoModifier, to.toPoint(), delay);
}

void WindowDriver::touchDrag(QPointF from, QPointF to, int steps)
{
    steps = std::max(steps, 1);
    QTest::touchEvent(&window_, touchscreen_).press(0, from.toPoint(), &window_);
    for (int i = 1; i <= steps; ++i) {
        const QPointF at = from + (to - from) * (double(i) / steps);
        QTest::touchEvent(&window_, touchscreen_).move(0, at.toPoint(), &window_);
    }
    QTest::touchEvent(&window_, touchscreen_).release(0, to.toPoint(), &window_);
}

::testing::AssertionResult WindowDriver::dragItem(const QString &objectName, QPointF by, int steps)
{
    QQuickItem *item = find(objectName);
    if (::testing::AssertionResult can = reachable(item); !can)
        return ::testing::AssertionFailure()
               << "cannot drag \"" << objectName.toStdString() << "\": " << can.message();
    // The start is read once, so an item that follows the pointer does not bend the path. Only
    // this start is checked; the end may lie outside the item.
    const QPointF from = centre(item);
    drag(from, from + by, steps);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WindowDriver::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!window_.isActive()) {
        // Activation is a request that the window system answers later, so the key waits until the
        // window is active.
        window_.requestActivate();
        if (!waitUntil([&] { return window_.isActive(); }))
            return ::testing::AssertionFailure() << "the window did not become the active one";
    }
    QTest::keyClick(&window_, key, modifiers);
    return ::testing::AssertionSuccess();
}

QImage WindowDriver::grab() const
{
    QImage image = window_.grabWindow();
    // A grab has device pixels: a 400 × 300 window at a pixel ratio of 2 gives 800 × 600. Scaling
    // back lets rectangles from sceneRect() be used on the picture directly.
    if (image.size() != window_.size())
        image = image.scaled(window_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

double meanBrightness(const QImage &image, const QRect &rect)
{
    // Without the clipping, copy() would fill the part outside the image with zeros and pull the
    // mean down.
    const QRect area = rect & image.rect();
    if (area.isEmpty())
        return 0.0;
    // RGB32 holds one QRgb per pixel, which the cast of each scan line relies on.
    const QImage pixels = image.copy(area).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            sum += qRed(line[x]) + qGreen(line[x]) + qBlue(line[x]);
    }
    // Three channels per pixel: a single pixel of (30, 60, 90) sums to 180 and gives 60.
    return sum / (3.0 * area.width() * area.height());
}

bool isNotBlack(const QImage &image, const QRect &rect, double threshold)
{
    return meanBrightness(image, rect) > threshold;
}

double meanDifference(const QImage &a, const QImage &b, const QRect &rect)
{
    // Must come before the clipping, which uses only the size of `a`; with equal sizes the area
    // fits `b` as well.
    if (a.size() != b.size())
        return 255.0;
    const QRect area = rect & a.rect();
    if (area.isEmpty())
        return 0.0;
    const QImage first = a.copy(area).convertToFormat(QImage::Format_RGB32);
    const QImage second = b.copy(area).convertToFormat(QImage::Format_RGB32);
    // Absolute differences are summed so that changes cannot cancel out: one pixel brighter by 10
    // and another darker by 10 give 10, while the mean brightness stays the same.
    double sum = 0;
    for (int y = 0; y < area.height(); ++y) {
        const auto *one = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *other = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < area.width(); ++x)
            sum += std::abs(qRed(one[x]) - qRed(other[x])) +
                   std::abs(qGreen(one[x]) - qGreen(other[x])) +
                   std::abs(qBlue(one[x]) - qBlue(other[x]));
    }
    return sum / (3.0 * area.width() * area.height());
}

bool hasChanged(const QImage &before, const QImage &after, const QRect &rect, double threshold)
{
    // The mean is taken over the whole rectangle, so a small change can drown in a large one: 10
    // of 10000 pixels going from black to white give 0.255, below the default threshold of 1. Keep
    // the rectangle close to what should change.
    return meanDifference(before, after, rect) > threshold;
}
