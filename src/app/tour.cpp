/*
 * Walks the app's camera, gallery, editor and settings screens unattended, as a queue of steps
 * that each hold an action, a check and a time limit. The constructor queues the whole walk and
 * runs none of it; start() begins the first step, and a repeating timer then polls the current
 * step's check and moves on as soon as it holds. A step that runs out of time ends the walk
 * through fail(), the end of the queue ends it through succeed(), and both stop the timers and
 * emit finished(). Beside the steps, a fast heartbeat timer records how long the event loop was
 * held up, split by flags the steps set. Since the actions run long after they are queued, they
 * look up the screens and counters they need when they run.
 */
#include "app/tour.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QVideoSink>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/dialog_presenter.h"
#include "camera_screen/camera_mode.h"
#include "camera_screen/camera_view_controller.h"
#include "editor/edit_view_controller.h"
#include "filters/render_view.h"
#include "gallery/gallery_view_controller.h"
#include "gallery/preview_view_controller.h"
#include "platform/image_view.h"
#include "settings/settings_view_controller.h"
#include "ui/button.h"
#include "ui/navigation_controller.h"
#include "ui/view.h"

using namespace std::chrono_literals;

namespace {

// How often the tour looks whether a step has happened.
constexpr auto kPollInterval = 40ms;
// How long a running capture lasts.
constexpr auto kCaptureTime = 3s;
// Time for a new mode's picture to settle before its screenshot.
constexpr auto kSettleTime = 1200ms;
// How long a question stays before the tour answers it: time for it to be drawn.
constexpr auto kReadingTime = 800ms;
// The heartbeat that notices the event loop being held up.
constexpr auto kHeartbeatInterval = 2ms;

} // namespace

// The calls below build the queue in the order it will run, so moving one moves that part of the
// walk. Kept paths and window frames are counted from here on, before start(), which is why the
// steps compare against a count taken as they begin and not against zero.
Tour::Tour(CameraViewController &camera, QQuickWindow &window, QString directory,
           QObject *parent)
    : QObject(parent), camera_(camera), window_(window), directory_(std::move(directory))
{
    connect(&camera_, &CameraViewController::mediaKept, this,
            [this](const QString &path) { kept_ << path; });
    poller_.setInterval(kPollInterval);
    connect(&poller_, &QTimer::timeout, this, &Tour::poll);
    heartbeat_.setInterval(kHeartbeatInterval);
    connect(&heartbeat_, &QTimer::timeout, this, &Tour::heartbeat);
    // The window may emit this from its render thread. With `this` as the context the lambda then
    // runs queued on the tour's own thread, so windowFrames_ needs no lock.
    connect(&window_, &QQuickWindow::frameSwapped, this, [this] { ++windowFrames_; });

    // The screen opens in the long exposure: its first picture, then a 3 s exposure.
    add(
        "the first live picture", [] {},
        [this] {
            // Either source will do: the step waits while both the engine's picture serial and the
            // night-vision view's frame count are still 0.
            if (camera_.captureImageView()->imageSerial() == 0 &&
                camera_.cameraView()->framesReceived() == 0)
                return false;
            firstFrameMs_ = processClock_.elapsed();
            measurements_ << QStringLiteral("first-live-picture %1 ms").arg(firstFrameMs_);
            return true;
        },
        20s);
    add(
        "the prepare overlay to go", [] {},
        [this] { return camera_.prepareCameraView()->isHidden(); });
    // The same shutter action starts and ends the exposure, so this step must see
    // isExpPhotoStart() before keep() below presses again; a press too early would not be the one
    // that ends it.
    add("the long exposure to start",
        [this] { camera_.captureExpPhotoAction(camera_.captureExpPhotoButton()); },
        [this] { return camera_.isExpPhotoStart(); });
    // Measuring and the screenshot both happen while the exposure is running, so it lasts at least
    // the 3 s measured plus the time of the grab.
    measure("longexp", kCaptureTime);
    screenshot("longexp.png");
    keep("the long-exposure photograph",
         [this] { camera_.captureExpPhotoAction(camera_.captureExpPhotoButton()); });

    // An exposure video; back over the long exposure to the square mode, where night vision
    // takes the camera: a green square photograph, a colour one, a movie.
    record(CameraMode::expVideo, &CameraViewController::captureExpVideoButton,
           &CameraViewController::captureExpVideoAction, "expvideo", "the exposure video");
    // NIGHT: the same engine stacks frames; the shutter counts them.
    swipeTo(int(CameraMode::night));
    add("the night stack to start",
        [this] { camera_.captureExpPhotoAction(camera_.captureExpPhotoButton()); },
        [this] { return camera_.isExpPhotoStart(); });
    measure("night", kCaptureTime);
    screenshot("night.png");
    keep("the night photograph",
         [this] { camera_.captureExpPhotoAction(camera_.captureExpPhotoButton()); });
    photograph(CameraMode::square, &CameraViewController::greenButton,
               &CameraViewController::greenModeAction, "square", "the green square photograph");
    photograph(CameraMode::photo, &CameraViewController::colorButton,
               &CameraViewController::colorModeAction, "photo", "the night-vision photograph");
    record(CameraMode::video, &CameraViewController::captureVideoButton,
           &CameraViewController::captureVideoAction, "video", "the night-vision movie");
    // Must follow the captures: browse() works on tiles 0 and 2 and looks for a photograph and a
    // video, which the six items kept above supply.
    browse();
    // Needs the camera screen on top again, which is where browse() ends.
    faces();
    otherLanguage("de", "de_DE.UTF-8", "longexp-de.png");
}

// The process is held by a shared pointer because both lambdas use it long after this method has
// returned, and std::function needs captures that can be copied.
void Tour::otherLanguage(const QString &language, const QString &locale, const QString &name)
{
    // The app once more, in a process of its own that speaks `language`, writes its opening
    // screen (the long exposure) and ends: the strings are read as the process starts.
    auto process = std::make_shared<QProcess>();
    add(
        "the screenshot " + name,
        [this, process, language, locale, name] {
            // The two variables are laid over the inherited environment, so the second process
            // still finds the display and all else this one was started with.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LANGUAGE"), language);
            environment.insert(QStringLiteral("LC_ALL"), locale);
            process->setProcessEnvironment(environment);
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--synthetic"), QStringLiteral("--screenshot"),
                            QDir(directory_).filePath(name)});
        },
        [this, process, name] {
            // Exit status and code mean something once the process has ended. One that could not
            // be started is also NotRunning, so it arrives here too and is told apart by its
            // error, as it has no exit code worth reporting.
            if (process->state() != QProcess::NotRunning)
                return false;
            if (process->error() == QProcess::FailedToStart ||
                process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
                fail(QStringLiteral("cannot write the screenshot %1: the app ended with %2")
                         .arg(name, process->error() == QProcess::FailedToStart
                                        ? process->errorString()
                                        : QString::number(process->exitCode())));
            // After fail() this returns false, which keeps poll() from beginning the next step of
            // a walk that has ended.
            return error_.isEmpty();
        },
        30s);
}

// Resizes the window twice and hands the size to return to from the first step to a later one
// through a shared pointer, since it is not known until the step runs. An opening size of 500x900
// is kept as it is; 1280x800 is wider than tall and becomes 450x800.
void Tour::faces()
{
    // A desktop window wider than tall shows the dual face's landscape set, in long exposure.
    auto portraitSize = std::make_shared<QSize>();
    swipeTo(int(CameraMode::longExp));
    add(
        "the landscape set in a 1400x800 window",
        [this, portraitSize] {
            // Back to the opening size afterwards, or to a phone's shape when the window
            // opened wide (a size remembered from a desktop), where no portrait set shows.
            const QSize opened = window_.size();
            *portraitSize = opened.height() >= opened.width() ? opened : QSize(450, 800);
            window_.resize(1400, 800);
        },
        [this] { return window_.width() == 1400 && liveArea("dualCameraScreen"); });
    // The resize and the face change are seen at once by the checks; the wait gives the new layout
    // time to be drawn before it is measured and grabbed.
    pause(1500ms);
    add(
        "the landscape live picture's width", [] {},
        [this] {
            // The camera's picture fitted whole into the live area, as a part of the window.
            const QQuickItem *area = liveArea("dualCameraScreen");
            const QSize picture = camera_.captureImageView()->imageSize();
            if (!area || picture.isEmpty())
                return false;
            // Width of the picture scaled to fit: the area's width, or less when the height is the
            // limit. A 640x480 picture in a 1000x600 area is 600 * 640 / 480 = 800 wide, which in
            // a 1400 wide window is written as 0.571.
            const double shown = std::min(area->width(), area->height() * picture.width() /
                                                             double(picture.height()));
            measurements_ << QStringLiteral("landscape-live-width-fraction %1 of-window")
                                 .arg(shown / window_.width(), 0, 'f', 3);
            return true;
        });
    screenshot("landscape.png");
    // The dual face asked for in a tall window: its portrait set.
    add(
        "the dual face's portrait set",
        [this, portraitSize] {
            camera_.setFace(CameraViewController::DualFace);
            window_.resize(*portraitSize);
        },
        [this, portraitSize] {
            // The size must match exactly, so a window system that settles on another size lets
            // this step run into its time limit.
            return window_.size() == *portraitSize && liveArea("dualCameraScreen");
        });
    pause(1500ms);
    screenshot("dual-portrait.png");
    add(
        "the portrait face again",
        [this] { camera_.setFace(CameraViewController::ShapeFace); },
        [this] { return liveArea("portraitCameraScreen") != nullptr; });
}

namespace {

// The first item named `name` at or below `item`, among the items drawn.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    // Searches depth first through the visual children, not the QObject children, so an item comes
    // before its descendants and an earlier sibling's whole subtree before the next sibling.
    // Hidden items are found as well; liveArea() checks visibility itself.
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// Looks for "liveArea" inside the named face and not from the window's root, so that another
// face's item of the same name is not returned.
QQuickItem *Tour::liveArea(const char *face) const
{
    QQuickItem *screen = findItem(window_.contentItem(), QLatin1String(face));
    return screen && screen->isVisible() ? findItem(screen, QStringLiteral("liveArea")) : nullptr;
}

// A screen still sliding in or out counts as absent, so no step acts on it halfway. The pointer is
// good for the moment: callers ask again in every action and check and must not keep it for a
// later step.
template <typename T> T *Tour::settledTop() const
{
    const NavigationController *navigation = camera_.navigationController();
    if (!navigation || navigation->isTransitioning())
        return nullptr;
    return qobject_cast<T *>(navigation->topScreen());
}

// The action may find nothing to act on and simply return. The expected screen then never arrives,
// and the time limit reports the step by its name.
template <typename T> void Tour::reach(QString what, std::function<void()> act)
{
    add(std::move(what), std::move(act), [this] { return settledTop<T>() != nullptr; });
}

// Each step fetches its screen again and skips its action when the screen is not there; the step's
// check is what notices. Two steps have a check that always holds, closing the share sheet and
// cropping the corner, so a skipped action passes unnoticed there.
void Tour::browse()
{
    // The gallery button opens the newest item, with the gallery below it.
    reach<PreviewViewController>("the preview from the gallery button",
                                 [this] { camera_.photoBrowserAction(); });
    reach<GalleryViewController>("the gallery below the preview", [this] {
        if (auto *preview = settledTop<PreviewViewController>())
            preview->backAction();
    });
    // The steps capture this lambda by copy, since they run after browse() has returned.
    const auto tileCentre = [](GalleryViewController &gallery, int row) {
        return gallery.collectionView()->frameForItem(row).center();
    };
    add(
        "the gallery's tiles to load", [] {},
        [this] {
            GalleryViewController *gallery = settledTop<GalleryViewController>();
            if (!gallery || gallery->isListing())
                return false;
            // Rows without a cell at the moment are passed over, as their tiles would not be in
            // the screenshot; an empty gallery passes too. The listing must be over first, or the
            // count would not be final.
            for (int row = 0; row < gallery->collectionView()->count(); ++row) {
                GalleryCell *cell = gallery->visibleCell(row);
                if (cell && cell->loadingView()->isAnimating())
                    return false;
            }
            return true;
        });
    pause(300ms);
    screenshot("gallery.png");
    add(
        "two tiles checked by long presses",
        [this, tileCentre] {
            if (GalleryViewController *gallery = settledTop<GalleryViewController>()) {
                gallery->handleLongPress(tileCentre(*gallery, 0));
                gallery->handleLongPress(tileCentre(*gallery, 2));
            }
        },
        [this] {
            GalleryViewController *gallery = settledTop<GalleryViewController>();
            return gallery && gallery->checkedCount() == 2;
        });
    pause(300ms);
    screenshot("gallery-selecting.png");
    // Selection has to be over before the walk goes on, because the next step taps a tile to open
    // it and not to check it.
    add(
        "the tiles unchecked",
        [this, tileCentre] {
            if (GalleryViewController *gallery = settledTop<GalleryViewController>()) {
                gallery->handleTap(tileCentre(*gallery, 0));
                gallery->handleTap(tileCentre(*gallery, 2));
            }
        },
        [this] {
            GalleryViewController *gallery = settledTop<GalleryViewController>();
            return gallery && !gallery->isSelecting();
        });
    // A photograph full screen: the newest one.
    reach<PreviewViewController>("a photograph in the preview", [this, tileCentre] {
        GalleryViewController *gallery = settledTop<GalleryViewController>();
        if (!gallery)
            return;
        // The position in the item list is also the tile's row: with a video first and a
        // photograph second, the search stops at 1 and tile 1 is tapped. Without a photograph
        // nothing is tapped and the step times out.
        const auto &items = gallery->galleryItems();
        const auto photo = std::ranges::find(items, GalleryItemType::image, &GalleryItem::type);
        if (photo != items.end())
            gallery->handleTap(tileCentre(*gallery, int(photo - items.begin())));
    });
    add(
        "the photograph's page to load", [] {},
        [this] {
            PreviewViewController *preview = settledTop<PreviewViewController>();
            return preview && preview->previewItems()[std::size_t(preview->currentIndex())]->hasImage();
        });
    pause(300ms);
    screenshot("preview.png");
    add(
        "the share sheet",
        [this] {
            if (PreviewViewController *preview = settledTop<PreviewViewController>())
                preview->shareAction();
        },
        [this] {
            PreviewViewController *preview = settledTop<PreviewViewController>();
            return preview && preview->shareSheet()->isPresented();
        });
    pause(500ms);
    screenshot("share.png");
    // Nothing waits for the sheet to go, so the pause after this step is what gives it time to
    // leave before the editor is opened.
    add(
        "the share sheet closed",
        [this] {
            if (PreviewViewController *preview = settledTop<PreviewViewController>())
                preview->shareSheet()->dismiss();
        },
        [] { return true; });
    pause(300ms);
    // The photograph in the editor: more colour, then kept as a new photograph.
    reach<EditViewController>("the editor", [this] {
        if (PreviewViewController *preview = settledTop<PreviewViewController>())
            preview->editAction();
    });
    add(
        "the editor's picture with more colour",
        [this] {
            if (EditViewController *editor = settledTop<EditViewController>()) {
                // The button is chosen before the slider moves, so that the value belongs to the
                // saturation filter; the buttons are indexed by filter type.
                editor->filterAction(editor->buttons()[int(FilterType::Saturation)]);
                editor->filterSlider()->setValue(1.8);
                editor->filterSliderValueChanged(editor->filterSlider());
            }
        },
        [this] {
            // The view's first frame does not pass; at least a second one must have arrived.
            EditViewController *editor = settledTop<EditViewController>();
            return editor && editor->renderView2() && editor->renderView2()->framesReceived() > 1;
        });
    pause(500ms);
    screenshot("editor.png");
    add(
        "the crop screen",
        [this] {
            if (EditViewController *editor = settledTop<EditViewController>())
                editor->cropAction();
        },
        [this] {
            EditViewController *editor = settledTop<EditViewController>();
            return editor && editor->cropViewController();
        });
    add(
        "a corner cropped away",
        [this] {
            EditViewController *editor = settledTop<EditViewController>();
            if (!editor || !editor->cropViewController())
                return;
            // The crop controller belongs to this stage of the editor and is gone once the crop is
            // done, so the reference must not leave this action.
            CropViewController &crop = *editor->cropViewController();
            const QSize size = crop.pictureSize();
            // The shift is a share of the picture's own size: for 4000x3000 the left edge moves in
            // by 600 and the top edge down by 600.
            crop.moveEdgesBy(Qt::LeftEdge | Qt::TopEdge,
                             QPointF(size.width() * 0.15, size.height() * 0.2));
        },
        [] { return true; });
    pause(700ms);
    screenshot("crop.png");
    add(
        "the crop done",
        [this] {
            EditViewController *editor = settledTop<EditViewController>();
            if (editor && editor->cropViewController())
                editor->cropViewController()->done();
        },
        [this] {
            EditViewController *editor = settledTop<EditViewController>();
            return editor && !editor->cropViewController();
        });
    pause(500ms);
    // The preview has to be on top and settled again before the video step below, which looks for
    // it there.
    reach<PreviewViewController>("the preview on the edited photograph", [this] {
        if (EditViewController *editor = settledTop<EditViewController>())
            editor->saveAction();
    });
    pause(500ms);
    // A video played: page to the newest one and press its play control.
    add(
        "a video playing",
        [this] {
            PreviewViewController *preview = settledTop<PreviewViewController>();
            if (!preview)
                return;
            const auto &items = preview->galleryItems();
            const auto video = std::ranges::find(items, GalleryItemType::video, &GalleryItem::type);
            if (video == items.end())
                return;
            // Paging is done by reporting the scroll's end at the page's offset, page width times
            // index: item 2 in a 450 wide preview lies at x = 900. The same index then picks the
            // preview item to play.
            const int index = int(video - items.begin());
            preview->scrollView()->scrollDidEnd(QPointF(preview->viewSize().width() * index, 0));
            preview->previewItems()[std::size_t(index)]->playAction();
        },
        [this] {
            PreviewViewController *preview = settledTop<PreviewViewController>();
            return preview && preview->player()->isPlaying();
        });
    pause(1500ms);
    screenshot("player.png");
    add(
        "the player closed",
        [this] {
            // Set before close(), so that time the closing itself holds the event loop is counted
            // as well.
            leavingPlayer_ = true;
            if (PreviewViewController *preview = settledTop<PreviewViewController>())
                preview->player()->close();
        },
        [this] {
            PreviewViewController *preview = settledTop<PreviewViewController>();
            return preview && !preview->player()->isPresented();
        });
    // Back to the camera, through the gallery.
    reach<GalleryViewController>("the gallery again", [this] {
        if (auto *preview = settledTop<PreviewViewController>())
            preview->backAction();
    });
    reach<CameraViewController>("the camera screen again", [this] {
        if (auto *gallery = settledTop<GalleryViewController>())
            gallery->backAction();
    });
    // The settings through the camera screen's gear; the grid turned on there, and back to the
    // live picture cut in thirds.
    reach<SettingsViewController>("the settings", [this] { camera_.settingsAction(); });
    pause(500ms);
    screenshot("settings.png");
    reach<CameraViewController>("the camera screen after the settings", [this] {
        if (auto *settings = settledTop<SettingsViewController>()) {
            // Pressed just when the grid is off, so that a grid already turned on stays on for the
            // screenshot.
            if (!settings->gridButton()->isSelected())
                settings->gridAction(settings->gridButton());
            settings->backAction();
        }
    });
    pause(1000ms);
    screenshot("grid.png");
}

// Call this before the first question can come up: a dialog already showing is not noticed until
// the presenter's current one changes. The presenter is watched through a QPointer, so it may go
// away before the tour does.
void Tour::answerDialogs(DialogPresenter &dialogs)
{
    dialogs_ = &dialogs;
    connect(&dialogs, &DialogPresenter::currentChanged, this, &Tour::dialogShown);
}

void Tour::dialogShown()
{
    // The signal also comes when the last dialog has closed, and then there is nothing to answer.
    if (!dialogs_ || !dialogs_->isShown())
        return;
    // Checked again after the wait, as the dialog or its presenter may have gone meanwhile. With
    // `this` as the context, the timer does nothing once the tour is destroyed.
    QTimer::singleShot(kReadingTime, this, [this] {
        if (!dialogs_ || !dialogs_->isShown())
            return;
        if (!questionShot_) {
            questionShot_ = true;
            window_.grabWindow().save(QDir(directory_).filePath("question.png"));
            // Marks the grab so that heartbeat() leaves this hold-up out of the figure for stalls
            // outside grabs.
            grabbed_ = true;
        }
        // The button pressed is the last one: of two buttons, index 1.
        dialogs_->answer(int(dialogs_->buttons().size()) - 1);
    });
}

// The member pointers let one sequence serve each rendering: `rendering` fetches the button and
// `choose` is called with it. The button being selected says nothing about the picture yet, hence
// the settling time before the grab.
void Tour::photograph(CameraMode mode, Outlet rendering, Action choose, const QString &name,
                      QString what)
{
    swipeTo(int(mode));
    add(
        "the rendering of " + name,
        [this, rendering, choose] { (camera_.*choose)((camera_.*rendering)()); },
        [this, rendering] { return (camera_.*rendering)()->isSelected(); });
    pause(kSettleTime);
    screenshot(name + ".png");
    keep(std::move(what), [this] { camera_.capturePhotoAction(camera_.capturePhotoButton()); });
}

// The shutter's selected state stands for a running recording, and the same `press` starts and
// stops it. `name` serves twice: "video" gives both video.png and the video-live-pictures line.
void Tour::record(CameraMode mode, Outlet shutter, Action press, const QString &name,
                  QString what)
{
    swipeTo(int(mode));
    pause(kSettleTime);
    add(
        what + " to start", [this, shutter, press] { (camera_.*press)((camera_.*shutter)()); },
        [this, shutter] { return (camera_.*shutter)()->isSelected(); });
    measure(name, kCaptureTime);
    screenshot(name + ".png");
    keep(std::move(what), [this, shutter, press] { (camera_.*press)((camera_.*shutter)()); });
}

// Connect to finished() before calling this, since a folder that cannot be made reports the
// failure before start() returns. The clock is copied and keeps its original starting point.
void Tour::start(const QElapsedTimer &processClock)
{
    processClock_ = processClock;
    if (!QDir().mkpath(directory_)) {
        fail(QStringLiteral("cannot make the folder %1").arg(directory_));
        return;
    }
    // Must run before the heartbeat timer does, because the first beat already measures its gap
    // from here.
    sinceHeartbeat_.start();
    heartbeat_.start();
    begin(0);
    poller_.start();
}

// To be called before start(): poll() and begin() run functions held inside steps_, and an append
// during the walk could move the vector's storage under them.
void Tour::add(QString what, std::function<void()> act, std::function<bool()> done,
               std::chrono::milliseconds timeout)
{
    steps_.push_back(Step{std::move(what), std::move(act), std::move(done), timeout});
}

// The extra second is not a tight limit. poll() asks the check before it looks at the time, so a
// pause of 300 ms passes even when the event loop is held up far beyond 1300 ms.
void Tour::pause(std::chrono::milliseconds time)
{
    add(
        "a pause", [] {}, [this, time] { return sinceStep_.elapsed() >= time.count(); },
        time + 1s);
}

// The grab is made in the check and not in the action, so it waits for the next poll and the event
// loop gets a turn after the previous step. The check holds at its first call, or fails the tour.
void Tour::screenshot(const QString &name)
{
    add(
        "the screenshot " + name, [] {},
        [this, name] {
            const QString path = QDir(directory_).filePath(name);
            const QImage grab = window_.grabWindow();
            // The grab's own hold of the event loop is not the app's.
            grabbed_ = true;
            if (grab.isNull() || !grab.save(path)) {
                fail(QStringLiteral("cannot write the screenshot %1").arg(path));
                return false;
            }
            return true;
        });
}

// Selecting a mode is not enough, as old pictures stay on view. The counts are taken as the step
// begins and the engine of the new mode must go beyond its own: from serial 57, a picture with
// serial 58 or later is needed.
void Tour::swipeTo(int mode)
{
    auto enginePictures = std::make_shared<quint64>(0);
    auto nightPictures = std::make_shared<std::int64_t>(0);
    add(
        QStringLiteral("the mode %1 with its live picture").arg(mode),
        [this, mode, enginePictures, nightPictures] {
            *enginePictures = camera_.captureImageView()->imageSerial();
            *nightPictures = camera_.cameraView()->framesReceived();
            // Set before the mode changes so that the work done inside selectMode() falls under
            // it, and cleared once the mode is reached and the overlay gone, though the step may
            // still wait for a picture.
            switching_ = true;
            camera_.selectMode(mode);
        },
        [this, mode, enginePictures, nightPictures] {
            if (int(camera_.cameraMode()) != mode || !camera_.prepareCameraView()->isHidden())
                return false;
            switching_ = false;
            // A fresh picture from the engine that now has the camera.
            return isExposureMode(CameraMode(mode))
                       ? camera_.captureImageView()->imageSerial() > *enginePictures
                       : camera_.cameraView()->framesReceived() > *nightPictures;
        });
}

// Counts from a snapshot taken as the step begins, held in a shared struct that the action fills
// and the check reads. Exposure modes are counted by the engine's picture serial, the others by
// the frames reaching the video sink.
void Tour::measure(QString name, std::chrono::milliseconds time)
{
    struct Start {
        qint64 windowFrames = 0;
        qint64 sinkFrames = 0;
        quint64 enginePictures = 0;
        QMetaObject::Connection sink;
    };
    auto start = std::make_shared<Start>();
    add(
        "a capture of " + name,
        [this, start] {
            start->windowFrames = windowFrames_;
            start->enginePictures = camera_.captureImageView()->imageSerial();
            if (QVideoSink *sink = camera_.cameraView()->videoSink())
                start->sink = connect(sink, &QVideoSink::videoFrameChanged, this,
                                      [this] { ++sinkFrames_; });
            start->sinkFrames = sinkFrames_;
        },
        [this, start, name, time] {
            const qint64 elapsed = sinceStep_.elapsed();
            if (elapsed < time.count())
                return false;
            // Without a sink this connection was never made, and disconnecting an empty one does
            // nothing.
            disconnect(start->sink);
            // The rate uses the time that really passed, since polling overshoots the nominal one:
            // 90 pictures in 3.02 s are written as 29.8 and not 30.0.
            const double seconds = elapsed / 1000.0;
            const double pictures =
                isExposureMode(camera_.cameraMode())
                    ? double(camera_.captureImageView()->imageSerial() - start->enginePictures)
                    : double(sinkFrames_ - start->sinkFrames);
            measurements_ << QStringLiteral("%1-live-pictures %2 per-s")
                                 .arg(name)
                                 .arg(pictures / seconds, 0, 'f', 1)
                          << QStringLiteral("%1-window-frames %2 per-s")
                                 .arg(name)
                                 .arg((windowFrames_ - start->windowFrames) / seconds, 0, 'f', 1);
            return true;
        },
        time + 1s);
}

// Each gap includes the timer's own 2 ms interval, so a free event loop still shows a small
// figure. A 180 ms window grab raises the overall maximum to 180 but not the ungrabbed one;
// exchanging the flag excuses that one beat, and the next counts again.
void Tour::heartbeat()
{
    const qint64 gap = sinceHeartbeat_.restart();
    longestStallMs_ = std::max(longestStallMs_, gap);
    if (!std::exchange(grabbed_, false))
        longestUngrabbedStallMs_ = std::max(longestUngrabbedStallMs_, gap);
    if (switching_)
        longestSwitchStallMs_ = std::max(longestSwitchStallMs_, gap);
    if (leavingPlayer_)
        longestLeavingPlayerStallMs_ = std::max(longestLeavingPlayerStallMs_, gap);
}

void Tour::keep(QString what, std::function<void()> act)
{
    add(
        std::move(what),
        [this, act = std::move(act)] {
            // Read before the action runs, so that an item kept at once, inside act(), is counted
            // too: with 2 items before, the step is done at 3. One member is enough because steps
            // run one at a time.
            keptBefore_ = std::size_t(kept_.size());
            act();
        },
        [this] { return std::size_t(kept_.size()) > keptBefore_; },
        30s);
}

// The step's clock starts before its action, so time the action spends counts against the limit.
// An index past the last step means that the walk is complete.
void Tour::begin(std::size_t index)
{
    current_ = index;
    if (current_ >= steps_.size()) {
        succeed();
        return;
    }
    sinceStep_.start();
    steps_[current_].act();
}

void Tour::poll()
{
    if (current_ >= steps_.size() || !error_.isEmpty())
        return;
    const Step &step = steps_[current_];
    // The check comes before the time limit, so a step that has happened passes even when it is
    // noticed late. The next action then runs in this same call, right after the check that
    // allowed it.
    if (step.done()) {
        begin(current_ + 1);
        return;
    }
    // Without this, a check that called fail() could go on to the time limit below, overwrite the
    // reason and emit finished() a second time.
    if (!error_.isEmpty())
        return; // the check itself failed
    if (sinceStep_.elapsed() > step.timeout.count())
        fail(QStringLiteral("%1 did not happen within %2 s")
                 .arg(step.what)
                 .arg(step.timeout.count() / 1000.0));
}

void Tour::fail(const QString &why)
{
    error_ = why;
    poller_.stop();
    heartbeat_.stop();
    emit finished(false);
}

// The stall figures are added first, since the loop below writes a copy of the measurements. A
// file that cannot be opened turns the walk into a failed one, and returning there keeps
// finished() to a single emission.
void Tour::succeed()
{
    poller_.stop();
    heartbeat_.stop();
    measurements_
        << QStringLiteral("mode-switch-longest-stall %1 ms").arg(longestSwitchStallMs_)
        << QStringLiteral("leaving-player-longest-stall %1 ms").arg(longestLeavingPlayerStallMs_)
        << QStringLiteral("tour-longest-stall %1 ms").arg(longestStallMs_)
        << QStringLiteral("tour-longest-stall-outside-grabs %1 ms").arg(longestUngrabbedStallMs_)
        << QStringLiteral("window-system %1").arg(QGuiApplication::platformName());
    for (const auto &[name, lines] :
         {std::pair{QStringLiteral("kept.txt"), kept_},
          std::pair{QStringLiteral("tour-stats.txt"), measurements_}}) {
        const QString path = QDir(directory_).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
            return;
        }
        // Declared after the file and so destroyed before it, which flushes the text while the
        // file is still open.
        QTextStream out(&file);
        for (const QString &line : lines)
            out << line << '\n';
    }
    emit finished(true);
}
