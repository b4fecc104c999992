#include "camera_screen/camera_view_controller.h"

#include <QDebug>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camera_screen/camera_hand_over.h"
#include "camera_screen/capture_keeper.h"
#include "camera_screen/sliders_view.h"
#include "capture/camera_choice.h"
#include "engine/nocterra_controller.h"
#include "engine/nocterra_controller_adapter.h"
#include "engine/video_camera.h"
#include "filters/exposure_filter.h"
#include "filters/render_view.h"
#include "filters/saturation_filter.h"
#include "filters/transform_filter.h"
#include "filters/still_camera.h"
#include "media/file_controller.h"
#include "media/utiles.h"
#include "nightcam/camera_controller.h"
#include "nightcam/nv_mode.h"
#include "platform/alert_presenter.h"
#include "platform/device.h"
#include "platform/dispatch.h"
#include "platform/image_view.h"
#include "platform/qt_scheduler.h"
#include "settings/app_settings.h"
#include "settings/settings_view_controller.h"
#include "settings/shutter_sound.h"
#include "ui/application_delegate.h"
#include "ui/button.h"
#include "ui/navigation_controller.h"
#include "ui/screen_entries.h"
#include "ui/shared_values.h"
#include "ui/label.h"
#include "ui/layout_constraint.h"
#include "ui/view.h"
#include "mediaio/image_file.h"

namespace {

QList<Button *> durationButtons(std::initializer_list<int> seconds, QObject *parent)
{
    QList<Button *> buttons;
    for (int s : seconds)
        buttons << new Button(s, CameraViewController::tr("%1s").arg(s), parent);
    return buttons;
}

QString shortDuration(double seconds)
{
    return QString::fromStdString(Utiles::formatShortDuration(seconds));
}

QString longDuration(double seconds)
{
    return QString::fromStdString(Utiles::formatLongDuration(seconds));
}

const QString kStoppedDuration = QStringLiteral("00:00:00");

// How often the screen looks whether its camera still delivers.
constexpr Scheduler::Clock kCameraWatchInterval = std::chrono::seconds(1);

} // namespace

using namespace camera_screen;

// The enumerations QML reads mirror the core's.
static_assert(int(CameraPanel::none) == CameraViewController::NoPanel &&
              int(CameraPanel::presets) == CameraViewController::Presets &&
              int(CameraPanel::selfTimer) == CameraViewController::SelfTimer &&
              int(CameraPanel::exposureTime) == CameraViewController::ExposureTime);
static_assert(int(CaptureKind::idle) == CameraViewController::Idle &&
              int(CaptureKind::countdown) == CameraViewController::Countdown &&
              int(CaptureKind::exposing) == CameraViewController::Exposing &&
              int(CaptureKind::recording) == CameraViewController::Recording &&
              int(CaptureKind::finishing) == CameraViewController::Finishing);

CameraViewController::CameraViewController(QObject *parent)
    : CameraViewController(Collaborators{}, parent)
{
}

CameraViewController::CameraViewController(Collaborators collaborators, QObject *parent)
    : Screen(QString(), parent),
      scheduler_(collaborators.scheduler ? *collaborators.scheduler : QtScheduler::shared()),
      device_(collaborators.device ? *collaborators.device : Device::current()),
      cameraController_(collaborators.cameraController ? collaborators.cameraController
                                                       : &CameraController::shared()),
      fileController_(collaborators.fileController ? *collaborators.fileController
                                                   : FileController::shared()),
      handOver_(*cameraController_, std::move(collaborators.makeEngineCameraSource)),
      cameraChoice_(collaborators.cameraChoice),
      hasTorch_(collaborators.hasTorch ? std::move(collaborators.hasTorch)
                                       : [this] { return cameraController_->hasTorch(); }),
      settings_(collaborators.settings ? *collaborators.settings : AppSettings::shared()),
      cameraView_(new RenderView(this)), captureImageView_(new ImageView(this)),
      cameraViewTopConstraint_(new LayoutConstraint(0.0, true, this)),
      tapMessageImgView_(new View(this)), prepareCameraView_(new View(this)),
      prepareCameraSubView_(new View(this)), howToUseView_(new View(this)),
      cameraErrorLabel_(new Label(this)), noCameraLabel_(new Label(this)),
      noCameraDetailLabel_(new Label(this)),
      cameraTypeView_(new View(this)),
      videoButton_(new Button(int(CameraMode::video), tr("VIDEO"), this)),
      photoButton_(new Button(int(CameraMode::photo), tr("PHOTO"), this)),
      squareButton_(new Button(int(CameraMode::square), tr("SQUARE"), this)),
      expPhotoButton_(new Button(int(CameraMode::longExp), tr("LONG EXP"), this)),
      expVideoButton_(new Button(int(CameraMode::expVideo), tr("EXP VIDEO"), this)),
      nightStackButton_(new Button(int(CameraMode::night), tr("NIGHT"), this)),
      cameraTypeViewLeadingConstraint_(new LayoutConstraint(0.0, true, this)),
      flashView_(new View(this)), flashButton_(new Button(this)), flashImgView_(new View(this)),
      nightModeView_(new View(this)), nightModeButton_(new Button(this)),
      nightModeStack_(new View(this)), timerView_(new View(this)), timerButton_(new Button(this)),
      timerLabel_(new Label(this)), expTImerView_(new View(this)),
      expTimerButton_(new Button(this)), expTimerStack_(new View(this)),
      timerOffView_(new View(this)), timerOffImgView_(new View(this)), infoView_(new View(this)),
      infoButton_(new Button(this)), settingsButton_(new Button(this)),
      rotateCameraButton_(new Button(this)),
      colorView_(new View(this)), colorButton_(new Button(this)), greenView_(new View(this)),
      greenButton_(new Button(this)), expVideoView_(new View(this)),
      navBottomView_(new View(this)), nightModeStackView_(new View(this)),
      timerStackView_(new View(this)), expTimerScrollView_(new View(this)),
      nightModeButtons_{new Button(0, tr("NORMAL"), this),
                        new Button(1, tr("HIGH"), this),
                        new Button(2, tr("MAX"), this)},
      timerDurButtons_(durationButtons({3, 5, 10}, this)),
      expTimerButtons_(durationButtons({3, 5, 10, 15, 30, 60}, this)),
      expTimerStackWidthConstraint_(new LayoutConstraint(78.0, true, this)),
      capturePhotoButton_(new Button(this)), captureVideoButton_(new Button(this)),
      captureExpPhotoButton_(new Button(this)), captureExpVideoButton_(new Button(this)),
      expPhotoCaptureView_(new View(this)),
      expPhotoShowConstraint_(new LayoutConstraint(0.0, false, this)),
      expPhotoShowConstraint2_(new LayoutConstraint(0.0, false, this)),
      expPhotoHideConstraint_(new LayoutConstraint(0.0, true, this)),
      expPhotoHideConstraint2_(new LayoutConstraint(0.0, true, this)),
      photoTimerLabel_(new Label(this)), expTimerLabel_(new Label(this)),
      videoDurationLabel_(new Label(this)), expVideoDurationLabel_(new Label(this)),
      videoDurView_(new View(this)), expVideoDurView_(new View(this)),
      previewImgView_(new ImageView(this)), slidersView_(new SlidersView(QRectF(), this)),
      keeper_(new CaptureKeeper(fileController_, *previewImgView_, this)),
      captureTicker_(scheduler_)
{
    connect(keeper_, &CaptureKeeper::kept, this, &CameraViewController::mediaKept);
    // The gallery button opens the item kept last.
    connect(keeper_, &CaptureKeeper::kept, this,
            [this](const QString &path) { newestItem_ = path.toStdString(); });
    connect(keeper_, &CaptureKeeper::notKept, this, [] {
        AlertPresenter::current().present(
            {"",
             tr("What you just took could not be kept. Check that the disk has free space and "
                "that Nocterra's folder can be written.")
                 .toStdString(),
             {tr("OK").toStdString()},
             ""});
    });
    // Hidden until their moment; the rest is shown.
    for (View *view : {prepareCameraView_, howToUseView_, static_cast<View *>(cameraErrorLabel_),
                       timerOffImgView_})
        view->setHidden(true);
    colorButton_->setSelected(true);
    // The gallery button is square: its picture fills it, cut at the edges, never squashed.
    previewImgView_->setContentMode(ImageView::ContentMode::AspectFill);
    previewImgView_->setClipsToBounds(true);
    videoDurationLabel_->setText(kStoppedDuration);
    expVideoDurationLabel_->setText(kStoppedDuration);
    slidersView_->setDelegate(this);
    updateModeButtons();
    updateModeControls();
    showState();
    if (cameraChoice_)
        connect(cameraChoice_, &CameraChoice::changed, this,
                &CameraViewController::cameraChoiceChanged);
    hadCamera_ = hasCamera();
    filmedSource_ = chosenSource();
    if (collaborators.shutterSound)
        connect(this, &CameraViewController::captureTaken, collaborators.shutterSound,
                &ShutterSound::play);
    connect(&settings_, &AppSettings::gridOverlayChanged, this,
            &CameraViewController::gridShownChanged);
    // The captions under the preset and duration buttons follow their choices.
    for (const QList<Button *> *buttons :
         {&nightModeButtons_, &timerDurButtons_, &expTimerButtons_}) {
        for (Button *button : *buttons)
            connect(button, &Button::selectedChanged, this,
                    &CameraViewController::captionsChanged);
    }
}

CameraViewController::~CameraViewController()
{
    for (Scheduler::TimerId id : ownTimers_)
        scheduler_.cancel(id);
    // The engines stop before the views they draw into go: the long-exposure engine with its
    // camera (the hand-over, a member, goes before the views, which are children), the shared
    // pipeline by releasing its camera when it draws into cameraView.
    if (cameraController_->renderView() == cameraView_)
        cameraController_->setVideoCamera(nullptr);
}

// --- timers ---

Scheduler::TimerId CameraViewController::after(Scheduler::Clock delay, std::function<void()> work)
{
    // The handler needs its own id, which is known only after schedule() returns, so both share it
    // through the pointer. The id leaves ownTimers_ before the work runs, which may itself start
    // new timers.
    auto id = std::make_shared<Scheduler::TimerId>(0);
    *id = scheduler_.schedule(delay, [this, id, work = std::move(work)] {
        ownTimers_.erase(*id);
        work();
    });
    ownTimers_.insert(*id);
    return *id;
}

// Runs until it is stopped with stopTimer() or the screen is destroyed. Callers must keep the id
// if they want to end it earlier.
Scheduler::TimerId CameraViewController::every(Scheduler::Clock interval,
                                               std::function<void()> work)
{
    const Scheduler::TimerId id = scheduler_.repeat(interval, std::move(work));
    ownTimers_.insert(id);
    return id;
}

// Cancels, forgets and empties in one go, so an optional that holds a value stands for a timer
// that can still fire. An empty one is left alone.
void CameraViewController::stopTimer(std::optional<Scheduler::TimerId> &timer)
{
    if (!timer)
        return;
    scheduler_.cancel(*timer);
    ownTimers_.erase(*timer);
    timer.reset();
}

// --- life cycle ---

void CameraViewController::viewDidLoad()
{
    // A first frame for the sliders; viewDidLayout() sets it again when the view's size changes.
    slidersView_->setFrame(slidersViewFrame_);
    // Not on the screen yet: the mode takes the camera at once, which starts the first live
    // picture 0.3 s sooner.
    moveModeSelector(/*animated=*/false);
    after(kHintTime, [this] { tapMessageImgView_->setHidden(true); });
}

void CameraViewController::viewWillAppear()
{
    connect(&device_, &Device::orientationDidChange, this, &CameraViewController::rotated,
            Qt::UniqueConnection);
    slidersView_->setHidden(true);
    shared_values::setCameraAppearing(true);
    if (ApplicationDelegate *delegate = ApplicationDelegate::current())
        delegate->setOrientation(dualShown_ ? ApplicationDelegate::kAll
                                            : ApplicationDelegate::kPortrait);
    loadPreviewImage();
    device_.requestOrientation(DeviceOrientation::portrait);
    filmChosenCamera();
}

void CameraViewController::loadPreviewImage()
{
    // Decoding a large photograph takes longer than a frame: the picture is read at the button's
    // size on the global queue, and shown unless the button has shown a newer one meanwhile.
    const quint64 shown = previewImgView_->imageSerial();
    const cv::Size size(kPreviewImagePixels, kPreviewImagePixels);
    // Runs on a pool thread, with a copy of the store (it keeps no state), which the screen may
    // not outlive.
    dispatch::global([self = QPointer<CameraViewController>(this), files = fileController_,
                      shown, size] {
        std::optional<std::string> newest;
        std::optional<Image> image = files.latestItemImage(size, &newest);
        dispatch::async([self, shown, image = std::move(image), newest = std::move(newest)] {
            if (!self || self->previewImgView_->imageSerial() != shown)
                return;
            // An emptied store leaves the gallery button blank.
            self->previewImgView_->setImage(image.value_or(Image()));
            self->newestItem_ = std::move(newest);
        });
    });
}

void CameraViewController::viewDidAppear()
{
    shared_values::setCameraAppearing(false);
    const DeviceOrientation last = shared_values::lastDeviceOrientation();
    device_.requestOrientation(last == DeviceOrientation::landscapeLeft ||
                                       last == DeviceOrientation::landscapeRight
                                   ? last
                                   : DeviceOrientation::portrait);
    updateOrientation();
    slidersView_->setHidden(false);
}

void CameraViewController::viewDidLayout()
{
    // Both the strip and the sliders' frame are computed from viewSize(), so they have to follow
    // each layout.
    layoutModeStrip();
    updateSlidersViewFrame();
    slidersView_->setFrame(slidersViewFrame_);
}

// --- mode switching ---

void CameraViewController::didSwipeWithGesture(int direction)
{
    if (direction != kSwipeLeft && direction != kSwipeRight)
        return;
    // A countdown, an exposure or a recording keeps its mode's engine and chain on the camera.
    if (!camera_screen::canChangeMode(state_))
        return;
    const CameraMode from = state_.mode;
    fromMode_ = from;
    const std::optional<CameraMode> next = neighbour(from, direction == kSwipeLeft ? 1 : -1);
    if (!next)
        return;
    const CameraMode to = *next;
    setState(changeMode(state_, to));
    emit cameraModeChanged();
    moveModeSelector();
    // The camera passes from one engine to the other.
    if (isExposureMode(from) != isExposureMode(to))
        prepareCameraView_->setHidden(false);
}

void CameraViewController::selectMode(int mode)
{
    if (mode < int(kFirstCameraMode) || mode > int(kLastCameraMode))
        return;
    while (int(state_.mode) != mode) {
        const CameraMode before = state_.mode;
        didSwipeWithGesture(mode > int(state_.mode) ? kSwipeLeft : kSwipeRight);
        if (state_.mode == before)
            return; // swipes are ignored now
    }
}

void CameraViewController::layoutModeStrip()
{
    const double buttonX = int(state_.mode) * kModeButtonWidth;
    cameraTypeViewLeadingConstraint_->setConstant(viewSize().width() * 0.5 - buttonX -
                                                  kModeButtonWidth * 0.5);
}

void CameraViewController::moveModeSelector(bool animated)
{
    layoutModeStrip();
    // The interface animates the strip meanwhile. Completions of earlier swipes that have not
    // run would find the same state: only the last one runs.
    stopTimer(modeChangeTimer_);
    // Without animation the engine is switched before this returns, so a slow camera start holds
    // up the caller.
    if (!animated) {
        modeChangeCompleted();
        return;
    }
    modeChangeTimer_ = after(kModeChangeDelay, [this] {
        // The timer has already fired. Emptying the optional keeps a later stopTimer() from
        // cancelling an id that is no longer in use.
        modeChangeTimer_.reset();
        modeChangeCompleted();
    });
}

void CameraViewController::modeChangeCompleted()
{
    updateModeButtons();
    updateModeControls();
    const CameraMode mode = state_.mode;
    // Swipes faster than the strip moves can skip longExp or square: the engine that belongs
    // to the mode takes the camera whatever mode was left.
    if (mode == CameraMode::longExp || (isExposureMode(mode) && !handOver_.engine()))
        setupExposureEngine();
    if (isFromSquareMode() || (isFromExpMode() && mode != CameraMode::expVideo))
        slidersView_->reset();
    if (!isExposureMode(mode) &&
        ((mode == CameraMode::square && isFromExpMode()) || handOver_.engine()))
        setupNightVisionCamera();
    if (isFromSquareMode() || (isFromPhotoMode() && mode != CameraMode::video)) {
        cameraViewTopConstraint_->setConstant(mode == CameraMode::square ? -50.0 : 0.0);
        applyRendering();
    }
    updateCameraControls(); // the torch is that of the camera the mode took
}

void CameraViewController::updateModeButtons()
{
    for (Button *button : {videoButton_, photoButton_, squareButton_, expPhotoButton_,
                           expVideoButton_, nightStackButton_})
        button->setSelected(button->tag() == int(state_.mode));
}

void CameraViewController::updateModeControls()
{
    const CameraMode mode = state_.mode;
    const bool night = !isExposureMode(mode);
    const bool still = mode == CameraMode::photo || mode == CameraMode::square;
    captureVideoButton_->setHidden(mode != CameraMode::video);
    capturePhotoButton_->setHidden(!still);
    captureExpPhotoButton_->setHidden(!isStillExposureMode(mode));
    captureExpVideoButton_->setHidden(mode != CameraMode::expVideo);
    videoDurView_->setHidden(mode != CameraMode::video);
    timerView_->setHidden(!still);
    expTImerView_->setHidden(!isStillExposureMode(mode));
    timerOffView_->setHidden(!isStillExposureMode(mode));
    expVideoDurView_->setHidden(mode != CameraMode::expVideo);
    expVideoView_->setHidden(mode != CameraMode::expVideo);
    nightModeView_->setHidden(!night);
    colorView_->setHidden(!night);
    greenView_->setHidden(!night);
    infoView_->setHidden(false);
    updateCameraControls();

    slidersView_->setZoomSliderHidden(!night);
    // The stack brightens itself to the scene: NIGHT has no threshold to set.
    slidersView_->ampSliderView()->setHidden(mode == CameraMode::night);
    slidersView_->setSliderName(night ? SlidersView::tr("AMP") : SlidersView::tr("THR"));
    slidersView_->setCameraMode(mode);
}

void CameraViewController::setupExposureEngine()
{
    if (!hasCamera())
        return;
    showPrepareCamera();
    bool made = false;
    NocterraControllerAdapter &adapter = handOver_.takeForLongExposure(*captureImageView_, &made);
    if (made) {
        connect(&adapter, &NocterraControllerAdapter::photoDelivered, this,
                &CameraViewController::exposurePhotoResult);
        connect(&adapter, &NocterraControllerAdapter::deepCopyDelivered, this,
                &CameraViewController::exposureDeepCopyResult);
        connect(&adapter, &NocterraControllerAdapter::videoDelivered, this,
                &CameraViewController::exposureVideoResult);
        connect(&adapter, &NocterraControllerAdapter::videoFailed, this,
                &CameraViewController::recordingFailed);
        connect(&adapter, &NocterraControllerAdapter::capturingChanged, this,
                &CameraViewController::engineStateChanged);
        connect(&adapter, &NocterraControllerAdapter::recordingVideoChanged, this,
                &CameraViewController::engineStateChanged);
        adapter.engine().setPreviewImageView(previewImgView_);
        // Photographs come out upright for the way the device is held now.
        adapter.setDeviceOrientation(int(shared_values::lastDeviceOrientation()));
    }
    startCamera();
}

void CameraViewController::applyExposureKind()
{
    NocterraController &engine = handOver_.engine()->engine();
    const bool night = state_.mode == CameraMode::night;
    engine.setExposureKind(night ? NocterraController::ExposureKind::stack
                                 : NocterraController::ExposureKind::trails);
    engine.setKeep16BitCopy(night && settings_.keep16BitNightCopy());
}

void CameraViewController::showPrepareCamera()
{
    setCameraViewHidden(true);
    captureImageView_->setHidden(false);
    prepareCameraView_->setHidden(false);
    after(kPrepareCameraTime, [this] { prepareCameraView_->setHidden(true); });
}

void CameraViewController::setupNightVisionCamera()
{
    if (!hasCamera())
        return;
    const bool square = state_.mode == CameraMode::square;
    cameraViewTopConstraint_->setConstant(square ? -50.0 : 0.0);
    setCameraViewHidden(false);
    captureImageView_->setHidden(true);
    if (handOver_.engine()) {
        cameraInitCalled_ = true;
        prepareCameraView_->setHidden(true);
    }
    const bool started = handOver_.takeForNightVision(*cameraView_, square);
    if (!started) {
        cameraFailed(cannotStartMessage());
        return;
    }
    colorButton_->setSelected(true);
    greenButton_->setSelected(false);
    pushSlidersToPipeline();
    setState(cameraTaken(state_, CameraHolder::nightVision));
    clearCameraFailure();
}

// --- control panels ---

void CameraViewController::nightModeAction(Button *)
{
    setState(togglePanel(state_, CameraPanel::presets));
}

void CameraViewController::timerAction(Button *)
{
    setState(togglePanel(state_, CameraPanel::selfTimer));
}

void CameraViewController::expTimerAction(Button *)
{
    setState(togglePanel(state_, CameraPanel::exposureTime));
}

void CameraViewController::infoAction(Button *) { howToUseView_->setHidden(false); }

void CameraViewController::hideInfoViewAction() { howToUseView_->setHidden(true); }

void CameraViewController::settingsAction()
{
    NavigationController *navigation = navigationController();
    if (!navigation || navigation->isTransitioning() || navigation->topScreen() != this ||
        !settingsButton_->isEnabled())
        return;
    if (Screen *settings = navigation->instantiate(SettingsViewController::kIdentifier))
        navigation->push(settings, /*animated=*/true);
}

namespace {

// The title of the selected button among `buttons`; empty when none is.
QString selectedTitle(const QList<Button *> &buttons)
{
    for (const Button *button : buttons) {
        if (button->isSelected())
            return button->title();
    }
    return {};
}

} // namespace

QString CameraViewController::presetCaption() const { return selectedTitle(nightModeButtons_); }

QString CameraViewController::timerCaption() const { return selectedTitle(timerDurButtons_); }

QString CameraViewController::exposureTimeCaption() const
{
    return selectedTitle(expTimerButtons_);
}

bool CameraViewController::gridShown() const { return settings_.gridOverlay(); }

void CameraViewController::nightModeTypeAction(Button *sender)
{
    // The tag is cast to NVMode below, so a missing sender or a tag outside normal to max is
    // ignored before the cast.
    if (!sender || sender->tag() < int(NVMode::normal) || sender->tag() > int(NVMode::max))
        return;
    for (Button *button : nightModeButtons_)
        button->setSelected(button->tag() == sender->tag());
    cameraController_->setNightVisionMode(NVMode(sender->tag()));
}

void CameraViewController::flashAction(Button *)
{
    cameraController_->toggleTorch();
    // The button shows the torch as it is: one that cannot be switched stays off.
    flashButton_->setSelected(cameraController_->isFlashOn());
}

void CameraViewController::colorModeAction(Button *) { chooseRendering(/*green=*/false); }

void CameraViewController::greenModeAction(Button *) { chooseRendering(/*green=*/true); }

void CameraViewController::chooseRendering(bool green)
{
    Button *pressed = green ? greenButton_ : colorButton_;
    Button *partner = green ? colorButton_ : greenButton_;
    partner->setSelected(false);
    if (pressed->isSelected())
        return;
    pressed->setSelected(true);
    slidersView_->setAmpValue(0.0);
    slidersView_->setZoomValue(1.0);
    slidersView_->setColorValue(1.0);
    applyRendering();
}

bool CameraViewController::applyRendering()
{
    const bool square = state_.mode == CameraMode::square;
    const bool applied = colorButton_->isSelected() ? cameraController_->applyColorFilters(square)
                                                    : cameraController_->applyGreenFilters(square);
    pushSlidersToPipeline();
    return applied;
}

void CameraViewController::pushSlidersToPipeline()
{
    // A new chain starts neutral; the sliders say what the user chose, and go on saying it.
    if (isExposureMode(state_.mode))
        return;
    if (ExposureFilter *filter = cameraController_->exposureFilter())
        filter->setExposure(slidersView_->ampSlider()->value());
    if (SaturationFilter *filter = cameraController_->saturationFilter())
        filter->setSaturation(slidersView_->colorSlider()->value());
    if (TransformFilter *filter = cameraController_->transformFilter()) {
        const double zoom = slidersView_->zoomSlider()->value();
        filter->setScale(zoom, zoom);
    }
}

void CameraViewController::rotateCameraAction(Button *)
{
    if (isExposureMode(state_.mode)) {
        if (handOver_.engine())
            handOver_.engine()->rotateCamera();
    } else {
        cameraController_->switchCamera();
    }
    // The camera now in use is the one the next start of the app begins with.
    if (cameraChoice_ && !cameraChoice_->usesDemoScene()) {
        const std::string inUse = cameraName().toStdString();
        const std::vector<CameraInfo> &cameras = cameraChoice_->cameras();
        if (std::any_of(cameras.begin(), cameras.end(),
                        [&](const CameraInfo &camera) { return camera.id == inUse; }))
            cameraChoice_->cameraInUse(inUse);
    }
}

// --- durations ---

void CameraViewController::timerDurAction(Button *sender)
{
    // At most one duration is selected, and pressing the selected one turns the timer off. With 3
    // selected, pressing 5 deselects 3 and sets timerSeconds_ to 5; pressing 5 again sets it to 0,
    // and the shutter then fires at once.
    if (!sender)
        return;
    for (Button *button : timerDurButtons_) {
        if (button->tag() != sender->tag()) {
            button->setSelected(false);
        } else if (button->isSelected()) {
            button->setSelected(false);
            timerSeconds_ = 0.0;
        } else {
            button->setSelected(true);
            timerSeconds_ = button->tag();
            photoTimerLabel_->setText(shortDuration(timerSeconds_));
        }
    }
}

void CameraViewController::expTimerDurAction(Button *sender)
{
    if (!sender)
        return;
    for (Button *button : expTimerButtons_) {
        if (button->tag() != sender->tag()) {
            button->setSelected(false);
            // Leaves the other buttons out of the last line of the loop, so that only the pressed
            // button decides whether timerOffImgView_ is shown.
            continue;
        }
        if (button->isSelected()) {
            button->setSelected(false);
            expTimerSeconds_ = 0.0;
        } else {
            button->setSelected(true);
            expTimerSeconds_ = button->tag();
            expTimerLabel_->setText(shortDuration(expTimerSeconds_));
        }
        timerOffImgView_->setHidden(!button->isSelected());
    }
}

void CameraViewController::timerOffAction(Button *)
{
    // The image is hidden when no duration is selected, so there is nothing to switch off.
    if (timerOffImgView_->isHidden())
        return;
    timerOffImgView_->setHidden(true);
    for (Button *button : expTimerButtons_)
        button->setSelected(false);
    expTimerSeconds_ = 0.0;
}

bool CameraViewController::chooseDuration(int number)
{
    const CameraModeTraits traits = camera_screen::traitsOf(state_.mode);
    if (!traits.selfTimer && !traits.exposureTime)
        return false;
    const QList<Button *> &buttons = traits.selfTimer ? timerDurButtons_ : expTimerButtons_;
    if (number < 0 || number > buttons.size())
        return false;
    if (number == 0) {
        if (!traits.selfTimer) {
            timerOffAction(nullptr);
            return true;
        }
        for (Button *button : buttons) {
            if (button->isSelected())
                timerDurAction(button); // pressing the picked one again clears it
        }
        return true;
    }
    Button *chosen = buttons[number - 1];
    if (chosen->isSelected())
        return true;
    if (traits.selfTimer)
        timerDurAction(chosen);
    else
        expTimerDurAction(chosen);
    return true;
}

void CameraViewController::clearChosenDurations()
{
    for (Button *button : timerDurButtons_)
        button->setSelected(false);
    timerSeconds_ = 0.0;
    timerOffAction(nullptr);
}

// --- captures ---

void CameraViewController::capturePhotoAction(Button *)
{
    // One photograph per countdown: presses while it runs are ignored.
    if (state_.capture.kind != CaptureKind::idle || !capturePhotoButton_->isEnabled())
        return;
    if (timerSeconds_ <= 0.0) {
        takePhoto();
        return;
    }
    startPhotoTimer();
}

void CameraViewController::startPhotoTimer()
{
    // Swipes wait for the photograph: it belongs to this mode's chain.
    setState(startCountdown(state_, int(timerSeconds_)));
    captureTicker_.start([this] {
        setState(tick(state_));
        if (state_.capture.seconds > 0)
            return;
        endCapture();
        takePhoto();
    });
}

void CameraViewController::takePhoto()
{
    if (!cameraController_->videoCamera())
        return;
    emit captureTaken(Still);
    // The completion runs on a worker thread; the photograph is kept from there and handed to
    // this screen on the main thread, if it is still there. No data changes nothing.
    cameraController_->capturePhoto(
        [keeper = QPointer<CaptureKeeper>(keeper_), files = keeper_->files(),
         order = keeper_->begin()](std::optional<std::vector<std::uint8_t>> jpeg,
                                   std::optional<std::string> error) {
            if (!jpeg) {
                qWarning().noquote() << "cannot take photograph: " +
                                            QString::fromStdString(error.value_or("no picture"));
                return;
            }
            CaptureKeeper::keep(keeper, files, order, CaptureKeeper::photo(std::move(*jpeg)));
        });
}

void CameraViewController::endCapture(bool finishing)
{
    captureTicker_.stop();
    setState(camera_screen::endCapture(state_, finishing));
}

void CameraViewController::captureVideoAction(Button *)
{
    if (!cameraController_->videoCamera() || !cameraController_->nightVisionCameraFilterGroup())
        return;
    // The last movie is still being finished into the file a new one would take.
    if (state_.capture.kind == CaptureKind::finishing)
        return;
    const bool recording = state_.capture.kind != CaptureKind::recording;
    if (recording && state_.capture.kind != CaptureKind::idle)
        return;
    if (recording) {
        setState(startRecording(state_));
        startVideoDurationTimer();
    } else {
        stopTimer(videoDurationTimer_);
        videoDurationLabel_->setText(kStoppedDuration);
        endCapture(/*finishing=*/true);
        emit captureTaken(RecordingEnded);
    }
    // The pipeline shows the finished movie's first frame on the gallery button. The movie is
    // copied into the store even when the screen has gone meanwhile; no new one starts until
    // the copy is done, as it would be recorded into the file being copied.
    const QPointer<CameraViewController> self(this);
    const auto done = [self] {
        if (self)
            self->setState(finished(self->state_));
    };
    cameraController_->toggleMovieRecording(
        {previewImgView_}, [self, keeper = QPointer<CaptureKeeper>(keeper_),
                            files = keeper_->files(),
                            done](const std::optional<std::string> &moviePath) {
            // A movie whose writing failed stopped by itself, with this start's completion.
            if (self && !self->cameraController_->movieProblem().empty())
                self->recordingFailed(
                    QString::fromStdString(self->cameraController_->movieProblem()));
            if (!moviePath) {
                done();
                return;
            }
            // The copy runs on a pool thread; order 0: the pipeline shows its first frame.
            CaptureKeeper::keep(keeper, files, /*order=*/0, CaptureKeeper::movie(*moviePath),
                                done);
        });
    if (recording && !cameraController_->isRecording()) {
        // The movie could not start (the log says why): the button is not left on.
        stopTimer(videoDurationTimer_);
        videoDurationLabel_->setText(kStoppedDuration);
        endCapture();
    } else if (recording) {
        emit captureTaken(RecordingStarted);
    }
}

void CameraViewController::startVideoDurationTimer()
{
    videoDurationLabel_->setText(kStoppedDuration);
    stopTimer(videoDurationTimer_);
    videoDurationTimer_ = every(std::chrono::seconds(1), [this] {
        videoDurationLabel_->setText(
            QString::fromStdString(cameraController_->recordingDuration()));
        // The state counts the seconds recorded too, for the announcement of the recording.
        setState(tick(state_));
    });
}

void CameraViewController::captureExpPhotoAction(Button *)
{
    if (!handOver_.engine())
        return;
    if (state_.capture.kind == CaptureKind::exposing) {
        // The exposure, timed or not, ends with this press and keeps what it gathered.
        endExposure();
        return;
    }
    if (state_.capture.kind != CaptureKind::idle)
        return;
    if (expTimerSeconds_ > 0.0) {
        startExpPhotoTimer();
        return;
    }
    tapMessageImgView_->setHidden(true);
    setState(startExposure(state_, 0));
    applyExposureKind();
    handOver_.engine()->startCapturing();
    // The shutter's ring shows how long the exposure has run.
    captureTicker_.start([this] { setState(tick(state_)); });
}

void CameraViewController::startExpPhotoTimer()
{
    tapMessageImgView_->setHidden(true);
    setState(startExposure(state_, int(expTimerSeconds_)));
    applyExposureKind();
    handOver_.engine()->startCapturing();
    captureTicker_.start([this] {
        setState(tick(state_));
        if (state_.capture.seconds == 0)
            endExposure();
    });
}

void CameraViewController::endExposure()
{
    endCapture();
    if (handOver_.engine())
        handOver_.engine()->stopCapturing();
    emit captureTaken(Still);
}

void CameraViewController::engineStateChanged()
{
    // The engine says what it does: an exposure or an exposure video it ended by itself (its
    // input ran out) is over here too.
    if (!handOver_.engine())
        return;
    const CaptureKind capture = state_.capture.kind;
    if (capture == CaptureKind::exposing && !handOver_.engine()->isCapturing()) {
        endCapture();
    } else if (capture == CaptureKind::recording && state_.mode == CameraMode::expVideo &&
               !handOver_.engine()->isRecordingVideo()) {
        endExposureVideo();
    }
}

void CameraViewController::endExposureVideo()
{
    endCapture();
    expVideoDurationLabel_->setText(kStoppedDuration);
    // A turn while it recorded applies from now on.
    handOver_.engine()->setDeviceOrientation(int(shared_values::lastDeviceOrientation()));
    emit captureTaken(RecordingEnded);
}

// Exactly one pair of constraints is active afterwards: the show pair while the capture view is
// visible, the hide pair otherwise.
void CameraViewController::showExpPhotoCapture(bool shown)
{
    expPhotoHideConstraint_->setActive(!shown);
    expPhotoHideConstraint2_->setActive(!shown);
    expPhotoShowConstraint_->setActive(shown);
    expPhotoShowConstraint2_->setActive(shown);
    expPhotoCaptureView_->setHidden(!shown);
}

void CameraViewController::captureExpPhotoDuringTimer(Button *)
{
    // The live view shows the exposure reduced to its size; the snapshot keeps it whole.
    NocterraControllerAdapter *const engine = handOver_.engine();
    const Image snapshot = engine ? engine->engine().exposurePicture() : Image();
    if (snapshot.isNull())
        return;
    emit captureTaken(Still);
    // Shown at once, as the live view shows it; a capture started earlier and kept later does
    // not cover it.
    const std::uint64_t order = keeper_->begin();
    const Image shown = captureImageView_->image();
    keeper_->showNow(order, shown.isNull() ? snapshot : shown);
    // The encoding and the keep run on a pool thread.
    keeper_->keep(order, [snapshot, facts = engine->engine().exposureFacts()](
                             FileController &files,
                             std::optional<Image> &) -> std::optional<std::string> {
        const std::optional<std::vector<std::uint8_t>> jpeg = jpegData(snapshot, 1.0, facts);
        if (!jpeg) {
            qWarning() << "cannot keep snapshot of the exposure: it cannot be encoded";
            return std::nullopt;
        }
        return files.savePhoto(*jpeg);
    });
}

void CameraViewController::captureExpVideoAction(Button *)
{
    if (!handOver_.engine())
        return;
    const bool recording = state_.capture.kind != CaptureKind::recording;
    if (recording && state_.capture.kind != CaptureKind::idle)
        return;
    // The last video is still being finished: a new one cannot start yet.
    if (recording && handOver_.engine()->isSaving())
        return;
    if (!recording) {
        handOver_.engine()->stopVideoCapturing();
        // The engine may have said at once that it stopped (engineStateChanged ended it then).
        if (state_.capture.kind == CaptureKind::recording)
            endExposureVideo();
        return;
    }
    // The engine may still be set for NIGHT's stack, which makes no videos.
    applyExposureKind();
    handOver_.engine()->startVideoCapturing();
    // A video whose file cannot be made (the engine has shown why) leaves nothing recording.
    if (!handOver_.engine()->isRecordingVideo())
        return;
    setState(startRecording(state_));
    emit captureTaken(RecordingStarted);
    expVideoDurationLabel_->setText(kStoppedDuration);
    captureTicker_.start([this] {
        setState(tick(state_));
        expVideoDurationLabel_->setText(longDuration(state_.capture.seconds));
    });
}

void CameraViewController::exposurePhotoResult(const QByteArray &jpeg, quint64 deepCopy)
{
    // A photograph that could not be made has no entry: its copy is removed when it comes.
    if (jpeg.isEmpty())
        return;
    const std::uint64_t order = keeper_->begin();
    CaptureKeeper::Keep keep =
        CaptureKeeper::photo(std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()));
    if (deepCopy == 0) {
        keeper_->keep(order, std::move(keep));
        return;
    }
    pendingDeepCopies_[deepCopy] = {};
    // Where the photograph went, written on the pool thread and read once the keep has handed
    // its result to the main thread.
    auto keptAt = std::make_shared<std::optional<std::string>>();
    keeper_->keep(
        order,
        // Runs on a pool thread.
        [keep = std::move(keep), keptAt](FileController &files, std::optional<Image> &picture) {
            *keptAt = keep(files, picture);
            return *keptAt;
        },
        [this, deepCopy, keptAt] {
            const auto pending = pendingDeepCopies_.find(deepCopy);
            if (pending == pendingDeepCopies_.end())
                return; // the copy could not be written
            if (!*keptAt) {
                dropDeepCopy(deepCopy);
                return;
            }
            pending->second.photo = **keptAt;
            placeDeepCopy(deepCopy);
        });
}

void CameraViewController::exposureDeepCopyResult(quint64 deepCopy, const QString &path)
{
    const auto pending = pendingDeepCopies_.find(deepCopy);
    if (pending == pendingDeepCopies_.end()) {
        // No photograph of this screen waits for it: it is not left in the library folder.
        if (!path.isEmpty()) {
            std::error_code ignored;
            std::filesystem::remove(path.toStdString(), ignored);
        }
        return;
    }
    if (path.isEmpty()) { // the engine could not write it (logged)
        pendingDeepCopies_.erase(pending);
        return;
    }
    pending->second.copy = path.toStdString();
    placeDeepCopy(deepCopy);
}

void CameraViewController::placeDeepCopy(std::uint64_t deepCopy)
{
    const auto pending = pendingDeepCopies_.find(deepCopy);
    if (pending == pendingDeepCopies_.end() || pending->second.photo.empty() ||
        pending->second.copy.empty())
        return;
    // Runs on a pool thread: a move to another file system copies the whole file.
    dispatch::global([files = keeper_->files(), photo = std::move(pending->second.photo),
                      copy = std::move(pending->second.copy)] { files.keepDeepCopy(photo, copy); });
    pendingDeepCopies_.erase(pending);
}

void CameraViewController::dropDeepCopy(std::uint64_t deepCopy)
{
    const auto pending = pendingDeepCopies_.find(deepCopy);
    if (pending == pendingDeepCopies_.end())
        return;
    if (!pending->second.copy.empty()) {
        std::error_code ignored;
        std::filesystem::remove(pending->second.copy, ignored);
    }
    pendingDeepCopies_.erase(pending);
}

void CameraViewController::exposureVideoResult(const QString &path)
{
    // The copy and its first frame run on a pool thread.
    keeper_->keep(keeper_->begin(), CaptureKeeper::video(path.toStdString()));
}

void CameraViewController::recordingFailed(const QString &sentence)
{
    // The engine ends an exposure video by itself (engineStateChanged follows it); a movie that
    // stopped by itself is over here, its file already finished.
    if (state_.capture.kind == CaptureKind::recording && state_.mode == CameraMode::video) {
        stopTimer(videoDurationTimer_);
        videoDurationLabel_->setText(kStoppedDuration);
        endCapture();
    }
    AlertPresenter::current().present({"", sentence.toStdString(), {tr("OK").toStdString()}, ""});
}

// --- the gallery ---

void CameraViewController::photoBrowserAction()
{
    shared_values::setCameraAppearing(false);
    NavigationController *navigation = navigationController();
    // The store is not listed here: the button knows the newest item once it has read it. Until
    // then, or when the store was empty then (items may have come from elsewhere since), a look
    // for any item decides, and the preview finds the newest itself.
    const bool hasItems = newestItem_ || fileController_.hasMediaFiles();
    const QString identifier = hasItems ? QStringLiteral("preview") : QStringLiteral("gallery");
    Screen *screen = navigation ? navigation->instantiate(identifier) : nullptr;
    if (!screen)
        return;
    if (hasItems) {
        if (auto *preview = qobject_cast<PreviewEntry *>(screen))
            preview->enterPreview(newestItem_);
        else
            qWarning() << "cannot open the preview on the newest item: its screen has no entry";
    }
    navigation->push(screen, /*animated=*/true);
}

// --- sliders ---

void CameraViewController::ampValueDidChange(float value)
{
    if (isExposureMode(state_.mode)) {
        if (handOver_.engine())
            handOver_.engine()->setBrightFactor(value);
    } else if (ExposureFilter *filter = cameraController_->exposureFilter()) {
        filter->setExposure(value);
    }
}

void CameraViewController::colorValueDidChange(float value)
{
    if (isExposureMode(state_.mode)) {
        if (handOver_.engine())
            handOver_.engine()->setSaturation(value);
    } else if (SaturationFilter *filter = cameraController_->saturationFilter()) {
        filter->setSaturation(value);
    }
}

void CameraViewController::refreshRequested()
{
    slidersView_->reset();
    if (StillCamera *camera = cameraController_->videoCamera()) {
        camera->stopCameraCapture();
        if (!camera->startCameraCapture())
            cameraFailed(cannotStartMessage());
    }
    colorButton_->setSelected(true);
    greenButton_->setSelected(false);
    cameraController_->applyColorFilters(state_.mode == CameraMode::square);
    if (handOver_.engine()) {
        handOver_.engine()->setSaturation(1.0);
        handOver_.engine()->setBrightFactor(1.5);
    }
}

CameraController *CameraViewController::nightVisionPipeline() { return cameraController_; }

// --- orientation ---

void CameraViewController::rotated() { updateOrientation(); }

void CameraViewController::updateOrientation()
{
    if (shared_values::cameraAppearing())
        return;
    struct Row {
        double transform;
        bool portrait;
        double stackWidth;
        double fontSize;
    };
    std::optional<Row> row;
    switch (device_.orientation()) {
    case DeviceOrientation::portrait:
        row = Row{0.0, true, 78.0, 15.0};
        break;
    case DeviceOrientation::landscapeRight:
        row = Row{-90.0, false, 40.0, 12.0};
        break;
    case DeviceOrientation::landscapeLeft:
        row = Row{90.0, false, 40.0, 12.0};
        break;
    default: // upside down, flat or unknown: the controls stay as they are
        break;
    }
    if (row && shared_values::noteDeviceOrientation(device_.orientation())) {
        setValue(transform_, row->transform, &CameraViewController::transformChanged);
        setValue(isPortrait_, row->portrait, &CameraViewController::isPortraitChanged);
        setValue(expTimerStackWidth_, row->stackWidth,
                 &CameraViewController::expTimerStackWidthChanged);
        setValue(timerDurFontSize_, row->fontSize, &CameraViewController::timerDurFontSizeChanged);
    }
    updateSlidersViewFrame();
    if (isPortrait_)
        slidersView_->setPortraitPlacement();
    else
        slidersView_->setLandscapePlacement();
    expTimerStackWidthConstraint_->setConstant(expTimerStackWidth_);
    // An exposure video keeps the orientation it started with: its frames keep their size.
    const bool recordingVideo = state_.mode == CameraMode::expVideo &&
                                state_.capture.kind == CaptureKind::recording;
    if (handOver_.engine() && !recordingVideo)
        handOver_.engine()->setDeviceOrientation(int(shared_values::lastDeviceOrientation()));
    applyRotationTransform();
}

void CameraViewController::applyRotationTransform()
{
    // The controls bind to `transform` and the duration buttons to `timerDurFontSize`; the
    // interface animates the turn over 0.2 s.
    slidersView_->setTransform(transform_);
    slidersView_->setFrame(slidersViewFrame_);
}

void CameraViewController::updateSlidersViewFrame()
{
    const double topInset = 0.0; // no safe-area insets on Linux
    const double bottomInset = 0.0;
    const QSizeF size = viewSize();
    // The area between the top bar and the bottom panel. With a bar of 50 and a panel of 200, a
    // view 800 high gives y = 50 and a height of 550; a view only 200 high would give -50, which
    // is cut to 0.
    const QRectF frame(0.0, topInset + kTopBarHeight, size.width(),
                       std::max(0.0, size.height() - topInset - kBottomPanelHeight - bottomInset -
                                         kTopBarHeight));
    setValue(slidersViewFrame_, frame, &CameraViewController::slidersViewFrameChanged);
}

// --- camera failure ---

bool CameraViewController::startCamera()
{
    if (!handOver_.engine())
        return false;
    if (!handOver_.engine()->engine().start()) {
        cameraFailed(cannotStartMessage());
        return false;
    }
    setState(cameraTaken(state_, CameraHolder::longExposure));
    clearCameraFailure();
    return true;
}

QString CameraViewController::cameraName() const
{
    if (handOver_.engine())
        return QString::fromStdString(handOver_.engine()->engine().videoCamera().source().name());
    if (StillCamera *camera = cameraController_->videoCamera())
        return QString::fromStdString(camera->source().name());
    return tr("the camera");
}

QString CameraViewController::cameraFailure() const
{
    std::string failure;
    if (handOver_.engine())
        failure = handOver_.engine()->engine().videoCamera().source().failure();
    else if (StillCamera *camera = cameraController_->videoCamera())
        failure = camera->source().failure();
    return QString::fromStdString(failure);
}

QString CameraViewController::cannotStartMessage() const
{
    // The camera's own sentence where it has one ("The camera … went away.").
    if (const QString failure = cameraFailure(); !failure.isEmpty())
        return tr("%1 Press to try again.").arg(failure);
    return tr("No camera: %1 cannot be started. Press to try again.").arg(cameraName());
}

void CameraViewController::cameraFailed(const QString &message)
{
    stopTimer(cameraWatchTimer_);
    // A movie being recorded ends with the pictures it has, and is kept.
    if (captureVideoButton_->isSelected())
        captureVideoAction(captureVideoButton_);
    if (handOver_.engine()) {
        // What the engine gathered is delivered as if the input had ended, so no light is lost.
        NocterraController &engine = handOver_.engine()->engine();
        engine.stop();
        engine.finishInput();
        expVideoDurationLabel_->setText(kStoppedDuration);
    }
    // A countdown, an exposure or an exposure video is over.
    captureTicker_.stop();
    setState(camera_screen::cameraFailed(state_, message.toStdString()));
}

void CameraViewController::clearCameraFailure()
{
    CameraScreenState next = state_;
    next.failure.clear();
    setState(std::move(next));
    if (!cameraWatchTimer_)
        cameraWatchTimer_ = every(kCameraWatchInterval, [this] { watchCamera(); });
}

void CameraViewController::watchCamera()
{
    bool stopped = false;
    if (handOver_.engine()) {
        VideoCamera &camera = handOver_.engine()->engine().videoCamera();
        stopped = camera.isLive() && !camera.running();
    } else if (StillCamera *camera = cameraController_->videoCamera()) {
        stopped = camera->isLive() && !camera->isRunning();
    }
    if (!stopped)
        return;
    const QString failure = cameraFailure();
    cameraFailed(failure.isEmpty() ? tr("No camera: %1 stopped delivering pictures. Press to try "
                                        "again.")
                                         .arg(cameraName())
                                   : tr("%1 Press to try again.").arg(failure));
}

void CameraViewController::retryCameraAction()
{
    if (!hasCamera())
        return;
    if (isExposureMode(state_.mode)) {
        if (handOver_.engine())
            startCamera();
        else
            setupExposureEngine();
        return;
    }
    const bool started = cameraController_->videoCamera()
                             ? (cameraController_->videoCamera()->stopCameraCapture(),
                                cameraController_->videoCamera()->startCameraCapture())
                             : cameraController_->setupCamera(cameraView_);
    if (!started) {
        cameraFailed(cannotStartMessage());
        return;
    }
    const bool square = state_.mode == CameraMode::square;
    if (colorButton_->isSelected())
        cameraController_->applyColorFilters(square);
    else
        cameraController_->applyGreenFilters(square);
    clearCameraFailure();
}

// --- no camera ---

bool CameraViewController::hasCamera() const
{
    return !cameraChoice_ || cameraChoice_->hasSource();
}

void CameraViewController::useDemoSceneAction()
{
    if (cameraChoice_)
        cameraChoice_->useDemoScene(); // calls cameraChoiceChanged()
}

void CameraViewController::cameraChoiceChanged()
{
    const bool had = std::exchange(hadCamera_, hasCamera());
    if (!had && hadCamera_) {
        filmedSource_ = chosenSource();
        retryCameraAction(); // the mode takes the camera that has come
    }
    updateCameraControls();
}

std::string CameraViewController::chosenSource() const
{
    if (!cameraChoice_)
        return {};
    if (cameraChoice_->usesDemoScene())
        return "\ndemo scene"; // no camera id has a line break
    const std::optional<CameraInfo> camera = cameraChoice_->current();
    return camera ? camera->id : std::string();
}

void CameraViewController::filmChosenCamera()
{
    // A capture under way keeps its camera; the chosen one is filmed at the next appearance.
    if (!hasCamera() || chosenSource() == filmedSource_ ||
        state_.capture.kind != CaptureKind::idle)
        return;
    filmedSource_ = chosenSource();
    if (isExposureMode(state_.mode)) {
        if (!handOver_.engine())
            return; // the mode has not taken the camera yet: it makes the chosen one
        handOver_.dropEngine();
        setupExposureEngine();
        return;
    }
    if (!cameraController_->videoCamera())
        return;
    // The pipeline makes a new still camera on the chosen source.
    cameraController_->setVideoCamera(nullptr);
    retryCameraAction();
}

void CameraViewController::updateCameraControls()
{
    const bool camera = hasCamera();
    const bool refused =
        cameraChoice_ && cameraChoice_->access() == CameraChoice::Access::Refused;
    const bool pending =
        cameraChoice_ && cameraChoice_->access() == CameraChoice::Access::Pending;
    noCameraLabel_->setText(refused ? cameraChoice_->refusal() : tr("No camera found"));
    noCameraDetailLabel_->setText(
        refused ? tr("Meanwhile you can try Nocterra on its demo scene, a night street that it "
                     "films by itself.")
                : tr("Connect a camera and it appears here. Or try Nocterra on its demo scene, "
                     "a night street that it films by itself."));
    noCameraLabel_->setHidden(camera || pending);
    const CaptureKind capture = state_.capture.kind;
    capturePhotoButton_->setEnabled(camera && capture != CaptureKind::countdown);
    captureVideoButton_->setEnabled(camera && capture != CaptureKind::finishing);
    captureExpPhotoButton_->setEnabled(camera);
    captureExpVideoButton_->setEnabled(camera);
    if (!camera)
        tapMessageImgView_->setHidden(true); // it asks for a tap on a shutter that cannot work
    flashView_->setHidden(!camera || !hasTorch_());
    // The demo scene has a street behind and a room in front; a camera switches only where
    // there is another one.
    const bool given = !cameraChoice_ || cameraChoice_->usesDemoScene();
    rotateCameraButton_->setHidden(!camera || !(given || cameraChoice_->cameras().size() > 1));
}

// --- small setters ---

void CameraViewController::setCameraViewHidden(bool hidden)
{
    setValue(cameraViewHidden_, hidden, &CameraViewController::cameraViewHiddenChanged);
}

// --- the state ---

void CameraViewController::setState(CameraScreenState next)
{
    if (next == state_)
        return;
    const bool wasExposing = isExpPhotoStart();
    state_ = std::move(next);
    showState();
    emit stateChanged();
    if (wasExposing != isExpPhotoStart())
        emit isExpPhotoStartChanged();
}

void CameraViewController::showState()
{
    const CameraPanel panel = state_.openPanel;
    navBottomView_->setHidden(panel == CameraPanel::none);
    nightModeStackView_->setHidden(panel != CameraPanel::presets);
    timerStackView_->setHidden(panel != CameraPanel::selfTimer);
    expTimerScrollView_->setHidden(panel != CameraPanel::exposureTime);
    nightModeButton_->setSelected(panel == CameraPanel::presets);
    timerButton_->setSelected(panel == CameraPanel::selfTimer);
    expTimerButton_->setSelected(panel == CameraPanel::exposureTime);

    const CaptureState &capture = state_.capture;
    const bool recording = capture.kind == CaptureKind::recording;
    captureVideoButton_->setSelected(recording && state_.mode == CameraMode::video);
    captureExpVideoButton_->setSelected(recording && state_.mode == CameraMode::expVideo);
    const bool counting = capture.kind == CaptureKind::countdown;
    photoTimerLabel_->setHidden(!counting);
    if (counting)
        photoTimerLabel_->setText(shortDuration(capture.seconds));
    const bool timedExposure = capture.kind == CaptureKind::exposing && capture.timed;
    expTimerLabel_->setHidden(!timedExposure);
    if (timedExposure)
        expTimerLabel_->setText(shortDuration(capture.seconds));
    showExpPhotoCapture(timedExposure);
    cameraErrorLabel_->setText(QString::fromStdString(state_.failure));
    cameraErrorLabel_->setHidden(state_.failure.empty());
    // The settings may change the camera, which a capture under way keeps.
    settingsButton_->setEnabled(capture.kind == CaptureKind::idle);
    updateCameraControls(); // the shutters' enabled state
}

void CameraViewController::setFace(int face)
{
    setValue(face_, face, &CameraViewController::faceChanged);
}

void CameraViewController::faceShown(bool dual)
{
    dualShown_ = dual;
    if (ApplicationDelegate *delegate = ApplicationDelegate::current())
        delegate->setOrientation(dual ? ApplicationDelegate::kAll : ApplicationDelegate::kPortrait);
}

QString CameraViewController::stackText() const
{
    NocterraControllerAdapter *const engine = handOver_.engine();
    if (state_.mode != CameraMode::night || state_.capture.kind != CaptureKind::exposing ||
        !engine)
        return QString();
    const int seconds = int(engine->engine().stackSeconds());
    return tr("%n frames, %1", "", int(engine->engine().frameCount()))
        .arg(QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

QString CameraViewController::captureAnnouncement() const
{
    const int seconds = state_.capture.seconds;
    switch (state_.capture.kind) {
    case CaptureKind::countdown:
        return seconds == 1 ? tr("Photo in 1 second") : tr("Photo in %n seconds", "", seconds);
    case CaptureKind::exposing:
        if (state_.capture.timed)
            return seconds == 1 ? tr("The exposure ends in 1 second")
                                : tr("The exposure ends in %n seconds", "", seconds);
        if (state_.mode == CameraMode::night && !stackText().isEmpty())
            return tr("Night photo, %1").arg(stackText());
        return tr("Exposing, %1").arg(shortDuration(seconds));
    case CaptureKind::recording:
        return tr("Recording, %1").arg(longDuration(seconds));
    case CaptureKind::finishing:
        return tr("Saving the recording");
    case CaptureKind::idle:
        break;
    }
    return QString();
}

QString CameraViewController::captureTimeText() const
{
    switch (state_.capture.kind) {
    case CaptureKind::countdown:
    case CaptureKind::exposing:
        return shortDuration(state_.capture.seconds);
    case CaptureKind::recording:
        return longDuration(state_.capture.seconds);
    default:
        return QString();
    }
}
