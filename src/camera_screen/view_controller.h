#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include "camera_screen/camera_mode.h"

class Button;
class CameraViewController;
class CustomSlider;
class Label;

// The camera screen's second face: a portrait and a landscape set of controls instead of turning
// one set, for windows wider than tall and devices held sideways. It is a face over the camera
// screen `core` (its state, its engines, its captures and how they are kept): every action goes
// to the core, and what this face shows is computed from the core's state. So both faces show
// the same mode and the same capture, and the window may change shape while a capture runs.
//
// Its own are the layout (which set, the live area's frame, the turn by 180 degrees of a device
// held landscape right), the vertical swipes of the landscape mode strip, its slider labels, and
// the reset of the durations after a swipe.
// Main thread only.
class ViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The camera screen this is a face of; set once.
    Q_PROPERTY(CameraViewController *core READ core WRITE setCore NOTIFY coreChanged)
    // The window's size, logical pixels (from the interface).
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY layoutChanged)
    // The landscape set shows: the window is wider than tall, or the device is held sideways.
    Q_PROPERTY(bool landscape READ landscape NOTIFY layoutChanged)
    // How the screen is oriented: 1 portrait, 3 landscape left, 4 landscape right.
    Q_PROPERTY(int cameraOrientation READ cameraOrientation NOTIFY layoutChanged)
    // The turn of the whole screen, degrees: 180 for landscape right, else 0.
    Q_PROPERTY(double screenRotation READ screenRotation NOTIFY layoutChanged)
    // The live area's background: yellow when turned for landscape right, else black.
    Q_PROPERTY(QColor cameraViewBackground READ cameraViewBackground NOTIFY layoutChanged)
    // The live area, logical pixels: below a 44-pixel bar and above the 165-pixel bottom panel in
    // portrait; right of a 44-pixel bar and left of the 155-pixel side panel in landscape.
    Q_PROPERTY(QRectF cameraViewFrame READ cameraViewFrame NOTIFY layoutChanged)
    // Offset of the landscape mode strip from the window's top, logical pixels: the current
    // mode's button centred vertically (H × 0.5 − button height × (mode + 0.5)).
    Q_PROPERTY(double cameraModeViewBottomConstraint READ cameraModeViewBottomConstraint NOTIFY
                   layoutChanged)
    // Height of one button of the landscape mode strip, logical pixels.
    Q_PROPERTY(double modeButtonHeight READ modeButtonHeight CONSTANT)

    // Pairs, index 0 portrait and 1 landscape: selected while their panel is open (the night
    // mode, the self-timer, the exposure time) or the torch is on.
    Q_PROPERTY(QList<Button *> flashButtons READ flashButtons CONSTANT)
    Q_PROPERTY(QList<Button *> nightModeButtons READ nightModeButtons CONSTANT)
    Q_PROPERTY(QList<Button *> timerButtons READ timerButtons CONSTANT)
    Q_PROPERTY(QList<Button *> expTimerButtons READ expTimerButtons CONSTANT)

    // The sliders (the core's) and this face's labels: amplification as a percentage of its
    // range in every mode ("40%"), zoom with one decimal ("2.5X"), the amplification's caption
    // "THR" in the long-exposure modes, else "AMP".
    Q_PROPERTY(CustomSlider *ampSlider READ ampSlider NOTIFY coreChanged)
    Q_PROPERTY(CustomSlider *colorSlider READ colorSlider NOTIFY coreChanged)
    Q_PROPERTY(CustomSlider *zoomSlider READ zoomSlider NOTIFY coreChanged)
    Q_PROPERTY(Label *ampSliderValueLabel READ ampSliderValueLabel CONSTANT)
    Q_PROPERTY(Label *zoomSliderValueLabel READ zoomSliderValueLabel CONSTANT)
    Q_PROPERTY(Label *ampSliderTypeLabel READ ampSliderTypeLabel CONSTANT)

public:
    // Swipes on the landscape mode strip (the core's left and right are 1 and 2).
    enum Swipe { SwipeUp = 4 /* previous mode */, SwipeDown = 8 /* next mode */ };
    Q_ENUM(Swipe)
        // The controls' bar: wide enough for 48-pixel touch targets.
    static constexpr double kBarWidth = 56.0;
    static constexpr double kBottomPanelHeight = 165.0;
    static constexpr double kSidePanelWidth = 155.0;
    static constexpr double kModeButtonHeight = 44.0;

    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    CameraViewController *core() const { return core_; }
    void setCore(CameraViewController *core);
    QSizeF viewSize() const { return viewSize_; }
    void setViewSize(QSizeF size);

    bool landscape() const { return cameraOrientation_ != 1; }
    int cameraOrientation() const { return cameraOrientation_; }
    double screenRotation() const { return cameraOrientation_ == 4 ? 180.0 : 0.0; }
    QColor cameraViewBackground() const;
    QRectF cameraViewFrame() const;
    double cameraModeViewBottomConstraint() const;
    double modeButtonHeight() const { return kModeButtonHeight; }

    QList<Button *> flashButtons() const { return flashButtons_; }
    QList<Button *> nightModeButtons() const { return nightModeButtons_; }
    QList<Button *> timerButtons() const { return timerButtons_; }
    QList<Button *> expTimerButtons() const { return expTimerButtons_; }
    CustomSlider *ampSlider() const;
    CustomSlider *colorSlider() const;
    CustomSlider *zoomSlider() const;
    Label *ampSliderValueLabel() const { return ampSliderValueLabel_; }
    Label *zoomSliderValueLabel() const { return zoomSliderValueLabel_; }
    Label *ampSliderTypeLabel() const { return ampSliderTypeLabel_; }

    // --- actions (everything else goes to the core's actions directly) ---
    // A swipe on either mode strip: the core's left and right, or up and down here. After it,
    // the chosen durations are cleared: a swipe starts the new mode afresh.
    Q_INVOKABLE void didSwipeWithGesture(int direction);
    // The sliders moved.
    Q_INVOKABLE void ampSliderMoved(double value);
    Q_INVOKABLE void colorSliderMoved(double value);
    Q_INVOKABLE void zoomSliderMoved(double value);

signals:
    void coreChanged();
    void layoutChanged();

private:
    // Reads the core's state and the device into what this face shows.
    void update();
    void updateLabels();

    QPointer<CameraViewController> core_;
    QSizeF viewSize_;
    int cameraOrientation_ = 1;
    QList<Button *> flashButtons_;
    QList<Button *> nightModeButtons_;
    QList<Button *> timerButtons_;
    QList<Button *> expTimerButtons_;
    Label *ampSliderValueLabel_;
    Label *zoomSliderValueLabel_;
    Label *ampSliderTypeLabel_;
};
