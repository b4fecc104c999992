// The app's window with the real QML, the real camera screen and the synthetic camera.
#include "app/scene_delegate.h"

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/event_loop.h"
#include "ui/app_window.h"
#include "ui/window_driver.h"

namespace {

// The window as the app opens it, in a fresh home, on the synthetic night scene; the "device"
// is held as the test says.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.isOpen());
        window = &app.window();
        scene = app.scene.get();
    }

    // The item named `name` in the window's tree of items; null when there is none.
    QQuickItem *item(const char *name) const { return app.driver().find(name); }
    // The item's bounds in window coordinates.
    QRectF bounds(const QQuickItem *item) const { return app.driver().sceneRect(item); }

    AppWindow app;
    QQuickWindow *window = nullptr;
    SceneDelegate *scene = nullptr;
};

TEST_F(MainWindowTest, OpensOnTheCameraScreenWithTheLivePictureOfTheLongExposureEngine)
{
    NavigationController *navigator = scene->navigator();
    EXPECT_EQ(navigator->identifiers(), QStringList{"root"});
    EXPECT_EQ(navigator->topScreen(), scene->cameraScreen());
    EXPECT_TRUE(navigator->isInterfaceAttached());
    EXPECT_EQ(app.delegate.orientation(), ApplicationDelegate::kPortrait);

    QQuickItem *screen = item("cameraScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    // The app opens in the long-exposure mode: its shutter is the one shown.
    for (const auto &[name, shown] :
         {std::pair{"captureExpPhotoButton", true}, std::pair{"capturePhotoButton", false},
          std::pair{"captureVideoButton", false}, std::pair{"captureExpVideoButton", false}}) {
        QQuickItem *shutter = item(name);
        ASSERT_NE(shutter, nullptr) << name;
        EXPECT_EQ(shutter->isVisible(), shown) << name;
    }
    EXPECT_TRUE(waitUntil([&] {
        return app.cameraScreen().captureImageView()->imageSerial() > 0 &&
               isNotBlack(app.driver().grab(), app.liveBand());
    })) << "the synthetic night scene reaches the window";
}

// Phone-sized, and a desktop window much wider than tall: the screen keeps a portrait column in
// the middle, and every control in it stays a whole touch target.
// A tall window shows the portrait column; a window wider than tall shows the camera screen's
// landscape set instead (a phone-shaped column in it left the picture a sixth of the width).
TEST_F(MainWindowTest, KeepsAPortraitColumnWithWholeTouchTargetsInTallWindows)
{
    for (const QSize size : {QSize(360, 720), QSize(540, 900)}) {
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == size; }));
        QQuickItem *column = item("cameraColumn");
        ASSERT_NE(column, nullptr);
        ASSERT_TRUE(waitUntil([&] { return bounds(column).height() == size.height(); }));
        drainMainQueue();
        const QRectF columnBounds = bounds(column);
        EXPECT_LE(columnBounds.width(), size.height() * 9.0 / 16.0 + 1) << size.width();
        EXPECT_NEAR(columnBounds.center().x(), size.width() / 2.0, 1.0) << size.width();
        EXPECT_EQ(scene->cameraScreen()->viewSize(), columnBounds.size());
        for (const char *name : {"flashButton", "expTimerButton", "infoButton",
                                 "captureExpPhotoButton", "galleryButton", "rotateCameraButton"}) {
            QQuickItem *control = item(name);
            ASSERT_NE(control, nullptr) << name;
            ASSERT_TRUE(control->isVisible()) << name;
            const QRectF at = bounds(control);
            EXPECT_GE(at.width(), 48) << name;
            EXPECT_GE(at.height(), 48) << name;
            EXPECT_TRUE(columnBounds.contains(at)) << name << " at " << size.width();
        }
    }
}

TEST_F(MainWindowTest, AWideWindowShowsTheLandscapeSetWithWholeTouchTargets)
{
    const QSize size(1200, 700);
    window->resize(size);
    ASSERT_TRUE(waitUntil([&] { return window->size() == size && item("dualCameraScreen"); }));
    drainMainQueue();
    QQuickItem *live = item("liveArea");
    ASSERT_NE(live, nullptr);
    const QRectF area = bounds(live);
    EXPECT_EQ(area.height(), size.height()) << "the picture's area is the window's height";
    EXPECT_GE(area.width(), size.width() * 0.75);
    for (const char *name : {"expTimerBtnL", "infoBtnL", "captureExpPhotoButton",
                             "galleryButton", "rotateCameraButton", "expPhotoBtnL"}) {
        QQuickItem *control = item(name);
        ASSERT_NE(control, nullptr) << name;
        ASSERT_TRUE(control->isVisible()) << name;
        const QRectF at = bounds(control);
        EXPECT_GE(std::min(at.width(), at.height()), 44) << name;
        EXPECT_FALSE(area.intersects(at)) << name << " lies beside the picture";
        EXPECT_TRUE(QRectF(QPointF(), size).contains(at)) << name;
    }
}

// A screen that puts a screen of `below` under itself as it loads, as the preview puts a gallery.
class InsertingScreen : public Screen {
public:
    InsertingScreen(const QString &identifier, QString below)
        : Screen(identifier), below_(std::move(below))
    {
    }
    void viewDidLoad() override
    {
        navigationController()->insertBelowTop(navigationController()->instantiate(below_));
    }

private:
    QString below_;
};

// The navigator alone moves the screens; the window's StackView follows it, animated, and says
// when each transition has ended. A screen put below the top goes in under it unseen.
TEST_F(MainWindowTest, StackViewFollowsTheNavigatorsPushesPopsAndInsertions)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("PlainScreen.qml");
    {
        QFile qml(file);
        ASSERT_TRUE(qml.open(QIODevice::WriteOnly));
        qml.write("import QtQuick\n"
                  "Rectangle {\n"
                  "    required property QtObject controller\n"
                  "    objectName: \"screen \" + controller.identifier\n"
                  "    color: \"#203040\"\n"
                  "}\n");
    }
    NavigationController *navigator = scene->navigator();
    navigator->registerScreen(
        "gallery", [] { return new Screen("gallery"); }, QUrl::fromLocalFile(file));
    navigator->registerScreen(
        "preview", [] { return new InsertingScreen("preview", "gallery"); },
        QUrl::fromLocalFile(file));
    QQuickItem *stack = item("stack");
    ASSERT_NE(stack, nullptr);
    auto top = [&] {
        return stack->property("currentItem").value<QQuickItem *>()->objectName().toStdString();
    };
    auto settled = [&] {
        return !navigator->isTransitioning() && !stack->property("busy").toBool();
    };

    QPointer<Screen> preview = navigator->instantiate("preview");
    navigator->push(preview, true);
    EXPECT_TRUE(navigator->isTransitioning()) << "the window animates the push";
    ASSERT_TRUE(waitUntil(settled));
    EXPECT_EQ(navigator->identifiers(), (QStringList{"root", "gallery", "preview"}));
    EXPECT_EQ(stack->property("depth").toInt(), 3);
    EXPECT_EQ(top(), "screen preview");

    navigator->pop(true);
    ASSERT_TRUE(waitUntil(settled));
    EXPECT_EQ(stack->property("depth").toInt(), 2);
    EXPECT_EQ(top(), "screen gallery");
    EXPECT_TRUE(waitUntil([&] { return preview.isNull(); })) << "the popped screen is deleted";

    // Put below a top screen already shown, the new screen goes in without a transition.
    ASSERT_TRUE(navigator->insertBelowTop(navigator->instantiate("gallery")));
    EXPECT_FALSE(stack->property("busy").toBool());
    EXPECT_EQ(stack->property("depth").toInt(), 3);
    EXPECT_EQ(top(), "screen gallery");

    for (int depth : {2, 1}) {
        navigator->pop(true);
        ASSERT_TRUE(waitUntil(settled));
        EXPECT_EQ(stack->property("depth").toInt(), depth);
    }
    EXPECT_EQ(top(), "cameraScreen");
    EXPECT_EQ(app.delegate.orientation(), ApplicationDelegate::kPortrait);
}

} // namespace
