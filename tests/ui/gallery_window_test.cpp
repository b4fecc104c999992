// The gallery and the preview as a user meets them: the app's real window, QML and controllers,
// on a private X display, reached from the camera screen's gallery button and driven by real
// mouse and touch events on the controls found by their objectName.
#include <QClipboard>
#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QQuickItem>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core/mat.hpp>

#include "gallery/gallery_view_controller.h"
#include "gallery/preview_view_controller.h"
#include "support/event_loop.h"
#include "support/sample_media.h"
#include "ui/app_window_test.h"
#include "ui/window_driver.h"

namespace fs = std::filesystem;

namespace {

constexpr double kClipSeconds = 1.0;

// The mean colour of `rect` of `image`, each of red, green and blue 0 to 255.
QColor meanColour(const QImage &image, const QRect &rect)
{
    const QRect inside = rect.intersected(image.rect());
    double red = 0, green = 0, blue = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
        }
    }
    const double count = std::max(1.0, double(inside.width()) * inside.height());
    return QColor(int(red / count), int(green / count), int(blue / count));
}

// The colour of a kept photograph of one colour as the window shows it (B, G, R as OpenCV
// keeps it), within what JPEG and scaling change; else both colours.
::testing::AssertionResult showsColour(const QColor &shown, const cv::Scalar &bgr)
{
    constexpr int kTolerance = 12;
    if (std::abs(shown.red() - int(bgr[2])) <= kTolerance &&
        std::abs(shown.green() - int(bgr[1])) <= kTolerance &&
        std::abs(shown.blue() - int(bgr[0])) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "it shows " << shown.name().toStdString() << ", not "
           << QColor(int(bgr[2]), int(bgr[1]), int(bgr[0])).name().toStdString();
}

class GalleryWindowTest : public GalleryButtonWindowTest {
protected:
    // The identifiers of the stack's screens once its transitions are over.
    QStringList settledStack() const
    {
        waitUntil([&] { return !navigation().isTransitioning(); }, kTimeout);
        return navigation().identifiers();
    }

    GalleryViewController *gallery() const
    {
        return qobject_cast<GalleryViewController *>(navigation().topScreen());
    }

    PreviewViewController *preview() const
    {
        return qobject_cast<PreviewViewController *>(navigation().topScreen());
    }

    // Opens the preview from the camera screen's gallery button, on the newest item.
    ::testing::AssertionResult openPreview()
    {
        if (auto clicked = driver->click("galleryButton"); !clicked)
            return clicked;
        if (auto stack = waitForStack({"root", "gallery", "preview"}); !stack)
            return stack;
        return driver->waitForReachable("previewTitle", kTimeout);
    }

    // The preview's title, "3 of 12".
    QString previewTitle() const
    {
        const QQuickItem *title = driver->find("previewTitle");
        return title ? title->property("text").toString() : QString();
    }

    ::testing::AssertionResult waitForPreviewTitle(const QString &expected) const
    {
        if (waitUntil([&] { return previewTitle() == expected; }, kTimeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the title reads " << previewTitle().toStdString();
    }

    // The window's middle, `side` pixels square: where a page's picture (fitted whole) and the
    // player's video lie, and no control.
    QRect middle(int side = 80) const
    {
        const QSize size = app->window().size();
        return QRect(size.width() / 2 - side / 2, size.height() / 2 - side / 2, side, side);
    }

    // Whether the window's middle shows the `i`th photograph keepPhotos() keeps, else what.
    ::testing::AssertionResult middleShowsPhoto(int i) const
    {
        return showsColour(meanColour(driver->grab(), middle()), photoColour(i));
    }

    // Where the preview's pager rests: the left edge of what it shows, in its content.
    double pagerPosition() const
    {
        const QQuickItem *pager = driver->find("previewPager");
        if (!pager)
            return -1;
        return pager->property("contentX").toDouble() - pager->property("originX").toDouble();
    }

    // Resizes the window and waits until the screen on top has laid itself out at the new width.
    ::testing::AssertionResult resizeWindow(QSize size) const
    {
        app->window().resize(size);
        const Screen &top = *navigation().topScreen();
        if (!waitUntil([&] {
                return app->window().size() == size && top.viewSize().width() == size.width();
            }, kTimeout))
            return ::testing::AssertionFailure()
                   << "the window is " << app->window().width() << " x " << app->window().height()
                   << ", the screen on top " << top.viewSize().width() << " x "
                   << top.viewSize().height();
        drainMainQueue();
        return ::testing::AssertionSuccess();
    }

};

} // namespace

// With nothing kept the gallery button opens the (empty) gallery; with items it opens the newest
// in the preview, whose back button leads to a gallery put below it, then to the camera.
TEST_F(GalleryWindowTest, TheGalleryButtonOpensTheGalleryWhenEmptyElseThePreviewOverAGallery)
{
    ASSERT_TRUE(driver->click("galleryButton"));
    ASSERT_TRUE(waitForStack({"root", "gallery"}));
    ASSERT_TRUE(driver->waitForReachable("galleryEmpty", kTimeout));
    ASSERT_TRUE(driver->click("galleryBack"));
    ASSERT_TRUE(waitForStack({"root"}));

    keepPhotos(2);
    ASSERT_TRUE(driver->waitForReachable("galleryButton", kTimeout));
    ASSERT_TRUE(driver->click("galleryButton"));
    ASSERT_TRUE(waitForStack({"root", "gallery", "preview"}));
    ASSERT_TRUE(driver->waitForReachable("previewTitle", kTimeout));
    const auto *title = driver->find("previewTitle");
    EXPECT_EQ(title->property("text").toString(), "1 of 2");
    ASSERT_TRUE(driver->click("previewBack"));
    ASSERT_TRUE(waitForStack({"root", "gallery"}));
    ASSERT_TRUE(driver->waitForReachable("galleryTile1", kTimeout));
    ASSERT_TRUE(driver->click("galleryBack"));
    ASSERT_TRUE(waitForStack({"root"}));
}

// A long press checks a tile, taps check more, the trash button (once confirmed) deletes exactly
// those files.
TEST_F(GalleryWindowTest, LongPressTapAndTrashDeleteExactlyTheCheckedFiles)
{
    const std::vector<std::string> paths = keepPhotos(6);
    ASSERT_TRUE(driver->click("galleryButton"));
    ASSERT_TRUE(waitForStack({"root", "gallery", "preview"}));
    ASSERT_TRUE(driver->waitForReachable("previewBack", kTimeout));
    ASSERT_TRUE(driver->click("previewBack"));
    ASSERT_TRUE(waitForStack({"root", "gallery"}));
    ASSERT_TRUE(driver->waitForReachable("galleryTile4", kTimeout));

    driver->longPress(driver->centre(driver->find("galleryTile1")));
    ASSERT_TRUE(driver->waitForReachable("galleryCheck1", kTimeout)) << "the long press checks";
    ASSERT_TRUE(driver->tap("galleryTile4"));
    ASSERT_TRUE(driver->waitForReachable("galleryCheck4", kTimeout));
    ASSERT_TRUE(driver->tap("galleryTile5"));
    ASSERT_TRUE(driver->waitForReachable("galleryCheck5", kTimeout));
    ASSERT_TRUE(driver->tap("galleryTile5")); // unchecked again
    ASSERT_TRUE(waitUntil([&] { return !driver->reachable(driver->find("galleryCheck5")); }));
    EXPECT_EQ(gallery()->checkedIndexes(), std::vector<int>({1, 4}));
    EXPECT_EQ(settledStack(), QStringList({"root", "gallery"})) << "no preview while selecting";

    ASSERT_TRUE(driver->click("galleryTrash"));
    ASSERT_TRUE(driver->waitForReachable("dialogButton1", kTimeout)) << "Delete asks first";
    ASSERT_TRUE(driver->click("dialogButton1"));
    ASSERT_TRUE(waitUntil([&] { return app->files.allMediaFiles().size() == 4; }, kTimeout));
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(fs::exists(paths[i]), i != 1 && i != 4) << paths[i];
    ASSERT_TRUE(waitUntil([&] { return !gallery()->isSelecting(); }, kTimeout));
    EXPECT_FALSE(driver->reachable(driver->find("galleryTrash")));
    EXPECT_FALSE(driver->reachable(driver->find("galleryTile4")));
}

// A swipe pages from a photograph to a video; its play control opens the player, which plays the
// video in real time and closes by itself at its end, back on the video's page.
TEST_F(GalleryWindowTest, AVideoPlaysFromItsPageToItsEndAndThePlayerClosesOnThatPage)
{
    const std::string clip = app->home.scratch() + "/clip.m4v";
    ASSERT_TRUE(sample::makeKeptClip(clip, kClipSeconds, false));
    ASSERT_TRUE(app->files.saveVideo(clip));
    keepPhotos(1); // the newer: the preview opens on it
    ASSERT_TRUE(openPreview());
    EXPECT_EQ(previewTitle(), "1 of 2");
    EXPECT_FALSE(driver->reachable(driver->find("previewPlay0"))) << "a photograph does not play";

    const QQuickItem *pager = driver->find("previewPager");
    ASSERT_TRUE(driver->dragItem("previewPager", QPointF(-pager->width() * 0.6, 0)));
    ASSERT_TRUE(waitForPreviewTitle("2 of 2"));
    ASSERT_TRUE(driver->waitForReachable("previewPlay1", kTimeout));
    PlayerViewController &player = *preview()->player();
    EXPECT_FALSE(player.isPresented());

    QElapsedTimer playing;
    playing.start();
    ASSERT_TRUE(driver->tap("previewPlay1"));
    ASSERT_TRUE(driver->waitForReachable("playerView", kTimeout));
    // Playback starts once the player has faded in and covers the page.
    ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }, kTimeout))
        << "message \"" << player.message().toStdString() << "\"";
    // Its picture shows while the player covers the page (whose own picture is the video's).
    const QQuickItem *view = driver->find("playerView");
    EXPECT_TRUE(waitUntil([&] {
        return player.isPresented() && view->opacity() == 1.0 &&
               isNotBlack(driver->grab(), middle());
    }, kTimeout)) << "no picture: brightness " << meanBrightness(driver->grab(), middle());
    ASSERT_TRUE(waitUntil([&] { return !player.isPresented(); }, kTimeout))
        << "the player did not close at the video's end; message \""
        << player.message().toStdString() << "\"";
    EXPECT_GT(playing.elapsed(), qint64(kClipSeconds * 1000 * 0.8))
        << "it played, rather than jumping to its end";
    EXPECT_EQ(player.message(), "");
    EXPECT_TRUE(waitUntil([&] { return !driver->reachable(driver->find("playerView")); }))
        << "the player's view is gone";
    EXPECT_EQ(previewTitle(), "2 of 2");
    EXPECT_EQ(preview()->currentIndex(), 1);
    EXPECT_TRUE(driver->waitForReachable("previewPlay1", kTimeout)) << "the page is back";
    EXPECT_EQ(settledStack(), QStringList({"root", "gallery", "preview"}));
}

// Share, then Copy on a photograph's page: the clipboard holds that photograph at its file's full
// size (not the page's smaller picture) and its file's URI, and the sheet closes.
TEST_F(GalleryWindowTest, ShareThenCopyPutsThePhotographOfThePageOnTheClipboard)
{
    const auto large = app->files.savePhoto(sample::jpeg(sample::markedPicture({2400, 1600})));
    ASSERT_TRUE(large);
    keepPhotos(1); // the newer: the preview opens on it
    ASSERT_TRUE(openPreview());
    ASSERT_TRUE(driver->key(Qt::Key_Right));
    ASSERT_TRUE(waitForPreviewTitle("2 of 2"));
    // Share offers a photograph once its page shows it.
    ASSERT_TRUE(waitUntil([&] { return preview()->previewItems()[1]->hasImage(); }, kTimeout));
    EXPECT_LT(preview()->previewItems()[1]->imageView()->image().size().width, 2400)
        << "the page holds a picture at the screen's size";

    ASSERT_TRUE(driver->click("previewShare"));
    ASSERT_TRUE(driver->waitForReachable("shareCopy", kTimeout));
    EXPECT_TRUE(driver->find("shareTitle")->property("text").toString().startsWith("Photo, "));
    ASSERT_TRUE(driver->click("shareCopy"));
    const ShareSheet &sheet = *preview()->shareSheet();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isPresented(); }, kTimeout))
        << "message \"" << sheet.message().toStdString() << "\"";
    EXPECT_TRUE(waitUntil([&] { return !driver->reachable(driver->find("shareCopy")); }))
        << "the sheet closed";
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(2400, 1600));
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(*large))});
    EXPECT_EQ(previewTitle(), "2 of 2");
}

// Turning to landscape (the window made wide) keeps the page shown: the title, the page the
// pager rests on, and its picture drawn. Back in the gallery, turning keeps the check marks.
TEST_F(GalleryWindowTest, TurningKeepsThePreviewsPageAndTheGallerysCheckMarks)
{
    keepPhotos(4);
    ASSERT_TRUE(openPreview());
    ASSERT_TRUE(driver->key(Qt::Key_Right));
    ASSERT_TRUE(waitForPreviewTitle("2 of 4"));
    ASSERT_TRUE(driver->key(Qt::Key_Right));
    ASSERT_TRUE(waitForPreviewTitle("3 of 4"));
    // Page 2 shows the second oldest photograph.
    ASSERT_TRUE(waitUntil([&] { return bool(middleShowsPhoto(1)); }, kTimeout))
        << middleShowsPhoto(1).message();

    const QSize landscape(900, 500);
    ASSERT_TRUE(resizeWindow(landscape));
    EXPECT_TRUE(waitForPreviewTitle("3 of 4"));
    EXPECT_EQ(preview()->currentIndex(), 2);
    EXPECT_EQ(preview()->scrollView()->contentOffset().x(), 2.0 * landscape.width());
    EXPECT_TRUE(waitUntil([&] { return std::abs(pagerPosition() - 2.0 * landscape.width()) < 1; }))
        << "the pager rests at " << pagerPosition();
    EXPECT_TRUE(waitUntil([&] { return bool(middleShowsPhoto(1)); }, kTimeout))
        << "the page's picture is drawn: " << middleShowsPhoto(1).message();

    // Back in the gallery, which turned while it lay below the preview: it follows the turn back
    // to portrait, and a tile checked in landscape stays checked.
    ASSERT_TRUE(driver->click("previewBack"));
    ASSERT_TRUE(waitForStack({"root", "gallery"}));
    ASSERT_TRUE(driver->waitForReachable("galleryTile3", kTimeout));
    driver->longPress(driver->centre(driver->find("galleryTile2")));
    ASSERT_TRUE(driver->waitForReachable("galleryCheck2", kTimeout)) << "the long press checks";
    ASSERT_TRUE(resizeWindow(QSize(500, 900)));
    EXPECT_TRUE(driver->waitForReachable("galleryCheck2", kTimeout)) << "still checked";
    EXPECT_FALSE(driver->reachable(driver->find("galleryCheck1")));
    EXPECT_EQ(gallery()->checkedIndexes(), std::vector<int>({2}));
    EXPECT_TRUE(gallery()->isSelecting());
    EXPECT_TRUE(driver->reachable(driver->find("galleryTrash")));
}
