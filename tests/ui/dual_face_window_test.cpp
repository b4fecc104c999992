// The camera screen's dual face in a landscape window, as a user meets it: the app's real window
// and QML on the synthetic night scene, driven by real mouse events.
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "camera_screen/camera_view_controller.h"
#include "support/event_loop.h"
#include "ui/button.h"
#include "ui/app_window_test.h"
#include "ui/window_driver.h"

namespace {

class DualFaceWindowTest : public AppWindowTest {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        if (!isRerunChild() || HasFatalFailure())
            return;
        app->window().resize(1200, 700);
        ASSERT_TRUE(waitUntil([&] { return driver->find("dualCameraScreen") != nullptr; }));
    }

    QString captionOf(const char *objectName) const
    {
        QQuickItem *button = driver->find(objectName);
        return button ? button->property("caption").toString() : QStringLiteral("(none)");
    }
};

// The landscape buttons say what was chosen under them, as the portrait ones do: the exposure
// time in long exposure, the self-timer and the preset in photo.
TEST_F(DualFaceWindowTest, TheLandscapeButtonsShowTheChosenValues)
{
    ASSERT_TRUE(driver->waitForReachable("expTimerBtnL", kTimeout));
    EXPECT_EQ(captionOf("expTimerBtnL"), "");
    ASSERT_TRUE(driver->click("expTimerBtnL"));
    ASSERT_TRUE(driver->waitForReachable("expTimerDurButton10", kTimeout));
    ASSERT_TRUE(driver->click("expTimerDurButton10"));
    EXPECT_TRUE(waitUntil([&] { return captionOf("expTimerBtnL") == "10s"; }))
        << captionOf("expTimerBtnL").toStdString();

    ASSERT_TRUE(driver->click("photoBtnL"));
    // The change of mode, once complete, closes any panel: the timer's is opened after it.
    CameraViewController &screen = app->cameraScreen();
    ASSERT_TRUE(waitUntil(
        [&] {
            return screen.photoButton()->isSelected() && !screen.cameraViewHidden() &&
                   screen.prepareCameraView()->isHidden();
        },
        kTimeout));
    // The photo mode's buttons appear together and the column of controls moves them into
    // place: a press waits until they are all there, drawn where they stand.
    for (const char *button : {"nightModeBtnL", "timerBtnL", "colorBtnL", "greenBtnL"})
        ASSERT_TRUE(driver->waitForReachable(button, kTimeout));
    waitForFrames(2);
    ASSERT_TRUE(driver->click("timerBtnL"));
    ASSERT_TRUE(driver->waitForReachable("timerDurButton5", kTimeout));
    ASSERT_TRUE(driver->click("timerDurButton5"));
    EXPECT_TRUE(waitUntil([&] { return captionOf("timerBtnL") == "5s"; }))
        << captionOf("timerBtnL").toStdString();
    ASSERT_TRUE(driver->waitForReachable("nightModeBtnL", kTimeout));
    ASSERT_TRUE(driver->click("nightModeBtnL"));
    ASSERT_TRUE(driver->waitForReachable("nightModeButton2", kTimeout));
    ASSERT_TRUE(driver->click("nightModeButton2"));
    EXPECT_TRUE(waitUntil([&] { return captionOf("nightModeBtnL") == "MAX"; }))
        << captionOf("nightModeBtnL").toStdString();
}

} // namespace
