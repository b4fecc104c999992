/*
 * Opens the app's window and fills its navigation stack. connectScene() loads the main QML file,
 * starts following the window's size, registers the gallery, preview, editor and settings screens
 * as factories, and last puts the camera screen at the root. The camera and settings screens
 * borrow one shutter sound owned here, so the destructor takes things down in a fixed order:
 * window, screens, then members.
 */
#include "app/scene_delegate.h"

#include <QDebug>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

#include <array>
#include <cmath>

#include "app/dialog_presenter.h"
#include "app/window_size.h"
#include "editor/edit_view_controller.h"
#include "gallery/gallery_view_controller.h"
#include "gallery/preview_view_controller.h"
#include "platform/device.h"
#include "platform/user_defaults.h"
#include "settings/app_settings.h"
#include "settings/settings_view_controller.h"
#include "settings/shutter_sound.h"
#include "ui/navigation_controller.h"
#include "ui/qml_modules.h"

const QUrl
    SceneDelegate::kCameraScreenFile(QStringLiteral("qrc:/qt/qml/Nocterra/CameraScreen.qml"));

namespace {

const QUrl kMainFile(QStringLiteral("qrc:/qt/qml/Nocterra/Main.qml"));

} // namespace

SceneDelegate::SceneDelegate(CameraViewController::Collaborators collaborators, bool fullScreen,
                             DialogPresenter &dialogs, QObject *parent)
    : QObject(parent), shutterSound_(std::make_unique<ShutterSound>(AppSettings::shared())),
      navigator_(new NavigationController(this)), dialogs_(dialogs),
      collaborators_(std::move(collaborators)), fullScreen_(fullScreen)
{
}

SceneDelegate::~SceneDelegate()
{
    // Without a window, or in full screen, there is no plain size to store and the remembered one
    // stays as it was.
    if (window_ && !fullScreen_) {
        if (window_->visibility() == QWindow::Windowed)
            windowedSize_ = window_->size();
        WindowSize::remember(UserDefaults::standard(), windowedSize_);
    }
    // The window and its items first: they bind to the screens, which the stack deletes next.
    engine_.reset();
    // Deleted here rather than left to the QObject parent, whose destructor runs only after the
    // members are gone: the screens still borrow shutterSound_.
    delete navigator_;
}

bool SceneDelegate::connectScene()
{
    if (window_)
        return true;
    const QScreen *screen = QGuiApplication::primaryScreen();
    openingSize_ = WindowSize::initial(screen ? screen->availableSize() : QSize(),
                                       WindowSize::remembered(UserDefaults::standard()));
    engine_ = std::make_unique<QQmlApplicationEngine>();
    addNocterraImportPath(*engine_);
    // Must come before load(): the root object is given the scene as it is created, so its first
    // bindings can read it.
    engine_->setInitialProperties({{QStringLiteral("scene"), QVariant::fromValue(this)}});
    engine_->load(kMainFile);
    // A failed load shows only as an empty list of roots; a root that is not a window ends up null
    // here as well.
    const QList<QObject *> roots = engine_->rootObjects();
    window_ = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!window_) {
        qWarning().noquote() << "cannot open the window: " + kMainFile.toString() +
                                    " did not load (see the messages above)";
        engine_.reset();
        return false;
    }
    // The size to remember: the last one the window had as a plain window (not maximised), also
    // when a close hid it before the end.
    windowedSize_ = openingSize_;
    windowed_ = window_->visibility() == QWindow::Windowed;
    const auto follow = [this] {
        // Sizes reported while the window is maximised or full screen are not recorded.
        if (window_ && window_->visibility() == QWindow::Windowed)
            windowedSize_ = window_->size();
    };
    connect(window_, &QWindow::widthChanged, this, follow);
    connect(window_, &QWindow::heightChanged, this, follow);
    connect(window_, &QWindow::visibilityChanged, this, [this](QWindow::Visibility now) {
        // The visibility is already Hidden by now, so follow would skip this size; windowed_ still
        // tells what the window was before. Windowed to Hidden stores the size, maximised to
        // Hidden keeps the older one.
        if (now == QWindow::Hidden && windowed_)
            windowedSize_ = window_->size();
        windowed_ = now == QWindow::Windowed;
    });
    // The gallery's screens ask their questions (may these items go?) in the window's dialogs.
    const GalleryCollaborators gallery{
        collaborators_.fileController, collaborators_.device, {}, &dialogs_, {}};
    // The factories copy their collaborators, since they can run long after this function and its
    // locals are gone, as when openSettings() instantiates a screen.
    navigator_->registerScreen(
        GalleryViewController::kIdentifier,
        [gallery] { return new GalleryViewController(gallery); },
        QUrl(QStringLiteral("qrc:/qt/qml/Nocterra/GalleryScreen.qml")));
    navigator_->registerScreen(
        PreviewViewController::kIdentifier,
        [gallery] { return new PreviewViewController(gallery); },
        QUrl(QStringLiteral("qrc:/qt/qml/Nocterra/PreviewScreen.qml")));
    const EditViewController::Collaborators editor{collaborators_.fileController,
                                                   collaborators_.device};
    navigator_->registerScreen(
        EditViewController::kIdentifier, [editor] { return new EditViewController(editor); },
        QUrl(QStringLiteral("qrc:/qt/qml/Nocterra/EditScreen.qml")));
    SettingsViewController::Collaborators settings;
    settings.cameraChoice = collaborators_.cameraChoice;
    settings.shutterSound = shutterSound_.get();
    navigator_->registerScreen(
        SettingsViewController::kIdentifier,
        [settings] { return new SettingsViewController(settings); },
        QUrl(QStringLiteral("qrc:/qt/qml/Nocterra/SettingsScreen.qml")));
    CameraViewController::Collaborators camera = collaborators_;
    camera.shutterSound = shutterSound_.get();
    cameraScreen_ = new CameraViewController(camera);
    navigator_->setRoot(cameraScreen_, kCameraScreenFile);
    return true;
}

void SceneDelegate::openSettings()
{
    // The stack has no top screen until connectScene() has set the root, so null is tested before
    // the identifier is read.
    if (navigator_->isTransitioning() || !navigator_->topScreen() ||
        navigator_->topScreen()->identifier() == QLatin1String(SettingsViewController::kIdentifier))
        return;
    navigator_->push(navigator_->instantiate(SettingsViewController::kIdentifier));
}

void SceneDelegate::turnDevice(int step)
{
    if (step == 0)
        return;
    // Clockwise: portrait, landscape right (turned clockwise), landscape left.
    static constexpr std::array kClockwise{DeviceOrientation::portrait,
                                           DeviceOrientation::landscapeRight,
                                           DeviceOrientation::landscapeLeft};
    Device &device = collaborators_.device ? *collaborators_.device : Device::current();
    const DeviceOrientation now = device.orientation();
    // An orientation that is not in the table counts as portrait.
    std::size_t at = 0;
    for (std::size_t i = 0; i < kClockwise.size(); ++i) {
        if (kClockwise[i] == now)
            at = i;
    }
    // Only the sign of step counts. Turning back adds the size less one, as the unsigned index
    // cannot go below zero: from portrait (0), a step of 1 gives 1, landscape right, and -1 gives
    // (0 + 2) % 3 = 2, landscape left.
    const std::size_t next = (at + (step > 0 ? 1 : kClockwise.size() - 1)) % kClockwise.size();
    device.setOrientationOverride(kClockwise[next]);
}

int SceneDelegate::minimumSide()
{
    return WindowSize::kMinimumSide;
}

bool SceneDelegate::prefersFullScreen(const QScreen *screen)
{
    // An unset or non-numeric variable reads as 0, and the screen's shape and size decide.
    if (qEnvironmentVariableIntValue("QT_QUICK_CONTROLS_MOBILE") == 1)
        return true;
    if (!screen)
        return false;
    const QSize size = screen->size();
    const QSizeF millimetres = screen->physicalSize();
    // The diagonal: 68 by 150 mm is about 165 mm, or 6.5 inches, which fills the screen if it is
    // upright. A screen that reports no physical size gives 0 and is turned down below.
    const double inches =
        std::hypot(millimetres.width(), millimetres.height()) / 25.4;
    return size.height() > size.width() && inches > 0 && inches < 7.0;
}

bool SceneDelegate::saveScreenshot(const QString &path) const
{
    if (!window_) {
        qWarning().noquote() << "cannot save screenshot " + path + ": there is no window";
        return false;
    }
    const QImage picture = window_->grabWindow();
    // The format is named, so the file is a PNG whatever the path ends in; a null picture never
    // reaches save().
    if (picture.isNull() || !picture.save(path, "PNG")) {
        qWarning().noquote() << "cannot save screenshot " + path +
                                    (picture.isNull() ? ": the window could not be grabbed"
                                                      : ": the file could not be written");
        return false;
    }
    return true;
}
