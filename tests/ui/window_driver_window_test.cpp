/*
 * Holds the window driver to account against a live QML window: input goes in through the driver,
 * and the result is read back from the window's own properties or from the pixels of a grab. The
 * fixture builds a fresh engine, window and driver for each test, so counts do not carry over
 * between tests, though the steps inside one test build on each other. Pixel checks that follow a
 * change poll with waitUntil, because the new picture may be drawn only after the event has been
 * handled.
 */
#include "ui/window_driver.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "support/event_loop.h"
#include "support/rerun_in_child.h"
#include "support/virtual_display.h"

namespace {


// The window of qml/Harness.qml on the private X display of the test's process
// (window_test_main.cpp).
class WindowDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!isRerunChild())
            return;
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "window tests draw on X";
        QQmlComponent component(&engine, QUrl::fromLocalFile(NOCTERRA_TEST_QML_DIR "/Harness.qml"));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        // A failed ASSERT in SetUp keeps the test body from running, so a QML error is reported
        // with its text here instead of as a null window later.
        ASSERT_TRUE(window) << component.errorString().toStdString();
        driver = std::make_unique<WindowDriver>(*window);
        ASSERT_TRUE(driver->show());
    }

    // Reads a property of the QML root. A name the root does not have gives an invalid QVariant,
    // which toInt() turns into 0, so a misspelt name looks like a count of zero.
    int property(const char *name) const { return window->property(name).toInt(); }

    // toAlignedRect() rounds outwards to the smallest whole-pixel rectangle around the item. The
    // result of find() is passed on unchecked, so the name has to exist in the window.
    QRect rectOf(const char *objectName) const
    {
        return driver->sceneRect(driver->find(objectName)).toAlignedRect();
    }

    // The order matters: members are destroyed from the last to the first, so the driver goes
    // before the window it refers to, and the window before the engine its QML objects run in.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

} // namespace

TEST_F(WindowDriverTest, FindsItemsByNameInsideRepeatersAndSaysWhyOneCannotBeReached)
{
    EXPECT_TRUE(driver->reachable(driver->find("harnessButton")));
    EXPECT_EQ(driver->find("nothingOfThatName"), nullptr);
    struct Row {
        const char *name;
        const char *why; // a part of the message
    };
    // Each row fails for a different reason, and click() must refuse in each case too, not only
    // reachable(). The last row hands reachable() the null that find() returns.
    for (const Row &row : {Row{"hiddenButton", "hidden"}, Row{"offWindowButton", "outside"},
                           Row{"nothingOfThatName", "no such item"}}) {
        SCOPED_TRACE(row.name);
        const ::testing::AssertionResult can = driver->reachable(driver->find(row.name));
        EXPECT_FALSE(can);
        EXPECT_NE(std::string(can.message()).find(row.why), std::string::npos) << can.message();
        EXPECT_FALSE(driver->click(row.name)) << "nothing to click";
    }

    ASSERT_TRUE(driver->click("repeated_two"));
    EXPECT_EQ(window->property("lastRepeated").toString(), "two")
        << "a repeater's delegate, found by its name and clicked at its place";
}

// The rows share one window, so their order counts: clicks add up from 1 to 4 and the colour flips
// each time, white after odd counts and dark after even ones. Mixing mouse and touch shows that
// both feed the same counter.
TEST_F(WindowDriverTest, MouseClicksAndTouchTapsPressTheButtonWhereItIsShown)
{
    const QRect button = rectOf("harnessButton");
    struct Row {
        const char *how;
        bool touch;
        int clicks;
        bool white; // the button's colour after it
    };
    for (const Row &row : {Row{"a mouse click", false, 1, true}, Row{"a tap", true, 2, false},
                           Row{"a tap", true, 3, true}, Row{"a mouse click", false, 4, false}}) {
        SCOPED_TRACE(row.how);
        ASSERT_TRUE(row.touch ? driver->tap("harnessButton") : driver->click("harnessButton"));
        EXPECT_EQ(property("clicks"), row.clicks);
        EXPECT_TRUE(waitUntil([&] {
            return (meanBrightness(driver->grab(), button) > 200) == row.white;
        })) << "brightness "
            << meanBrightness(driver->grab(), button);
    }
}

// Swipes are a net count, right adding one and left taking one away. After -1, a single swipe to
// the right would give 0, the same as no swipe at all, so two are made: -1 + 2 = 1.
TEST_F(WindowDriverTest, MouseDragsAcrossAStripAreSwipesInTheirDirection)
{
    ASSERT_TRUE(driver->dragItem("swipeStrip", QPointF(-150, 0)));
    EXPECT_EQ(property("swipes"), -1) << "to the left";
    ASSERT_TRUE(driver->dragItem("swipeStrip", QPointF(150, 0)));
    ASSERT_TRUE(driver->dragItem("swipeStrip", QPointF(150, 0)));
    EXPECT_EQ(property("swipes"), 1) << "twice to the right";
    ASSERT_TRUE(driver->dragItem("swipeStrip", QPointF(10, 0)));
    EXPECT_EQ(property("swipes"), 1) << "too short a drag is none";
}

// Mirrors the mouse test with the directions exchanged: 1 after the swipe to the right, then 1 - 2
// = -1. touchDrag() takes window points and returns nothing, so only the count shows whether it
// worked.
TEST_F(WindowDriverTest, TouchDragsAcrossAStripAreSwipesInTheirDirection)
{
    const QPointF middle = driver->centre(driver->find("swipeStrip"));
    driver->touchDrag(middle, middle + QPointF(150, 0));
    EXPECT_EQ(property("swipes"), 1) << "to the right";
    driver->touchDrag(middle, middle - QPointF(150, 0));
    driver->touchDrag(middle, middle - QPointF(150, 0));
    EXPECT_EQ(property("swipes"), -1) << "twice to the left";
    driver->touchDrag(middle, middle + QPointF(10, 0));
    EXPECT_EQ(property("swipes"), -1) << "too short a drag is none";
}

TEST_F(WindowDriverTest, AnItemTurnedByAPropertyReachesItsAngleAfterTheAnimation)
{
    QQuickItem *dial = driver->find("dial");
    ASSERT_NE(dial, nullptr);
    const QRect before = rectOf("dial");
    window->setProperty("dialAngle", 90);
    EXPECT_EQ(dial->rotation(), 0) << "the animation has not run yet";
    // Waiting for the exact end angle matters for the rectangle taken next: midway, the box around
    // the tilted item would not simply have its width and height exchanged.
    ASSERT_TRUE(waitUntil([&] { return dial->rotation() == 90; })) << dial->rotation();
    const QRect after = rectOf("dial");
    EXPECT_EQ(after.size(), before.size().transposed()) << "the box around a quarter-turned item";
    EXPECT_EQ(after.center(), before.center());
}

// The expected values follow from the colours: #20 is 32, white is 255, so the click changes the
// button by 223. The last rectangle is 100 pixels wide and starts 50 left of the button's edge;
// QRect::right() is the last column inside, hence the + 1. Half white and half black gives 127.5.
TEST_F(WindowDriverTest, GrabsTellBlackFromDrawnAreasAndSeeWhatChanged)
{
    const QRect button = rectOf("harnessButton"); // dark grey, #202020
    const QRect empty(200, 500, 100, 100);        // the black window behind everything
    const QImage first = driver->grab();
    EXPECT_EQ(first.size(), window->size());
    EXPECT_NEAR(meanBrightness(first, button), 32, 1);
    EXPECT_TRUE(isNotBlack(first, button));
    EXPECT_FALSE(isNotBlack(first, empty)) << meanBrightness(first, empty);

    EXPECT_FALSE(hasChanged(first, driver->grab(), button)) << "nothing happened";
    ASSERT_TRUE(driver->click("harnessButton"));
    ASSERT_TRUE(waitUntil([&] { return hasChanged(first, driver->grab(), button); }));
    const QImage second = driver->grab();
    EXPECT_NEAR(meanDifference(first, second, button), 255 - 32, 1);
    EXPECT_FALSE(hasChanged(first, second, empty));
    // Half of the rectangle on the button, half on black.
    EXPECT_NEAR(meanBrightness(second, QRect(button.right() + 1 - 50, button.top(), 100, 10)),
                255 / 2.0, 1);
}

// The reason window tests run on an X display: there a VideoOutput's frames reach window grabs.
TEST_F(WindowDriverTest, AVideoOutputsFrameShowsInGrabs)
{
    QQuickItem *output = driver->find("videoOutput");
    ASSERT_NE(output, nullptr);
    auto *sink = output->property("videoSink").value<QVideoSink *>();
    ASSERT_NE(sink, nullptr);
    const QRect area = driver->sceneRect(output).toAlignedRect();
    EXPECT_FALSE(isNotBlack(driver->grab(), area)) << "no frame yet";

    QVideoFrame frame(QVideoFrameFormat(QSize(64, 48), QVideoFrameFormat::Format_BGRA8888));
    ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < frame.height(); ++y) {
        // Rows are found by bytesPerLine(), not by width times 4, since a mapped frame may pad its
        // rows.
        auto *line = reinterpret_cast<quint32 *>(frame.bits(0) + y * frame.bytesPerLine(0));
        std::fill(line, line + frame.width(), 0xff808080u); // opaque mid grey
    }
    frame.unmap();
    sink->setVideoFrame(frame);
    EXPECT_TRUE(waitUntil([&] { return isNotBlack(driver->grab(), area); }));
    // The mean is taken over the whole output, so the frame has to fill it: with a quarter left
    // black it would be 96, outside the tolerance.
    EXPECT_NEAR(meanBrightness(driver->grab(), area), 128, 8);
}

// Exactly 2 shows that no press is lost and that press and release together count once.
TEST_F(WindowDriverTest, KeysReachTheFocusedItem)
{
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    EXPECT_EQ(property("spaces"), 2);
}
