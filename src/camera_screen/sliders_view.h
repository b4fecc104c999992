#pragma once

#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "camera_screen/camera_mode.h"
#include "camera_screen/custom_slider.h"
#include "ui/label.h"
#include "ui/layout_constraint.h"
#include "ui/view.h"

class SlidersViewDelegate;

// The panel of three sliders over the live picture: amplification (brightness), colour
// (saturation) and zoom. It shows the values as text, gives the amplification slider the range
// of the camera mode, and reports a user's moves to its delegate, the camera screen.
//
// Its QML interface calls the actions below with a user's new value; assigning ampValue,
// colorValue or zoomValue only moves the slider (no label, no delegate).
// Main thread only.
class SlidersView : public View {
    Q_OBJECT
    // In QML SlidersViewModel: "SlidersView" names the panel's interface file, SlidersView.qml.
    QML_NAMED_ELEMENT(SlidersViewModel)
    QML_UNCREATABLE("made by the camera screen")
    // --- outlets ---
    // Amplification: 0 to 5.0 in the night-vision modes, 1.5 to 30.0 in the long-exposure ones.
    Q_PROPERTY(CustomSlider *ampSlider READ ampSlider CONSTANT)
    // Colour saturation, 0 to 2; 1 leaves colours alone.
    Q_PROPERTY(CustomSlider *colorSlider READ colorSlider CONSTANT)
    // Zoom factor, 1 to 4.
    Q_PROPERTY(CustomSlider *zoomSlider READ zoomSlider CONSTANT)
    // "0%" … "100%" in the night-vision modes, "1.5" … "30.0" in the long-exposure ones.
    Q_PROPERTY(Label *ampValueLabel READ ampValueLabel CONSTANT)
    // Whole zoom factor and "X", e.g. "2X".
    Q_PROPERTY(Label *zoomValueLabel READ zoomValueLabel CONSTANT)
    // The amplification slider's caption: "AMP" or "THR".
    Q_PROPERTY(Label *ampLabel READ ampLabel CONSTANT)
    // Holds the amplification slider, its caption and its value.
    Q_PROPERTY(View *ampSliderView READ ampSliderView CONSTANT)
    // Placements of the amplification and colour sliders: the portrait pair is active in
    // portrait, the landscape pair otherwise.
    Q_PROPERTY(LayoutConstraint *ampSliderPortraitConstraint READ ampSliderPortraitConstraint
                   CONSTANT)
    Q_PROPERTY(LayoutConstraint *ampSliderLandscapeConstraint READ ampSliderLandscapeConstraint
                   CONSTANT)
    Q_PROPERTY(LayoutConstraint *colorSliderPortraitConstraint READ colorSliderPortraitConstraint
                   CONSTANT)
    Q_PROPERTY(LayoutConstraint *colorSliderLandscapeConstraint READ
                   colorSliderLandscapeConstraint CONSTANT)

    // --- state ---
    // The mode the panel is set up for, as a CameraMode raw value.
    Q_PROPERTY(int cameraMode READ cameraModeValue NOTIFY cameraModeChanged)
    // The amplification caption: "AMP" or "THR".
    Q_PROPERTY(QString sliderName READ sliderName WRITE setSliderName NOTIFY sliderNameChanged)
    // The zoom slider and its value are hidden (the long-exposure engine has no zoom).
    Q_PROPERTY(bool zoomSliderHidden READ zoomSliderHidden WRITE setZoomSliderHidden NOTIFY
                   zoomSliderHiddenChanged)
    // The values last pushed into the sliders (see the class comment).
    Q_PROPERTY(double ampValue READ ampValue NOTIFY pushedValuesChanged)
    Q_PROPERTY(double zoomValue READ zoomValue NOTIFY pushedValuesChanged)
    Q_PROPERTY(double colorValue READ colorValue NOTIFY pushedValuesChanged)
    // Where the panel lies over the screen, logical pixels.
    Q_PROPERTY(QRectF frame READ frame WRITE setFrame NOTIFY frameChanged)
    // Rotation of the panel in degrees: 0, -90 or +90.
    Q_PROPERTY(double transform READ transform WRITE setTransform NOTIFY transformChanged)

public:
    explicit SlidersView(QRectF frame = {}, QObject *parent = nullptr);
    ~SlidersView() override;

    // Borrowed; null: the sliders only update their labels.
    SlidersViewDelegate *delegate() const { return delegate_; }
    void setDelegate(SlidersViewDelegate *delegate) { delegate_ = delegate; }

    CustomSlider *ampSlider() const { return ampSlider_; }
    CustomSlider *colorSlider() const { return colorSlider_; }
    CustomSlider *zoomSlider() const { return zoomSlider_; }
    Label *ampValueLabel() const { return ampValueLabel_; }
    Label *zoomValueLabel() const { return zoomValueLabel_; }
    Label *ampLabel() const { return ampLabel_; }
    View *ampSliderView() const { return ampSliderView_; }
    LayoutConstraint *ampSliderPortraitConstraint() const { return ampSliderPortrait_; }
    LayoutConstraint *ampSliderLandscapeConstraint() const { return ampSliderLandscape_; }
    LayoutConstraint *colorSliderPortraitConstraint() const { return colorSliderPortrait_; }
    LayoutConstraint *colorSliderLandscapeConstraint() const { return colorSliderLandscape_; }

    CameraMode cameraMode() const { return cameraMode_; }
    int cameraModeValue() const { return int(cameraMode_); }
    // Stores the mode; the long-exposure modes also get their amplification range.
    void setCameraMode(CameraMode mode);
    const QString &sliderName() const { return sliderName_; }
    void setSliderName(const QString &name);
    bool zoomSliderHidden() const { return zoomSliderHidden_; }
    void setZoomSliderHidden(bool hidden);
    double ampValue() const { return ampValue_; }
    void setAmpValue(double value);
    double zoomValue() const { return zoomValue_; }
    void setZoomValue(double value);
    double colorValue() const { return colorValue_; }
    void setColorValue(double value);
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF &frame);
    double transform() const { return transform_; }
    void setTransform(double degrees);

    // The sliders' placements for a portrait or a landscape device.
    void setPortraitPlacement();
    void setLandscapePlacement();

    // The mode's amplification range at its lowest value, colour and zoom at 1, with labels.
    // The delegate is not told.
    void reset();

    // --- actions: a user moved a slider to `value`, or pressed refresh ---
    Q_INVOKABLE void ampValueChanged(double value);
    Q_INVOKABLE void colorValueChanged(double value);
    Q_INVOKABLE void zoomValueChanged(double value);
    Q_INVOKABLE void refreshAction();
    // A pinch or the mouse wheel over the live picture: zooms to `value`, kept within the zoom
    // slider's range, as a move of that slider does. False, changing nothing, while the zoom
    // slider is hidden (the long-exposure engine has no zoom).
    Q_INVOKABLE bool zoomTo(double value);

signals:
    void cameraModeChanged();
    void sliderNameChanged();
    void zoomSliderHiddenChanged();
    void pushedValuesChanged();
    void frameChanged();
    void transformChanged();

private:
    // Shows the amplification slider's value as the mode group writes it.
    void updateAmpLabel();
    void updateZoomLabel(double zoom);

    SlidersViewDelegate *delegate_ = nullptr;
    CustomSlider *ampSlider_;
    CustomSlider *colorSlider_;
    CustomSlider *zoomSlider_;
    Label *ampValueLabel_;
    Label *zoomValueLabel_;
    Label *ampLabel_;
    View *ampSliderView_;
    LayoutConstraint *ampSliderPortrait_;
    LayoutConstraint *ampSliderLandscape_;
    LayoutConstraint *colorSliderPortrait_;
    LayoutConstraint *colorSliderLandscape_;

    CameraMode cameraMode_ = CameraMode::longExp;
    QString sliderName_ = tr("AMP");
    double zoomValue_ = 1.0;
    double colorValue_ = 1.0;
    double ampValue_ = 0.0;
    bool zoomSliderHidden_ = false;
    QRectF frame_;
    double transform_ = 0.0;
};
