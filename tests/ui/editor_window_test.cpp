// The photo editor as a user meets it: the app's real window on a private X display, reached
// from a photograph in the preview and driven by real mouse events on its controls.
#include <QGuiApplication>
#include <QQuickItem>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "editor/edit_view_controller.h"
#include "gallery/preview_view_controller.h"
#include "support/event_loop.h"
#include "support/sample_media.h"
#include "ui/app_window_test.h"
#include "ui/window_driver.h"

namespace {

class EditorWindowTest : public GalleryButtonWindowTest {};

} // namespace

// Preview → edit → less colour with the slider → a corner cropped away → Done → Save: the store
// holds one more photograph, the picture as shown (the crop's shape, grey), the opened file is
// unchanged, and the preview shows the new photograph first.
TEST_F(EditorWindowTest, AnAdjustedAndCroppedPhotographIsKeptAsANewOne)
{
    const std::string original =
        app->files.savePhoto(sample::jpeg(cv::Mat(900, 1200, CV_8UC3, cv::Scalar(40, 90, 200))))
            .value_or("");
    ASSERT_FALSE(original.empty());
    const std::vector<std::uint8_t> originalBytes = sample::readFile(original);

    ASSERT_TRUE(driver->click("galleryButton"));
    ASSERT_TRUE(waitUntil([&] { return settledTop<PreviewViewController>() != nullptr; }, kTimeout));
    ASSERT_TRUE(driver->waitForReachable("previewEdit", kTimeout));
    ASSERT_TRUE(driver->click("previewEdit"));
    ASSERT_TRUE(waitUntil([&] { return settledTop<EditViewController>() != nullptr; }, kTimeout));
    EditViewController &editor = *settledTop<EditViewController>();
    ASSERT_TRUE(driver->waitForReachable("editType2", kTimeout));
    ASSERT_TRUE(waitUntil([&] {
        return editor.renderView2() && editor.renderView2()->framesReceived() > 0;
    }, kTimeout));

    ASSERT_TRUE(driver->click("editType2")); // Saturation
    ASSERT_TRUE(driver->waitForReachable("editSlider", kTimeout));
    // From the thumb in the middle (1.0) to the far left: no colour.
    const QQuickItem *slider = driver->find("editSlider");
    const QRectF track = driver->sceneRect(slider);
    driver->drag(driver->centre(slider), QPointF(track.left() - 20, track.center().y()));
    ASSERT_TRUE(waitUntil([&] { return editor.filterParameters()[2] < 0.05; }, kTimeout))
        << "saturation " << editor.filterParameters()[2];

    ASSERT_TRUE(driver->click("editCrop"));
    ASSERT_TRUE(driver->waitForReachable("cropHandleTopLeft", kTimeout));
    ASSERT_TRUE(driver->dragItem("cropHandleTopLeft", QPointF(70, 50)));
    ASSERT_TRUE(editor.cropViewController());
    const QRectF crop = editor.cropViewController()->cropRect();
    const QSize whole = editor.cropViewController()->pictureSize();
    EXPECT_EQ(whole, QSize(1200, 900)) << "the crop screen has the whole photograph";
    EXPECT_LT(crop.width(), whole.width());
    EXPECT_LT(crop.height(), whole.height());
    ASSERT_TRUE(driver->click("cropDone"));
    ASSERT_TRUE(waitUntil([&] { return editor.cropViewController() == nullptr; }, kTimeout));
    ASSERT_EQ(editor.image()->size(), cv::Size(int(crop.width()), int(crop.height())));

    ASSERT_TRUE(driver->waitForReachable("editSave", kTimeout));
    ASSERT_TRUE(driver->click("editSave"));
    ASSERT_TRUE(waitUntil([&] { return settledTop<PreviewViewController>() != nullptr; }, kTimeout));
    PreviewViewController &preview = *settledTop<PreviewViewController>();
    EXPECT_EQ(preview.titleLabel()->text(), "1 of 2");
    const std::vector<std::string> kept = app->files.allMediaFiles();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1], original);
    EXPECT_EQ(sample::readFile(original), originalBytes) << "the opened file is unchanged";
    const cv::Mat saved = cv::imread(kept[0]);
    ASSERT_FALSE(saved.empty());
    // The crop at the photograph's own resolution, without colour.
    EXPECT_EQ(saved.cols, int(crop.width()));
    EXPECT_EQ(saved.rows, int(crop.height()));
    EXPECT_NEAR(double(saved.cols) / saved.rows, crop.width() / crop.height(), 0.02);
    const cv::Scalar mean = cv::mean(saved);
    EXPECT_NEAR(mean[0], mean[2], 6) << "grey: blue and red alike";
}
