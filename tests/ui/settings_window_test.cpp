// The settings as a user reaches them from the camera screen: the app's real window and QML on
// the synthetic night scene, driven by real mouse events on the controls found by objectName.
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>

#include <gtest/gtest.h>

#include "settings/app_settings.h"
#include "support/event_loop.h"
#include "ui/app_window_test.h"
#include "ui/navigation_controller.h"
#include "ui/window_driver.h"

namespace {

// A phone-shaped window shows the portrait face, a wide one the dual face's landscape set.
struct Face {
    const char *what;
    QSize window;
    const char *screen; // the face's interface item
    const char *gear;
};
const Face kFaces[] = {{"portrait", QSize(420, 800), "portraitCameraScreen", "settingsButton"},
                       {"landscape", QSize(1200, 700), "dualCameraScreen", "settingsBtnL"}};

class SettingsWindowTest : public AppWindowTest {
protected:
    // Gives the window the face's shape and waits until its gear can be pressed.
    ::testing::AssertionResult showFace(const Face &face)
    {
        app->window().resize(face.window);
        if (!waitUntil([&] { return driver->find(face.screen) != nullptr; }, kTimeout))
            return ::testing::AssertionFailure() << face.screen << " does not show";
        ::testing::AssertionResult reachable = driver->waitForReachable(face.gear, kTimeout);
        waitForFrames(2);
        return reachable;
    }
};

// The gear beside the help opens the settings in either face, and their back button returns to
// the camera screen, which films again.
TEST_F(SettingsWindowTest, TheGearOpensTheSettingsAndBackReturnsToTheCamera)
{
    for (const Face &face : kFaces) {
        SCOPED_TRACE(face.what);
        ASSERT_TRUE(showFace(face));
        QQuickItem *gear = driver->find(face.gear);
        const QRectF at = driver->sceneRect(gear);
        EXPECT_GE(at.width(), 48);
        EXPECT_GE(at.height(), 48);
        EXPECT_EQ(gear->property("text").toString(), "Settings") << "its accessible name";

        ASSERT_TRUE(driver->click(face.gear));
        ASSERT_TRUE(waitForStack({"root", "settings"}));
        ASSERT_TRUE(driver->waitForReachable("settingsBack", kTimeout));
        ASSERT_TRUE(driver->click("settingsBack"));
        ASSERT_TRUE(waitForStack({"root"}));
        EXPECT_TRUE(driver->waitForReachable(face.gear, kTimeout)) << "the camera screen again";
    }
}

// The grid switched on in the settings cuts the live picture in thirds, over the picture only
// (not the bars beside it), in either face; switched off, it goes.
TEST_F(SettingsWindowTest, TheGridSwitchedOnCutsThePictureInThirds)
{
    for (const Face &face : kFaces) {
        SCOPED_TRACE(face.what);
        ASSERT_TRUE(showFace(face));
        ASSERT_TRUE(driver->click(face.gear));
        ASSERT_TRUE(waitForStack({"root", "settings"}));
        ASSERT_TRUE(driver->waitForReachable("settingsGrid", kTimeout));
        ASSERT_TRUE(driver->click("settingsGrid"));
        ASSERT_TRUE(waitUntil([] { return AppSettings::shared().gridOverlay(); }));
        ASSERT_TRUE(driver->click("settingsBack"));
        ASSERT_TRUE(waitForStack({"root"}));

        ASSERT_TRUE(driver->waitForReachable("gridOverlay", kTimeout));
        QQuickItem *picture = driver->find("captureImageView");
        ASSERT_TRUE(picture);
        const QRectF fitted = picture->property("pictureRect").toRectF();
        ASSERT_FALSE(fitted.isEmpty()) << "the long exposure's picture shows";
        const QRectF shown = driver->sceneRect(picture);
        const QRectF pictureInWindow = fitted.translated(shown.topLeft()) & shown;
        for (const char *line : {"gridColumn1", "gridColumn2", "gridRow1", "gridRow2"}) {
            const QRectF drawn = driver->sceneRect(driver->find(line));
            EXPECT_TRUE(pictureInWindow.adjusted(-1, -1, 1, 1).contains(drawn)) << line;
            EXPECT_LE(std::min(drawn.width(), drawn.height()), 1.0) << line << " is thin";
        }
        const QRectF column1 = driver->sceneRect(driver->find("gridColumn1"));
        EXPECT_NEAR(column1.x(), pictureInWindow.x() + pictureInWindow.width() / 3, 1.0);
        const QRectF row2 = driver->sceneRect(driver->find("gridRow2"));
        EXPECT_NEAR(row2.y(), pictureInWindow.y() + pictureInWindow.height() * 2 / 3, 1.0);

        AppSettings::shared().setGridOverlay(false);
        EXPECT_TRUE(waitUntil([&] { return !driver->find("gridOverlay")->isVisible(); }));
    }
}

// From the keyboard on a phone held sideways: Tab goes from back down the list, which scrolls
// to show the row reached; Space turns a switch over; Escape closes the settings.
TEST_F(SettingsWindowTest, TabGoesDownTheListWhichScrollsAndEscapeCloses)
{
    app->window().resize(640, 360);
    ASSERT_TRUE(waitUntil([&] { return app->window().size() == QSize(640, 360); }, kTimeout));
    app->scene->openSettings();
    ASSERT_TRUE(waitForStack({"root", "settings"}));
    ASSERT_TRUE(driver->waitForReachable("settingsBack", kTimeout));
    const auto focused = [&] {
        const QQuickItem *item = app->window().activeFocusItem();
        return item ? item->objectName().toStdString() : std::string();
    };
    ASSERT_TRUE(driver->key(Qt::Key_Tab));
    EXPECT_EQ(focused(), "settingsBack");
    ASSERT_TRUE(driver->key(Qt::Key_Tab));
    EXPECT_EQ(focused(), "settingsLibrary");
    QQuickItem *list = driver->find("settingsList");
    const QRectF shownList = driver->sceneRect(list);
    // Down to the grid, the last switch, below the fold of a 360-pixel window.
    for (int i = 0; i < 12 && focused() != "settingsGrid"; ++i)
        ASSERT_TRUE(driver->key(Qt::Key_Tab));
    ASSERT_EQ(focused(), "settingsGrid");
    waitForFrames(2);
    const QRectF grid = driver->sceneRect(driver->find("settingsGrid"));
    EXPECT_GT(list->property("contentY").toDouble(), 0.0)
        << "the list scrolled; content " << list->property("contentHeight").toDouble()
        << " in " << list->height();
    EXPECT_TRUE(shownList.contains(grid)) << "the row shows whole";
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    EXPECT_TRUE(waitUntil([] { return AppSettings::shared().gridOverlay(); }));

    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    EXPECT_TRUE(waitForStack({"root"}));
}

} // namespace
