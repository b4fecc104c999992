#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "camera_screen/camera_mode.h"
#include "camera_screen/camera_hand_over.h"
#include "camera_screen/camera_screen_state.h"
#include "camera_screen/capture_keeper.h"
#include "camera_screen/second_ticker.h"
#include "camera_screen/sliders_view.h"
#include "camera_screen/sliders_view_delegate.h"
#include "filters/render_view.h"
#include "platform/image_view.h"
#include "platform/scheduler.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/layout_constraint.h"
#include "ui/screen.h"
#include "ui/view.h"

class AppSettings;
class CameraChoice;
class CameraController;
class CameraSource;
class Device;
class FileController;
class Image;
class NocterraControllerAdapter;
class ShutterSound;

// The camera screen, the root of the navigation stack: the live picture, five camera modes
// chosen on a mode strip, and every capture of those modes, kept in the media store.
//
// Two engines share the camera and never run on it together: the night-vision pipeline (video,
// photo, square; drawn into cameraView) and the long-exposure engine (longExp, expVideo; drawn
// into captureImageView), created on the first entry into longExp and dropped when the screen
// goes back to square. The screen's state is one value (CameraScreenState: the mode, who has the
// camera, the open panel, the capture under way, the failure); the outlets below are computed from
// it (showState()), so that the QML interface files can bind either to the state (openPanel,
// captureState) or to the outlets, and call the actions.
//
// Main thread only: every action, timer and engine result runs there.
class CameraViewController : public Screen, public SlidersViewDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the camera screen")

    // --- live area ---
    // The night-vision pipeline's picture (give it a VideoOutput's videoSink).
    Q_PROPERTY(RenderView *cameraView READ cameraView CONSTANT)
    // Whether cameraView is hidden (the long-exposure engine has the camera).
    Q_PROPERTY(bool cameraViewHidden READ cameraViewHidden NOTIFY cameraViewHiddenChanged)
    // The long-exposure engine's picture.
    Q_PROPERTY(ImageView *captureImageView READ captureImageView CONSTANT)
    // Vertical offset of the live area in logical pixels: 0, or -50 in square.
    Q_PROPERTY(LayoutConstraint *cameraViewTopConstraint READ cameraViewTopConstraint CONSTANT)
    // The hint shown at start; hidden after 5 s or the first long exposure.
    Q_PROPERTY(View *tapMessageImgView READ tapMessageImgView CONSTANT)
    // The overlay shown while the camera passes from one engine to the other (2 s).
    Q_PROPERTY(View *prepareCameraView READ prepareCameraView CONSTANT)
    Q_PROPERTY(View *prepareCameraSubView READ prepareCameraSubView CONSTANT)
    // The help overlay.
    Q_PROPERTY(View *howToUseView READ howToUseView CONSTANT)
    // Shown over the live area when the camera cannot start or stopped delivering; its text
    // says what happened and that a press tries again (retryCameraAction).
    Q_PROPERTY(Label *cameraErrorLabel READ cameraErrorLabel CONSTANT)
    // Shown over the live area while there is nothing to film and the demo scene is not chosen
    // (useDemoSceneAction): its text says why ("No camera found", or the desktop's refusal), and
    // noCameraDetailLabel what the user can do. Hidden while the desktop is still being asked.
    Q_PROPERTY(Label *noCameraLabel READ noCameraLabel CONSTANT)
    Q_PROPERTY(Label *noCameraDetailLabel READ noCameraDetailLabel CONSTANT)

    // --- mode strip ---
    // Receives the swipes.
    Q_PROPERTY(View *cameraTypeView READ cameraTypeView CONSTANT)
    // The mode buttons: tag = CameraMode raw value; selected = the current mode.
    Q_PROPERTY(Button *videoButton READ videoButton CONSTANT)
    Q_PROPERTY(Button *photoButton READ photoButton CONSTANT)
    Q_PROPERTY(Button *squareButton READ squareButton CONSTANT)
    Q_PROPERTY(Button *expPhotoButton READ expPhotoButton CONSTANT)
    Q_PROPERTY(Button *expVideoButton READ expVideoButton CONSTANT)
    Q_PROPERTY(Button *nightStackButton READ nightStackButton CONSTANT)
    // x of the strip's row in the screen, logical pixels: the current mode's button centred.
    Q_PROPERTY(LayoutConstraint *cameraTypeViewLeadingConstraint READ
                   cameraTypeViewLeadingConstraint CONSTANT)
    // Width of each mode button in the strip, logical pixels; button i lies at i × this.
    Q_PROPERTY(double modeButtonWidth READ modeButtonWidth CONSTANT)

    // --- top controls ---
    Q_PROPERTY(View *flashView READ flashView CONSTANT)
    // Selected while the torch is on.
    Q_PROPERTY(Button *flashButton READ flashButton CONSTANT)
    Q_PROPERTY(View *flashImgView READ flashImgView CONSTANT)
    Q_PROPERTY(View *nightModeView READ nightModeView CONSTANT)
    // Selected while the preset panel is open.
    Q_PROPERTY(Button *nightModeButton READ nightModeButton CONSTANT)
    Q_PROPERTY(View *nightModeStack READ nightModeStack CONSTANT)
    Q_PROPERTY(View *timerView READ timerView CONSTANT)
    // Selected while the self-timer panel is open.
    Q_PROPERTY(Button *timerButton READ timerButton CONSTANT)
    Q_PROPERTY(Label *timerLabel READ timerLabel CONSTANT)
    Q_PROPERTY(View *expTImerView READ expTImerView CONSTANT)
    // Selected while the exposure-duration panel is open.
    Q_PROPERTY(Button *expTimerButton READ expTimerButton CONSTANT)
    Q_PROPERTY(View *expTimerStack READ expTimerStack CONSTANT)
    Q_PROPERTY(View *timerOffView READ timerOffView CONSTANT)
    // Shown while an exposure duration is chosen; a press clears it (timerOffAction).
    Q_PROPERTY(View *timerOffImgView READ timerOffImgView CONSTANT)
    Q_PROPERTY(View *infoView READ infoView CONSTANT)
    Q_PROPERTY(Button *infoButton READ infoButton CONSTANT)
    // Opens the settings (settingsAction); disabled while a capture is under way.
    Q_PROPERTY(Button *settingsButton READ settingsButton CONSTANT)
    Q_PROPERTY(Button *rotateCameraButton READ rotateCameraButton CONSTANT)
    Q_PROPERTY(View *colorView READ colorView CONSTANT)
    // Selected: colour rendering (the default).
    Q_PROPERTY(Button *colorButton READ colorButton CONSTANT)
    Q_PROPERTY(View *greenView READ greenView CONSTANT)
    // Selected: green rendering.
    Q_PROPERTY(Button *greenButton READ greenButton CONSTANT)
    Q_PROPERTY(View *expVideoView READ expVideoView CONSTANT)

    // --- bottom panel ---
    Q_PROPERTY(View *navBottomView READ navBottomView CONSTANT)
    Q_PROPERTY(View *nightModeStackView READ nightModeStackView CONSTANT)
    Q_PROPERTY(View *timerStackView READ timerStackView CONSTANT)
    Q_PROPERTY(View *expTimerScrollView READ expTimerScrollView CONSTANT)
    // The night-vision presets: tags 0, 1, 2 ("NORMAL", "HIGH", "MAX").
    Q_PROPERTY(QList<Button *> nightModeButtons READ nightModeButtons CONSTANT)
    // The self-timer durations: tag = seconds (3, 5, 10).
    Q_PROPERTY(QList<Button *> timerDurButtons READ timerDurButtons CONSTANT)
    // The exposure durations: tag = seconds (3, 5, 10, 15, 30, 60).
    Q_PROPERTY(QList<Button *> expTimerButtons READ expTimerButtons CONSTANT)
    // Width of the exposure-duration stack, logical pixels.
    Q_PROPERTY(LayoutConstraint *expTimerStackWidthConstraint READ expTimerStackWidthConstraint
                   CONSTANT)

    // --- capture ---
    Q_PROPERTY(Button *capturePhotoButton READ capturePhotoButton CONSTANT)
    // Selected while a night-vision movie records.
    Q_PROPERTY(Button *captureVideoButton READ captureVideoButton CONSTANT)
    // Ends an exposure, timed or not; the ring above it shows the exposure's time.
    Q_PROPERTY(Button *captureExpPhotoButton READ captureExpPhotoButton CONSTANT)
    // Selected while an exposure video records.
    Q_PROPERTY(Button *captureExpVideoButton READ captureExpVideoButton CONSTANT)
    // The panel of a running timed exposure: shown exactly while expPhotoShowConstraint is
    // active.
    Q_PROPERTY(View *expPhotoCaptureView READ expPhotoCaptureView CONSTANT)
    Q_PROPERTY(LayoutConstraint *expPhotoShowConstraint READ expPhotoShowConstraint CONSTANT)
    Q_PROPERTY(LayoutConstraint *expPhotoShowConstraint2 READ expPhotoShowConstraint2 CONSTANT)
    Q_PROPERTY(LayoutConstraint *expPhotoHideConstraint READ expPhotoHideConstraint CONSTANT)
    Q_PROPERTY(LayoutConstraint *expPhotoHideConstraint2 READ expPhotoHideConstraint2 CONSTANT)

    // --- labels ---
    // Self-timer countdown, "00:05".
    Q_PROPERTY(Label *photoTimerLabel READ photoTimerLabel CONSTANT)
    // Timed-exposure countdown, "00:03".
    Q_PROPERTY(Label *expTimerLabel READ expTimerLabel CONSTANT)
    // Night-vision movie length, "00:00:00".
    Q_PROPERTY(Label *videoDurationLabel READ videoDurationLabel CONSTANT)
    // Exposure video length, "00:00:00".
    Q_PROPERTY(Label *expVideoDurationLabel READ expVideoDurationLabel CONSTANT)
    Q_PROPERTY(View *videoDurView READ videoDurView CONSTANT)
    Q_PROPERTY(View *expVideoDurView READ expVideoDurView CONSTANT)

    // The gallery button's picture: the newest kept item.
    Q_PROPERTY(ImageView *previewImgView READ previewImgView CONSTANT)
    // The sliders panel.
    Q_PROPERTY(SlidersView *slidersView READ slidersView CONSTANT)

    // --- screen-wide state ---
    // Rotation of the controls in degrees: 0 (portrait), -90 (landscape right), +90 (landscape
    // left).
    Q_PROPERTY(double transform READ transform NOTIFY transformChanged)
    // The device is held upright (the last portrait or landscape reading).
    Q_PROPERTY(bool isPortrait READ isPortrait NOTIFY isPortraitChanged)
    // Width of the exposure-duration stack, logical pixels: 78 portrait, 40 landscape.
    Q_PROPERTY(double expTimerStackWidth READ expTimerStackWidth NOTIFY expTimerStackWidthChanged)
    // Title size of the duration buttons, pixels: 15 portrait, 12 landscape.
    Q_PROPERTY(double timerDurFontSize READ timerDurFontSize NOTIFY timerDurFontSizeChanged)
    // The current mode as a CameraMode raw value.
    Q_PROPERTY(int cameraMode READ cameraModeValue NOTIFY cameraModeChanged)
    // Where the sliders panel lies, logical pixels.
    Q_PROPERTY(QRectF slidersViewFrame READ slidersViewFrame NOTIFY slidersViewFrameChanged)
    // A long-exposure photograph is being exposed (swipes are ignored meanwhile).
    Q_PROPERTY(bool isExpPhotoStart READ isExpPhotoStart NOTIFY isExpPhotoStartChanged)
    // The panel open below the top controls, a Panel.
    Q_PROPERTY(int openPanel READ openPanel NOTIFY stateChanged)
    // What the shutter does, a Capture.
    Q_PROPERTY(int captureState READ captureState NOTIFY stateChanged)
    // Seconds of the capture under way: left of a countdown or a timed exposure, run so far of
    // an open exposure or a recording; 0 when idle.
    Q_PROPERTY(int captureSeconds READ captureSeconds NOTIFY stateChanged)
    // A timed exposure runs: captureSeconds counts down to its end.
    Q_PROPERTY(bool captureTimed READ captureTimed NOTIFY stateChanged)
    // What is left of a countdown or a timed exposure, 1 to 0, drawn as the shutter's ring; -1
    // for the other captures and when idle.
    Q_PROPERTY(double captureProgress READ captureProgress NOTIFY stateChanged)
    // captureSeconds as the shutter's ring shows it, "00:05"; empty when idle.
    Q_PROPERTY(QString captureTimeText READ captureTimeText NOTIFY stateChanged)
    // NIGHT while its stack gathers: how many frames it holds and the time they span, "24 frames,
    // 0:04"; empty otherwise.
    Q_PROPERTY(QString stackText READ stackText NOTIFY stateChanged)
    // The capture under way as a screen reader announces it, a sentence that changes every
    // second ("Photo in 3 seconds", "Recording, 00:00:05"); empty when idle.
    Q_PROPERTY(QString captureAnnouncement READ captureAnnouncement NOTIFY stateChanged)
    // Whether a swipe changes the mode now.
    Q_PROPERTY(bool canChangeMode READ canChangeMode NOTIFY stateChanged)
    // The chosen preset's title under the sensitivity button ("HIGH"); empty while none is.
    Q_PROPERTY(QString presetCaption READ presetCaption NOTIFY captionsChanged)
    // The chosen self-timer under its button ("5s"); empty while none is.
    Q_PROPERTY(QString timerCaption READ timerCaption NOTIFY captionsChanged)
    // The chosen exposure time under its button ("10s"); empty while none is.
    Q_PROPERTY(QString exposureTimeCaption READ exposureTimeCaption NOTIFY captionsChanged)
    // Lines cut the live picture in thirds: the settings' grid is on.
    Q_PROPERTY(bool gridShown READ gridShown NOTIFY gridShownChanged)
    // Which face shows the screen, a Face: by the window's shape unless the app forces one.
    Q_PROPERTY(int face READ face WRITE setFace NOTIFY faceChanged)

public:
    // CameraPanel and CaptureKind for QML, same order.
    enum Panel { NoPanel, Presets, SelfTimer, ExposureTime };
    Q_ENUM(Panel)
    enum Capture { Idle, Countdown, Exposing, Recording, Finishing };
    Q_ENUM(Capture)
    // The portrait face (this one, turning its controls) or the dual one (ViewController, with
    // a landscape set); ShapeFace: the dual one in windows wider than tall.
    enum Face { ShapeFace, PortraitFace, DualFace };
    Q_ENUM(Face)
    // What captureTaken announces: a still picture (a photograph, a snapshot, the end of a long
    // exposure), or the start or the end of a recording (a movie, an exposure video).
    enum Shot { Still, RecordingStarted, RecordingEnded };
    Q_ENUM(Shot)

    // What the screen works with. Each one left empty is the product's: the real-time
    // scheduler, the process-wide device, the shared night-vision pipeline and media store, and
    // the default camera for the long-exposure engine. Borrowed: they must outlive the screen.
    struct Collaborators {
        Scheduler *scheduler = nullptr;
        Device *device = nullptr;
        CameraController *cameraController = nullptr;
        FileController *fileController = nullptr;
        // Makes the camera of each new long-exposure engine.
        std::function<std::unique_ptr<CameraSource>()> makeEngineCameraSource;
        // Which camera both engines film, and whether there is one; none: there always is (the
        // engines' sources are given).
        CameraChoice *cameraChoice = nullptr;
        // Whether the torch button has a torch to switch; none: the night-vision pipeline's say.
        std::function<bool()> hasTorch;
        // The user's choices the screen follows (the grid); none: AppSettings::shared().
        AppSettings *settings = nullptr;
        // Plays at every capture (captureTaken), as the settings say; none: silent.
        ShutterSound *shutterSound = nullptr;
    };

    // Height of the top controls bar below the top safe inset, and of the bottom panel above
    // the bottom safe inset, logical pixels.
    static constexpr double kTopBarHeight = 88.0;
    static constexpr double kBottomPanelHeight = 165.0;
    // didSwipeWithGesture's directions.
    static constexpr int kSwipeLeft = 1;
    static constexpr int kSwipeRight = 2;
    // Width of one mode button on the strip, logical pixels.
    static constexpr double kModeButtonWidth = 96.0;
    // The pause of the mode strip's animation before the new mode takes over the camera.
    static constexpr Scheduler::Clock kModeChangeDelay = std::chrono::milliseconds(300);
    // How long the prepare overlay stays.
    static constexpr Scheduler::Clock kPrepareCameraTime = std::chrono::seconds(2);
    // How long the hint stays after loading.
    static constexpr Scheduler::Clock kHintTime = std::chrono::seconds(5);
    // The size in pixels the gallery button's picture covers at least.
    static constexpr int kPreviewImagePixels = CaptureKeeper::kPictureSide;

    // A screen with the product's collaborators.
    explicit CameraViewController(QObject *parent = nullptr);
    explicit CameraViewController(Collaborators collaborators, QObject *parent = nullptr);
    ~CameraViewController() override;

    // --- outlets ---
    RenderView *cameraView() const { return cameraView_; }
    bool cameraViewHidden() const { return cameraViewHidden_; }
    ImageView *captureImageView() const { return captureImageView_; }
    LayoutConstraint *cameraViewTopConstraint() const { return cameraViewTopConstraint_; }
    View *tapMessageImgView() const { return tapMessageImgView_; }
    View *prepareCameraView() const { return prepareCameraView_; }
    View *prepareCameraSubView() const { return prepareCameraSubView_; }
    View *howToUseView() const { return howToUseView_; }
    Label *cameraErrorLabel() const { return cameraErrorLabel_; }
    Label *noCameraLabel() const { return noCameraLabel_; }
    Label *noCameraDetailLabel() const { return noCameraDetailLabel_; }
    View *cameraTypeView() const { return cameraTypeView_; }
    Button *videoButton() const { return videoButton_; }
    Button *photoButton() const { return photoButton_; }
    Button *squareButton() const { return squareButton_; }
    Button *expPhotoButton() const { return expPhotoButton_; }
    Button *expVideoButton() const { return expVideoButton_; }
    Button *nightStackButton() const { return nightStackButton_; }
    LayoutConstraint *cameraTypeViewLeadingConstraint() const
    {
        return cameraTypeViewLeadingConstraint_;
    }
    double modeButtonWidth() const { return kModeButtonWidth; }
    View *flashView() const { return flashView_; }
    Button *flashButton() const { return flashButton_; }
    View *flashImgView() const { return flashImgView_; }
    View *nightModeView() const { return nightModeView_; }
    Button *nightModeButton() const { return nightModeButton_; }
    View *nightModeStack() const { return nightModeStack_; }
    View *timerView() const { return timerView_; }
    Button *timerButton() const { return timerButton_; }
    Label *timerLabel() const { return timerLabel_; }
    View *expTImerView() const { return expTImerView_; }
    Button *expTimerButton() const { return expTimerButton_; }
    View *expTimerStack() const { return expTimerStack_; }
    View *timerOffView() const { return timerOffView_; }
    View *timerOffImgView() const { return timerOffImgView_; }
    View *infoView() const { return infoView_; }
    Button *infoButton() const { return infoButton_; }
    Button *settingsButton() const { return settingsButton_; }
    Button *rotateCameraButton() const { return rotateCameraButton_; }
    View *colorView() const { return colorView_; }
    Button *colorButton() const { return colorButton_; }
    View *greenView() const { return greenView_; }
    Button *greenButton() const { return greenButton_; }
    View *expVideoView() const { return expVideoView_; }
    View *navBottomView() const { return navBottomView_; }
    View *nightModeStackView() const { return nightModeStackView_; }
    View *timerStackView() const { return timerStackView_; }
    View *expTimerScrollView() const { return expTimerScrollView_; }
    QList<Button *> nightModeButtons() const { return nightModeButtons_; }
    QList<Button *> timerDurButtons() const { return timerDurButtons_; }
    QList<Button *> expTimerButtons() const { return expTimerButtons_; }
    LayoutConstraint *expTimerStackWidthConstraint() const
    {
        return expTimerStackWidthConstraint_;
    }
    Button *capturePhotoButton() const { return capturePhotoButton_; }
    Button *captureVideoButton() const { return captureVideoButton_; }
    Button *captureExpPhotoButton() const { return captureExpPhotoButton_; }
    Button *captureExpVideoButton() const { return captureExpVideoButton_; }
    View *expPhotoCaptureView() const { return expPhotoCaptureView_; }
    LayoutConstraint *expPhotoShowConstraint() const { return expPhotoShowConstraint_; }
    LayoutConstraint *expPhotoShowConstraint2() const { return expPhotoShowConstraint2_; }
    LayoutConstraint *expPhotoHideConstraint() const { return expPhotoHideConstraint_; }
    LayoutConstraint *expPhotoHideConstraint2() const { return expPhotoHideConstraint2_; }
    Label *photoTimerLabel() const { return photoTimerLabel_; }
    Label *expTimerLabel() const { return expTimerLabel_; }
    Label *videoDurationLabel() const { return videoDurationLabel_; }
    Label *expVideoDurationLabel() const { return expVideoDurationLabel_; }
    View *videoDurView() const { return videoDurView_; }
    View *expVideoDurView() const { return expVideoDurView_; }
    ImageView *previewImgView() const { return previewImgView_; }
    SlidersView *slidersView() const { return slidersView_; }

    // --- state ---
    double transform() const { return transform_; }
    bool isPortrait() const { return isPortrait_; }
    double expTimerStackWidth() const { return expTimerStackWidth_; }
    double timerDurFontSize() const { return timerDurFontSize_; }
    CameraMode cameraMode() const { return state_.mode; }
    int cameraModeValue() const { return int(state_.mode); }
    QRectF slidersViewFrame() const { return slidersViewFrame_; }
    bool isFromSquareMode() const { return fromMode_ == CameraMode::square; }
    bool isFromExpMode() const { return fromMode_ == CameraMode::longExp; }
    bool isFromPhotoMode() const { return fromMode_ == CameraMode::photo; }
    bool isExpPhotoMode() const { return isStillExposureMode(state_.mode); }
    bool isExpVideoMode() const { return state_.mode == CameraMode::expVideo; }
    bool isExpPhotoStart() const { return state_.capture.kind == CaptureKind::exposing; }
    // The screen's state, from which the outlets are computed.
    const CameraScreenState &state() const { return state_; }
    int openPanel() const { return int(state_.openPanel); }
    int captureState() const { return int(state_.capture.kind); }
    int captureSeconds() const { return state_.capture.seconds; }
    bool captureTimed() const { return state_.capture.timed; }
    double captureProgress() const
    {
        const CaptureState &c = state_.capture;
        return c.total > 0 ? double(c.seconds) / c.total : -1.0;
    }
    QString captureTimeText() const;
    QString stackText() const;
    QString captureAnnouncement() const;
    bool canChangeMode() const { return camera_screen::canChangeMode(state_); }
    QString presetCaption() const;
    QString timerCaption() const;
    QString exposureTimeCaption() const;
    bool gridShown() const;
    int face() const { return face_; }
    void setFace(int face);
    // The interface shows the dual face (or the portrait one): the application then allows every
    // interface orientation, so that a phone's window turns with the device to the landscape
    // set (or portrait only, as the portrait face turns its controls instead).
    Q_INVOKABLE void faceShown(bool dual);
    double timerSeconds() const { return timerSeconds_; }
    double expTimerSeconds() const { return expTimerSeconds_; }
    // The long-exposure engine; null outside longExp and expVideo.
    NocterraControllerAdapter *nocterraController() const { return handOver_.engine(); }
    // The night-vision pipeline (never replaced).
    CameraController &cameraController() const { return *cameraController_; }
    // The device whose orientation the screen follows.
    Device &device() const { return device_; }

    // --- actions ---
    // A swipe on the mode strip: 1 = left (next mode), 2 = right (previous mode).
    Q_INVOKABLE void didSwipeWithGesture(int direction);
    // A tap on a mode's name: swipes toward it, one step at a time.
    Q_INVOKABLE void selectMode(int mode);
    Q_INVOKABLE void capturePhotoAction(Button *sender);
    Q_INVOKABLE void captureVideoAction(Button *sender);
    Q_INVOKABLE void captureExpPhotoAction(Button *sender);
    Q_INVOKABLE void captureExpPhotoDuringTimer(Button *sender);
    Q_INVOKABLE void captureExpVideoAction(Button *sender);
    Q_INVOKABLE void flashAction(Button *sender);
    Q_INVOKABLE void nightModeAction(Button *sender);
    Q_INVOKABLE void nightModeTypeAction(Button *sender);
    Q_INVOKABLE void timerAction(Button *sender);
    Q_INVOKABLE void expTimerAction(Button *sender);
    Q_INVOKABLE void timerDurAction(Button *sender);
    Q_INVOKABLE void expTimerDurAction(Button *sender);
    Q_INVOKABLE void timerOffAction(Button *sender);
    // Clears the chosen self-timer and exposure durations.
    void clearChosenDurations();
    // A digit typed on the camera screen: `number` 1 to n picks the n-th duration of the mode's
    // row (the self-timer's in photo and square, the exposure time's in long exposure and
    // night; a picked one stays picked), 0 clears it. False, changing nothing, where the mode
    // has no such row or the row has fewer durations.
    Q_INVOKABLE bool chooseDuration(int number);
    Q_INVOKABLE void colorModeAction(Button *sender);
    Q_INVOKABLE void greenModeAction(Button *sender);
    Q_INVOKABLE void rotateCameraAction(Button *sender);
    Q_INVOKABLE void infoAction(Button *sender);
    Q_INVOKABLE void hideInfoViewAction();
    // Shows the settings over this screen; nothing during a capture or a transition.
    Q_INVOKABLE void settingsAction();
    // Opens the preview on the newest item, or the gallery when nothing is kept.
    Q_INVOKABLE void photoBrowserAction();
    // Starts the current mode's camera again after a failure.
    Q_INVOKABLE void retryCameraAction();
    // Films the demo scene (the synthetic night street) where there is no camera.
    Q_INVOKABLE void useDemoSceneAction();

    // The device orientation changed (connected to Device::orientationDidChange).
    void rotated();
    // Applies the device orientation to the controls, the sliders panel and the engine.
    void updateOrientation();

    // --- engine results (main thread) ---
    // A long-exposure photograph: kept, then shown on the gallery button. With a `deepCopy`
    // number (not 0), the engine's 16-bit copy of it follows under that number.
    void exposurePhotoResult(const QByteArray &jpeg, quint64 deepCopy);
    // The 16-bit PNG copy numbered `deepCopy` (empty `path`: it could not be written): kept
    // beside the photograph delivered with that number once that is kept
    // (FileController::deepCopyOf), whichever of the two is ready first, in whatever order
    // other photographs and copies come; removed when there is no kept photograph for it.
    void exposureDeepCopyResult(quint64 deepCopy, const QString &path);
    // A finished exposure video: kept, then its first frame shown on the gallery button.
    void exposureVideoResult(const QString &path);
    // A recording whose writing failed stopped by itself ("Storage is full — the recording was
    // kept up to 0:33"): the screen leaves the recording and says so; what was written is
    // kept as any recording is.
    void recordingFailed(const QString &sentence);

    // --- SlidersViewDelegate ---
    void ampValueDidChange(float value) override;
    void colorValueDidChange(float value) override;
    void refreshRequested() override;
    CameraController *nightVisionPipeline() override;

    // --- life cycle ---
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewDidLayout() override;

signals:
    void cameraViewHiddenChanged();
    void transformChanged();
    void isPortraitChanged();
    void expTimerStackWidthChanged();
    void timerDurFontSizeChanged();
    void cameraModeChanged();
    void slidersViewFrameChanged();
    void isExpPhotoStartChanged();
    void stateChanged();
    void faceChanged();
    void captionsChanged();
    void gridShownChanged();
    // A capture was taken, or a recording started or ended (`shot`, a Shot): the shutter's sound
    // plays, and a still flashes the live view briefly.
    void captureTaken(int shot);
    // A capture was kept in the media store at `path`.
    void mediaKept(const QString &path);

private:
    // Timers on the scheduler that end with this screen: a single shot, a repeating one.
    Scheduler::TimerId after(Scheduler::Clock delay, std::function<void()> work);
    Scheduler::TimerId every(Scheduler::Clock interval, std::function<void()> work);
    void stopTimer(std::optional<Scheduler::TimerId> &timer);

    // Mode changes.
    void layoutModeStrip();
    // Centres the mode's button on the strip; modeChangeCompleted() follows once the strip has
    // moved, or at once when `animated` is false (a screen not yet shown has nothing to animate).
    void moveModeSelector(bool animated = true);
    void modeChangeCompleted();
    void updateModeButtons();
    void updateModeControls();
    void setupExposureEngine();
    void showPrepareCamera();
    void setupNightVisionCamera();
    // Captures.
    void takePhoto();
    void startPhotoTimer();
    void startExpPhotoTimer();
    void showExpPhotoCapture(bool shown);
    void startVideoDurationTimer();
    // Stores the state and shows it: every outlet that follows from it, and the signals.
    void setState(CameraScreenState next);
    void showState();
    // Ends the capture under way, and its ticks.
    void endCapture(bool finishing = false);
    // Rebuilds the night-vision chain for the mode and the chosen rendering, then gives the new
    // chain the sliders' values, so that they show the values in force.
    bool applyRendering();
    void pushSlidersToPipeline();
    // Ends a long exposure: the engine delivers what it gathered.
    void endExposure();
    // Ends the exposure video under way on the screen (the engine has stopped it or is told to).
    void endExposureVideo();
    // The engine's capturing or recordingVideo changed: a capture it ended is over.
    void engineStateChanged();
    // Tells the long-exposure engine what the still exposure about to start is: the low-light
    // stack in NIGHT, light trails otherwise. Set as the shutter starts it, when nothing of the
    // engine runs (an exposure video just stopped may still be finishing at a mode change).
    void applyExposureKind();
    // Moves the awaited 16-bit copy `deepCopy` beside its kept photograph once both are there.
    void placeDeepCopy(std::uint64_t deepCopy);
    // Gives up the awaited 16-bit copy `deepCopy`, removing it if it came.
    void dropDeepCopy(std::uint64_t deepCopy);
    // Shows the newest kept item on the gallery button, read on the global queue.
    void loadPreviewImage();
    // Colour or green rendering, by the colour or the green button.
    void chooseRendering(bool green);
    // Camera failures.
    bool startCamera();
    QString cameraName() const;
    // Why the camera in use stopped or could not start, in the camera's own words; empty when
    // it cannot tell.
    QString cameraFailure() const;
    QString cannotStartMessage() const;
    void cameraFailed(const QString &message);
    void clearCameraFailure();
    void watchCamera();
    // Whether there is something to film (a camera, or the demo scene chosen).
    bool hasCamera() const;
    // Shows or hides what depends on having a camera: the no-camera card, the shutters, the
    // hint, the switch and torch buttons. Starts the mode's camera when one has come.
    void cameraChoiceChanged();
    void updateCameraControls();
    // What the camera choice has new sources film: a camera's id, or the demo scene's mark.
    std::string chosenSource() const;
    // Films the camera chosen meanwhile (in the settings) in place of the one filmed, if any.
    void filmChosenCamera();
    // Orientation.
    void applyRotationTransform();
    void updateSlidersViewFrame();
    void setCameraViewHidden(bool hidden);

    template <typename T>
    void setValue(T &field, const T &value, void (CameraViewController::*changed)())
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }

    Scheduler &scheduler_;
    Device &device_;
    CameraController *cameraController_;
    FileController &fileController_;
    CameraScreenState state_;
    int face_ = ShapeFace;
    bool dualShown_ = false; // the interface shows the dual face
    // Which engine has the camera; the long-exposure engine while the mode is longExp or
    // expVideo. A member, not a child: it goes before the views the engine draws into.
    CameraHandOver handOver_;
    QPointer<CameraChoice> cameraChoice_;
    std::function<bool()> hasTorch_;
    bool hadCamera_ = true; // what cameraChoiceChanged() found last
    // chosenSource() when the mode's camera was last made; another one chosen since is filmed
    // as the screen appears again.
    std::string filmedSource_;
    AppSettings &settings_;

    // Outlets (children of this object).
    RenderView *cameraView_;
    ImageView *captureImageView_;
    LayoutConstraint *cameraViewTopConstraint_;
    View *tapMessageImgView_;
    View *prepareCameraView_;
    View *prepareCameraSubView_;
    View *howToUseView_;
    Label *cameraErrorLabel_;
    Label *noCameraLabel_;
    Label *noCameraDetailLabel_;
    View *cameraTypeView_;
    Button *videoButton_;
    Button *photoButton_;
    Button *squareButton_;
    Button *expPhotoButton_;
    Button *expVideoButton_;
    Button *nightStackButton_;
    LayoutConstraint *cameraTypeViewLeadingConstraint_;
    View *flashView_;
    Button *flashButton_;
    View *flashImgView_;
    View *nightModeView_;
    Button *nightModeButton_;
    View *nightModeStack_;
    View *timerView_;
    Button *timerButton_;
    Label *timerLabel_;
    View *expTImerView_;
    Button *expTimerButton_;
    View *expTimerStack_;
    View *timerOffView_;
    View *timerOffImgView_;
    View *infoView_;
    Button *infoButton_;
    Button *settingsButton_;
    Button *rotateCameraButton_;
    View *colorView_;
    Button *colorButton_;
    View *greenView_;
    Button *greenButton_;
    View *expVideoView_;
    View *navBottomView_;
    View *nightModeStackView_;
    View *timerStackView_;
    View *expTimerScrollView_;
    QList<Button *> nightModeButtons_;
    QList<Button *> timerDurButtons_;
    QList<Button *> expTimerButtons_;
    LayoutConstraint *expTimerStackWidthConstraint_;
    Button *capturePhotoButton_;
    Button *captureVideoButton_;
    Button *captureExpPhotoButton_;
    Button *captureExpVideoButton_;
    View *expPhotoCaptureView_;
    LayoutConstraint *expPhotoShowConstraint_;
    LayoutConstraint *expPhotoShowConstraint2_;
    LayoutConstraint *expPhotoHideConstraint_;
    LayoutConstraint *expPhotoHideConstraint2_;
    Label *photoTimerLabel_;
    Label *expTimerLabel_;
    Label *videoDurationLabel_;
    Label *expVideoDurationLabel_;
    View *videoDurView_;
    View *expVideoDurView_;
    ImageView *previewImgView_;
    SlidersView *slidersView_;
    // Keeps the captures and shows the newest on the gallery button (a child).
    CaptureKeeper *keeper_;
    // The path of the newest kept item as the gallery button knows it (what it read last, or
    // the capture kept last), which it opens; none before the first reading or in an empty store.
    std::optional<std::string> newestItem_;
    // The 16-bit copies the engine is writing, by their numbers, from their photograph's
    // delivery on: where the photograph was kept once it is, and the copy once it has come;
    // whichever comes second places the copy.
    struct PendingDeepCopy {
        std::string photo;
        std::string copy;
    };
    std::map<std::uint64_t, PendingDeepCopy> pendingDeepCopies_;
    // The seconds of the capture under way.
    SecondTicker captureTicker_;


    double transform_ = 0.0;
    bool isPortrait_ = true;
    double expTimerStackWidth_ = 78.0;
    double timerDurFontSize_ = 15.0;
    QRectF slidersViewFrame_;
    bool cameraViewHidden_ = false;
    CameraMode fromMode_ = CameraMode::longExp; // the mode the last swipe left
    bool cameraInitCalled_ = false;
    double timerSeconds_ = 0.0;
    double expTimerSeconds_ = 0.0;
    std::optional<Scheduler::TimerId> videoDurationTimer_;
    std::optional<Scheduler::TimerId> modeChangeTimer_;
    std::optional<Scheduler::TimerId> cameraWatchTimer_;
    // Every timer pending or repeating; cancelled when the screen goes.
    std::set<Scheduler::TimerId> ownTimers_;
};
