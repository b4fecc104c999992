#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/button.h"
#include "ui/label.h"
#include "ui/screen.h"

class AppSettings;
class CameraChoice;
class PhotoLibrary;
class ShutterSound;

// The settings screen: whether kept items are also copied to the user's Pictures and Videos
// folders (the photo library's access, which the user may grant or take back here at any
// time), the camera to film with, the shutter's sound, the grid over the live picture, a 16-bit
// copy of night photographs, and what the app is (version, licence). Every switch is a Button
// whose `selected` is the setting; its action turns it over and stores it at once.
// Main thread only.
class SettingsViewController : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the navigation stack")
    // "Copy to Pictures and Videos": selected while the library's access is granted; disabled
    // where the system restricts it.
    Q_PROPERTY(Button *libraryButton READ libraryButton CONSTANT)
    // What the library switch means now, in a sentence.
    Q_PROPERTY(Label *libraryDetailLabel READ libraryDetailLabel CONSTANT)
    // One button per camera listed, titled with its name, then the demo scene (tag -1); the one
    // filmed is selected.
    Q_PROPERTY(QList<Button *> cameraButtons READ cameraButtons NOTIFY cameraButtonsChanged)
    // Why there is no camera to choose; hidden while there is one.
    Q_PROPERTY(Label *cameraNoteLabel READ cameraNoteLabel CONSTANT)
    Q_PROPERTY(Button *shutterSoundButton READ shutterSoundButton CONSTANT)
    Q_PROPERTY(Button *gridButton READ gridButton CONSTANT)
    Q_PROPERTY(Button *nightCopyButton READ nightCopyButton CONSTANT)
    // "Version 0.1.0".
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // The licence, in a sentence.
    Q_PROPERTY(QString licenceText READ licenceText CONSTANT)

public:
    static constexpr const char *kIdentifier = "settings";
    // The tag of the demo scene's button among the cameras.
    static constexpr int kDemoSceneTag = -1;

    struct Collaborators {
        AppSettings *settings = nullptr;      // none: AppSettings::shared()
        PhotoLibrary *library = nullptr;      // none: PhotoLibrary::shared()
        CameraChoice *cameraChoice = nullptr; // none: the app films a file or the scene it was
                                              // given, and there is nothing to choose
        ShutterSound *shutterSound = nullptr; // plays as its switch is turned on; may be none
    };

    explicit SettingsViewController(Collaborators collaborators, QObject *parent = nullptr);
    ~SettingsViewController() override;

    Button *libraryButton() const { return libraryButton_; }
    Label *libraryDetailLabel() const { return libraryDetailLabel_; }
    QList<Button *> cameraButtons() const { return cameraButtons_; }
    Label *cameraNoteLabel() const { return cameraNoteLabel_; }
    Button *shutterSoundButton() const { return shutterSoundButton_; }
    Button *gridButton() const { return gridButton_; }
    Button *nightCopyButton() const { return nightCopyButton_; }
    QString versionText() const;
    QString licenceText() const;

    // --- actions: each turns its setting over ---
    Q_INVOKABLE void libraryAction(Button *sender);
    // Films the camera of `sender` (by its tag), or the demo scene.
    Q_INVOKABLE void cameraAction(Button *sender);
    Q_INVOKABLE void shutterSoundAction(Button *sender);
    Q_INVOKABLE void gridAction(Button *sender);
    Q_INVOKABLE void nightCopyAction(Button *sender);
    Q_INVOKABLE void backAction();

    // The library's access may have been answered meanwhile (the first keep asks for it).
    void viewWillAppear() override;

signals:
    void cameraButtonsChanged();

private:
    AppSettings &settings() const;
    PhotoLibrary &library() const;
    void updateLibrary();
    void updateCameras();
    void updateSwitches();

    Collaborators collaborators_;
    QPointer<CameraChoice> cameraChoice_;
    Button *libraryButton_;
    Label *libraryDetailLabel_;
    QList<Button *> cameraButtons_;
    Label *cameraNoteLabel_;
    Button *shutterSoundButton_;
    Button *gridButton_;
    Button *nightCopyButton_;
};
