#include "ui/image_view_item.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QQuickWindow>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "support/event_loop.h"

namespace {

// An ImageViewItem filling a 80 × 60 window, drawing `view`. The window is grabbed, which draws
// it (offscreen: the software scene graph).
class ImageViewItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(80, 60);
        window.setColor(Qt::black);
        item.setParentItem(window.contentItem());
        item.setSize(QSizeF(80, 60));
        item.setView(&view);
        window.show();
        // Grabs of a window not yet on the screen build a scene graph of their own each time.
        ASSERT_TRUE(waitUntil([&] { return window.isExposed(); }));
    }

    // The colour at (x, y) of a grab: 'r', 'g', 'b', 'w' or 'k' (black), '?' for a mixture.
    static char colourAt(const QImage &grab, int x, int y)
    {
        const QColor c = grab.pixelColor(x, y);
        std::string levels;
        for (int v : {c.red(), c.green(), c.blue()})
            levels += v > 200 ? '1' : v < 50 ? '0' : '?';
        for (const auto &[pattern, name] :
             {std::pair{"100", 'r'}, std::pair{"010", 'g'}, std::pair{"001", 'b'},
              std::pair{"111", 'w'}, std::pair{"000", 'k'}}) {
            if (levels == pattern)
                return name;
        }
        return '?';
    }

    // The colours of a fresh grab at a few points: left, middle and right of the lower half,
    // near the top left, and higher up the left edge.
    std::string colours()
    {
        const QImage grab = window.grabWindow();
        std::string out;
        for (const QPoint point :
             {QPoint(5, 45), QPoint(40, 45), QPoint(75, 45), QPoint(20, 1), QPoint(5, 12)})
            out += colourAt(grab, point.x(), point.y());
        return out;
    }

    // A B, G, R picture: red on top with a white line along its top edge (a fifteenth of its
    // height, at least 2), blue below, green in a band down the middle third.
    static cv::Mat picture(cv::Size size)
    {
        cv::Mat bgr(size, CV_8UC3, cv::Scalar(0, 0, 255));
        bgr(cv::Rect(0, size.height / 2, size.width, size.height - size.height / 2))
            .setTo(cv::Scalar(255, 0, 0));
        bgr(cv::Rect(0, 0, size.width, std::max(2, size.height / 15))).setTo(cv::Scalar::all(255));
        bgr(cv::Rect(size.width / 3, 0, size.width / 3, size.height)).setTo(cv::Scalar(0, 255, 0));
        return bgr;
    }

    QQuickWindow window;
    ImageViewItem item;
    ImageView view;
};

} // namespace

TEST_F(ImageViewItemTest, DrawsTheImageByTheViewsContentMode)
{
    struct Row {
        const char *what;
        ImageView::ContentMode mode;
        std::string colours; // see colours()
    };
    // A square picture in a 80 × 60 item.
    const std::vector<Row> rows = {
        {"stretched over the whole item", ImageView::ContentMode::ScaleToFill, "bgbwr"},
        {"whole, with black bars left and right", ImageView::ContentMode::AspectFit, "kgkwk"},
        {"filling the item, its top and bottom cut off", ImageView::ContentMode::AspectFill,
         "bgbrr"},
    };
    // A live picture is made smaller than the item: it is drawn the same, the whole of it.
    for (const int side : {30, 120, 60}) {
        view.setImage(Image(picture({side, side})));
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.what) + ", picture of side " + std::to_string(side));
            view.setContentMode(row.mode);
            EXPECT_EQ(colours(), row.colours);
        }
    }
}

// The item tells its view how many device pixels it covers, so that live pictures can be made
// that small; out of a window it covers none.
TEST_F(ImageViewItemTest, TellsItsViewItsSizeInDevicePixels)
{
    const qreal ratio = window.effectiveDevicePixelRatio();
    const auto pixels = [ratio](qreal width, qreal height) {
        return QSize(qRound(width * ratio), qRound(height * ratio));
    };
    EXPECT_EQ(view.pixelSize(), pixels(80, 60));
    item.setSize(QSizeF(50, 20));
    EXPECT_EQ(view.pixelSize(), pixels(50, 20));

    ImageView other;
    item.setView(&other);
    EXPECT_EQ(other.pixelSize(), pixels(50, 20)) << "a new view learns it at once";
    EXPECT_TRUE(view.pixelSize().isEmpty()) << "the old one is drawn nowhere";
    item.setParentItem(nullptr);
    EXPECT_TRUE(other.pixelSize().isEmpty());
    item.setParentItem(window.contentItem());
    EXPECT_EQ(other.pixelSize(), pixels(50, 20));
}

TEST_F(ImageViewItemTest, NewFramesOfTheSameSizeRefillTheTexture)
{
    const auto solid = [](cv::Size size, cv::Scalar bgra) {
        return Image(cv::Mat(size, CV_8UC4, bgra));
    };
    view.setImage(solid({40, 30}, cv::Scalar(0, 0, 255, 255)));
    EXPECT_EQ(colours(), "rrrrr");
    view.setImage(solid({40, 30}, cv::Scalar(0, 255, 0, 255)));
    EXPECT_EQ(colours(), "ggggg");
    view.setImage(Image(picture({40, 30}))); // three channels, the same size
    EXPECT_EQ(colours(), "bgbwr");
    EXPECT_EQ(item.texturesMade(), 1) << "every frame went into the first texture";

    view.setImage(solid({20, 30}, cv::Scalar(255, 0, 0, 255)));
    EXPECT_EQ(colours(), "bbbbb");
    EXPECT_EQ(item.texturesMade(), 2) << "a new size, a new texture";
}

TEST_F(ImageViewItemTest, HiddenViewOrNoImageDrawsNothing)
{
    view.setImage(Image(picture({30, 30})));
    EXPECT_EQ(colours(), "bgbwr");
    view.setHidden(true);
    EXPECT_EQ(colours(), "kkkkk");
    view.setHidden(false);
    EXPECT_EQ(colours(), "bgbwr");
    view.setImage(Image());
    EXPECT_EQ(colours(), "kkkkk");
    view.setImage(Image(picture({30, 30})));
    item.setView(nullptr);
    EXPECT_EQ(colours(), "kkkkk");
}
