#include "settings/settings_view_controller.h"

#include <QCoreApplication>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "capture/camera_choice.h"
#include "mediaio/image_file.h"
#include "mediaio/photo_library.h"
#include "platform/user_defaults.h"
#include "settings/app_settings.h"
#include "settings/shutter_sound.h"
#include "support/fake_camera_source.h"
#include "support/temp_home.h"
#include "ui/button.h"
#include "ui/label.h"

namespace fs = std::filesystem;
using Status = PhotoLibrary::AuthorizationStatus;

namespace {

CameraInfo camera(const std::string &id, const std::string &description)
{
    CameraInfo info;
    info.kind = CameraInfo::Kind::PipeWire;
    info.id = id;
    info.description = description;
    return info;
}

// The settings screen over a fresh home: its own user defaults, a real photo library whose
// question to the user is counted (and answered no), and a camera choice over a list the test
// changes.
class SettingsViewControllerTest : public ::testing::Test {
protected:
    SettingsViewControllerTest()
    {
        library.setPromptHook([this]() -> std::optional<bool> {
            ++questions;
            return false;
        });
    }
    ~SettingsViewControllerTest() override { library.waitUntilIdle(); }

    std::unique_ptr<CameraChoice> makeChoice()
    {
        CameraChoice::Platform platform;
        platform.listCameras = [this] {
            return cameras;
        };
        platform.makeCameraSource = [](const CameraInfo &, const CameraInfo &) {
            return std::make_unique<FakeCameraSource>();
        };
        platform.makeDemoSource = [] {
            return std::make_unique<FakeCameraSource>();
        };
        platform.defaults = &defaults;
        return std::make_unique<CameraChoice>(std::move(platform));
    }

    std::unique_ptr<SettingsViewController> makeScreen(CameraChoice *choice = nullptr,
                                                       ShutterSound *sound = nullptr)
    {
        SettingsViewController::Collaborators collaborators;
        collaborators.settings = &settings;
        collaborators.library = &library;
        collaborators.cameraChoice = choice;
        collaborators.shutterSound = sound;
        return std::make_unique<SettingsViewController>(collaborators);
    }

    // The titles of the camera buttons and which one is selected (-1: none).
    static std::pair<QStringList, int> cameraRows(const SettingsViewController &screen)
    {
        QStringList titles;
        int selected = -1;
        for (int i = 0; i < screen.cameraButtons().size(); ++i) {
            titles << screen.cameraButtons()[i]->title();
            if (screen.cameraButtons()[i]->isSelected()) {
                EXPECT_EQ(selected, -1) << "one camera at a time";
                selected = i;
            }
        }
        return {titles, selected};
    }

    TempHome home;
    UserDefaults defaults;
    AppSettings settings{defaults};
    PhotoLibrary library;
    std::atomic<int> questions{0};
    std::vector<CameraInfo> cameras;
};

// Each switch shows its setting, turns it over when pressed, and keeps it in the user defaults
// for the next start; a change made elsewhere shows on it too.
TEST_F(SettingsViewControllerTest, EachSwitchTurnsItsSettingOverAndKeepsItForTheNextStart)
{
    using Outlet = Button *(SettingsViewController::*)() const;
    using Action = void (SettingsViewController::*)(Button *);
    using Getter = bool (AppSettings::*)() const;
    using Setter = void (AppSettings::*)(bool);
    struct Case {
        const char *what;
        Outlet button;
        Action action;
        Getter value;
        Setter set;
        const char *key;
        bool byDefault;
    };
    const Case cases[] = {
        {"the shutter's sound, on at first", &SettingsViewController::shutterSoundButton,
         &SettingsViewController::shutterSoundAction, &AppSettings::shutterSound,
         &AppSettings::setShutterSound, AppSettings::kShutterSoundKey, true},
        {"the grid, off at first", &SettingsViewController::gridButton,
         &SettingsViewController::gridAction, &AppSettings::gridOverlay,
         &AppSettings::setGridOverlay, AppSettings::kGridOverlayKey, false},
        {"the 16-bit night copy, off at first", &SettingsViewController::nightCopyButton,
         &SettingsViewController::nightCopyAction, &AppSettings::keep16BitNightCopy,
         &AppSettings::setKeep16BitNightCopy, AppSettings::kKeep16BitNightCopyKey, false},
    };
    auto screen = makeScreen();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Button *button = (screen.get()->*c.button)();
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->title().isEmpty());
        EXPECT_EQ(button->isSelected(), c.byDefault);

        (screen.get()->*c.action)(button);
        EXPECT_EQ(button->isSelected(), !c.byDefault);
        EXPECT_EQ((settings.*c.value)(), !c.byDefault);
        EXPECT_EQ(defaults.stringForKey(c.key), !c.byDefault ? "true" : "false");
        AppSettings nextStart(defaults);
        EXPECT_EQ((nextStart.*c.value)(), !c.byDefault) << "read back at the next start";

        (settings.*c.set)(c.byDefault);
        EXPECT_EQ(button->isSelected(), c.byDefault) << "a change made elsewhere shows";
    }
    // The other switches stayed as they were while each one was turned.
    EXPECT_TRUE(settings.shutterSound());
    EXPECT_FALSE(settings.gridOverlay());
    EXPECT_FALSE(settings.keep16BitNightCopy());
}

// "Copy to Pictures and Videos" is the photo library's access: whatever the user answered before
// (no answer yet, or no), the switch grants it, and takes it back, without asking again. Where
// the system restricts it, the switch cannot be turned.
TEST_F(SettingsViewControllerTest, TheLibrarySwitchGrantsOrTakesBackAccessWhateverWasAnswered)
{
    struct Case {
        const char *what;
        Status before;
        bool shownOn;
        bool enabled;
        Status after; // once pressed
    };
    const Case cases[] = {
        {"not asked yet", Status::notDetermined, false, true, Status::authorized},
        {"refused before: no longer final", Status::denied, false, true, Status::authorized},
        {"granted", Status::authorized, true, true, Status::denied},
        {"restricted by the system", Status::restricted, false, false, Status::restricted},
    };
    QStringList details;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        library.setAuthorizationStatus(c.before);
        auto screen = makeScreen();
        EXPECT_EQ(screen->libraryButton()->isSelected(), c.shownOn);
        EXPECT_EQ(screen->libraryButton()->isEnabled(), c.enabled);
        EXPECT_FALSE(screen->libraryDetailLabel()->text().isEmpty());
        details << screen->libraryDetailLabel()->text();
        screen->libraryAction(screen->libraryButton());
        EXPECT_EQ(library.authorizationStatus(), c.after);
        EXPECT_EQ(screen->libraryButton()->isSelected(), c.after == Status::authorized);
    }
    details.removeDuplicates();
    EXPECT_EQ(details.size(), 4) << "each state is told in its own words";
    EXPECT_EQ(questions, 0) << "the switch never asks";
}

// After a refusal, the switch turned on lets the next kept photograph into the library with no
// question; turned off again, the next one stays out.
TEST_F(SettingsViewControllerTest, AfterARefusalTheSwitchLetsTheNextPhotographIntoTheLibrary)
{
    library.setAuthorizationStatus(Status::denied);
    auto screen = makeScreen();
    // A kept photograph, as the store hands the library its file.
    const std::string photo = home.scratch() + "/kept.jpeg";
    {
        const auto jpeg = jpegData(Image(cv::Mat(8, 8, CV_8UC4, cv::Scalar::all(90))), 0.9);
        ASSERT_TRUE(jpeg);
        std::ofstream(photo, std::ios::binary)
            .write(reinterpret_cast<const char *>(jpeg->data()), std::streamsize(jpeg->size()));
    }
    const auto exportPhoto = [this, &photo] {
        std::atomic<bool> granted = false;
        std::atomic<bool> created = false;
        library.requestAuthorization([&](Status status) {
            granted = status == Status::authorized;
            if (!granted)
                return;
            library.performChanges(
                [&photo](PhotoLibrary::Changes &changes) {
                    changes.createAssetFromImageFile(photo);
                },
                [&](bool success, const std::string &) { created = success; });
        });
        library.waitUntilIdle();
        return granted && created;
    };
    const auto photosInLibrary = [] {
        const fs::path folder = PhotoLibrary::picturesFolder();
        std::error_code ec;
        return fs::exists(folder, ec)
                   ? std::distance(fs::directory_iterator(folder), fs::directory_iterator())
                   : 0;
    };
    ASSERT_FALSE(exportPhoto()) << "refused";
    screen->libraryAction(screen->libraryButton());
    ASSERT_TRUE(exportPhoto());
    EXPECT_EQ(photosInLibrary(), 1);
    screen->libraryAction(screen->libraryButton());
    EXPECT_FALSE(exportPhoto());
    EXPECT_EQ(photosInLibrary(), 1);
    EXPECT_EQ(questions, 0);
}

// The access answered while the settings lay below another screen shows when they appear again.
TEST_F(SettingsViewControllerTest, TheLibrarySwitchFollowsAnAnswerGivenMeanwhile)
{
    auto screen = makeScreen();
    EXPECT_FALSE(screen->libraryButton()->isSelected());
    library.setAuthorizationStatus(Status::authorized);
    screen->viewWillAppear();
    EXPECT_TRUE(screen->libraryButton()->isSelected());
}

// The cameras are listed by name, then the demo scene; a press films that one from now on (and
// at the next start). Cameras plugged in meanwhile join the list.
TEST_F(SettingsViewControllerTest, ACameraPressedIsTheOneFilmedAndTheListFollowsThePlugs)
{
    cameras = {camera("back", "Back Camera"), camera("usb-1", "")};
    auto choice = makeChoice();
    auto screen = makeScreen(choice.get());
    int listChanges = 0;
    QObject::connect(screen.get(), &SettingsViewController::cameraButtonsChanged,
                     [&] { ++listChanges; });
    const QString demo = screen->cameraButtons().back()->title();
    EXPECT_EQ(cameraRows(*screen), std::pair(QStringList{"Back Camera", "usb-1", demo}, 0))
        << "the first camera is filmed; one without a description goes by its id";
    EXPECT_EQ(screen->cameraButtons().back()->tag(), SettingsViewController::kDemoSceneTag);
    EXPECT_TRUE(screen->cameraNoteLabel()->isHidden());

    screen->cameraAction(screen->cameraButtons()[1]);
    EXPECT_EQ(choice->current()->id, "usb-1");
    EXPECT_EQ(cameraRows(*screen).second, 1);
    EXPECT_EQ(makeChoice()->current()->id, "usb-1") << "the next start";

    screen->cameraAction(screen->cameraButtons()[2]);
    EXPECT_TRUE(choice->usesDemoScene());
    EXPECT_EQ(cameraRows(*screen).second, 2);

    screen->cameraAction(screen->cameraButtons()[0]);
    EXPECT_FALSE(choice->usesDemoScene());
    EXPECT_EQ(choice->current()->id, "back");

    cameras.push_back(camera("front", "Front Camera"));
    choice->refresh();
    EXPECT_EQ(cameraRows(*screen),
              std::pair(QStringList{"Back Camera", "usb-1", "Front Camera", demo}, 0));
    EXPECT_GE(listChanges, 4);
}

// Without a camera, or without the desktop's leave, the list says why; the demo scene is still
// offered where the cameras are chosen at all. An app filming a file has nothing to choose.
TEST_F(SettingsViewControllerTest, WithoutACameraTheListSaysWhy)
{
    auto choice = makeChoice();
    auto screen = makeScreen(choice.get());
    EXPECT_EQ(screen->cameraButtons().size(), 1) << "the demo scene only";
    EXPECT_FALSE(screen->cameraNoteLabel()->isHidden());
    const QString none = screen->cameraNoteLabel()->text();
    EXPECT_FALSE(none.isEmpty());

    choice->setAccess(CameraChoice::Access::Refused, "The desktop said no.");
    EXPECT_EQ(screen->cameraNoteLabel()->text(), "The desktop said no.");
    EXPECT_FALSE(screen->cameraNoteLabel()->isHidden());

    auto given = makeScreen(nullptr);
    EXPECT_TRUE(given->cameraButtons().isEmpty());
    EXPECT_FALSE(given->cameraNoteLabel()->isHidden());
    EXPECT_NE(given->cameraNoteLabel()->text(), none);
}

// Turning the shutter's sound on plays it once, so the user hears what they chose; turning it
// off plays nothing, and neither does the sound itself while it is off.
TEST_F(SettingsViewControllerTest, TurningTheShutterSoundOnPlaysItOnce)
{
    ShutterSound sound(settings);
    auto screen = makeScreen(nullptr, &sound);
    screen->shutterSoundAction(screen->shutterSoundButton());
    EXPECT_FALSE(settings.shutterSound());
    sound.play();
    EXPECT_EQ(sound.timesPlayed(), 0);
    screen->shutterSoundAction(screen->shutterSoundButton());
    EXPECT_TRUE(settings.shutterSound());
    EXPECT_EQ(sound.timesPlayed(), 1);
}

TEST_F(SettingsViewControllerTest, AboutGivesTheVersionAndTheLicence)
{
    auto screen = makeScreen();
    EXPECT_TRUE(screen->versionText().contains(NOCTERRA_VERSION))
        << screen->versionText().toStdString();
    EXPECT_TRUE(screen->licenceText().contains("GNU General Public License"));
}

} // namespace
