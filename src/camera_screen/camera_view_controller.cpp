#include "camera_screen/camera_view_controller.h"

#include <QDebug>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "camera_screen/sliders_view.h"
#include "capture/camera_choice.h"
#include "engine/nocterra_controller.h"
#include "engine/nocterra_controller_adapter.h"
#include "engine/video_camera.h"
#include "filters/exposure_filter.h"
#include "filters/render_view.h"
#include "filters/saturation_filter.h"
#include "filters/still_camera.h"
#include "media/file_controller.h"
#include "media/utiles.h"
#include "nightcam/camera_controller.h"
#include "nightcam/nv_mode.h"
#include "platform/device.h"
#include "platform/dispatch.h"
#include "platform/image_view.h"
#include "platform/qt_scheduler.h"
#include "ui/application_delegate.h"
#include "ui/button.h"
#include "ui/navigation_controller.h"
#include "ui/label.h"
#include "ui/layout_constraint.h"
#include "ui/view.h"
#include "mediaio/image_file.h"

namespace {

// Process-wide, main thread only.
bool appearing = false;
int lastOrientation = 1;

QList<Button *> durationButtons(std::initializer_list<int> seconds, QObject *parent)
{
    QList<Button *> buttons;
    for (int s : seconds)
        buttons << new Button(s, QString::number(s) + QLatin1Char('s'), parent);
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

bool CameraViewController::cameraAppearing() { return appearing; }
void CameraViewController::setCameraAppearing(bool value) { appearing = value; }
int CameraViewController::lastDeviceOrientation() { return lastOrientation; }
void CameraViewController::setLastDeviceOrientation(int orientation)
{
    lastOrientation = orientation;
}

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
      makeEngineCameraSource_(std::move(collaborators.makeEngineCameraSource)),
      cameraChoice_(collaborators.cameraChoice),
      hasTorch_(collaborators.hasTorch ? std::move(collaborators.hasTorch)
                                       : [this] { return cameraController_->hasTorch(); }),
      cameraView_(new RenderView(this)), captureImageView_(new ImageView(this)),
      cameraViewTopConstraint_(new LayoutConstraint(0.0, true, this)),
      tapMessageImgView_(new View(this)), prepareCameraView_(new View(this)),
      prepareCameraSubView_(new View(this)), howToUseView_(new View(this)),
      cameraErrorLabel_(new Label(this)), noCameraLabel_(new Label(this)),
      noCameraDetailLabel_(new Label(this)),
      cameraTypeView_(new View(this)),
      videoButton_(new Button(int(CameraMode::video), QStringLiteral("VIDEO"), this)),
      photoButton_(new Button(int(CameraMode::photo), QStringLiteral("PHOTO"), this)),
      squareButton_(new Button(int(CameraMode::square), QStringLiteral("SQUARE"), this)),
      expPhotoButton_(new Button(int(CameraMode::longExp), QStringLiteral("LONG EXP"), this)),
      expVideoButton_(new Button(int(CameraMode::expVideo), QStringLiteral("EXP VIDEO"), this)),
      cameraTypeViewLeadingConstraint_(new LayoutConstraint(0.0, true, this)),
      flashView_(new View(this)), flashButton_(new Button(this)), flashImgView_(new View(this)),
      nightModeView_(new View(this)), nightModeButton_(new Button(this)),
      nightModeStack_(new View(this)), timerView_(new View(this)), timerButton_(new Button(this)),
      timerLabel_(new Label(this)), expTImerView_(new View(this)),
      expTimerButton_(new Button(this)), expTimerStack_(new View(this)),
      timerOffView_(new View(this)), timerOffImgView_(new View(this)), infoView_(new View(this)),
      infoButton_(new Button(this)), rotateCameraButton_(new Button(this)),
      colorView_(new View(this)), colorButton_(new Button(this)), greenView_(new View(this)),
      greenButton_(new Button(this)), expVideoView_(new View(this)),
      navBottomView_(new View(this)), nightModeStackView_(new View(this)),
      timerStackView_(new View(this)), expTimerScrollView_(new View(this)),
      nightModeButtons_{new Button(0, QStringLiteral("NORMAL"), this),
                        new Button(1, QStringLiteral("HIGH"), this),
                        new Button(2, QStringLiteral("MAX"), this)},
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
      previewImgView_(new ImageView(this)), slidersView_(new SlidersView(QRectF(), this))
{
    // Hidden until their moment; the rest is shown.
    for (View *view : {prepareCameraView_, howToUseView_, static_cast<View *>(cameraErrorLabel_),
                       navBottomView_, nightModeStackView_, timerStackView_, expTimerScrollView_,
                       static_cast<View *>(photoTimerLabel_), static_cast<View *>(expTimerLabel_),
                       timerOffImgView_, expPhotoCaptureView_})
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
    if (cameraChoice_)
        connect(cameraChoice_, &CameraChoice::changed, this,
                &CameraViewController::cameraChoiceChanged);
    hadCamera_ = hasCamera();
}

CameraViewController::~CameraViewController()
{
    for (Scheduler::TimerId id : ownTimers_)
        scheduler_.cancel(id);
    // The engines stop before the views they draw into go: the long-exposure engine with its
    // camera, the shared pipeline by releasing its camera when it draws into cameraView.
    nocterraController_.reset();
    if (cameraController_->renderView() == cameraView_)
        cameraController_->setVideoCamera(nullptr);
}

// --- timers ---

Scheduler::TimerId CameraViewController::after(Scheduler::Clock delay, std::function<void()> work)
{
    auto id = std::make_shared<Scheduler::TimerId>(0);
    *id = scheduler_.schedule(delay, [this, id, work = std::move(work)] {
        ownTimers_.erase(*id);
        work();
    });
    ownTimers_.insert(*id);
    return *id;
}

Scheduler::TimerId CameraViewController::every(Scheduler::Clock interval,
                                               std::function<void()> work)
{
    const Scheduler::TimerId id = scheduler_.repeat(interval, std::move(work));
    ownTimers_.insert(id);
    return id;
}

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
    setCameraAppearing(true);
    if (ApplicationDelegate *delegate = ApplicationDelegate::current())
        delegate->setOrientation(ApplicationDelegate::kPortrait);
    loadPreviewImage();
    device_.requestOrientation(DeviceOrientation::portrait);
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
        std::optional<Image> image = files.latestItemImage(size);
        dispatch::async([self, shown, image = std::move(image)] {
            if (!self || self->previewImgView_->imageSerial() != shown)
                return;
            // An emptied store leaves the gallery button blank.
            self->previewImgView_->setImage(image.value_or(Image()));
        });
    });
}

void CameraViewController::viewDidAppear()
{
    setCameraAppearing(false);
    const int last = lastDeviceOrientation();
    device_.requestOrientation(last == 3 || last == 4 ? DeviceOrientation(last)
                                                      : DeviceOrientation::portrait);
    updateOrientation();
    slidersView_->setHidden(false);
}

void CameraViewController::viewDidLayout()
{
    layoutModeStrip();
    updateSlidersViewFrame();
    slidersView_->setFrame(slidersViewFrame_);
}

// --- mode switching ---

void CameraViewController::didSwipeWithGesture(int direction)
{
    if (direction != kSwipeLeft && direction != kSwipeRight)
        return;
    // An exposure, a recording or a video being finished keeps its engine on the camera.
    if (isExpPhotoStart_ || captureVideoButton_->isSelected() ||
        captureExpVideoButton_->isSelected())
        return;
    const CameraMode from = cameraMode_;
    isFromSquareMode_ = from == CameraMode::square;
    isFromExpMode_ = from == CameraMode::longExp;
    isFromPhotoMode_ = from == CameraMode::photo;
    const int next = int(from) + (direction == kSwipeLeft ? 1 : -1);
    if (next < int(kFirstCameraMode) || next > int(kLastCameraMode))
        return;
    const auto to = CameraMode(next);
    cameraMode_ = to;
    emit cameraModeChanged();
    moveModeSelector();
    isExpPhotoMode_ = to == CameraMode::longExp;
    isExpVideoMode_ = to == CameraMode::expVideo;
    // The camera passes from one engine to the other.
    if ((from == CameraMode::square && to == CameraMode::longExp) ||
        (from == CameraMode::longExp && to != CameraMode::expVideo))
        prepareCameraView_->setHidden(false);
}

void CameraViewController::selectMode(int mode)
{
    if (mode < int(kFirstCameraMode) || mode > int(kLastCameraMode))
        return;
    while (int(cameraMode_) != mode) {
        const CameraMode before = cameraMode_;
        didSwipeWithGesture(mode > int(cameraMode_) ? kSwipeLeft : kSwipeRight);
        if (cameraMode_ == before)
            return; // swipes are ignored now
    }
}

void CameraViewController::layoutModeStrip()
{
    const double buttonX = int(cameraMode_) * kModeButtonWidth;
    cameraTypeViewLeadingConstraint_->setConstant(viewSize().width() * 0.5 - buttonX -
                                                  kModeButtonWidth * 0.5);
}

void CameraViewController::moveModeSelector(bool animated)
{
    layoutModeStrip();
    // The interface animates the strip meanwhile. Completions of earlier swipes that have not
    // run would find the same state: only the last one runs.
    stopTimer(modeChangeTimer_);
    if (!animated) {
        modeChangeCompleted();
        return;
    }
    modeChangeTimer_ = after(kModeChangeDelay, [this] {
        modeChangeTimer_.reset();
        modeChangeCompleted();
    });
}

void CameraViewController::modeChangeCompleted()
{
    updateModeButtons();
    updateModeControls();
    const CameraMode mode = cameraMode_;
    // Swipes faster than the strip moves can skip longExp or square: the engine that belongs
    // to the mode takes the camera whatever mode was left.
    if (mode == CameraMode::longExp || (isExposureMode(mode) && !nocterraController_))
        setupExposureEngine();
    if (isFromSquareMode_ || (isFromExpMode_ && mode != CameraMode::expVideo))
        slidersView_->reset();
    if (!isExposureMode(mode) &&
        ((mode == CameraMode::square && isFromExpMode_) || nocterraController_))
        setupNightVisionCamera();
    if (isFromSquareMode_ || (isFromPhotoMode_ && mode != CameraMode::video)) {
        const bool square = mode == CameraMode::square;
        cameraViewTopConstraint_->setConstant(square ? -50.0 : 0.0);
        if (colorButton_->isSelected())
            cameraController_->applyColorFilters(square);
        else
            cameraController_->applyGreenFilters(square);
    }
    updateCameraControls(); // the torch is that of the camera the mode took
}

void CameraViewController::updateModeButtons()
{
    for (Button *button :
         {videoButton_, photoButton_, squareButton_, expPhotoButton_, expVideoButton_})
        button->setSelected(button->tag() == int(cameraMode_));
}

void CameraViewController::updateModeControls()
{
    const CameraMode mode = cameraMode_;
    const bool night = !isExposureMode(mode);
    const bool still = mode == CameraMode::photo || mode == CameraMode::square;
    captureVideoButton_->setHidden(mode != CameraMode::video);
    capturePhotoButton_->setHidden(!still);
    captureExpPhotoButton_->setHidden(mode != CameraMode::longExp);
    captureExpVideoButton_->setHidden(mode != CameraMode::expVideo);
    videoDurView_->setHidden(mode != CameraMode::video);
    timerView_->setHidden(!still);
    expTImerView_->setHidden(mode != CameraMode::longExp);
    timerOffView_->setHidden(mode != CameraMode::longExp);
    expVideoDurView_->setHidden(mode != CameraMode::expVideo);
    expVideoView_->setHidden(mode != CameraMode::expVideo);
    nightModeView_->setHidden(!night);
    colorView_->setHidden(!night);
    greenView_->setHidden(!night);
    infoView_->setHidden(false);
    updateCameraControls();

    slidersView_->setZoomSliderHidden(!night);
    slidersView_->setSliderName(night ? QStringLiteral("AMP") : QStringLiteral("THR"));
    slidersView_->setCameraMode(mode);
}

void CameraViewController::setupExposureEngine()
{
    if (!hasCamera())
        return;
    showPrepareCamera();
    if (!nocterraController_) {
        std::unique_ptr<CameraSource> source =
            makeEngineCameraSource_ ? makeEngineCameraSource_() : nullptr;
        auto adapter = std::make_unique<NocterraControllerAdapter>(
            NocterraController::create(captureImageView_, std::move(source)));
        connect(adapter.get(), &NocterraControllerAdapter::photoDelivered, this,
                &CameraViewController::exposurePhotoResult);
        connect(adapter.get(), &NocterraControllerAdapter::videoDelivered, this,
                &CameraViewController::exposureVideoResult);
        adapter->engine().setPreviewImageView(previewImgView_);
        // Photographs come out upright for the way the device is held now.
        adapter->setDeviceOrientation(lastDeviceOrientation());
        nocterraController_ = std::move(adapter);
    }
    startCamera();
}

void CameraViewController::showPrepareCamera()
{
    setCameraViewHidden(true);
    captureImageView_->setHidden(false);
    navBottomView_->setHidden(true);
    nightModeStackView_->setHidden(true);
    timerStackView_->setHidden(true);
    nightModeButton_->setSelected(false);
    timerButton_->setSelected(false);
    // Releases the camera for the engine.
    cameraController_->setVideoCamera(nullptr);
    prepareCameraView_->setHidden(false);
    after(kPrepareCameraTime, [this] { prepareCameraView_->setHidden(true); });
}

void CameraViewController::setupNightVisionCamera()
{
    if (!hasCamera())
        return;
    const bool square = cameraMode_ == CameraMode::square;
    cameraViewTopConstraint_->setConstant(square ? -50.0 : 0.0);
    setCameraViewHidden(false);
    captureImageView_->setHidden(true);
    navBottomView_->setHidden(true);
    expTimerButton_->setSelected(false);
    bool started = true;
    if (nocterraController_) {
        // The camera passes from the engine to the pipeline, whose chain is built for the mode
        // before it starts, once.
        nocterraController_->stop();
        dropEngine();
        cameraInitCalled_ = true;
        started = cameraController_->setupCamera(cameraView_, square);
        prepareCameraView_->setHidden(true);
    } else if (cameraController_->videoCamera()) {
        started = cameraController_->applyColorFilters(square);
    }
    if (!started) {
        cameraFailed(cannotStartMessage());
        return;
    }
    colorButton_->setSelected(true);
    greenButton_->setSelected(false);
    clearCameraFailure();
}

void CameraViewController::dropEngine()
{
    std::unique_ptr<NocterraControllerAdapter> engine = std::move(nocterraController_);
    if (!engine || !engine->isSaving())
        return;
    // An exposure video still being finished is kept when it is done: its adapter stays until
    // the engine has handed over the file.
    NocterraControllerAdapter *finishing = engine.release();
    finishing->setParent(this);
    connect(finishing, &NocterraControllerAdapter::savingChanged, finishing, [finishing] {
        if (!finishing->isSaving())
            finishing->deleteLater();
    });
}

// --- control panels ---

void CameraViewController::nightModeAction(Button *)
{
    const bool open = !nightModeButton_->isSelected();
    nightModeButton_->setSelected(open);
    navBottomView_->setHidden(!open);
    nightModeStackView_->setHidden(!open);
    timerStackView_->setHidden(true);
    timerButton_->setSelected(false);
}

void CameraViewController::timerAction(Button *)
{
    const bool open = !timerButton_->isSelected();
    timerButton_->setSelected(open);
    navBottomView_->setHidden(!open);
    timerStackView_->setHidden(!open);
    nightModeStackView_->setHidden(true);
    nightModeButton_->setSelected(false);
}

void CameraViewController::expTimerAction(Button *)
{
    const bool open = !expTimerButton_->isSelected();
    expTimerButton_->setSelected(open);
    navBottomView_->setHidden(!open);
    expTimerScrollView_->setHidden(!open);
}

void CameraViewController::infoAction(Button *) { howToUseView_->setHidden(false); }

void CameraViewController::hideInfoViewAction() { howToUseView_->setHidden(true); }

void CameraViewController::nightModeTypeAction(Button *sender)
{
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
    const bool square = cameraMode_ == CameraMode::square;
    if (green)
        cameraController_->applyGreenFilters(square);
    else
        cameraController_->applyColorFilters(square);
}

void CameraViewController::rotateCameraAction(Button *)
{
    if (isExposureMode(cameraMode_)) {
        if (nocterraController_)
            nocterraController_->rotateCamera();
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
    if (timerOffImgView_->isHidden())
        return;
    timerOffImgView_->setHidden(true);
    for (Button *button : expTimerButtons_)
        button->setSelected(false);
    expTimerSeconds_ = 0.0;
}

// --- captures ---

void CameraViewController::capturePhotoAction(Button *)
{
    // One photograph per countdown: presses while it runs are ignored.
    if (!capturePhotoButton_->isEnabled())
        return;
    if (timerSeconds_ <= 0.0) {
        takePhoto();
        return;
    }
    startPhotoTimer();
    capturePhotoButton_->setEnabled(false);
    after(std::chrono::duration_cast<Scheduler::Clock>(std::chrono::duration<double>(timerSeconds_)),
          [this] {
              capturePhotoButton_->setEnabled(true);
              takePhoto();
          });
}

void CameraViewController::takePhoto()
{
    if (!cameraController_->videoCamera())
        return;
    // The completion runs on a worker thread; the photograph is kept from there and handed to
    // this screen on the main thread, if it is still there. No data changes nothing.
    cameraController_->capturePhoto(
        [self = QPointer<CameraViewController>(this), files = fileController_,
         order = ++keepsStarted_](std::optional<std::vector<std::uint8_t>> jpeg,
                                  std::optional<std::string> error) {
            if (!jpeg) {
                qWarning().noquote() << "cannot take photograph: " +
                                            QString::fromStdString(error.value_or("no picture"));
                return;
            }
            keepOffMainThread(self, files, order, keepPhoto(std::move(*jpeg)));
        });
}

void CameraViewController::startPhotoTimer()
{
    countDown(photoTimerLabel_, int(timerSeconds_), [] {});
}

void CameraViewController::countDown(Label *label, int seconds, std::function<void()> atZero)
{
    // The counter lives in the timer's handler only: a countdown cannot be cancelled, it ends
    // by reaching zero.
    label->setHidden(false);
    auto counter = std::make_shared<int>(seconds);
    auto id = std::make_shared<Scheduler::TimerId>(0);
    label->setText(shortDuration(*counter));
    *id = every(std::chrono::seconds(1), [this, label, counter, id, atZero = std::move(atZero)] {
        --*counter;
        label->setText(shortDuration(*counter));
        if (*counter > 0)
            return;
        std::optional<Scheduler::TimerId> timer = *id;
        stopTimer(timer);
        label->setHidden(true);
        atZero();
    });
}

void CameraViewController::captureVideoAction(Button *)
{
    if (!cameraController_->videoCamera() || !cameraController_->nightVisionCameraFilterGroup())
        return;
    // The last movie is still being finished into the file a new one would take.
    if (!captureVideoButton_->isEnabled())
        return;
    const bool recording = !captureVideoButton_->isSelected();
    captureVideoButton_->setSelected(recording);
    if (recording) {
        startVideoDurationTimer();
    } else {
        stopTimer(videoDurationTimer_);
        videoDurationLabel_->setText(kStoppedDuration);
        captureVideoButton_->setEnabled(false);
    }
    // The pipeline shows the finished movie's first frame on the gallery button. The movie is
    // copied into the store even when the screen has gone meanwhile; the button stays off until
    // the copy is done, as the next movie would be recorded into the file being copied.
    cameraController_->toggleMovieRecording(
        {previewImgView_},
        [self = QPointer<CameraViewController>(this),
         files = fileController_](const std::optional<std::string> &moviePath) {
            const auto enable = [](CameraViewController &screen) {
                screen.captureVideoButton_->setEnabled(true);
            };
            if (!moviePath) {
                if (self)
                    enable(*self);
                return;
            }
            // The copy runs on a pool thread.
            keepOffMainThread(
                self, files, /*order=*/0, // no picture of its own
                [path = *moviePath](FileController &store, std::optional<Image> &) {
                    return store.saveVideo(path);
                },
                enable);
        });
    if (recording && !cameraController_->isRecording()) {
        // The movie could not start (the log says why): the button is not left on.
        captureVideoButton_->setSelected(false);
        stopTimer(videoDurationTimer_);
        videoDurationLabel_->setText(kStoppedDuration);
    }
}

void CameraViewController::startVideoDurationTimer()
{
    videoDurationLabel_->setText(kStoppedDuration);
    stopTimer(videoDurationTimer_);
    videoDurationTimer_ = every(std::chrono::seconds(1), [this] {
        videoDurationLabel_->setText(
            QString::fromStdString(cameraController_->recordingDuration()));
    });
}

void CameraViewController::captureExpPhotoAction(Button *)
{
    if (!nocterraController_)
        return;
    // A timed exposure ends by its countdown only: a second press would restart the
    // accumulation and lose the light gathered so far.
    if (expPhotoTimerRunning_)
        return;
    if (expTimerSeconds_ > 0.0 && !isExpPhotoStart_) {
        startExpPhotoTimer();
        return;
    }
    // An open exposure ends with this press, even if a duration was chosen meanwhile.
    setIsExpPhotoStart(!isExpPhotoStart_);
    tapMessageImgView_->setHidden(true);
    if (isExpPhotoStart_)
        nocterraController_->startCapturing();
    else
        nocterraController_->stopCapturing();
}

void CameraViewController::startExpPhotoTimer()
{
    showExpPhotoCapture(true);
    setIsExpPhotoStart(true);
    expPhotoTimerRunning_ = true;
    captureExpPhotoButton_->setEnabled(false);
    nocterraController_->startCapturing();
    countDown(expTimerLabel_, int(expTimerSeconds_), [this] {
        if (nocterraController_)
            nocterraController_->stopCapturing();
        expPhotoTimerRunning_ = false;
        captureExpPhotoButton_->setEnabled(true);
        setIsExpPhotoStart(false);
        showExpPhotoCapture(false);
    });
}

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
    const Image snapshot =
        nocterraController_ ? nocterraController_->engine().exposurePicture() : Image();
    if (snapshot.isNull())
        return;
    // Shown at once, as the live view shows it; a capture started earlier and kept later does
    // not cover it.
    keepShown_ = ++keepsStarted_;
    const Image shown = captureImageView_->image();
    previewImgView_->setImage(shown.isNull() ? snapshot : shown);
    // The encoding and the keep run on a pool thread.
    keepOffMainThread(
        this, fileController_, keepShown_,
        [snapshot, facts = nocterraController_->engine().exposureFacts()](
            FileController &files, std::optional<Image> &) -> std::optional<std::string> {
            const std::optional<std::vector<std::uint8_t>> jpeg = jpegData(snapshot, 1.0, facts);
            if (!jpeg) {
                qWarning() << "cannot keep snapshot of the exposure: it cannot be "
                              "encoded";
                return std::nullopt;
            }
            return files.savePhoto(*jpeg);
        });
}

void CameraViewController::captureExpVideoAction(Button *)
{
    if (!nocterraController_)
        return;
    const bool recording = !captureExpVideoButton_->isSelected();
    // The last video is still being finished: a new one cannot start yet.
    if (recording && nocterraController_->isSaving())
        return;
    captureExpVideoButton_->setSelected(recording);
    if (recording) {
        startExpVideoDurationTimer();
        nocterraController_->startVideoCapturing();
    } else {
        nocterraController_->stopVideoCapturing();
        stopTimer(expVideoDurationTimer_);
        expVideoDurationLabel_->setText(kStoppedDuration);
    }
}

void CameraViewController::startExpVideoDurationTimer()
{
    expVideoDurationLabel_->setText(kStoppedDuration);
    stopTimer(expVideoDurationTimer_);
    auto counter = std::make_shared<int>(0);
    expVideoDurationTimer_ = every(std::chrono::seconds(1), [this, counter] {
        ++*counter;
        expVideoDurationLabel_->setText(longDuration(*counter));
    });
}

void CameraViewController::exposurePhotoResult(const QByteArray &jpeg)
{
    if (jpeg.isEmpty())
        return;
    keepOffMainThread(this, fileController_, ++keepsStarted_,
                      keepPhoto(std::vector<std::uint8_t>(jpeg.begin(), jpeg.end())));
}

void CameraViewController::exposureVideoResult(const QString &path)
{
    // The copy and its first frame run on a pool thread.
    keepOffMainThread(
        this, fileController_, ++keepsStarted_,
        [path = path.toStdString()](FileController &files, std::optional<Image> &picture) {
            std::optional<std::string> kept = files.saveVideo(path);
            if (kept) {
                if (std::optional<Image> frame = files.videoThumbnail(*kept))
                    picture = frame->reduced(cv::Size(kPreviewImagePixels, kPreviewImagePixels));
            }
            return kept;
        });
}

CameraViewController::Keep CameraViewController::keepPhoto(std::vector<std::uint8_t> bytes)
{
    // Runs on a pool thread.
    return [bytes = std::move(bytes)](FileController &files, std::optional<Image> &picture) {
        std::optional<std::string> kept = files.savePhoto(bytes);
        if (kept)
            picture = imageFromDataReduced(bytes,
                                             cv::Size(kPreviewImagePixels, kPreviewImagePixels));
        return kept;
    };
}

void CameraViewController::keepOffMainThread(QPointer<CameraViewController> screen,
                                             FileController files, std::uint64_t order, Keep keep,
                                             std::function<void(CameraViewController &)> done)
{
    // Decoding, encoding and copying take longer than many frames: they run on a pool thread,
    // with the store copied, which the screen may not outlive.
    dispatch::global([screen = std::move(screen), files = std::move(files), order,
                      keep = std::move(keep), done = std::move(done)]() mutable {
        std::optional<Image> picture;
        std::optional<std::string> kept = keep(files, picture);
        dispatch::async([screen, order, kept = std::move(kept), picture = std::move(picture),
                         done = std::move(done)]() mutable {
            if (!screen)
                return;
            if (kept) {
                emit screen->mediaKept(QString::fromStdString(*kept));
                if (picture && !picture->isNull() && order > screen->keepShown_) {
                    screen->keepShown_ = order;
                    screen->previewImgView_->setImage(std::move(*picture));
                }
            }
            if (done)
                done(*screen);
        });
    });
}

// --- the gallery ---

void CameraViewController::photoBrowserAction()
{
    setCameraAppearing(false);
    NavigationController *navigation = navigationController();
    const bool hasItems = !fileController_.allMediaFiles().empty();
    const QString identifier = hasItems ? QStringLiteral("preview") : QStringLiteral("gallery");
    Screen *screen = navigation ? navigation->instantiate(identifier) : nullptr;
    if (!screen)
        return;
    if (hasItems) {
        screen->setProperty("isFromgallery", false);
        screen->setProperty("currentIndex", 0);
    }
    navigation->push(screen, /*animated=*/true);
}

// --- sliders ---

void CameraViewController::ampValueDidChange(float value)
{
    if (isExposureMode(cameraMode_)) {
        if (nocterraController_)
            nocterraController_->setBrightFactor(value);
    } else if (ExposureFilter *filter = cameraController_->exposureFilter()) {
        filter->setExposure(value);
    }
}

void CameraViewController::colorValueDidChange(float value)
{
    if (isExposureMode(cameraMode_)) {
        if (nocterraController_)
            nocterraController_->setSaturation(value);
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
    cameraController_->applyColorFilters(cameraMode_ == CameraMode::square);
    if (nocterraController_) {
        nocterraController_->setSaturation(1.0);
        nocterraController_->setBrightFactor(1.5);
    }
}

CameraController *CameraViewController::nightVisionPipeline() { return cameraController_; }

// --- orientation ---

void CameraViewController::rotated() { updateOrientation(); }

void CameraViewController::updateOrientation()
{
    if (cameraAppearing())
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
    if (row) {
        setLastDeviceOrientation(int(device_.orientation()));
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
    if (nocterraController_)
        nocterraController_->setDeviceOrientation(lastDeviceOrientation());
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
    const QRectF frame(0.0, topInset + kTopBarHeight, size.width(),
                       std::max(0.0, size.height() - topInset - kBottomPanelHeight - bottomInset -
                                         kTopBarHeight));
    setValue(slidersViewFrame_, frame, &CameraViewController::slidersViewFrameChanged);
}

// --- camera failure ---

bool CameraViewController::startCamera()
{
    if (!nocterraController_)
        return false;
    if (!nocterraController_->engine().start()) {
        cameraFailed(cannotStartMessage());
        return false;
    }
    clearCameraFailure();
    return true;
}

QString CameraViewController::cameraName() const
{
    if (nocterraController_)
        return QString::fromStdString(nocterraController_->engine().videoCamera().source().name());
    if (StillCamera *camera = cameraController_->videoCamera())
        return QString::fromStdString(camera->source().name());
    return QStringLiteral("the camera");
}

QString CameraViewController::cameraFailure() const
{
    std::string failure;
    if (nocterraController_)
        failure = nocterraController_->engine().videoCamera().source().failure();
    else if (StillCamera *camera = cameraController_->videoCamera())
        failure = camera->source().failure();
    return QString::fromStdString(failure);
}

QString CameraViewController::cannotStartMessage() const
{
    // The camera's own sentence where it has one ("The camera … went away.").
    if (const QString failure = cameraFailure(); !failure.isEmpty())
        return failure + QStringLiteral(" Press to try again.");
    return QStringLiteral("No camera: %1 cannot be started. Press to try again.").arg(cameraName());
}

void CameraViewController::cameraFailed(const QString &message)
{
    stopTimer(cameraWatchTimer_);
    cameraErrorLabel_->setText(message);
    cameraErrorLabel_->setHidden(false);
    // A movie being recorded ends with the pictures it has, and is kept.
    if (captureVideoButton_->isSelected())
        captureVideoAction(captureVideoButton_);
    if (!nocterraController_)
        return;
    // What the engine gathered is delivered as if the input had ended, so no light is lost.
    NocterraController &engine = nocterraController_->engine();
    engine.stop();
    engine.finishInput();
    if (expPhotoTimerRunning_ || isExpPhotoStart_) {
        // The countdown keeps running to its end; an open exposure is over.
        if (!expPhotoTimerRunning_)
            setIsExpPhotoStart(false);
    }
    if (captureExpVideoButton_->isSelected()) {
        captureExpVideoButton_->setSelected(false);
        stopTimer(expVideoDurationTimer_);
        expVideoDurationLabel_->setText(kStoppedDuration);
    }
}

void CameraViewController::clearCameraFailure()
{
    cameraErrorLabel_->setHidden(true);
    if (!cameraWatchTimer_)
        cameraWatchTimer_ = every(kCameraWatchInterval, [this] { watchCamera(); });
}

void CameraViewController::watchCamera()
{
    bool stopped = false;
    if (nocterraController_) {
        VideoCamera &camera = nocterraController_->engine().videoCamera();
        stopped = camera.isLive() && !camera.running();
    } else if (StillCamera *camera = cameraController_->videoCamera()) {
        stopped = camera->isLive() && !camera->isRunning();
    }
    if (!stopped)
        return;
    const QString failure = cameraFailure();
    cameraFailed(failure.isEmpty()
                     ? QStringLiteral("No camera: %1 stopped delivering pictures. Press to try "
                                      "again.")
                           .arg(cameraName())
                     : failure + QStringLiteral(" Press to try again."));
}

void CameraViewController::retryCameraAction()
{
    if (!hasCamera())
        return;
    if (isExposureMode(cameraMode_)) {
        if (nocterraController_)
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
    const bool square = cameraMode_ == CameraMode::square;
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
    if (!had && hadCamera_)
        retryCameraAction(); // the mode takes the camera that has come
    updateCameraControls();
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
    for (Button *shutter : {capturePhotoButton_, captureVideoButton_, captureExpPhotoButton_,
                            captureExpVideoButton_})
        shutter->setEnabled(camera);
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

void CameraViewController::setIsExpPhotoStart(bool started)
{
    setValue(isExpPhotoStart_, started, &CameraViewController::isExpPhotoStartChanged);
}
