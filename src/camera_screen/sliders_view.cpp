/*
 * Keeps the sliders, texts and placements of the camera screen's panel in step. Values arrive by
 * two paths: the setters for amplification, zoom and colour push one in from the program, record
 * it and emit pushedValuesChanged, while the actions named after a changed value carry a user's
 * move on to the delegate. Either way the slider is written first, and labels and delegate get
 * what it then reads back. The amplification range and the form of its label depend on
 * cameraMode_, so the mode has to be set before reset() is called.
 */
#include "camera_screen/sliders_view.h"

#include <algorithm>
#include <cmath>

#include "camera_screen/custom_slider.h"
#include "camera_screen/sliders_view_delegate.h"
#include "filters/transform_filter.h"
#include "nightcam/camera_controller.h"
#include "ui/label.h"
#include "ui/layout_constraint.h"

namespace {

// The amplification ranges: the night-vision pipeline's exposure, the engine's frame weight.
constexpr double kNightAmpMaximum = 5.0;
// The long-exposure range does not start at zero; its minimum is also the value reset() returns
// to.
constexpr double kExposureAmpMinimum = 1.5;
constexpr double kExposureAmpMaximum = 30.0;

} // namespace

// The sliders, labels and constraints are children of the panel, so Qt deletes them with it; the
// delegate is only borrowed.
SlidersView::SlidersView(QRectF frame, QObject *parent)
    : View(parent), ampSlider_(new CustomSlider(0.0, kNightAmpMaximum, 0.0, this)),
      colorSlider_(new CustomSlider(0.0, 2.0, 1.0, this)),
      zoomSlider_(new CustomSlider(1.0, 4.0, 1.0, this)), ampValueLabel_(new Label(this)),
      zoomValueLabel_(new Label(this)), ampLabel_(new Label(this)), ampSliderView_(new View(this)),
      ampSliderPortrait_(new LayoutConstraint(0.0, true, this)),
      ampSliderLandscape_(new LayoutConstraint(0.0, false, this)),
      colorSliderPortrait_(new LayoutConstraint(0.0, true, this)),
      colorSliderLandscape_(new LayoutConstraint(0.0, false, this)), frame_(frame)
{
    ampLabel_->setText(sliderName_);
    updateAmpLabel();
    updateZoomLabel(zoomSlider_->value());
}

SlidersView::~SlidersView() = default;

void SlidersView::setCameraMode(CameraMode mode)
{
    // The range is applied before the check for an unchanged mode: cameraMode_ starts as longExp
    // while the slider is built with 0 to 5.0, so a call naming the current mode must still get
    // this far. Other modes leave the range as it is; reset() gives them 0 to 5.0.
    if (isExposureMode(mode)) {
        ampSlider_->setMinimumValue(kExposureAmpMinimum);
        ampSlider_->setMaximumValue(kExposureAmpMaximum);
    }
    if (cameraMode_ == mode)
        return;
    cameraMode_ = mode;
    emit cameraModeChanged();
}

void SlidersView::setSliderName(const QString &name)
{
    ampLabel_->setText(name);
    if (sliderName_ == name)
        return;
    sliderName_ = name;
    emit sliderNameChanged();
}

void SlidersView::setZoomSliderHidden(bool hidden)
{
    // Also gates zoomTo(), which refuses to zoom while the flag is set.
    zoomSlider_->setHidden(hidden);
    zoomValueLabel_->setHidden(hidden);
    if (zoomSliderHidden_ == hidden)
        return;
    zoomSliderHidden_ = hidden;
    emit zoomSliderHiddenChanged();
}

void SlidersView::setAmpValue(double value)
{
    // ampValue_ remembers the last pushed value only. A user's move and reset() change the slider
    // but not this field, so the two can differ.
    ampValue_ = value;
    ampSlider_->setValue(value);
    updateAmpLabel(); // the label shows the value in force
    emit pushedValuesChanged();
}

void SlidersView::setZoomValue(double value)
{
    zoomValue_ = value;
    zoomSlider_->setValue(value);
    updateZoomLabel(zoomSlider_->value());
    emit pushedValuesChanged();
}

void SlidersView::setColorValue(double value)
{
    colorValue_ = value;
    colorSlider_->setValue(value);
    emit pushedValuesChanged();
}

void SlidersView::setFrame(const QRectF &frame)
{
    if (frame_ == frame)
        return;
    frame_ = frame;
    emit frameChanged();
}

void SlidersView::setTransform(double degrees)
{
    if (transform_ == degrees)
        return;
    transform_ = degrees;
    emit transformChanged();
}

void SlidersView::setPortraitPlacement()
{
    // One constraint of each pair is switched off before the other goes on, so the two are not
    // both active in between.
    ampSliderLandscape_->setActive(false);
    ampSliderPortrait_->setActive(true);
    colorSliderLandscape_->setActive(false);
    colorSliderPortrait_->setActive(true);
}

void SlidersView::setLandscapePlacement()
{
    ampSliderPortrait_->setActive(false);
    ampSliderLandscape_->setActive(true);
    colorSliderPortrait_->setActive(false);
    colorSliderLandscape_->setActive(true);
}

void SlidersView::reset()
{
    // Range first, then value, so that the new value is set against the range it belongs to. The
    // recorded mode picks the branch.
    if (isExposureMode(cameraMode_)) {
        ampSlider_->setMinimumValue(kExposureAmpMinimum);
        ampSlider_->setMaximumValue(kExposureAmpMaximum);
        ampSlider_->setValue(kExposureAmpMinimum);
    } else {
        ampSlider_->setMinimumValue(0.0);
        ampSlider_->setMaximumValue(kNightAmpMaximum);
        ampSlider_->setValue(0.0);
    }
    updateAmpLabel();
    colorSlider_->setValue(1.0);
    zoomSlider_->setValue(1.0);
    updateZoomLabel(zoomSlider_->value());
}

void SlidersView::ampValueChanged(double value)
{
    // The label and the delegate use the slider's own value, not the argument, so both report what
    // the slider really holds.
    ampSlider_->setValue(value);
    updateAmpLabel();
    if (delegate_)
        delegate_->ampValueDidChange(float(ampSlider_->value()));
}

void SlidersView::colorValueChanged(double value)
{
    colorSlider_->setValue(value);
    if (delegate_)
        delegate_->colorValueDidChange(float(colorSlider_->value()));
}

void SlidersView::zoomValueChanged(double value)
{
    zoomSlider_->setValue(value);
    const double zoom = zoomSlider_->value();
    updateZoomLabel(zoom);
    if (!delegate_)
        return;
    // Zoom goes straight to the pipeline's transform filter instead of through a delegate
    // callback. With no pipeline or no filter, only the slider and its label move. Both axes get
    // the same factor, which keeps the picture's proportions.
    if (CameraController *pipeline = delegate_->nightVisionPipeline()) {
        if (TransformFilter *transform = pipeline->transformFilter())
            transform->setScale(zoom, zoom);
    }
}

bool SlidersView::zoomTo(double value)
{
    // NaN would pass through std::clamp unchanged, and infinities are refused as well rather than
    // pinned to an end of the range.
    if (zoomSliderHidden_ || !std::isfinite(value))
        return false;
    // With the range of 1 to 4, a request for 6 zooms to 4 and still returns true.
    zoomValueChanged(std::clamp(value, zoomSlider_->minimumValue(), zoomSlider_->maximumValue()));
    return true;
}

void SlidersView::refreshAction()
{
    if (delegate_)
        delegate_->refreshRequested();
}

void SlidersView::updateAmpLabel()
{
    const float value = float(ampSlider_->value());
    if (isExposureMode(cameraMode_)) {
        ampValueLabel_->setText(QString::asprintf("%.1f", double(value)));
        return;
    }
    // Int(value ÷ maximum × 100): the whole percentage, cut off.
    const float maximum = float(ampSlider_->maximumValue());
    // 3.33 of 5.0 gives 66.6 and shows as 66%. A maximum of zero shows 0% instead of dividing by
    // it.
    const int percent = maximum > 0.0f ? int(value / maximum * 100.0f) : 0;
    ampValueLabel_->setText(tr("%1%").arg(percent));
}

void SlidersView::updateZoomLabel(double zoom)
{
    // The fraction is dropped, not rounded: 2.9 shows as 2X.
    zoomValueLabel_->setText(QString::number(int(zoom)) + QLatin1Char('X'));
}
