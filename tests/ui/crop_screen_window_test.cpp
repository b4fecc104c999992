// The crop screen as the editor shows it: the real CropScreen.qml with its controller over a
// screen below, in a phone-sized window on a private X display, driven by real mouse and touch
// drags on its grips and presses on its bar; the picture Done delivers is checked pixel by pixel.
#include "editor/crop_view_controller.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

#include <opencv2/core.hpp>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "editor/crop_view_controller_delegate.h"
#include "support/event_loop.h"
#include "support/geometry_printers.h"
#include "support/rerun_in_child.h"
#include "support/virtual_display.h"
#include "ui/qml_modules.h"
#include "ui/window_driver.h"

namespace {


// A phone-sized window with a white screen below the crop screen that counts the presses
// reaching it, the way the editor holds it. Its base URL puts it beside the app's interface
// files, so CropScreen resolves to qrc:/qt/qml/Nocterra/CropScreen.qml.
const char kWindowQml[] = R"(
import QtQuick
import Nocterra

Window {
    id: window

    required property CropViewController controller
    property int pressesBelow: 0

    width: 360
    height: 640
    color: "white"

    MouseArea {
        anchors.fill: parent
        onPressed: window.pressesBelow += 1
    }
    CropScreen {
        controller: window.controller
    }
}
)";

const char *const kHandles[] = {"cropHandleTopLeft",  "cropHandleTopRight", "cropHandleBottomLeft",
                                "cropHandleBottomRight", "cropHandleTop",   "cropHandleBottom",
                                "cropHandleLeft",     "cropHandleRight"};
// The bar's buttons but Reset, which is enabled only once there is something to reset.
const char *const kButtons[] = {"cropCancel", "cropTurnLeft", "cropTurnRight", "cropDone"};

// What the editor would hear.
class RecordingDelegate : public CropViewControllerDelegate {
public:
    void cropViewControllerDidCrop(CropViewController &, const Image &picture, QRect rect,
                                   int turn) override
    {
        cropped.push_back(picture);
        rects.push_back(rect);
        angles.push_back(turn);
    }
    void cropViewControllerDidCancel(CropViewController &) override { ++cancels; }

    std::vector<Image> cropped;
    std::vector<QRect> rects;
    std::vector<int> angles;
    int cancels = 0;
};

// A 1200 × 900 B, G, R picture, bright enough to see dimmed: quadrants of different red, and
// every pixel's column and row (modulo 256) in blue and green, so that any other pixel shows.
cv::Mat testPicture()
{
    cv::Mat picture(900, 1200, CV_8UC3);
    for (int y = 0; y < picture.rows; ++y) {
        for (int x = 0; x < picture.cols; ++x) {
            const int quadrant = (x >= 600 ? 1 : 0) + (y >= 450 ? 2 : 0);
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(x & 0xff, y & 0xff, 100 + 50 * quadrant);
        }
    }
    return picture;
}

bool samePixels(const cv::Mat &a, const cv::Mat &b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_L1) == 0;
}

// Each test runs on the private X display of its process (window_test_main.cpp).
class CropScreenWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!isRerunChild())
            return;
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "window tests draw on X";
        addNocterraImportPath(engine);
        controller = std::make_unique<CropViewController>(Image(picture));
        controller->setDelegate(&delegate);
        QQmlComponent component(&engine);
        component.setData(kWindowQml,
                          QUrl(QStringLiteral("qrc:/qt/qml/Nocterra/CropScreenTestWindow.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(controller.get())}})));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        driver = std::make_unique<WindowDriver>(*window);
        ASSERT_TRUE(driver->show());
        for (const char *name : kHandles)
            ASSERT_TRUE(driver->waitForReachable(name));
        for (const char *name : kButtons)
            ASSERT_TRUE(driver->waitForReachable(name));
    }

    void TearDown() override
    {
        driver.reset();
        window.reset(); // before the controller it binds to
    }

    QRectF shown(const char *objectName) const
    {
        return driver->sceneRect(driver->find(objectName));
    }

    // The crop rectangle the controller holds, in picture pixels.
    QRect cropRect() const { return controller->cropRect().toRect(); }

    // The part of the picture that `drag` of the window's logical pixels moves an edge by.
    QPoint pictureDistance(QPointF drag) const { return controller->pictureDelta(drag).toPoint(); }

    const cv::Mat picture = testPicture();
    RecordingDelegate delegate;
    std::unique_ptr<CropViewController> controller;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

} // namespace

TEST_F(CropScreenWindowTest, TheTopLeftCornerDraggedInwardCropsThatPartAtThePicturesOwnSize)
{
    // Every grip and button is a touch target a finger can hit, inside the window.
    const QRectF inWindow(0, 0, window->width(), window->height());
    for (const char *name : kHandles) {
        const QRectF grip = shown(name);
        EXPECT_GE(std::min(grip.width(), grip.height()), 48) << name;
        EXPECT_TRUE(inWindow.contains(grip)) << name;
    }
    for (const char *name : {"cropCancel", "cropTurnLeft", "cropTurnRight", "cropReset",
                             "cropDone", "cropAspect0", "cropAspect1", "cropAspect2",
                             "cropAspect3"}) {
        EXPECT_GE(shown(name).height(), 48) << name;
        EXPECT_GE(shown(name).width(), 48) << name;
        EXPECT_TRUE(inWindow.contains(shown(name))) << name;
    }
    EXPECT_FALSE(driver->reachable(driver->find("cropReset"))) << "nothing to reset yet";
    const QRectF shownPicture = shown("cropImage");
    EXPECT_EQ(shown("cropRect"), shownPicture) << "the whole picture is kept at first";
    EXPECT_NEAR(shownPicture.width() / shownPicture.height(), 1200.0 / 900.0, 0.01)
        << "fitted whole";
    EXPECT_NEAR(shownPicture.center().x(), window->width() / 2.0, 1) << "centred";

    const QImage before = driver->grab();
    const QPointF corner = driver->centre(driver->find("cropHandleTopLeft"));
    const QPointF by(90, 60);
    driver->drag(corner, corner + by);
    const QPoint moved = pictureDistance(by);
    const QRect expected(moved, QPoint(1199, 899));
    ASSERT_EQ(cropRect(), expected);
    EXPECT_TRUE(driver->reachable(driver->find("cropReset")));
    const QRectF frame = shown("cropRect");
    EXPECT_NEAR(frame.left(), shownPicture.left() + by.x(), 1);
    EXPECT_NEAR(frame.top(), shownPicture.top() + by.y(), 1);
    EXPECT_NEAR(frame.right(), shownPicture.right(), 1);

    // What was cut off is dimmed; what is kept looks as before.
    const QImage after = driver->grab();
    const QRect cutOff = QRectF(shownPicture.left() + 4, shownPicture.top() + 4,
                                shownPicture.width() - 8, by.y() - 8)
                             .toAlignedRect();
    EXPECT_LT(meanBrightness(after, cutOff), 0.6 * meanBrightness(before, cutOff));
    const QRect kept = frame.adjusted(30, 30, -30, -30).toAlignedRect();
    EXPECT_FALSE(hasChanged(before, after, kept, 2.0));

    ASSERT_TRUE(driver->click("cropDone"));
    ASSERT_EQ(delegate.cropped.size(), 1u);
    EXPECT_EQ(delegate.cancels, 0);
    EXPECT_EQ(delegate.rects[0], expected);
    EXPECT_EQ(delegate.angles[0], 0);
    const cv::Mat &out = delegate.cropped[0].pixels();
    EXPECT_EQ(out.cols, expected.width()) << "the picture's own pixels, not the screen's";
    EXPECT_GT(out.cols, 2 * frame.width());
    EXPECT_TRUE(samePixels(out, picture(cv::Rect(expected.x(), expected.y(), expected.width(),
                                                  expected.height()))));
    EXPECT_EQ(window->property("pressesBelow").toInt(), 0) << "the screen below heard nothing";
}

TEST_F(CropScreenWindowTest, FingersTurnThePictureAndMoveAnEdgeAndTheRectangle)
{
    ASSERT_TRUE(driver->tap("cropTurnRight"));
    ASSERT_EQ(controller->angle(), 90);
    ASSERT_TRUE(waitUntil([&] {
        const QRectF turned = shown("cropImage");
        return turned.height() > turned.width();
    })) << "the picture shows turned";

    // The bottom edge up by 120 logical pixels, then the rectangle down by 50 of them.
    const QPointF edge = driver->centre(driver->find("cropHandleBottom"));
    driver->touchDrag(edge, edge - QPointF(0, 120));
    const int up = pictureDistance(QPointF(0, 120)).y();
    ASSERT_EQ(cropRect(), QRect(0, 0, 900, 1200 - up));
    const QPointF inside = driver->centre(driver->find("cropRect"));
    driver->touchDrag(inside, inside + QPointF(0, 50));
    const int down = pictureDistance(QPointF(0, 50)).y();
    const QRect expected(0, down, 900, 1200 - up);
    ASSERT_EQ(cropRect(), expected);

    ASSERT_TRUE(driver->tap("cropDone"));
    ASSERT_EQ(delegate.cropped.size(), 1u);
    EXPECT_EQ(delegate.angles[0], 90);
    cv::Mat turned;
    cv::rotate(picture, turned, cv::ROTATE_90_CLOCKWISE);
    EXPECT_TRUE(samePixels(delegate.cropped[0].pixels(),
                           turned(cv::Rect(0, down, 900, expected.height()))));
    EXPECT_EQ(window->property("pressesBelow").toInt(), 0);
}

TEST_F(CropScreenWindowTest, EscapeCancelsAndKeysAfterItAreNotHeard)
{
    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    EXPECT_EQ(delegate.cancels, 1);
    ASSERT_TRUE(driver->key(Qt::Key_Return));
    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_TRUE(delegate.cropped.empty());
}

TEST_F(CropScreenWindowTest, ResetAndCancelFromTheBarCropNothing)
{
    const QPointF corner = driver->centre(driver->find("cropHandleBottomRight"));
    driver->drag(corner, corner - QPointF(100, 40));
    ASSERT_TRUE(driver->click("cropTurnLeft"));
    ASSERT_NE(cropRect(), QRect(0, 0, 900, 1200));
    ASSERT_TRUE(driver->waitForReachable("cropReset"));
    ASSERT_TRUE(driver->click("cropReset"));
    EXPECT_EQ(controller->angle(), 0);
    EXPECT_EQ(cropRect(), QRect(0, 0, 1200, 900));
    EXPECT_TRUE(waitUntil([&] { return shown("cropRect") == shown("cropImage"); }));

    ASSERT_TRUE(driver->click("cropCancel"));
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_TRUE(delegate.cropped.empty());
    EXPECT_EQ(window->property("pressesBelow").toInt(), 0);
}

// Tab goes round the rectangle, its corners, its edges, the shapes and the bar, in that order,
// each showing its ring; the arrow keys move the focused grip a step of 1 % of the picture (Shift: 10 %) and
// the rectangle as a whole; Return on a focused Cancel cancels instead of cropping.
TEST_F(CropScreenWindowTest, TabReachesEveryGripAndTheArrowsMoveTheFocusedOne)
{
    const std::vector<QString> order{"cropMover",         "cropHandleTopLeft",
                                     "cropHandleTopRight", "cropHandleBottomLeft",
                                     "cropHandleBottomRight", "cropHandleTop",
                                     "cropHandleBottom",  "cropHandleLeft",
                                     "cropHandleRight",   "cropAspect0",
                                     "cropAspect1",       "cropAspect2",
                                     "cropAspect3",       "cropCancel",
                                     "cropTurnLeft",      "cropTurnRight",
                                     "cropDone"}; // Reset is off: nothing to reset yet
    for (const QString &expected : order) {
        ASSERT_TRUE(driver->key(Qt::Key_Tab));
        QQuickItem *focused = window->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName().toStdString(), expected.toStdString());
    }
    for (std::size_t i = 0; i + 2 < order.size(); ++i)
        ASSERT_TRUE(driver->key(Qt::Key_Backtab));
    ASSERT_EQ(window->activeFocusItem()->objectName().toStdString(), "cropHandleTopLeft");

    // A 1200 × 900 picture: a step is 12 pixels across, 9 down; Shift makes it 120 and 90.
    ASSERT_TRUE(driver->key(Qt::Key_Right));
    ASSERT_TRUE(driver->key(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_EQ(cropRect(), QRect(12, 90, 1188, 810));
    ASSERT_TRUE(driver->key(Qt::Key_Tab)); // the top-right corner
    ASSERT_TRUE(driver->key(Qt::Key_Left, Qt::ShiftModifier));
    EXPECT_EQ(cropRect(), QRect(12, 90, 1068, 810));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(driver->key(Qt::Key_Backtab)); // the rectangle
    ASSERT_EQ(window->activeFocusItem()->objectName().toStdString(), "cropMover");
    ASSERT_TRUE(driver->key(Qt::Key_Right, Qt::ShiftModifier));
    ASSERT_TRUE(driver->key(Qt::Key_Up));
    EXPECT_EQ(cropRect(), QRect(132, 81, 1068, 810)) << "moved whole, its size kept";
    EXPECT_TRUE(waitUntil([&] { return driver->find("cropReset")->isEnabled(); }));

    // The ring shows round the focused grip and goes with the focus.
    const auto ringShows = [&](const char *item) {
        for (QQuickItem *child : driver->find(item)->childItems()) {
            if (QString(child->metaObject()->className()).startsWith("FocusRing"))
                return child->isVisible();
        }
        return false;
    };
    EXPECT_TRUE(ringShows("cropMover"));
    EXPECT_FALSE(ringShows("cropHandleTopLeft"));

    while (window->activeFocusItem()->objectName() != "cropCancel")
        ASSERT_TRUE(driver->key(Qt::Key_Tab));
    ASSERT_TRUE(driver->key(Qt::Key_Return));
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_TRUE(delegate.cropped.empty());
    EXPECT_EQ(window->property("pressesBelow").toInt(), 0);
}

// A shape pressed cuts the rectangle to it in the middle of the picture and shows as chosen; a
// press of another shape moves the choice.
TEST_F(CropScreenWindowTest, AShapePressedCutsTheRectangleToItAndShowsChosen)
{
    ASSERT_TRUE(driver->click("cropAspect1"));
    EXPECT_EQ(cropRect(), QRect(150, 0, 900, 900));
    EXPECT_TRUE(driver->find("cropAspect1")->property("checked").toBool());
    EXPECT_FALSE(driver->find("cropAspect0")->property("checked").toBool());
    EXPECT_TRUE(waitUntil([&] {
        const QRectF frame = shown("cropRect");
        return std::abs(frame.width() - frame.height()) < 1.0;
    })) << "drawn square";
    ASSERT_TRUE(driver->click("cropAspect0"));
    EXPECT_EQ(cropRect(), QRect(150, 112, 900, 675)) << "the picture's own 4:3 in the square";
    EXPECT_FALSE(driver->find("cropAspect1")->property("checked").toBool());
    EXPECT_TRUE(driver->find("cropAspect0")->property("checked").toBool());
    EXPECT_TRUE(driver->find("cropAspect2")->property("checked").toBool());
    EXPECT_EQ(window->property("pressesBelow").toInt(), 0);
}
