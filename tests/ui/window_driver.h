#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include <chrono>

#include <gtest/gtest.h>

class QPointingDevice;
class QQuickItem;
class QQuickWindow;

// Drives a Qt Quick window the way a user does: finds its items by objectName and presses,
// taps, drags and types with real input events (the platform's mouse, touch and key events, as
// the window system would deliver them) at the places where the items are shown; grabs what the
// window shows. The actions return an assertion result that says why they could not act, for
// ASSERT_TRUE. Main thread only; the window must outlive the driver.
class WindowDriver {
public:
    explicit WindowDriver(QQuickWindow &window);
    ~WindowDriver();
    WindowDriver(const WindowDriver &) = delete;
    WindowDriver &operator=(const WindowDriver &) = delete;

    QQuickWindow &window() const { return window_; }

    // Shows the window and waits until it is on the screen.
    ::testing::AssertionResult show(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The item named `objectName` in the window's item tree: the first one a user can see when
    // several share the name, else the first one; null when there is none.
    QQuickItem *find(const QString &objectName) const;
    // Waits until find(objectName) gives an item a user can see and reach (see reachable()).
    ::testing::AssertionResult
    waitForReachable(const QString &objectName,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Whether a user can act on `item`: it is visible with its ancestors, enabled, has a size,
    // and its centre lies inside the window.
    ::testing::AssertionResult reachable(const QQuickItem *item) const;
    // The item's bounding rectangle in window coordinates (turned items give the box around
    // them) and its centre there.
    QRectF sceneRect(const QQuickItem *item) const;
    QPointF centre(const QQuickItem *item) const;

    // A left mouse button press and release at the item's centre.
    ::testing::AssertionResult click(const QString &objectName);
    // A finger's touch and lift at the item's centre.
    ::testing::AssertionResult tap(const QString &objectName);
    // A finger held at `at` (window coordinates) for `hold`, then lifted: a long press. The
    // window's events run while the finger is down.
    void longPress(QPointF at, std::chrono::milliseconds hold = std::chrono::milliseconds(1200));
    // Presses the left mouse button at `from`, moves it to `to` in `steps` even steps, releases
    // it there (window coordinates). The events are stamped `stepInterval` apart, so that
    // handlers that measure speed see a drag of steps × stepInterval.
    void drag(QPointF from, QPointF to, int steps = 10,
              std::chrono::milliseconds stepInterval = std::chrono::milliseconds(16));
    // A finger put down at `from`, moved to `to` in `steps` even steps and lifted there (window
    // coordinates).
    void touchDrag(QPointF from, QPointF to, int steps = 10);
    // A drag across the item named `objectName` by `by` from its centre.
    ::testing::AssertionResult dragItem(const QString &objectName, QPointF by, int steps = 10);
    // A key press and release, delivered to the window's focused item. Makes the window the
    // active one first (keys go only there).
    ::testing::AssertionResult key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // A picture of what the window shows now, one pixel per logical pixel.
    QImage grab() const;

private:
    QQuickWindow &window_;
    QPointingDevice *touchscreen_; // registered with Qt for the process's life, as QTest makes it
};

// --- what a grab shows ---
// The mean brightness of `rect` of `image`, 0 (black) to 255 (white): the mean of the red, green
// and blue values of its pixels. 0 for an empty rectangle.
double meanBrightness(const QImage &image, const QRect &rect);
// Whether `rect` of `image` is more than black: mean brightness above `threshold`.
bool isNotBlack(const QImage &image, const QRect &rect, double threshold = 4.0);
// The mean absolute difference of the colour values of `a` and `b` over `rect`, 0 to 255
// (images of different sizes: 255).
double meanDifference(const QImage &a, const QImage &b, const QRect &rect);
// Whether `rect` differs between the two grabs: mean difference above `threshold`.
bool hasChanged(const QImage &before, const QImage &after, const QRect &rect,
                double threshold = 1.0);
