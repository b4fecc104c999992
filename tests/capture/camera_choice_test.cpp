/*
 * Checks how one camera is chosen from a changing list, and which source is then made for it. The
 * platform is replaced by callbacks that return a list the test owns and record the ids or count
 * the calls, so no real camera is opened. A choice reads the list when it is made, if access
 * allows, and again on a refresh; the camera in use is remembered through the user defaults, so
 * making a second choice in the same fixture plays the next start of the app. Changes are counted
 * through the signal, to show that calls without effect stay silent.
 */
#include "capture/camera_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/user_defaults.h"
#include "support/fake_camera_source.h"
#include "support/temp_home.h"

namespace {

using Position = CameraSource::Position;

// Leaving out the location means that the side the camera faces is unknown, which a switch treats
// differently from front or back.
CameraInfo camera(std::string id, std::optional<Position> location = std::nullopt,
                  CameraInfo::Kind kind = CameraInfo::Kind::PipeWire)
{
    CameraInfo info;
    info.kind = kind;
    info.id = id;
    info.description = "camera " + id;
    info.location = location;
    return info;
}

// A choice over a list the test changes, recording which sources it made.
struct ChoiceFixture {
    TempHome home;
    std::vector<CameraInfo> list;
    std::vector<std::pair<std::string, std::string>> made; // first, second
    int demosMade = 0;

    // The callbacks capture the fixture itself, so it must outlive the choices made from it and
    // must not be moved; the tests declare it first for that reason. A later edit of the list
    // reaches a choice only when that choice lists the cameras again.
    std::unique_ptr<CameraChoice> make(std::optional<std::string> preferred = {})
    {
        CameraChoice::Platform platform;
        platform.listCameras = [this] {
            return list;
        };
        // Records the camera to start with and its switch partner, in that order, so a test can
        // check both without a real source.
        platform.makeCameraSource = [this](const CameraInfo &first, const CameraInfo &second) {
            made.emplace_back(first.id, second.id);
            return std::make_unique<FakeCameraSource>();
        };
        platform.makeDemoSource = [this] {
            ++demosMade;
            return std::make_unique<FakeCameraSource>();
        };
        return std::make_unique<CameraChoice>(std::move(platform), std::move(preferred));
    }
};

TEST(CameraChoiceTest, StartsWithTheNamedElseTheRememberedElseTheFirstCamera)
{
    struct Row {
        const char *what;
        std::vector<CameraInfo> cameras;
        std::optional<std::string> remembered;
        std::optional<std::string> named;
        std::optional<std::string> starting; // none: no camera
    };
    const std::vector<Row> rows = {
        {"the first of the list", {camera("a"), camera("b")}, {}, {}, "a"},
        {"the remembered one", {camera("a"), camera("b")}, "b", {}, "b"},
        {"a remembered camera that is gone: the first", {camera("a")}, "gone", {}, "a"},
        {"the named one before the remembered",
         {camera("a"), camera("b"), camera("c")},
         "b",
         "c",
         "c"},
        {"a named camera that is not there: the remembered",
         {camera("a"), camera("b")},
         "b",
         "gone",
         "b"},
        {"no camera: none", {}, "a", {}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets its own fixture and home, so its remembered camera is written into a fresh
        // place.
        ChoiceFixture fixture;
        fixture.list = row.cameras;
        // Must be written before the choice is made, as the choice picks its starting camera on
        // construction.
        if (row.remembered) {
            ASSERT_TRUE(
                UserDefaults::standard().setString(CameraChoice::kCameraKey, *row.remembered));
        }
        const std::unique_ptr<CameraChoice> choice = fixture.make(row.named);
        EXPECT_EQ(choice->hasSource(), row.starting.has_value());
        // An ASSERT, because the id is read through the optional below.
        ASSERT_EQ(choice->current().has_value(), row.starting.has_value());
        if (row.starting) {
            EXPECT_EQ(choice->current()->id, *row.starting);
        }
    }
}

TEST(CameraChoiceTest, ASwitchGoesToTheOtherSideWhereKnownElseToTheNextCamera)
{
    ChoiceFixture fixture;
    // The order of the list decides the results. From "front" the next entry would be "dev", yet
    // the expected partner is "back", which shows that a known side goes before the order. "usb"
    // has no known side and takes the next entry, "back"; "dev" is last and wraps round to "usb".
    fixture.list = {camera("usb"), camera("back", Position::Back), camera("front", Position::Front),
                    camera("dev", std::nullopt, CameraInfo::Kind::V4l2)};
    const std::unique_ptr<CameraChoice> choice = fixture.make();
    struct Row {
        const char *from, *to;
    };
    for (const Row &row :
         {Row{"back", "front"}, Row{"front", "back"}, Row{"usb", "back"}, Row{"dev", "usb"}}) {
        SCOPED_TRACE(row.from);
        const auto from = std::find_if(choice->cameras().begin(), choice->cameras().end(),
                                       [&](const CameraInfo &c) { return c.id == row.from; });
        EXPECT_EQ(choice->switchPartner(*from).id, row.to);
    }

    // With a single camera the partner is the camera itself, so a switch still has a valid target.
    ChoiceFixture alone;
    alone.list = {camera("only", Position::Back)};
    EXPECT_EQ(alone.make()->switchPartner(alone.list.front()).id, "only");
}

TEST(CameraChoiceTest, WithoutACameraThereIsNoSourceUntilTheDemoSceneIsChosen)
{
    ChoiceFixture fixture;
    const std::unique_ptr<CameraChoice> choice = fixture.make();
    int changes = 0;
    QObject::connect(choice.get(), &CameraChoice::changed, [&] { ++changes; });

    // The demo scene is not a silent fallback: without a camera the source is null, and no demo
    // source is made until it is asked for.
    EXPECT_FALSE(choice->makeSource());
    EXPECT_EQ(fixture.demosMade, 0);

    choice->useDemoScene();
    EXPECT_TRUE(choice->hasSource());
    EXPECT_TRUE(choice->makeSource());
    EXPECT_EQ(fixture.demosMade, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(fixture.made.empty());
}

TEST(CameraChoiceTest, ACameraPluggedInLaterIsOfferedAndOneThatGoesIsReplaced)
{
    ChoiceFixture fixture;
    const std::unique_ptr<CameraChoice> choice = fixture.make();
    int changes = 0;
    QObject::connect(choice.get(), &CameraChoice::changed, [&] { ++changes; });

    choice->refresh(); // nothing new: no change
    EXPECT_EQ(changes, 0);

    // Both cameras arrive in one refresh, which counts as one change. "late" comes first in the
    // list and becomes the current one; "selfie" faces the other way and becomes its partner.
    fixture.list = {camera("late", Position::Back), camera("selfie", Position::Front)};
    choice->refresh();
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(choice->makeSource());
    const std::pair<std::string, std::string> lateFirst("late", "selfie");
    EXPECT_EQ(fixture.made.back(), lateFirst);

    // The current camera disappears while its partner stays, so the choice has to move to "selfie"
    // and announce it once.
    fixture.list = {camera("selfie", Position::Front)};
    choice->refresh();
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(choice->current());
    EXPECT_EQ(choice->current()->id, "selfie");
}

TEST(CameraChoiceTest, TheCameraInUseIsRememberedForTheNextStart)
{
    ChoiceFixture fixture;
    fixture.list = {camera("back", Position::Back), camera("front", Position::Front)};
    // The first choice is a temporary and is gone after this line. "front" can reach the second
    // one only through the stored setting, as the list alone would give "back".
    fixture.make()->cameraInUse("front");
    EXPECT_EQ(fixture.make()->current()->id, "front");
}

// The user picks a camera in the settings: new sources film it, the demo scene ends, and the next
// start begins with it. A camera that is not listed changes nothing.
TEST(CameraChoiceTest, AChosenCameraIsFilmedFromNowOnAndAtTheNextStart)
{
    ChoiceFixture fixture;
    fixture.list = {camera("back", Position::Back), camera("front", Position::Front),
                    camera("usb")};
    auto choice = fixture.make();
    int changes = 0;
    QObject::connect(choice.get(), &CameraChoice::changed, [&] { ++changes; });
    choice->useDemoScene();
    ASSERT_EQ(changes, 1);

    EXPECT_FALSE(choice->choose("gone"));
    EXPECT_EQ(changes, 1) << "an unknown camera is no change";
    EXPECT_TRUE(choice->usesDemoScene());

    // Picking the camera and leaving the demo scene are announced together, as one change.
    ASSERT_TRUE(choice->choose("usb"));
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(choice->usesDemoScene());
    ASSERT_TRUE(choice->current());
    EXPECT_EQ(choice->current()->id, "usb");
    ASSERT_NE(choice->makeSource(), nullptr);
    ASSERT_FALSE(fixture.made.empty());
    EXPECT_EQ(fixture.made.back().first, "usb");
    // The result says that the camera is listed, not that something changed: choosing the current
    // one again returns true without a signal.
    EXPECT_TRUE(choice->choose("usb"));
    EXPECT_EQ(changes, 2) << "the camera in use again is no change";

    EXPECT_EQ(fixture.make()->current()->id, "usb") << "the next start";
}

TEST(CameraChoiceAccessTest, CamerasAreListedOnlyOnceTheDesktopAllowsThem)
{
    ChoiceFixture fixture;
    fixture.list = {camera("back", Position::Back)};
    int listed = 0;
    // Set up by hand instead of through the fixture, so that the calls which list cameras can be
    // counted.
    CameraChoice::Platform platform;
    platform.listCameras = [&] {
        ++listed;
        return fixture.list;
    };
    platform.makeCameraSource = [](const CameraInfo &, const CameraInfo &) {
        return std::make_unique<FakeCameraSource>();
    };
    platform.makeDemoSource = [] { return std::make_unique<FakeCameraSource>(); };
    CameraChoice choice(std::move(platform), std::nullopt, CameraChoice::Access::Pending);
    EXPECT_EQ(listed, 0) << "a sandbox sees no camera before the portal grants it";
    EXPECT_FALSE(choice.hasSource());
    choice.refresh();
    EXPECT_EQ(listed, 0);

    // The grant itself lists the cameras, exactly once, and picks the first; no refresh is needed
    // after it.
    choice.setAccess(CameraChoice::Access::Granted);
    EXPECT_EQ(listed, 1);
    ASSERT_TRUE(choice.current());
    EXPECT_EQ(choice.current()->id, "back");

    // A refusal after a grant takes back the cameras already listed and keeps the given text for
    // the screen.
    choice.setAccess(CameraChoice::Access::Refused, "no");
    EXPECT_FALSE(choice.hasSource());
    EXPECT_TRUE(choice.cameras().empty());
    EXPECT_EQ(choice.refusal(), "no");
    choice.useDemoScene();
    EXPECT_TRUE(choice.hasSource()) << "the demo scene needs no camera";
}

} // namespace
