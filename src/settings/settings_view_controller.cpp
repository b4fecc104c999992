/*
 * Turns presses on the settings screen into changes of the settings, the photo library's access
 * and the chosen camera, and shows the result on buttons and labels. The switch and camera actions
 * leave the buttons alone: they change the model, and the connected change signals run
 * updateSwitches() or updateCameras(). No signal is connected for the library, so libraryAction()
 * and viewWillAppear() call updateLibrary() themselves. Without settings or a library among the
 * collaborators, the shared ones are used.
 */
#include "settings/settings_view_controller.h"

#include <optional>
#include <utility>

#include "capture/camera_choice.h"
#include "mediaio/photo_library.h"
#include "settings/app_settings.h"
#include "settings/shutter_sound.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/navigation_controller.h"

using Status = PhotoLibrary::AuthorizationStatus;

SettingsViewController::SettingsViewController(Collaborators collaborators, QObject *parent)
    : Screen(QString::fromLatin1(kIdentifier), parent), collaborators_(collaborators),
      cameraChoice_(collaborators.cameraChoice),
      libraryButton_(new Button(0, tr("Copy to Pictures and Videos"), this)),
      libraryDetailLabel_(new Label(this)), cameraNoteLabel_(new Label(this)),
      shutterSoundButton_(new Button(0, tr("Shutter sound"), this)),
      gridButton_(new Button(0, tr("Grid"), this)),
      nightCopyButton_(new Button(0, tr("Keep a 16-bit copy of night photos"), this))
{
    // This QPointer turns null when the camera choice is destroyed; the plain pointer in
    // collaborators_ would not, so the methods test this one.
    if (cameraChoice_)
        connect(cameraChoice_, &CameraChoice::changed, this,
                &SettingsViewController::updateCameras);
    AppSettings &values = settings();
    // One slot serves all three signals, since it reads every switch afresh.
    for (auto changed : {&AppSettings::shutterSoundChanged, &AppSettings::gridOverlayChanged,
                         &AppSettings::keep16BitNightCopyChanged})
        connect(&values, changed, this, &SettingsViewController::updateSwitches);
    // The signals report only later changes, so the first state is set here.
    updateLibrary();
    updateCameras();
    updateSwitches();
}

SettingsViewController::~SettingsViewController() = default;

AppSettings &SettingsViewController::settings() const
{
    return collaborators_.settings ? *collaborators_.settings : AppSettings::shared();
}

PhotoLibrary &SettingsViewController::library() const
{
    return collaborators_.library ? *collaborators_.library : PhotoLibrary::shared();
}

QString SettingsViewController::versionText() const
{
    // NOCTERRA_VERSION has to be a string literal, as QStringLiteral accepts nothing else.
    return tr("Version %1").arg(QStringLiteral(NOCTERRA_VERSION));
}

QString SettingsViewController::licenceText() const
{
    return tr("Nocterra is free software: you may use, study, share and change it under the GNU "
              "General Public License, version 3 or any later version.");
}

void SettingsViewController::viewWillAppear()
{
    updateLibrary();
}

void SettingsViewController::libraryAction(Button *)
{
    // Denied and not yet determined both turn to authorized, so a first press here already grants
    // access.
    const Status status = library().authorizationStatus();
    if (status == Status::restricted)
        return;
    // As the system's privacy settings would: the next keep copies, or copies nothing, without
    // asking again.
    library().setAuthorizationStatus(status == Status::authorized ? Status::denied
                                                                  : Status::authorized);
    updateLibrary();
}

void SettingsViewController::cameraAction(Button *sender)
{
    if (!sender || !cameraChoice_)
        return;
    // Tested before the range check, which would reject the tag -1.
    if (sender->tag() == kDemoSceneTag) {
        cameraChoice_->useDemoScene();
        return;
    }
    const auto &cameras = cameraChoice_->cameras();
    // The tag is the camera's index from when the buttons were built. If the list has shrunk to
    // two cameras since, a press with tag 2 does nothing.
    if (sender->tag() >= 0 && std::size_t(sender->tag()) < cameras.size())
        cameraChoice_->choose(cameras[std::size_t(sender->tag())].id);
}

void SettingsViewController::shutterSoundAction(Button *)
{
    const bool on = !settings().shutterSound();
    // Stored first, because ShutterSound::play() checks the setting itself and stays silent while
    // it is off.
    settings().setShutterSound(on);
    // The user hears what they turned on.
    if (on && collaborators_.shutterSound)
        collaborators_.shutterSound->play();
}

void SettingsViewController::gridAction(Button *)
{
    settings().setGridOverlay(!settings().gridOverlay());
}

void SettingsViewController::nightCopyAction(Button *)
{
    settings().setKeep16BitNightCopy(!settings().keep16BitNightCopy());
}

void SettingsViewController::backAction()
{
    // Without a navigation controller the press is ignored.
    if (NavigationController *navigation = navigationController())
        navigation->pop(/*animated=*/true);
}

void SettingsViewController::updateLibrary()
{
    const Status status = library().authorizationStatus();
    libraryButton_->setSelected(status == Status::authorized);
    libraryButton_->setEnabled(status != Status::restricted);
    switch (status) {
    case Status::authorized:
        libraryDetailLabel_->setText(tr("Everything you keep is also copied to the Nocterra "
                                        "folder of your Pictures and Videos."));
        break;
    case Status::denied:
        libraryDetailLabel_->setText(tr("What you keep stays in Nocterra only."));
        break;
    case Status::notDetermined:
        libraryDetailLabel_->setText(tr("Nocterra asks the first time you keep something."));
        break;
    case Status::restricted:
        libraryDetailLabel_->setText(tr("Your system does not let Nocterra copy there."));
        break;
    }
}

void SettingsViewController::updateCameras()
{
    // Empties the member for the new list and keeps the old buttons alive for now. A press on one
    // of them can lead here through cameraAction(), so they are released by deleteLater() and not
    // destroyed on the spot.
    const QList<Button *> old = std::exchange(cameraButtons_, {});
    if (cameraChoice_) {
        const auto &cameras = cameraChoice_->cameras();
        const std::optional<CameraInfo> current = cameraChoice_->current();
        for (std::size_t i = 0; i < cameras.size(); ++i) {
            const CameraInfo &camera = cameras[i];
            auto *button = new Button(
                int(i),
                QString::fromStdString(camera.description.empty() ? camera.id : camera.description),
                this);
            // Compared by id; when there is no current camera, none of these buttons is selected.
            button->setSelected(current && current->id == camera.id);
            cameraButtons_ << button;
        }
        auto *demo = new Button(kDemoSceneTag, tr("Demo scene (a night street)"), this);
        demo->setSelected(cameraChoice_->usesDemoScene());
        cameraButtons_ << demo;
    }
    const bool refused = cameraChoice_ && cameraChoice_->access() == CameraChoice::Access::Refused;
    cameraNoteLabel_->setText(!cameraChoice_ ? tr("Nocterra films what it was started with.")
                              : refused      ? cameraChoice_->refusal()
                                             : tr("No camera found."));
    // The demo scene does not count as a camera: with only its button in the list, the note shows.
    // With cameras listed the text may still say that none was found, but then it is hidden.
    cameraNoteLabel_->setHidden(cameraChoice_ && !cameraChoice_->cameras().empty());
    emit cameraButtonsChanged();
    // The interface lets go of the old buttons as it takes the new ones.
    for (Button *button : old)
        button->deleteLater();
}

void SettingsViewController::updateSwitches()
{
    shutterSoundButton_->setSelected(settings().shutterSound());
    gridButton_->setSelected(settings().gridOverlay());
    nightCopyButton_->setSelected(settings().keep16BitNightCopy());
}
