#include "camera_screen/camera_view_controller.h"

#include <QDebug>

#include "camera_screen/sliders_view.h"
#include "engine/nocterra_controller.h"
#include "engine/nocterra_controller_adapter.h"
#include "filters/render_view.h"
#include "media/file_controller.h"
#include "nightcam/camera_controller.h"
#include "platform/device.h"
#include "platform/image_view.h"
#include "platform/qt_scheduler.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/layout_constraint.h"
#include "ui/view.h"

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
      cameraView_(new RenderView(this)), captureImageView_(new ImageView(this)),
      cameraViewTopConstraint_(new LayoutConstraint(0.0, true, this)),
      tapMessageImgView_(new View(this)), prepareCameraView_(new View(this)),
      prepareCameraSubView_(new View(this)), howToUseView_(new View(this)),
      cameraErrorLabel_(new Label(this)), cameraTypeView_(new View(this)),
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
}

CameraViewController::~CameraViewController() = default;

void CameraViewController::didSwipeWithGesture(int) {}
void CameraViewController::selectMode(int) {}
void CameraViewController::capturePhotoAction(Button *) {}
void CameraViewController::captureVideoAction(Button *) {}
void CameraViewController::captureExpPhotoAction(Button *) {}
void CameraViewController::captureExpPhotoDuringTimer(Button *) {}
void CameraViewController::captureExpVideoAction(Button *) {}
void CameraViewController::flashAction(Button *) {}
void CameraViewController::nightModeAction(Button *) {}
void CameraViewController::nightModeTypeAction(Button *) {}
void CameraViewController::timerAction(Button *) {}
void CameraViewController::expTimerAction(Button *) {}
void CameraViewController::timerDurAction(Button *) {}
void CameraViewController::expTimerDurAction(Button *) {}
void CameraViewController::timerOffAction(Button *) {}
void CameraViewController::colorModeAction(Button *) {}
void CameraViewController::greenModeAction(Button *) {}
void CameraViewController::rotateCameraAction(Button *) {}
void CameraViewController::infoAction(Button *) {}
void CameraViewController::hideInfoViewAction() {}
void CameraViewController::photoBrowserAction() {}
void CameraViewController::retryCameraAction() {}
void CameraViewController::rotated() {}
void CameraViewController::updateOrientation() {}
void CameraViewController::exposurePhotoResult(const QByteArray &) {}
void CameraViewController::exposureVideoResult(const QString &) {}
void CameraViewController::ampValueDidChange(float) {}
void CameraViewController::colorValueDidChange(float) {}
void CameraViewController::refreshRequested() {}
CameraController *CameraViewController::nightVisionPipeline() { return cameraController_; }
void CameraViewController::viewDidLoad() {}
void CameraViewController::viewWillAppear() {}
void CameraViewController::viewDidAppear() {}
void CameraViewController::viewDidLayout() {}
