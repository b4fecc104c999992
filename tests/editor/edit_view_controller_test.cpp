#include <QThreadPool>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "editor/edit_view_controller.h"
#include "filters/render_view.h"
#include "gallery/preview_view_controller.h"
#include "media/file_controller.h"
#include "platform/device.h"
#include "mediaio/photo_library.h"
#include "support/event_loop.h"
#include "support/sample_media.h"
#include "support/temp_home.h"
#include "ui/navigation_controller.h"
#include "ui/shared_values.h"

namespace fs = std::filesystem;

namespace {

constexpr float kQuarter = float(std::numbers::pi / 2);

// A picture whose top-left quarter is red and the rest dark blue (B, G, R).
cv::Mat marked(cv::Size size) { return sample::markedPicture(size); }

// Whether the red block of marked() lies in the corner of `pixels` named by (right, bottom).
bool redIn(const cv::Mat &pixels, bool right, bool bottom)
{
    const int x = right ? pixels.cols - 2 : 1;
    const int y = bottom ? pixels.rows - 2 : 1;
    const cv::Vec4b p = pixels.channels() == 4 ? pixels.at<cv::Vec4b>(y, x)
                                               : cv::Vec4b(pixels.at<cv::Vec3b>(y, x)[0],
                                                           pixels.at<cv::Vec3b>(y, x)[1],
                                                           pixels.at<cv::Vec3b>(y, x)[2], 255);
    return p[2] > 150 && p[0] < 100;
}

// The editor pushed over a plain root screen on a stack without an interface, in a fresh home,
// opened on a real photograph of the media store.
class EditViewControllerTest : public ::testing::Test {
protected:
    EditViewControllerTest()
    {
        PhotoLibrary::shared().setAuthorizationStatus(PhotoLibrary::AuthorizationStatus::denied);
        shared_values::setPreviewNeedsReload(false);
        navigation.setRoot(new Screen(QString()), QUrl());
    }
    ~EditViewControllerTest() override
    {
        QThreadPool::globalInstance()->waitForDone();
        drainMainQueue();
    }

    std::string keep(const cv::Mat &picture)
    {
        return files.savePhoto(sample::jpeg(picture)).value_or("");
    }

    // Opens the editor on `path` in a view of `view` logical pixels; waits for its first picture
    // unless `waitForPicture` is false.
    EditViewController &open(const std::string &path, QSizeF view = {200, 400},
                             bool waitForPicture = true)
    {
        editor = new EditViewController({&files, &device});
        editor->setImageUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
        editor->setViewSize(view);
        navigation.push(editor);
        if (waitForPicture) {
            EXPECT_TRUE(waitForPictures(1));
        }
        return *editor;
    }

    // Waits until the shown render view has received `count` pictures and no picture is under
    // way.
    bool waitForPictures(std::int64_t count)
    {
        return waitUntil([&] {
            RenderView *view = editor->renderView2();
            return view && view->framesReceived() >= count;
        });
    }
    // Lets every picture asked for be made.
    void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        drainMainQueue();
        QThreadPool::globalInstance()->waitForDone();
        drainMainQueue();
    }

    void selectType(FilterType type) { editor->filterAction(editor->buttons()[int(type)]); }
    void moveSlider(double value)
    {
        editor->filterSlider()->setValue(value);
        editor->filterSliderValueChanged(editor->filterSlider());
    }

    // The picture of the next crop screen, which stays presented.
    Image cropPicture()
    {
        Image picture;
        const auto connection = QObject::connect(
            editor, &EditViewController::cropRequested, [&](const Image &p) { picture = p; });
        editor->cropAction();
        waitUntil([&] { return !picture.isNull(); });
        QObject::disconnect(connection);
        return picture;
    }

    TempHome home;
    double clock = 1'700'000'000.0;
    FileController files{[this] { return clock += 1.0; }};
    Device device{/*readSensor=*/false};
    NavigationController navigation;
    EditViewController *editor = nullptr; // owned by the stack
};

} // namespace

TEST_F(EditViewControllerTest, TheFirstPictureIsThePhotographFittedAndUnchanged)
{
    open(keep(marked({400, 300})));
    const cv::Mat shown = editor->renderView2()->lastFrame();
    // 400 × 300: its half width is not below the view's 200, so it is fitted to the width.
    EXPECT_EQ(editor->renderFrame(), QRectF(0, 125, 200, 150));
    EXPECT_EQ(shown.size(), cv::Size(200, 150));
    EXPECT_TRUE(redIn(shown, false, false));
    EXPECT_FALSE(redIn(shown, true, true));
    EXPECT_EQ(editor->filterParameters(), (std::array<double, 4>{0.0, 1.0, 1.0, 0.0}));
}

// At the first layout a photograph whose half width reaches the view's width is fitted to the
// width, a smaller one to the height; after a rotation the fit is by height in landscape and by
// width otherwise, whatever the photograph's size.
TEST_F(EditViewControllerTest, FitRulesAtTheFirstLayoutAndAfterARotation)
{
    struct Row {
        cv::Size photo;
        DeviceOrientation turn; // unknown: no rotation
        QSizeF frame;
    };
    const Row rows[] = {
        {{400, 300}, DeviceOrientation::unknown, {200, 150}}, // half width 200: by width
        {{300, 600}, DeviceOrientation::unknown, {200, 400}}, // half width 150: by height
        {{300, 200}, DeviceOrientation::unknown, {600, 400}}, // small: by height, overflows
        {{400, 300}, DeviceOrientation::landscapeLeft, {533.333, 400}},
        {{300, 200}, DeviceOrientation::portrait, {200, 133.333}},
    };
    for (const Row &row : rows) {
        open(keep(marked(row.photo)));
        if (row.turn != DeviceOrientation::unknown)
            editor->rotated(row.turn);
        EXPECT_NEAR(editor->renderFrame().width(), row.frame.width(), 0.01) << row.photo;
        EXPECT_NEAR(editor->renderFrame().height(), row.frame.height(), 0.01) << row.photo;
        EXPECT_NEAR(editor->renderFrame().center().x(), 100, 0.01) << "centred";
        editor->backAction();
    }
}

TEST_F(EditViewControllerTest, ChoosingAnAdjustmentSetsBothSlidersToItsRangeAndNeutralValue)
{
    open(keep(marked({400, 300})));
    struct Row {
        FilterType type;
        double minimum, maximum, neutral;
    };
    for (const Row &row : {Row{FilterType::Contrast, 0.0, 4.0, 1.0},
                           Row{FilterType::Hue, -180.0, 180.0, 0.0},
                           Row{FilterType::Saturation, 0.0, 2.0, 1.0},
                           Row{FilterType::Brightness, -1.0, 1.0, 0.0}}) {
        selectType(row.type);
        for (const Slider *slider : {editor->filterSlider(), editor->filterSliderL()}) {
            EXPECT_EQ(slider->minimumValue(), row.minimum) << int(row.type);
            EXPECT_EQ(slider->maximumValue(), row.maximum) << int(row.type);
            EXPECT_EQ(slider->value(), row.neutral) << int(row.type);
        }
        EXPECT_EQ(editor->resetValue(), float(row.neutral));
        for (const Button *button : editor->buttons())
            EXPECT_EQ(button->isSelected(), button->tag() == int(row.type));
    }
    EXPECT_EQ(editor->filterParameters(), (std::array<double, 4>{0.0, 1.0, 1.0, 0.0}))
        << "choosing changes no filter";
}

TEST_F(EditViewControllerTest, ASliderMoveChangesThePictureAndResetBringsItBack)
{
    open(keep(cv::Mat(300, 400, CV_8UC3, cv::Scalar(60, 60, 60))));
    const std::int64_t before = editor->renderView2()->framesReceived();
    moveSlider(0.4);
    ASSERT_TRUE(waitForPictures(before + 1));
    settle();
    EXPECT_NEAR(cv::mean(editor->renderView2()->lastFrame())[1], 60 + 0.4 * 255, 3);
    EXPECT_EQ(editor->values().at(FilterType::Brightness), 0.4f);

    editor->resetAction();
    settle();
    EXPECT_EQ(editor->filterSlider()->value(), 0.0);
    EXPECT_EQ(editor->filterSliderL()->value(), 0.0);
    EXPECT_EQ(editor->filterParameters()[0], 0.0);
    EXPECT_EQ(editor->values().at(FilterType::Brightness), 0.0f) << "an entry, not a removal";
    EXPECT_NEAR(cv::mean(editor->renderView2()->lastFrame())[1], 60, 3);
}

// The arrow keys and a screen reader step the chosen adjustment by a 40th of its range from
// the value it has, within its range, on the filter and both sliders; the slider's name is the
// adjustment's.
TEST_F(EditViewControllerTest, StepsMoveTheChosenAdjustmentWithinItsRange)
{
    open(keep(cv::Mat(300, 400, CV_8UC3, cv::Scalar(60, 60, 60))));
    int renamed = 0;
    QObject::connect(editor, &EditViewController::filterTypeChanged, [&] { ++renamed; });
    EXPECT_EQ(editor->filterTitle(), "Brightness");
    struct Row {
        const char *what;
        FilterType type;
        int steps;
        double expected;
    };
    for (const Row &row : {Row{"brightness up two steps", FilterType::Brightness, 2, 0.1},
                           Row{"and down three", FilterType::Brightness, -3, -0.05},
                           Row{"hue down from neutral", FilterType::Hue, -1, -9.0},
                           Row{"contrast past its top stops there", FilterType::Contrast, 100, 4.0},
                           Row{"saturation past its bottom stops at 0", FilterType::Saturation,
                               -41, 0.0}}) {
        selectType(row.type);
        editor->stepFilter(row.steps);
        EXPECT_NEAR(editor->filterParameters()[int(row.type)], row.expected, 1e-6) << row.what;
        EXPECT_NEAR(editor->filterSlider()->value(), row.expected, 1e-6) << row.what;
        EXPECT_NEAR(editor->filterSliderL()->value(), row.expected, 1e-6) << row.what;
        EXPECT_NEAR(editor->values().at(row.type), row.expected, 1e-6) << row.what;
    }
    EXPECT_EQ(editor->filterTitle(), "Saturation");
    EXPECT_EQ(renamed, 3) << "brightness to hue, contrast, saturation";
    EXPECT_NEAR(editor->filterParameters()[0], -0.05, 1e-6) << "the others keep their values";
    settle();
}

TEST_F(EditViewControllerTest, SliderMovesDuringAPictureComeTogetherIntoTheLatestValue)
{
    open(keep(cv::Mat(1200, 1600, CV_8UC3, cv::Scalar(60, 60, 60))), {800, 1600});
    const int before = editor->picturesMade();
    for (int i = 1; i <= 20; ++i)
        moveSlider(0.01 * i);
    settle();
    EXPECT_LT(editor->picturesMade() - before, 20);
    EXPECT_NEAR(cv::mean(editor->renderView2()->lastFrame())[1], 60 + 0.2 * 255, 3)
        << "the last move shows";
}

// A device lying flat changes neither orientation field, yet the chain is rebuilt (with the
// values set), the sliders are set again and the trailing constant follows the right inset.
TEST_F(EditViewControllerTest, AFaceUpTurnRebuildsWithTheValuesAndKeepsTheOrientation)
{
    open(keep(marked({400, 300})));
    editor->rotated(DeviceOrientation::landscapeLeft);
    selectType(FilterType::Contrast);
    moveSlider(2.0);
    editor->filterSlider()->setValue(3.0); // moved without telling the screen
    const RenderView *before = editor->renderView2();
    editor->setSafeAreaRightInset(30);
    editor->rotated(DeviceOrientation::faceUp);
    EXPECT_EQ(editor->orientation(), 3);
    EXPECT_DOUBLE_EQ(editor->rotateDegree(), std::numbers::pi / 2);
    EXPECT_NE(editor->renderView2(), before);
    EXPECT_EQ(editor->filterParameters(), (std::array<double, 4>{0.0, 2.0, 1.0, 0.0}));
    EXPECT_EQ(editor->filterSlider()->value(), 2.0);
    EXPECT_EQ(editor->filterViewTrailingConstraint()->constant(), -10.0);
}

TEST_F(EditViewControllerTest, ARotationBeforeTheFirstLayoutBuildsNoChain)
{
    editor = new EditViewController({&files, &device});
    editor->setImageUrl(QUrl::fromLocalFile(QString::fromStdString(keep(marked({400, 300})))));
    navigation.push(editor); // no size yet: no layout
    selectType(FilterType::Hue);
    editor->rotated(DeviceOrientation::landscapeRight);
    EXPECT_EQ(editor->orientation(), 4);
    EXPECT_DOUBLE_EQ(editor->rotateDegree(), -std::numbers::pi / 2);
    EXPECT_EQ(editor->renderView2(), nullptr);
    EXPECT_EQ(editor->filterSlider()->minimumValue(), -180.0);
}

// The crop screen gets the whole photograph, adjusted, at its own size (not the view's):
// unturned upright, turned a quarter clockwise after landscape left, anticlockwise after
// landscape right.
TEST_F(EditViewControllerTest, TheCropPictureIsTurnedByTheDeviceOrientation)
{
    open(keep(marked({400, 300})));
    struct Row {
        DeviceOrientation turn;
        cv::Size size;
        bool redRight, redBottom;
    };
    for (const Row &row : {Row{DeviceOrientation::portrait, {400, 300}, false, false},
                           Row{DeviceOrientation::landscapeLeft, {300, 400}, true, false},
                           Row{DeviceOrientation::landscapeRight, {300, 400}, false, true}}) {
        editor->rotated(row.turn);
        settle();
        const Image picture = cropPicture();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), row.size) << int(row.turn);
        EXPECT_TRUE(redIn(picture.pixels(), row.redRight, row.redBottom)) << int(row.turn);
        ASSERT_TRUE(editor->cropViewController());
        EXPECT_EQ(editor->cropViewController()->pictureSize(), QSize(row.size.width, row.size.height));
        editor->cropViewController()->cancel();
        EXPECT_EQ(editor->cropViewController(), nullptr);
    }
}

// Cancel leaves the editor as it was; Done on the crop screen untouched keeps the whole picture.
TEST_F(EditViewControllerTest, TheCropScreensCancelChangesNothingAndItsDoneTakesItsPicture)
{
    open(keep(marked({400, 300})));
    moveSlider(0.2);
    settle();
    const RenderView *view = editor->renderView2();
    cropPicture();
    editor->cropViewController()->cancel();
    settle();
    EXPECT_EQ(editor->renderView2(), view);
    EXPECT_EQ(editor->values().at(FilterType::Brightness), 0.2f);
    EXPECT_EQ(editor->image()->size(), cv::Size(400, 300));

    cropPicture();
    editor->cropViewController()->turnRight();
    editor->cropViewController()->done();
    settle();
    EXPECT_EQ(editor->cropViewController(), nullptr);
    EXPECT_EQ(editor->image()->size(), cv::Size(300, 400)) << "the whole picture, turned";
    EXPECT_TRUE(editor->values().empty());
}

// Done: the crop becomes the working picture, the adjustments made before it are in its pixels,
// the filters start again from neutral, and the sliders stay where they were. Two crops in a row
// work on the first one's result.
TEST_F(EditViewControllerTest, ACropKeepsTheAdjustmentsInItsPixelsAndStartsTheFiltersAgain)
{
    open(keep(cv::Mat(300, 400, CV_8UC3, cv::Scalar(60, 60, 60))));
    moveSlider(0.5);
    settle();
    const Image picture = cropPicture();
    const Image cropped(picture.pixels()(cv::Rect(10, 10, 100, 80)).clone());
    editor->cropViewControllerDidCrop(*editor->cropViewController(), cropped, QRect(), 0);
    settle();
    EXPECT_TRUE(editor->values().empty());
    EXPECT_EQ(editor->filterParameters(), (std::array<double, 4>{0.0, 1.0, 1.0, 0.0}));
    EXPECT_EQ(editor->filterSlider()->value(), 0.5) << "the slider stays";
    EXPECT_EQ(editor->image()->size(), cv::Size(100, 80));
    EXPECT_NEAR(cv::mean(editor->renderView2()->lastFrame())[1], 60 + 0.5 * 255, 3);

    const Image second = cropPicture();
    EXPECT_NEAR(double(second.size().width) / second.size().height, 100.0 / 80, 0.02)
        << "the first crop's result goes to the second crop";
}

// The new photograph has the opened one's own size, adjusted as shown (the view shows it
// smaller).
TEST_F(EditViewControllerTest, SaveKeepsOneNewPhotographOfTheShownPictureAndLeaves)
{
    const std::string original = keep(marked({400, 300}));
    const auto originalBytes = sample::readFile(original);
    open(original);
    selectType(FilterType::Saturation);
    moveSlider(0.0); // grey
    settle();
    const cv::Mat shown = editor->renderView2()->lastFrame();
    editor->saveAction();
    editor->saveAction(); // a second tap before the screen has left
    editor->backAction();
    ASSERT_TRUE(waitUntil([&] { return navigation.depth() == 1; }));
    settle();
    EXPECT_TRUE(shared_values::previewNeedsReload());
    const std::vector<std::string> kept = files.allMediaFiles();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1], original);
    EXPECT_EQ(sample::readFile(original), originalBytes) << "the opened file is untouched";
    const cv::Mat saved = cv::imread(kept[0]);
    ASSERT_EQ(saved.size(), cv::Size(400, 300)) << "the photograph's own size";
    ASSERT_LT(shown.cols, 400) << "shown smaller than it is";
    cv::Mat shownBgr, savedSmall;
    cv::cvtColor(shown, shownBgr, cv::COLOR_BGRA2BGR);
    cv::resize(saved, savedSmall, shownBgr.size(), 0, 0, cv::INTER_AREA);
    EXPECT_LT(cv::norm(savedSmall, shownBgr, cv::NORM_L1) / double(shownBgr.total() * 3), 4.0);
}

// A save that cannot be written says so in one sentence and keeps the editor open with the
// edits; a later save that works leaves.
TEST_F(EditViewControllerTest, AFailedSaveSaysSoAndStays)
{
    const std::string original = keep(marked({400, 300}));
    open(original);
    moveSlider(0.3);
    settle();
    const std::string folder = fs::path(original).parent_path().string();
    const std::string aside = folder + ".aside";
    fs::rename(folder, aside);
    std::ofstream(folder) << "a file where the media folder was";
    editor->saveAction();
    ASSERT_TRUE(waitUntil([&] { return !editor->saveMessage().isEmpty(); }));
    EXPECT_EQ(editor->saveMessage(), "The photo could not be saved; your edits are still here.");
    EXPECT_EQ(navigation.depth(), 2);
    EXPECT_EQ(editor->values().at(FilterType::Brightness), 0.3f);

    fs::remove(folder);
    fs::rename(aside, folder);
    editor->saveAction();
    EXPECT_TRUE(editor->saveMessage().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return navigation.depth() == 1; }));
    EXPECT_EQ(files.allMediaFiles().size(), 2u);
}

TEST_F(EditViewControllerTest, BackKeepsNothingAndTheLeavingFlagIsRaised)
{
    open(keep(marked({400, 300})));
    moveSlider(0.3);
    editor->backAction();
    settle();
    EXPECT_EQ(navigation.depth(), 1);
    EXPECT_TRUE(shared_values::previewNeedsReload());
    EXPECT_EQ(files.allMediaFiles().size(), 1u);
}

TEST_F(EditViewControllerTest, AFileThatIsNoPictureLeavesAtOnceAndAMissingOneShowsNothing)
{
    const std::string broken = keep(marked({40, 30}));
    std::ofstream(broken, std::ios::trunc) << "not a picture";
    open(broken, {200, 400}, /*waitForPicture=*/false);
    EXPECT_EQ(navigation.depth(), 1);
    EXPECT_TRUE(shared_values::previewNeedsReload());

    shared_values::setPreviewNeedsReload(false);
    open(home.scratch() + "/missing.jpeg", {200, 400}, /*waitForPicture=*/false);
    EXPECT_EQ(navigation.depth(), 2);
    EXPECT_EQ(editor->renderView2(), nullptr);
    moveSlider(0.5);
    editor->cropAction();
    editor->saveAction();
    settle();
    EXPECT_EQ(navigation.depth(), 2) << "save without a picture does nothing";
    editor->backAction();
    EXPECT_EQ(navigation.depth(), 1);
}

// Turning by a quarter swaps the sides exactly; positive angles turn clockwise; other angles
// give the turned picture's bounding box, rounded down.
TEST_F(EditViewControllerTest, RotatedImageTurnsClockwiseForPositiveAngles)
{
    const Image picture(marked({40, 30}));
    struct Row {
        float angle;
        cv::Size size;
        bool redRight, redBottom;
    };
    for (const Row &row : {Row{0.0f, {40, 30}, false, false}, Row{kQuarter, {30, 40}, true, false},
                           Row{-kQuarter, {30, 40}, false, true},
                           Row{2 * kQuarter, {40, 30}, true, true}}) {
        const Image turned = EditViewController::rotatedImage(row.angle, picture);
        EXPECT_EQ(turned.size(), row.size) << row.angle;
        EXPECT_TRUE(redIn(turned.pixels(), row.redRight, row.redBottom)) << row.angle;
    }
    const Image slanted = EditViewController::rotatedImage(float(std::numbers::pi / 4), picture);
    EXPECT_EQ(slanted.size(), cv::Size(49, 49)); // (40 + 30) / √2 = 49.5
}

// A window resized after the first layout (a desktop's "turn") fits the picture again, with its
// adjustments: by height in a window wider than tall, by width in an upright one.
TEST_F(EditViewControllerTest, AResizedWindowFitsThePictureAgainWithItsAdjustments)
{
    open(keep(marked({400, 300})));
    moveSlider(0.3);
    editor->setViewSize(QSizeF(600, 300));
    editor->setRenderViewSize(QSizeF(600, 300));
    EXPECT_EQ(editor->renderFrame(), QRectF(100, 0, 400, 300));
    EXPECT_NEAR(editor->filterParameters()[0], 0.3, 1e-6);
    editor->setViewSize(QSizeF(200, 400));
    editor->setRenderViewSize(QSizeF(200, 400));
    EXPECT_EQ(editor->renderFrame(), QRectF(0, 125, 200, 150));
}
