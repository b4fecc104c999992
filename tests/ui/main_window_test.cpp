// The app's window with the real QML, the real camera screen and the synthetic camera.
#include "app/scene_delegate.h"

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "app/dialog_presenter.h"
#include "capture/camera_sources.h"
#include "media/file_controller.h"
#include "nightcam/camera_controller.h"
#include "platform/device.h"
#include "support/event_loop.h"
#include "support/temp_home.h"

namespace {

// The window as the app opens it, in a fresh home, on the synthetic night scene; the "device"
// is held as the test says.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ApplicationDelegate::install(&delegate);
        CameraController::Platform platform;
        platform.makeCameraSource = [] { return makeSyntheticCameraSource(); };
        platform.device = &device;
        pipeline = std::make_unique<CameraController>(std::move(platform));
        CameraViewController::Collaborators collaborators;
        collaborators.device = &device;
        collaborators.cameraController = pipeline.get();
        collaborators.fileController = &files;
        collaborators.makeEngineCameraSource = [] { return makeSyntheticCameraSource(); };
        scene = std::make_unique<SceneDelegate>(std::move(collaborators), false, dialogs);
        ASSERT_TRUE(scene->connectScene());
        window = scene->window();
        ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }));
    }

    void TearDown() override
    {
        scene.reset(); // the window and the camera screen go before the pipeline they use
        pipeline.reset();
    }

    // The item named `name` in the window's tree of items; null when there is none.
    QQuickItem *item(const char *name) const { return find(window->contentItem(), name); }
    static QQuickItem *find(QQuickItem *under, const char *name)
    {
        for (QQuickItem *child : under->childItems()) {
            if (child->objectName() == QLatin1String(name))
                return child;
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

    // The item's bounds in window coordinates.
    QRectF bounds(const QQuickItem *item) const
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    // Whether a grab of the window shows more than black inside `area`.
    bool showsAPicture(const QRectF &area) const
    {
        const QImage grab = window->grabWindow();
        const QRect pixels = QRectF(area.x() * grab.devicePixelRatio(),
                                    area.y() * grab.devicePixelRatio(),
                                    area.width() * grab.devicePixelRatio(),
                                    area.height() * grab.devicePixelRatio())
                                 .toRect()
                                 .intersected(grab.rect());
        int lit = 0;
        for (int y = pixels.top(); y < pixels.bottom(); y += 7) {
            for (int x = pixels.left(); x < pixels.right(); x += 7)
                lit += qGray(grab.pixel(x, y)) > 24;
        }
        return lit > 20;
    }

    TempHome home;
    AppDelegate delegate;
    Device device{/*readSensor=*/false};
    FileController files;
    DialogPresenter dialogs;
    std::unique_ptr<CameraController> pipeline;
    std::unique_ptr<SceneDelegate> scene;
    QQuickWindow *window = nullptr;
};

TEST_F(MainWindowTest, OpensOnTheCameraScreenWithTheLivePictureOfTheLongExposureEngine)
{
    NavigationController *navigator = scene->navigator();
    EXPECT_EQ(navigator->identifiers(), QStringList{"root"});
    EXPECT_EQ(navigator->topScreen(), scene->cameraScreen());
    EXPECT_TRUE(navigator->isInterfaceAttached());
    EXPECT_EQ(delegate.orientation(), ApplicationDelegate::kPortrait);

    QQuickItem *screen = item("cameraScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    // The app opens in the long-exposure mode: its shutter is the one shown.
    for (const auto &[name, shown] : {std::pair{"captureExpPhotoButton", true},
                                      std::pair{"capturePhotoButton", false},
                                      std::pair{"captureVideoButton", false},
                                      std::pair{"captureExpVideoButton", false}}) {
        QQuickItem *shutter = item(name);
        ASSERT_NE(shutter, nullptr) << name;
        EXPECT_EQ(shutter->isVisible(), shown) << name;
    }
    QQuickItem *live = item("liveArea");
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(waitUntil([&] { return showsAPicture(bounds(live)); }))
        << "the synthetic night scene reaches the window";
}

// Phone-sized, and a desktop window much wider than tall: the screen keeps a portrait column in
// the middle, and every control in it stays a whole touch target.
TEST_F(MainWindowTest, KeepsAPortraitColumnWithWholeTouchTargetsAtEverySize)
{
    for (const QSize size : {QSize(360, 720), QSize(1280, 800)}) {
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == size; }));
        drainMainQueue();
        QQuickItem *column = item("cameraColumn");
        ASSERT_NE(column, nullptr);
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
    auto settled = [&] { return !navigator->isTransitioning() && !stack->property("busy").toBool(); };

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
    EXPECT_EQ(delegate.orientation(), ApplicationDelegate::kPortrait);
}

} // namespace
