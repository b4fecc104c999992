// The share sheet's interface file in a window on a private X display, driven by real taps and
// keys on its rows, with the real clipboard of the X server.
#include "gallery/share_sheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqml.h>

#include <memory>

#include <gtest/gtest.h>

#include "support/event_loop.h"
#include "support/private_bus.h"
#include "support/rerun_in_child.h"
#include "support/sample_media.h"
#include "support/virtual_display.h"
#include "ui/qml_modules.h"
#include "ui/window_driver.h"

namespace {


// The window of qml/ShareSheetHarness.qml with a share sheet whose desktop is an empty private
// session bus, on the private X display of the test's process (window_test_main.cpp).
class ShareSheetWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!isRerunChild())
            return;
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "window tests draw on X";
        ASSERT_TRUE(bus.isRunning()) << bus.failure();
        addNocterraImportPath(engine);
        sheet = std::make_unique<ShareSheet>(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("share sheet")));
        QQmlComponent component(
            &engine, QUrl::fromLocalFile(NOCTERRA_TEST_QML_DIR "/ShareSheetHarness.qml"));
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{QStringLiteral("sheet"), QVariant::fromValue(sheet.get())}})));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        driver = std::make_unique<WindowDriver>(*window);
        ASSERT_TRUE(driver->show());
    }

    // Whether the sheet's rows are on the screen for a user.
    bool rowsShown() const { return driver->reachable(driver->find("shareCopy")); }

    QTemporaryDir dir;
    PrivateBus bus{PrivateBus::Kind::session};
    std::unique_ptr<ShareSheet> sheet;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

TEST_F(ShareSheetWindowTest, CopyFromTheSheetPutsThePhotoOnTheClipboardOrSaysWhyNot)
{
    // A photo whose file has gone: the sheet stays, with the reason under the rows.
    const std::string gone = dir.filePath("gone.jpeg").toStdString();
    sheet->present({gone, GalleryItemType::image, Image()});
    ASSERT_TRUE(driver->waitForReachable("shareCopy"));
    for (const char *row : {"shareOpenWith", "shareCopy", "shareShowInFolder", "shareCancel"}) {
        const QRectF at = driver->sceneRect(driver->find(row));
        EXPECT_GE(at.height(), 48) << row;
        EXPECT_GE(at.width(), window->width() - 1) << row << " spans the sheet";
    }
    EXPECT_FALSE(driver->reachable(driver->find("shareMessage"))) << "no message yet";
    ASSERT_TRUE(driver->tap("shareCopy"));
    ASSERT_TRUE(driver->waitForReachable("shareMessage"));
    EXPECT_EQ(driver->find("shareMessage")->property("text").toString(),
              "Cannot copy: the file is no longer there");
    EXPECT_TRUE(sheet->isPresented());
    EXPECT_TRUE(rowsShown());
    EXPECT_LE(driver->sceneRect(driver->find("shareCancel")).bottom(), window->height())
        << "the sheet grew with the message";

    // Escape closes it, as Cancel would.
    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    EXPECT_FALSE(sheet->isPresented());
    EXPECT_TRUE(waitUntil([&] { return !rowsShown(); }));

    // A photo: copied at its file's size, and the sheet closes.
    const std::string photo = dir.filePath("night shot.jpeg").toStdString();
    ASSERT_TRUE(sample::writeFile(photo, sample::jpeg(sample::markedPicture({640, 480}))));
    sheet->present({photo, GalleryItemType::image, Image()});
    ASSERT_TRUE(driver->waitForReachable("shareCopy"));
    EXPECT_FALSE(driver->reachable(driver->find("shareMessage"))) << "the old message is gone";
    EXPECT_EQ(driver->find("shareTitle")->property("text").toString(), "night shot.jpeg");
    ASSERT_TRUE(driver->tap("shareCopy"));
    ASSERT_TRUE(waitUntil([&] { return !sheet->isPresented(); }));
    EXPECT_TRUE(waitUntil([&] { return !rowsShown(); }));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(640, 480));
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(photo))});
}

} // namespace
