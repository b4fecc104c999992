// The crop screen's controller without rendering: the rectangle the actions leave, the picture
// Done cuts from the handed one, and what the delegate hears.
#include "editor/crop_view_controller.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/crop_view_controller_delegate.h"
#include "platform/image_view.h"
#include "support/geometry_printers.h"
#include "ui/button.h"

namespace {

// Builds pictures whose pixels tell where they came from, drives a crop controller over them by
// drags, key steps, shapes and turns, and compares the rectangle and the delivered pixels with
// ones worked out separately. The fixture's make() ties each controller to one shared recording
// delegate, and finish() presses Done and hands back what that delegate received. The recorder
// adds up across controllers, so a test that finishes several in a loop must clear it before each
// one. The move tests are table driven: a row whose edges equal this full mask goes through
// moveBy(), other combinations through moveEdgesBy().
constexpr int kAllEdges = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;

// What the delegate heard.
class RecordingDelegate : public CropViewControllerDelegate {
public:
    struct Crop {
        Image cropped;
        QRect cropRect;
        // No turn gives -1, so the blank Crop that finish() falls back on cannot pass for a
        // delivery at angle 0.
        int angle = -1;
    };

    // Appends rather than overwrites, so a second delivery shows up in the count instead of hiding
    // behind the first.
    void cropViewControllerDidCrop(CropViewController &, const Image &cropped, QRect cropRect,
                                   int angle) override
    {
        crops.push_back({cropped, cropRect, angle});
    }
    void cropViewControllerDidCancel(CropViewController &) override { ++cancels; }

    std::vector<Crop> crops;
    int cancels = 0;
};

// The quadrant of a picture's pixel, in its red value: top left 40, top right 100, bottom left
// 160, bottom right 220.
constexpr int kTopLeft = 40, kTopRight = 100, kBottomLeft = 160, kBottomRight = 220;

// A B, G, R picture whose quadrants differ in red and whose every pixel carries its column and
// row (modulo 256) in blue and green: any other pixel, shifted, turned or scaled, shows.
cv::Mat quadrantPicture(cv::Size size)
{
    cv::Mat picture(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // The column adds 1 and the row adds 2, giving 0 to 3 in reading order. With an odd
            // side the middle column or row belongs to the right or bottom half: for width 5 the
            // split is at 2, so columns 2 to 4 are right.
            const int quadrant = (x >= size.width / 2 ? 1 : 0) + (y >= size.height / 2 ? 2 : 0);
            // The largest red is 40 + 60 * 3 = 220, which fits a byte. Column 300 gives blue 300 &
            // 0xff = 44, the same as column 44, and on a wide picture the red helps to tell such
            // repeats apart.
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(x & 0xff, y & 0xff, 40 + 60 * quadrant);
        }
    }
    return picture;
}

::testing::AssertionResult samePixels(const cv::Mat &actual, const cv::Mat &expected)
{
    // This has to come first: cv::norm() raises an error for two matrices of different size or
    // type, which would end the test without the message below.
    if (actual.size() != expected.size() || actual.type() != expected.type())
        return ::testing::AssertionFailure()
               << "size " << actual.cols << "x" << actual.rows << ", expected " << expected.cols
               << "x" << expected.rows;
    // The L1 norm sums the absolute differences of all channels, so it is zero exactly when every
    // byte agrees; one channel off by one already gives 1.
    const double differences = cv::norm(actual, expected, cv::NORM_L1);
    if (differences != 0)
        return ::testing::AssertionFailure() << "pixels differ (L1 " << differences << ")";
    return ::testing::AssertionSuccess();
}

// `picture` turned by `angle` degrees clockwise.
cv::Mat turned(const cv::Mat &picture, int angle)
{
    cv::Mat out;
    switch (angle) {
    case 90:
        cv::rotate(picture, out, cv::ROTATE_90_CLOCKWISE);
        return out;
    case 180:
        cv::rotate(picture, out, cv::ROTATE_180);
        return out;
    case 270:
        cv::rotate(picture, out, cv::ROTATE_90_COUNTERCLOCKWISE);
        return out;
    default:
        // Angle 0 lands here and returns a header on the same pixels, not a copy, so callers
        // should treat the result as read only.
        return picture;
    }
}

// Counts the emissions of `signal` of `sender`.
template <typename Signal>
std::shared_ptr<int> countEmissions(const CropViewController &sender, Signal signal)
{
    // The connection's lambda holds its own share of the counter, so the counter outlives
    // whichever goes first, the controller or the test's pointer.
    auto count = std::make_shared<int>(0);
    QObject::connect(&sender, signal, [count] { ++*count; });
    return count;
}

cv::Rect cvRect(QRect rect)
{
    // Width and height are passed on as they are. QRect's right() and bottom() would not do for
    // this, being x + width - 1 and y + height - 1.
    return cv::Rect(rect.x(), rect.y(), rect.width(), rect.height());
}

// GoogleTest builds a new fixture for each test, so the delegate starts empty every time. Within
// one test it keeps everything it has heard.
class CropViewControllerTest : public ::testing::Test {
protected:
    // A crop screen for `picture`, reporting to `delegate`.
    std::unique_ptr<CropViewController> make(const Image &picture)
    {
        auto controller = std::make_unique<CropViewController>(picture);
        // The controller is given the address of a fixture member. That member outlives it,
        // because the tests hold their controllers in local variables that are gone before the
        // fixture is destroyed.
        controller->setDelegate(&delegate);
        return controller;
    }

    // Presses Done and returns what the delegate got (fails when it got no single crop).
    RecordingDelegate::Crop finish(CropViewController &controller)
    {
        controller.done();
        // The count covers all that the delegate has heard so far, not just this press; a loop
        // that skips clearing the delegate fails here on its second round.
        EXPECT_EQ(delegate.crops.size(), 1u);
        EXPECT_EQ(delegate.cancels, 0);
        // EXPECT_EQ does not stop the test, so an empty list still reaches this line, where back()
        // would be undefined; the blank Crop lets the caller's own checks fail instead.
        return delegate.crops.empty() ? RecordingDelegate::Crop{} : delegate.crops.back();
    }

    RecordingDelegate delegate;
};

TEST_F(CropViewControllerTest, StartsWithTheWholePictureAndDoneWithoutChangesDeliversItWhole)
{
    const cv::Mat pixels = quadrantPicture({640, 480});
    // A scale of 2.0 is used so that the check on the delivered scale cannot be met by a plain
    // 1.0.
    const auto controller = make(Image(pixels, Image::Orientation::Up, 2.0));
    EXPECT_EQ(controller->pictureSize(), QSize(640, 480));
    EXPECT_EQ(controller->cropRect(), QRectF(0, 0, 640, 480));
    EXPECT_EQ(controller->angle(), 0);
    EXPECT_FALSE(controller->canReset());
    EXPECT_EQ(controller->imageView()->contentMode(), ImageView::ContentMode::AspectFit);
    EXPECT_EQ(controller->imageView()->imageSize(), QSize(640, 480));

    const RecordingDelegate::Crop crop = finish(*controller);
    EXPECT_TRUE(samePixels(crop.cropped.pixels(), pixels));
    EXPECT_EQ(crop.cropped.orientation(), Image::Orientation::Up);
    EXPECT_EQ(crop.cropped.scale(), 2.0) << "the handed picture's scale";
    EXPECT_EQ(crop.cropRect, QRect(0, 0, 640, 480));
    EXPECT_EQ(crop.angle, 0);
    // Equal contents were checked above; comparing the data pointers shows that the delivered
    // matrix does not begin in the handed picture's memory.
    EXPECT_NE(crop.cropped.pixels().data, pixels.data) << "a copy, not the handed pixels";
}

// One action on the rectangle: the edges moved (moveBy() when all four), by how much, and how
// far the controller says they went.
struct Step {
    // A bit mask of Qt::Edge values, so a corner is two of them joined, such as L | T.
    int edges;
    QPointF delta;
    // Differs from delta where a limit or rounding steps in: a left edge asked to go 1000 in a 640
    // wide picture reports 608, which leaves the 32 pixel minimum.
    QPointF moved;
};

struct MoveCase {
    const char *what;
    // Applied in order to one controller, so each step starts from the rectangle the one before it
    // left.
    std::vector<Step> steps;
    QRect expected;
};

// The base fixture is not parameterised, so WithParamInterface adds GetParam() while make(),
// finish() and the delegate are inherited.
class CropMoveTest : public CropViewControllerTest,
                     public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CropMoveTest, TheRectangleEndsWhereTheStepsLeaveItAndDoneCutsExactlyThosePixels)
{
    const MoveCase &row = GetParam();
    const cv::Mat pixels = quadrantPicture({640, 480});
    const auto controller = make(Image(pixels));
    // The rows have the minimum built into their numbers, such as 608 = 640 - 32, so with another
    // minimum they would mean nothing and the test stops here.
    ASSERT_EQ(controller->minimumSide(), 32);
    for (const Step &step : row.steps) {
        // Only the full mask means a move of the whole rectangle. Two opposite edges, as in the
        // row with L | R, still go through moveEdgesBy(), and there the distance across them is
        // dropped: {90, 40} moves by {90, 0}.
        const QPointF moved = step.edges == kAllEdges
                                  ? controller->moveBy(step.delta)
                                  : controller->moveEdgesBy(step.edges, step.delta);
        EXPECT_EQ(moved, step.moved) << row.what;
    }
    EXPECT_EQ(controller->cropRect(), QRectF(row.expected)) << row.what;

    const RecordingDelegate::Crop crop = finish(*controller);
    EXPECT_EQ(crop.cropRect, row.expected) << row.what;
    // The expected side is a view into the source matrix at the row's own rectangle, so the check
    // does not lean on the rectangle that the controller reported.
    EXPECT_TRUE(samePixels(crop.cropped.pixels(), pixels(cvRect(row.expected)))) << row.what;
}

constexpr int L = Qt::LeftEdge, T = Qt::TopEdge, R = Qt::RightEdge, B = Qt::BottomEdge;

// Limits can be traced by hand. After the first step of the third row the rectangle is 300 × 200
// at the origin, so a move by {1000, -50} gets 640 - 300 = 340 across and 0 up. In the sixth row
// the top left is at (100, 100), so the right edge stops at 132 and has moved 132 - 640 = -508,
// and the bottom 132 - 480 = -348.
INSTANTIATE_TEST_SUITE_P(
    Rows, CropMoveTest,
    ::testing::Values(
        MoveCase{"the top-left corner dragged inward",
                 {{L | T, {100, 50}, {100, 50}}},
                 QRect(100, 50, 540, 430)},
        MoveCase{"each edge in turn, then the rectangle moved inside the picture",
                 {{R, {-340, 0}, {-340, 0}},
                  {B, {0, -280}, {0, -280}},
                  {L, {20, 0}, {20, 0}},
                  {T, {0, 10}, {0, 10}},
                  {kAllEdges, {150, 100}, {150, 100}}},
                 QRect(170, 110, 280, 190)},
        MoveCase{"a move past the picture's edges stops at them, keeping the size",
                 {{R | B, {-340, -280}, {-340, -280}}, {kAllEdges, {1000, -50}, {340, 0}}},
                 QRect(340, 0, 300, 200)},
        MoveCase{"an edge dragged out of the picture stops at its edge",
                 {{L | T, {200, 200}, {200, 200}}, {L | B, {-500, 500}, {-200, 0}}},
                 QRect(0, 200, 640, 280)},
        MoveCase{"an edge dragged across the opposite one stops at the minimum side",
                 {{L, {1000, 0}, {608, 0}}, {B, {0, -900}, {0, -448}}},
                 QRect(608, 0, 32, 32)},
        MoveCase{"the bottom-right corner dragged past the top-left stops at the minimum",
                 {{L | T, {100, 100}, {100, 100}}, {R | B, {-2000, -2000}, {-508, -348}}},
                 QRect(100, 100, 32, 32)},
        MoveCase{"both side edges move the rectangle sideways only",
                 {{R, {-140, 0}, {-140, 0}}, {L | R, {90, 40}, {90, 0}}},
                 QRect(90, 0, 500, 480)},
        MoveCase{"fractions of a pixel round to whole pixels",
                 {{T, {0, 10.4}, {0, 10}}, {L, {7.6, 0}, {8, 0}}, {R, {-0.4, 0}, {0, 0}}},
                 QRect(8, 10, 632, 470)},
        MoveCase{"a move of the whole picture goes nowhere",
                 {{kAllEdges, {30, -30}, {0, 0}}},
                 QRect(0, 0, 640, 480)}),
    [](const ::testing::TestParamInfo<MoveCase> &info) {
        // Test names may hold only letters, digits and underscores, which the sentences in `what`
        // do not keep to, so a row is named by its index and `what` appears in the failure
        // messages.
        return "row" + std::to_string(info.index);
    });

// The keyboard's steps: 1 % of the picture's side along the arrow's direction, 10 % with Shift,
// whole pixels (at least one); "increase" moves an edge or a corner outwards, "decrease"
// inwards, and both stop where dragging stops.
TEST_F(CropViewControllerTest, KeyboardStepsMoveByAPercentOfThePictureAndGrowOutwards)
{
    struct Row {
        const char *what;
        cv::Size picture;
        // Holds the calls and, where the returned distance matters, their own expectations; the
        // final rectangle is checked by the loop.
        std::function<void(CropViewController &)> act;
        QRect expected;
    };
    // Steps are cut down to whole pixels: 1 % of 640 is 6.4 and moves 6, 1 % of 480 is 4.8 and
    // moves 4, and 1 % of 40 is 0.4 but still moves 1.
    const std::vector<Row> rows{
        {"Right on the left edge: 1 % of 640 inwards", {640, 480},
         [](CropViewController &c) { EXPECT_EQ(c.stepEdges(L, 1, 0), QPointF(6, 0)); },
         QRect(6, 0, 634, 480)},
        {"Shift+Down on the top-left corner: 10 % of 480 down, the arrow across ignored",
         {640, 480},
         [](CropViewController &c) { EXPECT_EQ(c.stepEdges(L | T, 0, 1, true), QPointF(0, 48)); },
         QRect(0, 48, 640, 432)},
        {"steps beyond one count as one", {640, 480},
         [](CropViewController &c) { c.stepEdges(B, 0, -5); }, QRect(0, 0, 640, 476)},
        {"the whole rectangle moved by steps once it is smaller", {640, 480},
         [](CropViewController &c) {
             // Shift takes 64 and 48 off, leaving 576 × 432. The next step is still 6 and not 5,
             // which shows that the percentage is of the picture's side and not of the
             // rectangle's.
             c.stepEdges(R | B, -1, -1, true);
             EXPECT_EQ(c.stepEdges(kAllEdges, 1, 1), QPointF(6, 4));
         },
         QRect(6, 4, 576, 432)},
        {"a small picture still moves a pixel a step", {40, 40},
         [](CropViewController &c) { c.stepEdges(T, 0, 1); }, QRect(0, 1, 40, 39)},
        {"decrease moves the bottom-right corner inwards, increase back out to the edge",
         {640, 480},
         [](CropViewController &c) {
             // Unlike stepEdges(), the count multiplies here: three steps are 3 * 6 = 18 and 3 * 4
             // = 12. Five steps back would be 30 and 20, but only 18 and 12 are left before the
             // picture's edge.
             EXPECT_EQ(c.growEdges(R | B, -3), QPointF(-18, -12));
             EXPECT_EQ(c.growEdges(R | B, 5), QPointF(18, 12)) << "it stops at the picture";
         },
         QRect(0, 0, 640, 480)},
        {"decrease on the left edge moves it right, on the top edge down", {640, 480},
         [](CropViewController &c) {
             c.growEdges(L, -2);
             c.growEdges(T, -1);
         },
         QRect(12, 4, 628, 476)},
        {"decrease stops at the minimum side", {640, 480},
         [](CropViewController &c) { c.growEdges(L, -200); }, QRect(608, 0, 32, 480)},
    };
    for (const Row &row : rows) {
        const auto controller = make(Image(quadrantPicture(row.picture)));
        row.act(*controller);
        EXPECT_EQ(controller->cropRect(), QRectF(row.expected)) << row.what;
    }
}

// The shape buttons give the rectangle the largest rectangle of their shape inside it, centred
// (4:3 and 16:9 standing as the rectangle stands), or the smallest at the minimum side; a
// button is selected exactly while the rectangle has its shape.
TEST_F(CropViewControllerTest, AShapeChosenCutsTheLargestSuchRectangleInsideAndShowsAsChosen)
{
    using Aspect = CropViewController::Aspect;
    struct Row {
        const char *what;
        // Brings the rectangle into shape before the buttons are pressed; it may be empty, and
        // calling an empty std::function throws, so the loop tests it first.
        std::function<void(CropViewController &)> before;
        std::vector<Aspect> chosen; // pressed in this order
        QRect expected;
        std::vector<Aspect> selected;
    };
    // For 16:9 the width 640 gives a height of 360 and a top of (480 - 360) / 2 = 60. The standing
    // 200 × 480 rectangle gives 200 × 267 for 3:4, with 213 rows left over and the top at 106. In
    // the last row 40 × 35 would give a height of 22.5, so the height becomes 32 and the width 56;
    // centring would put the left at -8, and the picture's edge holds it at 0.
    const std::vector<Row> rows{
        {"at the start the picture has its own shape, which is 4:3", {}, {}, QRect(0, 0, 640, 480),
         {Aspect::Original, Aspect::FourThree}},
        {"a square in the middle", {}, {Aspect::Square}, QRect(80, 0, 480, 480), {Aspect::Square}},
        {"16:9 across the middle", {}, {Aspect::SixteenNine}, QRect(0, 60, 640, 360),
         {Aspect::SixteenNine}},
        {"the picture's own shape inside a square", {}, {Aspect::Square, Aspect::Original},
         QRect(80, 60, 480, 360), {Aspect::Original, Aspect::FourThree}},
        {"4:3 in a standing rectangle stands: 3:4",
         [](CropViewController &c) { c.moveEdgesBy(R, {-440, 0}); }, {Aspect::FourThree},
         QRect(0, 106, 200, 267), {Aspect::FourThree}},
        {"16:9 that would be below the minimum side grows to it",
         [](CropViewController &c) { c.moveEdgesBy(R | B, {-600, -445}); }, {Aspect::SixteenNine},
         QRect(0, 1, 56, 32), {Aspect::SixteenNine}},
    };
    for (const Row &row : rows) {
        const auto controller = make(Image(quadrantPicture({640, 480})));
        if (row.before)
            row.before(*controller);
        // The action takes the pressed button as its argument, and the list of buttons is indexed
        // by Aspect.
        for (const Aspect aspect : row.chosen)
            controller->aspectAction(controller->aspectButtons()[aspect]);
        EXPECT_EQ(controller->cropRect(), QRectF(row.expected)) << row.what;
        for (const Button *button : controller->aspectButtons()) {
            // The button's tag is compared with the Aspect values. Every button is checked, so one
            // left selected by mistake fails as well as one not selected.
            const bool wanted = std::find(row.selected.begin(), row.selected.end(),
                                          button->tag()) != row.selected.end();
            EXPECT_EQ(button->isSelected(), wanted)
                << row.what << ": " << button->title().toStdString();
        }
    }
    const auto controller = make(Image(quadrantPicture({640, 480})));
    controller->aspectAction(controller->aspectButtons()[Aspect::Square]);
    controller->turnRight();
    EXPECT_TRUE(controller->aspectButtons()[Aspect::Square]->isSelected()) << "turned, square";
    // Leaves 470 × 480, which is none of the offered shapes, so no button may stay selected.
    controller->moveEdgesBy(L, {10, 0});
    for (const Button *button : controller->aspectButtons())
        EXPECT_FALSE(button->isSelected()) << "dragged out of every shape";
}

TEST_F(CropViewControllerTest, TheMinimumSideIsThirtyTwoPixelsOrFivePercentOfTheShorterSide)
{
    struct Row {
        cv::Size size;
        int minimum;
        // Starts at the origin in each row because only the right and bottom edges are pushed.
        QRect tightest; // the rectangle after pushing its right and bottom edges onto its left/top
    } rows[] = {
        {{640, 480}, 32, {0, 0, 32, 32}},
        {{2000, 1000}, 50, {0, 0, 50, 50}},     // 5 % of 1000
        {{2001, 1001}, 51, {0, 0, 51, 51}},     // 5 % of 1001, rounded up
        {{20, 100}, 32, {0, 0, 20, 32}},        // narrower than the minimum: as wide as it is
    };
    for (const Row &row : rows) {
        const auto controller = make(Image(quadrantPicture(row.size)));
        EXPECT_EQ(controller->minimumSide(), row.minimum) << row.size;
        // Further than any of these pictures is wide or high, so the limit alone decides where the
        // edges stop.
        controller->moveEdgesBy(R | B, QPointF(-5000, -5000));
        EXPECT_EQ(controller->cropRect(), QRectF(row.tightest)) << row.size;
    }
}

TEST_F(CropViewControllerTest, TurnsSwapWidthAndHeightAndDeliverThePictureTurnedAsShown)
{
    struct Row {
        const char *what;
        std::vector<bool> turnsRight; // true: turnRight(), false: turnLeft()
        int angle;
        // The red of the output's corners: top left, top right, bottom left, bottom right.
        int corners[4];
    } rows[] = {
        {"a right turn", {true}, 90, {kBottomLeft, kTopLeft, kBottomRight, kTopRight}},
        {"a left turn", {false}, 270, {kTopRight, kBottomRight, kTopLeft, kBottomLeft}},
        {"two right turns", {true, true}, 180, {kBottomRight, kBottomLeft, kTopRight, kTopLeft}},
        {"three left turns", {false, false, false}, 90,
         {kBottomLeft, kTopLeft, kBottomRight, kTopRight}},
        {"a left turn undone", {false, true}, 0, {kTopLeft, kTopRight, kBottomLeft, kBottomRight}},
    };
    const cv::Mat pixels = quadrantPicture({640, 480});
    for (const Row &row : rows) {
        // Each row expects a single crop from finish(), so the previous row's has to go first.
        delegate = {};
        const auto controller = make(Image(pixels));
        for (const bool right : row.turnsRight)
            right ? controller->turnRight() : controller->turnLeft();
        // 90 and 270 leave a remainder of 90 and swap the sides; 0 and 180 leave none.
        const QSize expectedSize = row.angle % 180 ? QSize(480, 640) : QSize(640, 480);
        EXPECT_EQ(controller->angle(), row.angle) << row.what;
        EXPECT_EQ(controller->pictureSize(), expectedSize) << row.what;
        EXPECT_EQ(controller->cropRect(), QRectF(QPointF(0, 0), expectedSize))
            << row.what << ": the whole picture stays kept";
        EXPECT_EQ(controller->imageView()->imageSize(), expectedSize) << row.what;

        const RecordingDelegate::Crop crop = finish(*controller);
        EXPECT_EQ(crop.angle, row.angle) << row.what;
        const cv::Mat &out = crop.cropped.pixels();
        // Stops the test on a wrong size, since the reads below would otherwise take the wrong
        // pixels for corners.
        ASSERT_EQ(out.size(), cv::Size(expectedSize.width(), expectedSize.height())) << row.what;
        const cv::Vec3b corners[] = {out.at<cv::Vec3b>(0, 0), out.at<cv::Vec3b>(0, out.cols - 1),
                                     out.at<cv::Vec3b>(out.rows - 1, 0),
                                     out.at<cv::Vec3b>(out.rows - 1, out.cols - 1)};
        // Index 2 is red, as the pixels are stored in B, G, R order.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(corners[i][2], row.corners[i]) << row.what << ", corner " << i;
        EXPECT_TRUE(samePixels(out, turned(pixels, row.angle))) << row.what;
    }
}

TEST_F(CropViewControllerTest, TheRectangleTurnsWithThePictureAndKeepsFramingTheSamePart)
{
    const cv::Mat pixels = quadrantPicture({640, 480});
    const auto controller = make(Image(pixels));
    // A rectangle across the middle, over all four quadrants.
    controller->moveEdgesBy(L | T, QPointF(100, 200));
    // Columns 100 to 339 and rows 200 to 279 remain, which pass the middle at 320 and 240, so a
    // wrong turn also changes the red values.
    controller->moveEdgesBy(R | B, QPointF(-300, -200));
    ASSERT_EQ(controller->cropRect(), QRectF(100, 200, 240, 80));

    controller->turnRight();
    // The new left comes from the old bottom edge: 480 - (200 + 80) = 200. The next turn starts
    // from a picture 640 high, so its left is 640 - (100 + 240) = 300.
    EXPECT_EQ(controller->cropRect(), QRectF(200, 100, 80, 240)); // (x, y) → (480 − y, x)
    controller->turnRight();
    EXPECT_EQ(controller->cropRect(), QRectF(300, 200, 240, 80));
    controller->turnLeft();
    EXPECT_EQ(controller->cropRect(), QRectF(200, 100, 80, 240));

    const RecordingDelegate::Crop crop = finish(*controller);
    EXPECT_EQ(crop.angle, 90);
    // The reported rectangle is in the coordinates of the turned picture, while the expected
    // pixels below are cut from the unturned one and turned afterwards.
    EXPECT_EQ(crop.cropRect, QRect(200, 100, 80, 240));
    EXPECT_TRUE(samePixels(crop.cropped.pixels(), turned(pixels(cv::Rect(100, 200, 240, 80)), 90)));
}

TEST_F(CropViewControllerTest, AnOrientedPictureIsCroppedAsSeenUprightWithEveryOrientationAndTurn)
{
    // Stored 300 × 200; the orientation says how it is seen. The screen shows it upright and
    // turned; Done must give the part of that view, whichever way the pixels are stored.
    const cv::Mat stored = quadrantPicture({300, 200});
    // Eight orientations by four turns make 32 controllers, and each needs its own cleared
    // delegate.
    for (int code = 1; code <= 8; ++code) {
        const Image picture(stored, Image::Orientation(code));
        const cv::Mat upright = picture.uprightPixels();
        for (int turns = 0; turns < 4; ++turns) {
            delegate = {};
            const auto controller = make(picture);
            for (int i = 0; i < turns; ++i)
                controller->turnRight();
            // This is the reference for the whole round: the upright pixels turned by the helper,
            // independent of the controller's own turning.
            const cv::Mat seen = turned(upright, 90 * turns);
            ASSERT_EQ(controller->pictureSize(), QSize(seen.cols, seen.rows))
                << "orientation " << code << ", " << turns << " turns";
            // Four different distances, so that swapped axes or edges give another rectangle. On
            // an unturned 300 × 200 view they leave 247 × 172 at (13, 21).
            controller->moveEdgesBy(L | T, QPointF(13, 21));
            controller->moveEdgesBy(R | B, QPointF(-40, -7));
            const QRect rect = controller->cropRect().toRect();

            const RecordingDelegate::Crop crop = finish(*controller);
            EXPECT_EQ(crop.cropped.orientation(), Image::Orientation::Up);
            EXPECT_TRUE(samePixels(crop.cropped.pixels(), seen(cvRect(rect))))
                << "orientation " << code << ", " << turns << " turns";
            // What the screen draws is the same view of the same picture.
            EXPECT_TRUE(samePixels(controller->imageView()->image().uprightPixels(), seen))
                << "orientation " << code << ", " << turns << " turns";
        }
    }
}

TEST_F(CropViewControllerTest, DoneCutsFromTheFullSizePictureNotTheSmallerCopyOnTheScreen)
{
    const cv::Mat pixels = quadrantPicture({3000, 2000});
    const auto controller = make(Image(pixels));
    const QSize shown = controller->imageView()->imageSize();
    // The shown copy's longer side may come out one pixel above kShownSide, but never below it.
    EXPECT_GE(std::max(shown.width(), shown.height()), CropViewController::kShownSide);
    EXPECT_LE(std::max(shown.width(), shown.height()), CropViewController::kShownSide + 1)
        << "the screen draws a copy no larger than it needs";
    EXPECT_EQ(controller->pictureSize(), QSize(3000, 2000)) << "the rectangle is in full pixels";

    // The distances are in full-size pixels. They leave 865 × 1088, and a result cut from the
    // smaller copy and enlarged could not match the source pixel for pixel.
    controller->moveEdgesBy(L | T, QPointF(1234, 567));
    controller->moveEdgesBy(R | B, QPointF(-901, -345));
    controller->turnLeft();
    const RecordingDelegate::Crop crop = finish(*controller);
    const cv::Mat expected = turned(pixels(cv::Rect(1234, 567, 3000 - 1234 - 901,
                                                    2000 - 567 - 345)),
                                    270);
    EXPECT_TRUE(samePixels(crop.cropped.pixels(), expected));
}

TEST_F(CropViewControllerTest, ResetKeepsTheWholePictureUnturned)
{
    const cv::Mat pixels = quadrantPicture({640, 480});
    const auto controller = make(Image(pixels));
    // Connected before the first change, so that the switch to true is counted too.
    const auto canReset = countEmissions(*controller, &CropViewController::canResetChanged);
    controller->moveEdgesBy(L | B, QPointF(50, -60));
    EXPECT_TRUE(controller->canReset());
    controller->turnLeft();
    // After the left turn the rectangle is 420 × 590 in a picture 640 high, so there are 50 pixels
    // of room and the move by 30 really happens.
    controller->moveBy(QPointF(0, 30));
    ASSERT_EQ(controller->angle(), 270);

    controller->reset();
    EXPECT_EQ(controller->angle(), 0);
    EXPECT_EQ(controller->pictureSize(), QSize(640, 480));
    EXPECT_EQ(controller->cropRect(), QRectF(0, 0, 640, 480));
    EXPECT_EQ(controller->imageView()->imageSize(), QSize(640, 480));
    EXPECT_FALSE(controller->canReset());
    // Four calls changed the state but only two changed the answer: the signal comes when
    // canReset() flips, not at each edit. It must be read before the turns below add to it.
    EXPECT_EQ(*canReset, 2) << "once on, once off";

    // A turn alone can be reset; turned back, there is nothing to reset.
    controller->turnRight();
    EXPECT_TRUE(controller->canReset());
    controller->turnLeft();
    EXPECT_FALSE(controller->canReset());

    const RecordingDelegate::Crop crop = finish(*controller);
    EXPECT_TRUE(samePixels(crop.cropped.pixels(), pixels));
    EXPECT_EQ(crop.angle, 0);
}

TEST_F(CropViewControllerTest, CancelCallsOnlyTheCancelledCallbackAndNothingFollows)
{
    const auto controller = make(Image(quadrantPicture({64, 48})));
    controller->moveEdgesBy(L, QPointF(10, 0));
    controller->cancel();
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_TRUE(delegate.crops.empty());
    // Once the screen has ended by cancelling, neither button may reach the delegate again, so
    // both counts must stay as they were.
    controller->done();
    controller->cancel();
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_TRUE(delegate.crops.empty());
}

TEST_F(CropViewControllerTest, DoneDeliversOnceAndACancelAfterItIsNotHeard)
{
    const auto controller = make(Image(quadrantPicture({64, 48})));
    controller->done();
    // The second press and the cancel both come after the delivery; only the first call may be
    // heard.
    controller->done();
    controller->cancel();
    EXPECT_EQ(delegate.crops.size(), 1u);
    EXPECT_EQ(delegate.cancels, 0);
}

TEST_F(CropViewControllerTest, WithoutAPictureNothingIsShownAndDoneCancels)
{
    const auto controller = make(Image());
    EXPECT_TRUE(controller->pictureSize().isEmpty());
    EXPECT_TRUE(controller->cropRect().isEmpty());
    EXPECT_EQ(controller->moveBy(QPointF(5, 5)), QPointF());
    // With no picture a turn has no effect, so the angle stays 0 instead of becoming 90.
    controller->turnRight();
    EXPECT_EQ(controller->angle(), 0);
    // Gives the view a real area, so that the empty results below come from the absent picture and
    // not from a view without a size.
    controller->setViewSize(QSizeF(360, 640));
    EXPECT_TRUE(controller->shownPictureRect().isEmpty());
    EXPECT_EQ(controller->pictureDelta(QPointF(10, 10)), QPointF());
    controller->done();
    EXPECT_TRUE(delegate.crops.empty());
    // Done reports a cancel here, so the delegate is not handed an empty picture as a crop.
    EXPECT_EQ(delegate.cancels, 1);
}

TEST_F(CropViewControllerTest, TheViewFitsThePictureCentredAndMapsDistancesAtItsScale)
{
    const auto controller = make(Image(quadrantPicture({640, 480})));
    EXPECT_TRUE(controller->shownPictureRect().isEmpty()) << "no area yet";
    EXPECT_EQ(controller->pictureDelta(QPointF(10, 10)), QPointF()) << "no area yet";
    const auto shown = countEmissions(*controller, &CropViewController::shownRectsChanged);

    // A phone's portrait window: the landscape picture is as wide as it, centred up and down.
    controller->setViewSize(QSizeF(360, 640));
    // The width limits the fit: 360 / 640 = 0.5625, the height is 480 * 0.5625 = 270 and the top
    // (640 - 270) / 2 = 185.
    EXPECT_EQ(controller->shownPictureRect(), QRectF(0, 185, 360, 270)); // scale 0.5625
    // View distances are divided by the scale: 9 / 0.5625 = 16 and -18 / 0.5625 = -32.
    EXPECT_EQ(controller->pictureDelta(QPointF(9, -18)), QPointF(16, -32));
    controller->moveEdgesBy(L | T, QPointF(64, 32));
    // The crop rectangle is scaled and then shifted by the picture's place: 64 * 0.5625 = 36
    // across and 185 + 32 * 0.5625 = 203 down.
    EXPECT_EQ(controller->shownCropRect(), QRectF(36, 203, 324, 252));

    // Turned, the picture is portrait: as high as the area allows it, centred across.
    controller->turnRight();
    // The scale is the smaller of 360 / 480 = 0.75 and 640 / 640 = 1, so the turned picture fills
    // the width and keeps 80 above and below.
    EXPECT_EQ(controller->shownPictureRect(), QRectF(0, 80, 360, 480)); // scale 0.75
    // The turn takes the crop to (0, 64) with 448 × 576 pixels; at 0.75 that is 336 × 432 with its
    // top at 80 + 48 = 128.
    EXPECT_EQ(controller->shownCropRect(), QRectF(0, 128, 336, 432));
    EXPECT_EQ(controller->pictureDelta(QPointF(3, 6)), QPointF(4, 8));
    // Setting the area, moving the edges and turning each change what is shown. The bound is a
    // lower one, so a step may emit more than once.
    EXPECT_GE(*shown, 3);
}

} // namespace
