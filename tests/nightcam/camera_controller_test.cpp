/*
 * Exercises the night-vision controller on a fake camera, capture device and LED folder, from the
 * filter chains it builds to the way it switches cameras. Most tests make a controller, call
 * setupCamera with the shared view, change something, then push pictures with show and inspect the
 * view, the fake device's exposure or the source's list of starts. The order matters: the camera
 * source does not exist until setupCamera has run, and a new exposure is reported back with the
 * next picture, not at once. Chains are compared as lists of text, so a failure prints both chains
 * in full.
 */
#include "nightcam/camera_controller.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filters/crop_filter.h"
#include "filters/exposure_filter.h"
#include "filters/filter_group.h"
#include "filters/gamma_filter.h"
#include "filters/monochrome_filter.h"
#include "filters/saturation_filter.h"
#include "filters/sharpen_filter.h"
#include "filters/transform_filter.h"
#include "nightcam_fixture.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;

namespace {

// A filter as "<kind> <value>", e.g. "exposure 0", for comparing chains.
std::string describe(ImageFilter *filter)
{
    // The number is printed by std::to_string with six decimals, so a neutral sharpen filter reads
    // "sharpen 0.000000" and differences smaller than that do not show.
    if (auto *f = dynamic_cast<SharpenFilter *>(filter))
        return "sharpen " + std::to_string(f->sharpness());
    // All six coefficients of the 2 x 3 matrix are compared exactly, so even a tiny scale, turn or
    // shift reads as "transform other".
    if (auto *f = dynamic_cast<TransformFilter *>(filter))
        return f->affineTransform() == cv::Matx23d(1, 0, 0, 0, 1, 0) ? "transform identity"
                                                                     : "transform other";
    if (auto *f = dynamic_cast<SaturationFilter *>(filter))
        return "saturation " + std::to_string(f->saturation());
    if (auto *f = dynamic_cast<ExposureFilter *>(filter))
        return "exposure " + std::to_string(f->exposure());
    if (auto *f = dynamic_cast<GammaFilter *>(filter))
        return "gamma " + std::to_string(f->gamma());
    if (auto *f = dynamic_cast<MonochromeFilter *>(filter)) {
        const MonochromeFilter::Color c = f->color();
        return "monochrome " + std::to_string(c.red) + " " + std::to_string(c.green) + " " +
               std::to_string(c.blue) + " " + std::to_string(c.alpha);
    }
    // The crop carries no value here; whether it is square has to be asked of the controller's
    // cropFilter().
    if (dynamic_cast<CropFilter *>(filter))
        return "crop";
    // A null pointer ends up here too, since a dynamic_cast of null gives null.
    return "unknown";
}

// The group's chain from its initial filter to its terminal one, following single targets.
std::vector<std::string> chainOf(const FilterGroup &group)
{
    std::vector<std::string> chain;
    // A group that splits at its start, or has no filter, is not a single chain. The count is
    // returned as text, so the comparison fails and shows it.
    if (group.initialFilters().size() != 1)
        return {"initial filters: " + std::to_string(group.initialFilters().size())};
    ImageFilter *filter = group.initialFilters().front();
    // The limit of 20 ends the walk if the filters are linked in a ring; the longest chain
    // expected here has seven.
    while (filter && chain.size() < 20) {
        chain.push_back(describe(filter));
        // Tested after the filter has been added, so the terminal filter is part of the returned
        // chain.
        if (filter == group.terminalFilter())
            return chain;
        const std::vector<ImageConsumer *> targets = filter->targets();
        // No target, several targets, or one target that is not a filter all give null, which ends
        // the loop short of the terminal filter.
        filter = targets.size() == 1 ? dynamic_cast<ImageFilter *>(targets.front()) : nullptr;
    }
    // This extra entry makes a broken chain differ from an expected one even when the filters
    // before the break match.
    chain.push_back("(chain does not reach the terminal filter)");
    return chain;
}

// Built with std::to_string like the text from describe, so both sides are formatted alike. The
// literals must stay floating point: an int 0 would print as "0", not "0.000000".
const std::string kSharpen = "sharpen " + std::to_string(0.0);
const std::string kTransform = "transform identity";
const std::string kSaturation = "saturation " + std::to_string(1.0);
const std::string kExposure = "exposure " + std::to_string(0.0);
const std::string kGamma = "gamma " + std::to_string(1.0);
// In the order red, green, blue, alpha: full green and opaque.
const std::string kGreenTint = "monochrome " + std::to_string(0.0) + " " + std::to_string(1.0) +
                               " " + std::to_string(0.0) + " " + std::to_string(1.0);

} // namespace

using CameraControllerTest = NightcamFixture;

// Every chain is shown whole in its view (bars where the shapes differ): what is seen is what a
// photograph or a movie keeps.
TEST_F(CameraControllerTest, BuildsTheFourChainsEachShownWhole)
{
    struct Row {
        const char *what;
        bool green, square;
        std::vector<std::string> chain;
    };
    // Green puts the tint and gamma in front of the colour chain, and square adds the crop behind
    // it, so the crop cuts the finished picture.
    const std::vector<Row> rows = {
        {"colour", false, false, {kSharpen, kTransform, kSaturation, kExposure}},
        {"colour square", false, true, {kSharpen, kTransform, kSaturation, kExposure, "crop"}},
        {"green", true, false, {kGreenTint, kGamma, kSharpen, kTransform, kSaturation, kExposure}},
        {"green square",
         true,
         true,
         {kGreenTint, kGamma, kSharpen, kTransform, kSaturation, kExposure, "crop"}},
    };
    // One controller goes through all the rows, so each chain is built over the one before. The
    // "green" row follows "colour square" and would show a crop left behind.
    CameraController &c = makeController();
    c.setupCamera(&view);
    EXPECT_EQ(chainOf(*c.nightVisionCameraFilterGroup()),
              (std::vector<std::string>{kSharpen, kTransform, kSaturation, kExposure}))
        << "setupCamera builds the colour chain";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.green)
            c.applyGreenFilters(row.square);
        else
            c.applyColorFilters(row.square);
        EXPECT_EQ(chainOf(*c.nightVisionCameraFilterGroup()), row.chain);
        EXPECT_EQ(view.fillMode(), RenderView::PreserveAspectRatio);
        if (row.square) {
            EXPECT_TRUE(c.cropFilter()->isSquare());
        }
        // Exactly one target: a group from an earlier build that was still attached would make
        // this list longer.
        EXPECT_EQ(c.videoCamera()->targets(),
                  std::vector<ImageConsumer *>{c.nightVisionCameraFilterGroup()});
        EXPECT_EQ(c.nightVisionCameraFilterGroup()->targets(), std::vector<ImageConsumer *>{&view});
        EXPECT_TRUE(c.videoCamera()->isRunning()) << "the build restarts the picture";
    }
}

// Moves three filters away from neutral, rebuilds the same kind of chain, and checks both the new
// filters' values and the picture that comes out.
TEST_F(CameraControllerTest, ARebuildMakesNewNeutralFiltersAndTheOldGroupGetsNoPictures)
{
    CameraController &c = makeController();
    c.setupCamera(&view);
    c.exposureFilter()->setExposure(1.5);
    c.saturationFilter()->setSaturation(0.2);
    c.transformFilter()->setScale(2.0, 2.0);
    // Kept to compare addresses and not read through, because the rebuild replaces the filter it
    // points to.
    const ExposureFilter *oldExposure = c.exposureFilter();
    c.applyColorFilters(false);
    EXPECT_NE(c.exposureFilter(), oldExposure);
    EXPECT_EQ(c.exposureFilter()->exposure(), 0.0);
    EXPECT_EQ(c.saturationFilter()->saturation(), 1.0);
    EXPECT_TRUE(c.transformFilter()->isNeutral());

    const cv::Mat picture = marked({48, 64});
    show(picture);
    // One picture in, one out. If the old group were still fed by the camera and tied to the view,
    // a second frame would arrive.
    ASSERT_EQ(view.framesReceived(), 1);
    // NORM_INF is the largest difference in any channel of any pixel, so 0 means the pictures are
    // identical.
    EXPECT_EQ(cv::norm(view.lastFrame(), picture, cv::NORM_INF), 0.0)
        << "a neutral colour chain shows the camera picture unchanged";
}

TEST_F(CameraControllerTest, GreenRenderingShowsAGreenPicture)
{
    CameraController &c = makeController();
    c.setupCamera(&view);
    c.applyGreenFilters(false);
    show(marked({48, 64}));
    ASSERT_EQ(view.framesReceived(), 1);
    // OpenCV keeps the channels in the order blue, green, red, so index 1 is green.
    cv::Scalar mean = cv::mean(view.lastFrame());
    EXPECT_EQ(mean[0], 0.0) << "no blue";
    EXPECT_EQ(mean[2], 0.0) << "no red";
    EXPECT_GT(mean[1], 20.0) << "green";
}

// Regression: the square crop kept fixed fractions of the picture (0.55 of its height at
// 1920 x 1080), a 1080 x 1056 "square". It keeps the exact top-left square of side
// min(width, height) of whatever picture arrives, on either preset and in any orientation.
TEST_F(CameraControllerTest, TheSquareCropIsTheTopLeftSquareOfEachPicture)
{
    struct Row {
        const char *what;
        cv::Size largestFrame; // of the device: chooses the preset
        InterfaceOrientation orientation;
        cv::Size picture;
    };
    const std::vector<Row> rows = {
        {"1080p landscape webcam, portrait screen",
         {1920, 1080},
         InterfaceOrientation::portrait,
         {1920, 1080}},
        {"portrait phone camera", {1920, 1080}, InterfaceOrientation::portrait, {1080, 1920}},
        {"720p webcam, 4K preset asked", {3840, 2160}, InterfaceOrientation::portrait, {1280, 720}},
        {"4:3 webcam, landscape interface",
         {1920, 1080},
         InterfaceOrientation::landscapeLeft,
         {640, 480}},
        {"portrait upside down", {3840, 2160}, InterfaceOrientation::portraitUpsideDown, {90, 160}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        FakeCaptureDevice::Settings settings;
        settings.largestFrame = row.largestFrame;
        // Each row needs its own controller, because the preset follows from the device's largest
        // frame when the camera is set up.
        CameraController &c = makeController(settings);
        c.setupCamera(&view);
        EXPECT_EQ(c.captureSessionPreset(), row.largestFrame.width == 3840
                                                ? SessionPreset::Hd3840x2160
                                                : SessionPreset::Hd1920x1080);
        c.setCameraOrientation(row.orientation);
        EXPECT_EQ(c.videoCamera()->outputImageOrientation(), row.orientation) << "applied at once";
        // For example 1920 x 1080 gives 1080, 640 x 480 gives 480 and 90 x 160 gives 90. The side
        // comes from the picture that arrives, not from the preset, as the 720p row shows.
        const int side = std::min(row.picture.width, row.picture.height);
        const cv::Mat picture = marked(row.picture);
        for (const bool green : {false, true}) {
            if (green)
                c.applyGreenFilters(true);
            else
                c.applyColorFilters(true);
            show(picture);
            const cv::Mat shown = view.lastFrame();
            ASSERT_EQ(shown.size(), cv::Size(side, side)) << (green ? "green" : "colour");
            // The green chain recolours the picture, so its pixels cannot be compared with the
            // original; its size is checked above.
            if (!green) {
                EXPECT_EQ(cv::norm(shown, picture(cv::Rect(0, 0, side, side)), cv::NORM_INF), 0.0)
                    << "the top-left square, as filmed";
            }
        }
    }
}

// Calls the controller without setupCamera. Orientation and mode are kept for later, while
// building a chain and switching cameras have no effect.
TEST_F(CameraControllerTest, OperationsWithoutAStillCameraOnlyStoreTheirValues)
{
    CameraController &c = makeController();
    c.setCameraOrientation(InterfaceOrientation::landscapeRight);
    c.applyGreenFilters(true);
    c.switchCamera();
    c.setNightVisionMode(NVMode::max);
    EXPECT_FALSE(c.cropFilter()->isSquare()) << "no chain was built";
    EXPECT_EQ(c.cameraOrientation(), InterfaceOrientation::landscapeRight);
    EXPECT_EQ(c.mode(), NVMode::max);
    EXPECT_FALSE(c.isFronCamera());
    // The ISO range is known once a camera has been set up; until then it is empty, not a range of
    // zeros.
    EXPECT_FALSE(c.isorange().has_value());
    EXPECT_EQ(source, nullptr) << "no camera was made";
}

// The fixed ISO values are a share of the way through the device's range: 100 + 3100 x 0.333 is
// about 1132 for the front camera's normal, 100 + 3100 x 0.8 is 2580 for high, and max takes the
// upper end, 3200.
TEST_F(CameraControllerTest, PresetsSetIsoAndExposureTime)
{
    struct Row {
        const char *what;
        bool front;
        NVMode mode;
        CaptureDevice::Exposure expected;
    };
    // ISO range 100 to 3200; the active format's longest exposure is 1/3 s.
    const std::vector<Row> rows = {
        {"normal, back camera", false, NVMode::normal, {true, 0.0f, {}}},
        {"normal, front camera",
         true,
         NVMode::normal,
         {false, 100.0f + 3100.0f * 0.333f, RationalTime::make(1, 24)}},
        {"high", false, NVMode::high, {false, 100.0f + 3100.0f * 0.8f, RationalTime::make(1, 12)}},
        {"max", false, NVMode::max, {false, 3200.0f, RationalTime::make(1, 3)}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CameraController &c = makeController();
        c.setupCamera(&view);
        // The expected values below are worked out from this range, so the row stops here if the
        // device reports another.
        ASSERT_EQ(c.isorange(), (FloatRange{100.0f, 3200.0f}));
        if (row.front)
            c.switchCamera();
        // Without this, a mode that changed nothing could pass on the device's starting values.
        // The automatic row expects ISO 0 and an empty duration, so the 400 and 1/60 must be gone.
        device->setCustomExposure(400.0f, RationalTime::make(1, 60)); // somewhere else first
        c.setNightVisionMode(row.mode);
        EXPECT_EQ(c.mode(), row.mode);
        const CaptureDevice::Exposure applied = device->exposure();
        EXPECT_EQ(applied.automatic, row.expected.automatic);
        // Compared with a small tolerance because the ISO is the result of float arithmetic.
        EXPECT_FLOAT_EQ(applied.iso, row.expected.iso);
        EXPECT_EQ(applied.duration, row.expected.duration);
    }
}

// Normal on the front camera works in two steps: fixed values are set first, then the device's
// report of that change hands exposure back to automatic. High must survive the same report.
TEST_F(CameraControllerTest, ExposureUpdateOnFrontCameraInNormalReturnsToAutomatic)
{
    CameraController &c = makeController();
    c.setupCamera(&view);
    c.switchCamera();
    ASSERT_TRUE(c.isFronCamera());
    c.setNightVisionMode(NVMode::normal);
    ASSERT_FALSE(device->exposure().automatic) << "the fixed values first";
    show(marked({24, 32})); // the camera reports the update with its next picture
    EXPECT_TRUE(device->exposure().automatic);

    c.setNightVisionMode(NVMode::high);
    show(marked({24, 32}));
    EXPECT_FALSE(device->exposure().automatic) << "high keeps its values";
    // Counted after the update for high has been handled, so anything the next picture adds would
    // come from a repeated update.
    const std::size_t changes = device->changes().size();
    show(marked({24, 32}));
    EXPECT_EQ(device->changes().size(), changes) << "no update without a change";
}

TEST_F(CameraControllerTest, ExposureUpdateOnBackCameraKeepsTheValues)
{
    CameraController &c = makeController();
    c.setupCamera(&view);
    c.setNightVisionMode(NVMode::high);
    show(marked({24, 32}));
    // Called directly as well, in addition to the report that came with the picture; on the back
    // camera neither may undo the fixed values of high.
    c.cameraUpdatedExposure({});
    EXPECT_FALSE(device->exposure().automatic);
}

// Uses a temporary folder laid out like the Linux LED class, where a light is switched by writing
// a number up to max_brightness into its brightness file.
TEST_F(CameraControllerTest, TogglingTheTorchTwiceReturnsItToOff)
{
    const fs::path leds = fs::path(home.scratch()) / "leds";
    const fs::path led = leds / "white:torch";
    fs::create_directories(led);
    std::ofstream(led / "max_brightness") << "255\n";
    std::ofstream(led / "brightness") << "0\n";
    const auto brightness = [&] {
        std::ifstream in(led / "brightness");
        // Stays -1 if the file is missing or empty, so an unreadable level cannot pass for off,
        // which is 0.
        int value = -1;
        in >> value;
        return value;
    };

    CameraController &c = makeController({}, 0, leds.string());
    EXPECT_TRUE(c.toggleTorch());
    EXPECT_EQ(brightness(), 255) << "on at full level, without a still camera too";
    EXPECT_TRUE(c.isFlashOn());
    // Setting up the camera between the two toggles shows that the torch's state is kept: the next
    // toggle turns it off and does not light it again.
    c.setupCamera(&view);
    EXPECT_TRUE(c.toggleTorch());
    EXPECT_EQ(brightness(), 0);
    EXPECT_FALSE(c.isFlashOn());
}

// Regression: a toggle reported the torch on (isFlashOn) when switching it failed or there was
// no torch at all.
TEST_F(CameraControllerTest, TorchThatCannotBeSwitchedIsNotReportedOn)
{
    struct Row {
        const char *what;
        bool brokenBrightness; // "brightness" is a folder, so writing it fails
    };
    for (const Row &row : {Row{"no LED at all", false}, Row{"an LED that refuses", true}}) {
        SCOPED_TRACE(row.what);
        // The row's name is also its folder name, which keeps the two rows' LEDs apart in the same
        // scratch folder.
        const fs::path leds = fs::path(home.scratch()) / row.what;
        fs::create_directories(leds);
        if (row.brokenBrightness) {
            // Opening a folder for writing fails whatever the user's rights, so this also works
            // when the tests run as root, where a read-only file would not.
            fs::create_directories(leds / "white:flash" / "brightness");
            std::ofstream(leds / "white:flash" / "max_brightness") << "1\n";
        }
        // Made anew for each row, so the line counts below cover one controller.
        LogCapture log;
        CameraController &c = makeController({}, 0, leds.string());
        c.setupCamera(&view);
        EXPECT_FALSE(c.toggleTorch());
        EXPECT_FALSE(c.isFlashOn());
        if (row.brokenBrightness) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find("cannot switch torch"), std::string::npos)
                << log.lines()[0];
        } else {
            // Having no torch is an ordinary case and logs nothing; a torch that exists but
            // refuses logs one line.
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

// Records each start of the source, since a change of preset or position restarts it. The order
// matters: the preset is lowered before the switch to the front and raised again after the switch
// back.
TEST_F(CameraControllerTest, SwitchingCamerasChangesPresetsAndMirroring)
{
    using Position = CameraSource::Position;
    struct Start {
        Position position;
        cv::Size size;
        // Lets whole lists of starts be compared with ==.
        bool operator==(const Start &) const = default;
    };
    // Reads the fixture's source when called, so it reports on the camera of the current row.
    const auto starts = [this] {
        std::vector<Start> list;
        for (const CameraSource::Settings &s : source->starts())
            list.push_back({s.position, s.frameSize});
        return list;
    };
    struct Row {
        const char *what;
        // 0 for a phone, 1 for a tablet.
        int idiom;
        cv::Size largestFrame;
        std::vector<Start> expected; // every (re)start of the source over setup, two switches
        SessionPreset finalPreset;
    };
    const cv::Size hd{1920, 1080}, uhd{3840, 2160}, photo{4032, 3024};
    // The 1920 x 1080 phone already runs at the high-quality size, so its two switches need no
    // preset restarts and it starts three times. The larger phone starts five times and the tablet
    // seven.
    const std::vector<Row> rows = {
        {"phone with 3840 x 2160",
         0,
         uhd,
         {{Position::Back, uhd},  // setup
          {Position::Back, hd},   // high-quality preset on the way to the front
          {Position::Front, hd},  // the switch
          {Position::Back, hd},   // the switch back
          {Position::Back, uhd}}, // the back camera's preset again
         SessionPreset::Hd3840x2160},
        {"phone with 1920 x 1080",
         0,
         hd,
         {{Position::Back, hd}, {Position::Front, hd}, {Position::Back, hd}},
         SessionPreset::Hd1920x1080},
        {"tablet",
         1,
         uhd,
         {{Position::Back, uhd},
          {Position::Back, hd},
          {Position::Front, hd},
          {Position::Front, photo}, // every switch ends with the photo preset
          {Position::Back, photo},
          {Position::Back, uhd},
          {Position::Back, photo}},
         SessionPreset::Photo},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        FakeCaptureDevice::Settings settings;
        settings.largestFrame = row.largestFrame;
        CameraController &c = makeController(settings, row.idiom);
        c.setupCamera(&view);
        EXPECT_TRUE(c.videoCamera()->horizontallyMirrorFrontFacingCamera());
        EXPECT_FALSE(c.videoCamera()->horizontallyMirrorRearFacingCamera());
        c.switchCamera();
        EXPECT_TRUE(c.isFronCamera());
        EXPECT_EQ(c.videoCamera()->cameraPosition(), Position::Front);
        // The rear mirroring flag follows the switch as well: it is on while the front camera is
        // in use and off again after the return.
        EXPECT_TRUE(c.videoCamera()->horizontallyMirrorRearFacingCamera());
        c.switchCamera();
        EXPECT_FALSE(c.isFronCamera());
        EXPECT_EQ(c.videoCamera()->cameraPosition(), Position::Back);
        EXPECT_FALSE(c.videoCamera()->horizontallyMirrorRearFacingCamera());
        EXPECT_EQ(c.videoCamera()->captureSessionPreset(), row.finalPreset);
        EXPECT_EQ(starts(), row.expected);
        EXPECT_EQ(c.isorange(), (FloatRange{100.0f, 3200.0f}));
    }
}

// Regression: the front flag outlived the still camera it described. A new camera starts at the
// back, yet `normal` applied the front camera's values to it and the next switch skipped the
// high-quality preset on the way to the front.
TEST_F(CameraControllerTest, NewStillCameraAtTheBackClearsTheFrontFlag)
{
    FakeCaptureDevice::Settings settings;
    // At 3840 x 2160 the high-quality preset step shows up as a start of its own; at 1920 x 1080 a
    // skipped step could not be noticed.
    settings.largestFrame = {3840, 2160};
    CameraController &c = makeController(settings);
    c.setupCamera(&view);
    c.switchCamera();
    ASSERT_TRUE(c.isFronCamera());
    c.setVideoCamera(nullptr); // the camera screen releases it for the long-exposure engine
    EXPECT_FALSE(c.isFronCamera()) << "no camera, so no front camera";
    c.setupCamera(&view);
    EXPECT_EQ(c.videoCamera()->cameraPosition(), CameraSource::Position::Back);
    EXPECT_FALSE(c.isFronCamera());
    // High fixes the exposure first, so finding it automatic afterwards proves that normal set it
    // back.
    c.setNightVisionMode(NVMode::high);
    c.setNightVisionMode(NVMode::normal);
    EXPECT_TRUE(device->exposure().automatic) << "the back camera's normal is automatic";
    c.switchCamera();
    EXPECT_EQ(c.videoCamera()->cameraPosition(), CameraSource::Position::Front);
    EXPECT_TRUE(c.isFronCamera());
    using Position = CameraSource::Position;
    // The list covers the second camera alone: its setup, the preset step and the switch. The
    // first camera's starts belonged to the source that was released.
    std::vector<std::pair<Position, cv::Size>> starts;
    for (const CameraSource::Settings &s : source->starts())
        starts.emplace_back(s.position, s.frameSize);
    EXPECT_EQ(starts, (std::vector<std::pair<Position, cv::Size>>{
                          {Position::Back, {3840, 2160}},
                          {Position::Back, {1920, 1080}}, // the high-quality preset first
                          {Position::Front, {1920, 1080}}}));
}

// Regression: nightvision asked the still camera whether it was running right after setup; a
// one-picture input (a JPEG or PNG) could have delivered its picture and stopped by then, which
// read as "it gives no video frames" on a busy machine. setupCamera itself now says whether the
// camera started.
TEST_F(CameraControllerTest, OnePictureInputThatEndsBeforeSetupReturnsCountsAsStarted)
{
    CameraController::Platform platform;
    // Points at the source without owning it; the controller takes ownership, so the pointer is
    // good while that controller keeps its camera.
    EndsBeforeStartReturnsSource *ended = nullptr;
    // Writes to the local pointer by reference, which works because the pointer is declared before
    // the controller that calls this maker.
    platform.makeCameraSource = [&ended] {
        auto made = std::make_unique<EndsBeforeStartReturnsSource>();
        ended = made.get();
        return made;
    };
    CameraController endsAtOnce(std::move(platform));
    // Success means the camera started, not that it is still running: one picture has been
    // delivered and isRunning() is already false.
    EXPECT_TRUE(endsAtOnce.setupCamera(&view));
    EXPECT_EQ(ended->delivered, 1);
    EXPECT_FALSE(endsAtOnce.videoCamera()->isRunning());

    // A source that cannot be opened is the failure.
    CameraController::Platform closed;
    closed.makeCameraSource = [] { return std::make_unique<FakeCameraSource>(false, false); };
    CameraController neverOpens(std::move(closed));
    EXPECT_FALSE(neverOpens.setupCamera(&view));
}
