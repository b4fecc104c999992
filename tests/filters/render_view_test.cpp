#include <thread>

#include <QVideoSink>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "filter_test_support.h"
#include "filters/render_view.h"
#include "support/event_loop.h"

namespace {

cv::Mat fromVideoFrame(QVideoFrame frame)
{
    if (!frame.map(QVideoFrame::ReadOnly))
        return {};
    cv::Mat copy = cv::Mat(frame.height(), frame.width(), CV_8UC4, frame.bits(0),
                           std::size_t(frame.bytesPerLine(0)))
                       .clone();
    frame.unmap();
    return copy;
}

} // namespace

// Pictures arrive on the camera's thread while the main thread runs no event loop: the view
// takes them without waiting, and keeps the last one.
TEST(RenderView, TakesPicturesWithoutARunningEventLoop)
{
    RenderView view;
    QVideoSink sink;
    view.setVideoSink(&sink);
    std::vector<cv::Mat> pictures;
    for (int i = 0; i < 12; ++i)
        pictures.push_back(noisePicture({48, 32}, 100 + i));
    std::thread camera([&] {
        for (const cv::Mat &picture : pictures)
            view.newFrame(picture, 0.0);
    });
    camera.join();
    EXPECT_EQ(view.framesReceived(), 12);
    EXPECT_EQ(largestDifference(view.lastFrame(), pictures.back()), 0);

    // Once the main thread runs, the sink gets the newest picture (the others were replaced).
    ASSERT_TRUE(waitUntil([&] { return sink.videoFrame().isValid(); }));
    const QVideoFrame shown = sink.videoFrame();
    EXPECT_EQ(shown.pixelFormat(), QVideoFrameFormat::Format_BGRX8888);
    EXPECT_EQ(largestDifference(fromVideoFrame(shown), pictures.back()), 0);
}

// Frames are reused: pictures flowing for a while, with the sink taking each, keep the frames
// the sink holds intact and always show the right picture.
TEST(RenderView, ShownFramesStayIntactWhileOthersAreReused)
{
    RenderView view;
    QVideoSink sink;
    view.setVideoSink(&sink);
    std::vector<QVideoFrame> held;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged,
                     [&](const QVideoFrame &f) { held.push_back(f); });
    for (int i = 0; i < 20; ++i) {
        const cv::Mat picture = noisePicture({24, 16}, i);
        view.newFrame(picture, i);
        drainMainQueue();
        ASSERT_FALSE(held.empty());
        EXPECT_EQ(largestDifference(fromVideoFrame(held.back()), picture), 0) << i;
        if (held.size() >= 2) { // the one before is still whole too
            EXPECT_EQ(largestDifference(fromVideoFrame(held[held.size() - 2]),
                                        noisePicture({24, 16}, i - 1)),
                      0)
                << i;
        }
    }
}

// A cropped picture (a view with a row stride larger than its width) shows as it is.
TEST(RenderView, ShowsViewsOfLargerPictures)
{
    RenderView view;
    const cv::Mat picture = noisePicture({50, 40}, 3);
    view.newFrame(picture(cv::Rect(5, 7, 21, 13)), 0.0);
    EXPECT_EQ(largestDifference(view.lastFrame(), picture(cv::Rect(5, 7, 21, 13))), 0);
}

TEST(RenderView, RecordsFillMode)
{
    RenderView view;
    int fillChanged = 0;
    QObject::connect(&view, &RenderView::fillModeChanged, [&] { ++fillChanged; });
    view.setFillMode(RenderView::PreserveAspectRatio);
    view.setFillMode(RenderView::PreserveAspectRatio);
    EXPECT_EQ(view.fillMode(), RenderView::PreserveAspectRatio);
    EXPECT_EQ(int(view.fillMode()), 1);
    EXPECT_EQ(fillChanged, 1);
    EXPECT_TRUE(view.lastFrame().empty());
}

// With the size its VideoOutput covers, the view hands the sink pictures halved to it, each
// pixel the average of its block, the whole picture; without one, the picture's own size. A
// fit that fills the area counts the shorter side.
TEST(RenderView, FramesFollowTheSizeTheyAreShownAt)
{
    struct Row {
        const char *what;
        QSize pixels;
        RenderView::FillMode fill;
        QSize shown;
    };
    const Row rows[] = {
        {"unknown: the picture's size", {}, RenderView::PreserveAspectRatio, {64, 32}},
        {"half the width, with bars", {32, 100}, RenderView::PreserveAspectRatio, {32, 16}},
        {"a quarter", {16, 8}, RenderView::PreserveAspectRatio, {16, 8}},
        {"filling a 16 x 16 square", {16, 16}, RenderView::PreserveAspectRatioAndFill, {32, 16}},
        {"an empty area", {0, 0}, RenderView::PreserveAspectRatio, {64, 32}},
    };
    RenderView view;
    QVideoSink sink;
    view.setVideoSink(&sink);
    const cv::Mat picture = noisePicture({64, 32}, 9);
    int sizeChanges = 0;
    QObject::connect(&view, &RenderView::pixelSizeChanged, [&] { ++sizeChanges; });
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        view.setPixelSize(row.pixels);
        view.setFillMode(row.fill);
        view.newFrame(picture, 0.0);
        drainMainQueue();
        const QVideoFrame shown = sink.videoFrame();
        ASSERT_EQ(shown.size(), row.shown);
        const cv::Mat pixels = fromVideoFrame(shown);
        cv::Mat expected;
        cv::resize(picture, expected, pixels.size(), 0, 0, cv::INTER_AREA);
        EXPECT_LE(largestDifference(pixels, expected), 1);
        EXPECT_EQ(view.lastFrame().size(), pixels.size());
    }
    EXPECT_EQ(sizeChanges, 4);
}
