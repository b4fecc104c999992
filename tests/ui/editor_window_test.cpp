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
#include "ui/shared_values.h"
#include "ui/app_window_test.h"
#include "ui/window_driver.h"

namespace {

class EditorWindowTest : public GalleryButtonWindowTest {
protected:
    // Keeps a photograph and opens it in the editor through the preview; waits for its picture.
    EditViewController &openEditor()
    {
        const bool kept =
            app->files.savePhoto(sample::jpeg(cv::Mat(600, 800, CV_8UC3, cv::Scalar(40, 90, 200))))
                .has_value();
        EXPECT_TRUE(kept);
        EXPECT_TRUE(driver->click("galleryButton"));
        EXPECT_TRUE(waitForStack({"root", "gallery", "preview"}));
        EXPECT_TRUE(driver->waitForReachable("previewEdit", kTimeout));
        EXPECT_TRUE(driver->click("previewEdit"));
        EXPECT_TRUE(waitForStack({"root", "gallery", "preview", "EditVC"}));
        auto *editor = settledTop<EditViewController>();
        EXPECT_TRUE(editor && waitUntil([&] {
            return editor->renderView2() && editor->renderView2()->framesReceived() > 0;
        }, kTimeout));
        return *editor;
    }
    // The objectName of the item with the keyboard's focus; empty when none has it.
    std::string focusedName() const
    {
        const QQuickItem *item = app->window().activeFocusItem();
        return item ? item->objectName().toStdString() : std::string();
    }
};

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

// From the keyboard alone: Tab goes back, crop, save, the four adjustments, the slider and
// reset; Space and Return choose an adjustment; the arrows, Shift and the page keys move its
// slider a 40th of the range, ten 40ths; Return on reset brings it back.
TEST_F(EditorWindowTest, TabReachesEveryControlInOrderAndTheKeysWorkThem)
{
    EditViewController &editor = openEditor();
    const std::vector<std::string> order{"editBack",  "editCrop",  "editSave",
                                         "editType0", "editType1", "editType2",
                                         "editType3", "editSlider", "editReset"};
    for (const std::string &expected : order) {
        ASSERT_TRUE(driver->key(Qt::Key_Tab));
        EXPECT_EQ(focusedName(), expected);
    }
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(driver->key(Qt::Key_Backtab));
    ASSERT_EQ(focusedName(), "editType2");
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    EXPECT_EQ(editor.filterType(), FilterType::Saturation);
    ASSERT_TRUE(driver->key(Qt::Key_Tab));
    ASSERT_TRUE(driver->key(Qt::Key_Return));
    EXPECT_EQ(editor.filterType(), FilterType::Hue);

    ASSERT_TRUE(driver->key(Qt::Key_Tab));
    ASSERT_EQ(focusedName(), "editSlider");
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double hue; // after the key, degrees: a step is 9
    };
    for (const Row &row : {Row{Qt::Key_Right, Qt::NoModifier, 9.0},
                           Row{Qt::Key_Left, Qt::ShiftModifier, -81.0},
                           Row{Qt::Key_PageUp, Qt::NoModifier, 9.0},
                           Row{Qt::Key_Down, Qt::NoModifier, 0.0},
                           Row{Qt::Key_Up, Qt::NoModifier, 9.0}}) {
        ASSERT_TRUE(driver->key(row.key, row.modifiers));
        EXPECT_NEAR(editor.filterParameters()[3], row.hue, 1e-9) << row.key;
        EXPECT_NEAR(driver->find("editSlider")->property("value").toDouble(), row.hue, 1e-4);
    }
    ASSERT_TRUE(driver->key(Qt::Key_Tab));
    ASSERT_TRUE(driver->key(Qt::Key_Return));
    EXPECT_EQ(editor.filterParameters()[3], 0.0) << "reset";
    EXPECT_EQ(navigation().identifiers(), (QStringList{"root", "gallery", "preview", "EditVC"}));
}

// Escape and Alt+Left go back one step at a time: the crop screen first (cancelled, the editor
// stays), then the editor (as its back button: nothing kept, the preview reloads), the preview,
// the gallery; on the camera screen they do nothing.
TEST_F(EditorWindowTest, EscapeAndAltLeftGoBackOneStepAtATime)
{
    EditViewController &editor = openEditor();
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::AltModifier}) {
        ASSERT_TRUE(driver->click("editCrop"));
        ASSERT_TRUE(driver->waitForReachable("cropDone", kTimeout));
        SCOPED_TRACE(modifiers == Qt::AltModifier ? "Alt+Left" : "Escape");
        SCOPED_TRACE("focus on " + focusedName());
        ASSERT_TRUE(driver->key(modifiers == Qt::AltModifier ? Qt::Key_Left : Qt::Key_Escape,
                                modifiers));
        ASSERT_TRUE(waitUntil([&] { return editor.cropViewController() == nullptr; }));
        EXPECT_TRUE(driver->waitForReachable("editSave", kTimeout)) << "the editor again";
        EXPECT_EQ(navigation().topScreen(), &editor);
    }
    shared_values::setPreviewNeedsReload(false);
    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    ASSERT_TRUE(waitForStack({"root", "gallery", "preview"}));
    EXPECT_EQ(app->files.allMediaFiles().size(), 1u) << "nothing kept";
    ASSERT_TRUE(driver->key(Qt::Key_Left, Qt::AltModifier));
    ASSERT_TRUE(waitForStack({"root", "gallery"}));
    ASSERT_TRUE(driver->key(Qt::Key_Left, Qt::AltModifier));
    ASSERT_TRUE(waitForStack({"root"}));
    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    ASSERT_TRUE(driver->key(Qt::Key_Left, Qt::AltModifier));
    waitForFrames(2);
    EXPECT_TRUE(waitForStack({"root"}));
}
