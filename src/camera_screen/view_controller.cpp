/*
 * Mirrors one camera screen into a second set of controls that can be laid out upright or
 * sideways. Signals from the core, its torch button and its device run update(), which settles the
 * orientation, copies the selected states to the button pairs, refreshes the labels and emits
 * layoutChanged; slider signals run updateLabels() alone. User actions go the other way, into the
 * core or its sliders panel. core_ is a QPointer, which turns null when the core is destroyed, so
 * code here checks it before use.
 */
#include "camera_screen/view_controller.h"

#include <QString>

#include <algorithm>

#include "camera_screen/camera_view_controller.h"
#include "camera_screen/custom_slider.h"
#include "camera_screen/sliders_view.h"
#include "platform/device.h"
#include "ui/button.h"
#include "ui/label.h"

namespace {

QList<Button *> pair(QObject *parent) { return {new Button(parent), new Button(parent)}; }

// Both buttons of a pair get the same state, so changing between portrait and landscape needs no
// further copying.
void select(const QList<Button *> &buttons, bool selected)
{
    for (Button *button : buttons)
        button->setSelected(selected);
}

} // namespace

ViewController::ViewController(QObject *parent)
    : QObject(parent), flashButtons_(pair(this)), nightModeButtons_(pair(this)),
      timerButtons_(pair(this)), expTimerButtons_(pair(this)),
      ampSliderValueLabel_(new Label(this)), zoomSliderValueLabel_(new Label(this)),
      ampSliderTypeLabel_(new Label(this))
{
}

ViewController::~ViewController() = default;

void ViewController::setCore(CameraViewController *core)
{
    if (core_ == core)
        return;
    if (core_)
        disconnect(core_, nullptr, this, nullptr);
    core_ = core;
    if (core_) {
        connect(core_, &CameraViewController::stateChanged, this, &ViewController::update);
        connect(core_, &CameraViewController::cameraModeChanged, this, &ViewController::update);
        connect(core_->flashButton(), &Button::selectedChanged, this, &ViewController::update);
        connect(&core_->device(), &Device::orientationDidChange, this, &ViewController::update);
        // The colour slider is left out because this face has no label for it.
        for (CustomSlider *slider : {ampSlider(), zoomSlider()}) {
            connect(slider, &Slider::valueChanged, this, &ViewController::updateLabels);
            connect(slider, &Slider::rangeChanged, this, &ViewController::updateLabels);
        }
    }
    // Runs before coreChanged, so handlers of that signal already find labels, buttons and
    // orientation taken from the new core. With a null core it returns at once and the last shown
    // state stays.
    update();
    emit coreChanged();
}

void ViewController::setViewSize(QSizeF size)
{
    if (viewSize_ == size)
        return;
    viewSize_ = size;
    update();
    // Emitted here as well because update() returns early without a core, while viewSize and the
    // live area's frame have changed all the same.
    emit layoutChanged();
}

QColor ViewController::cameraViewBackground() const
{
    return cameraOrientation_ == 4 ? QColor(Qt::yellow) : QColor(Qt::black);
}

QRectF ViewController::cameraViewFrame() const
{
    // No safe-area insets on Linux.
    const double w = viewSize_.width();
    const double h = viewSize_.height();
    // A 400 × 800 window in portrait gives y 56 and height 800 - 165 - 56 = 579; an 800 × 400 one
    // in landscape gives x 56 and width 800 - 155 - 56 = 589. A window too small for the bars gets
    // a zero extent, not a negative one.
    if (!landscape())
        return QRectF(0.0, kBarWidth, w, std::max(0.0, h - kBottomPanelHeight - kBarWidth));
    return QRectF(kBarWidth, 0.0, std::max(0.0, w - kSidePanelWidth - kBarWidth), h);
}

double ViewController::cameraModeViewBottomConstraint() const
{
    const int mode = core_ ? core_->cameraModeValue() : int(CameraMode::longExp);
    // For a height of 400 and mode 2 this is 200 - 44 × 2.5 = 90: that button spans 178 to 222,
    // centred on 200. Higher modes on a low window give a negative offset. Without a core, longExp
    // stands in for the mode.
    return viewSize_.height() * 0.5 - kModeButtonHeight * (mode + 0.5);
}

CustomSlider *ViewController::ampSlider() const
{
    return core_ ? core_->slidersView()->ampSlider() : nullptr;
}

CustomSlider *ViewController::colorSlider() const
{
    return core_ ? core_->slidersView()->colorSlider() : nullptr;
}

CustomSlider *ViewController::zoomSlider() const
{
    return core_ ? core_->slidersView()->zoomSlider() : nullptr;
}

void ViewController::didSwipeWithGesture(int direction)
{
    if (!core_)
        return;
    // The vertical swipes are translated into the core's horizontal ones; any other direction
    // passes through unchanged.
    int coreDirection = direction;
    if (direction == SwipeDown)
        coreDirection = CameraViewController::kSwipeLeft;
    else if (direction == SwipeUp)
        coreDirection = CameraViewController::kSwipeRight;
    // Durations are cleared only if the mode really changed, so a swipe that leaves the mode as it
    // was keeps the user's choice.
    const CameraMode before = core_->cameraMode();
    core_->didSwipeWithGesture(coreDirection);
    if (core_->cameraMode() != before)
        core_->clearChosenDurations();
}

void ViewController::ampSliderMoved(double value)
{
    // Goes through the panel's action, not the slider itself, so the panel's label and its
    // delegate are served too.
    if (core_)
        core_->slidersView()->ampValueChanged(value);
}

void ViewController::colorSliderMoved(double value)
{
    if (core_)
        core_->slidersView()->colorValueChanged(value);
}

void ViewController::zoomSliderMoved(double value)
{
    if (core_)
        core_->slidersView()->zoomValueChanged(value);
}

void ViewController::update()
{
    if (!core_)
        return;
    // The device held sideways decides; upright, a window wider than tall stands for a device
    // held landscape left. Other readings (flat, upside down) keep the layout.
    int orientation = cameraOrientation_;
    // With the device upright, an 800 × 400 window gives 3 and a 400 × 800 or square one gives 1.
    // Held landscape right, the result is 4 whatever the window's shape.
    switch (core_->device().orientation()) {
    case DeviceOrientation::landscapeLeft:
        orientation = 3;
        break;
    case DeviceOrientation::landscapeRight:
        orientation = 4;
        break;
    case DeviceOrientation::portrait:
        orientation = viewSize_.width() > viewSize_.height() ? 3 : 1;
        break;
    default:
        break;
    }
    cameraOrientation_ = orientation;

    const CameraScreenState &state = core_->state();
    select(flashButtons_, core_->flashButton()->isSelected());
    // openPanel holds one value, so at most one of these three pairs is selected at a time.
    select(nightModeButtons_, state.openPanel == CameraPanel::presets);
    select(timerButtons_, state.openPanel == CameraPanel::selfTimer);
    select(expTimerButtons_, state.openPanel == CameraPanel::exposureTime);
    updateLabels();
    emit layoutChanged(); // the layout, and the landscape strip following the mode
}

void ViewController::updateLabels()
{
    if (!core_)
        return;
    const CustomSlider *amp = ampSlider();
    const double maximum = amp->maximumValue();
    // Measured from zero, not from the slider's minimum: in the range of 1.5 to 30, a value of 15
    // shows 50% and the lowest shows 5%.
    const int percent = maximum > 0.0 ? int(amp->value() / maximum * 100.0) : 0;
    ampSliderValueLabel_->setText(SlidersView::tr("%1%").arg(percent));
    zoomSliderValueLabel_->setText(QString::asprintf("%.1fX", zoomSlider()->value()));
    ampSliderTypeLabel_->setText(isExposureMode(core_->cameraMode()) ? SlidersView::tr("THR")
                                                                     : SlidersView::tr("AMP"));
}
