#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "app/dialog_presenter.h"
#include "camera_screen/camera_view_controller.h"
#include "ui/navigation_controller.h"

class QQmlApplicationEngine;
class QScreen;
class ShutterSound;

// The app's window and what it shows: the QML engine with Main.qml, the navigation stack with
// the camera screen at its root, and the dialogs. Made once the shared services are set up.
// Main thread only.
class SceneDelegate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    // The stack the window shows.
    Q_PROPERTY(NavigationController *navigator READ navigator CONSTANT)
    // The dialogs the window shows over everything.
    Q_PROPERTY(DialogPresenter *dialogs READ dialogs CONSTANT)
    // The window fills the screen (a phone) instead of opening phone-shaped.
    Q_PROPERTY(bool fullScreen READ fullScreen CONSTANT)
    // The size the window opens at when not full screen, in logical pixels (WindowSize).
    Q_PROPERTY(QSize openingSize READ openingSize CONSTANT)
    // The smallest window the user may make, either way round, in logical pixels.
    Q_PROPERTY(int minimumSide READ minimumSide CONSTANT)

public:
    // The root's interface file.
    static const QUrl kCameraScreenFile;

    // `dialogs` is borrowed and must outlive the scene.
    SceneDelegate(CameraViewController::Collaborators collaborators, bool fullScreen,
                  DialogPresenter &dialogs, QObject *parent = nullptr);
    // Remembers the window's last size as a plain window for the next start (not when full
    // screen); the window goes before the screens it shows.
    ~SceneDelegate() override;

    // Loads Main.qml (QML module Nocterra) at its opening size on the primary screen and puts
    // the camera screen at the root of the stack. False, with the reason logged, when the
    // window cannot be made.
    bool connectScene();

    NavigationController *navigator() const { return navigator_; }
    DialogPresenter *dialogs() const { return &dialogs_; }
    bool fullScreen() const { return fullScreen_; }
    QSize openingSize() const { return openingSize_; }
    static int minimumSide();
    // The window; null until connectScene() succeeded.
    QQuickWindow *window() const { return window_; }
    CameraViewController *cameraScreen() const { return cameraScreen_; }

    // Shows the settings screen over the top screen; nothing while it is already on top or a
    // transition runs.
    Q_INVOKABLE void openSettings();
    // The shutter's sound, following the settings: the camera screen plays it at every capture,
    // the settings screen as it is turned on.
    ShutterSound &shutterSound() const { return *shutterSound_; }

    // Turns the "device" a quarter: clockwise for a positive `step`, else counter-clockwise,
    // through portrait, landscape right and landscape left (never upside down), as the device
    // orientation override. For desktops, which have no orientation sensor.
    Q_INVOKABLE void turnDevice(int step);

    // Whether the app should fill `screen`: a portrait screen of a phone's size (under 7
    // inches across), or a mobile platform by QT_QUICK_CONTROLS_MOBILE.
    static bool prefersFullScreen(const QScreen *screen);

    // Writes a picture of the window to `path` (PNG). False, with the reason logged, when it
    // cannot.
    Q_INVOKABLE bool saveScreenshot(const QString &path) const;

private:
    std::unique_ptr<ShutterSound> shutterSound_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    NavigationController *navigator_;
    DialogPresenter &dialogs_;
    CameraViewController::Collaborators collaborators_;
    QPointer<CameraViewController> cameraScreen_;
    QPointer<QQuickWindow> window_;
    bool fullScreen_;
    QSize openingSize_;
    QSize windowedSize_; // what the destructor remembers
    bool windowed_ = false; // the window's visibility was Windowed, until it changed
};
