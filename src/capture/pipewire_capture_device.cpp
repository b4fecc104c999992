/*
 * Turns an ISO and an exposure time into values for whichever exposure controls a PipeWire node
 * lists, and turns the node's ranges back into ISO and seconds. Controls are matched by name on
 * every use, because the node may not have listed them yet. A setting made before then is only
 * remembered, and the handler registered with the node sends it once the controls are known. The
 * wanted exposure and the note that the camera was changed are shared between callers and the
 * delivery thread, so both are read and written under one mutex.
 */
#include "capture/pipewire_capture_device.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// libcamera's analogue gain 1 is a sensor's own sensitivity, about ISO 100.
constexpr double kIsoPerAnalogueGain = 100.0;
constexpr double kMicrosecondsPerSecond = 1e6;
// V4L2_CID_EXPOSURE_ABSOLUTE counts 100 µs.
constexpr double kV4l2ExposureUnitsPerSecond = 1e4;
// V4L2's Auto Exposure menu: V4L2_EXPOSURE_AUTO, _MANUAL, _APERTURE_PRIORITY.
constexpr double kV4l2ExposureAuto = 0, kV4l2ExposureManual = 1, kV4l2ExposureAperture = 3;
// libcamera's ExposureTimeMode and AnalogueGainMode: Auto, Manual.
constexpr double kLibcameraModeAuto = 0, kLibcameraModeManual = 1;

// `value` as the control takes it: within its range, whole for whole-number controls.
double fitted(const PipeWireControl &control, double value)
{
    // Rounding comes before the clamp, so the range has the last word: 333.33 becomes 333 for a
    // whole-number control and stays as it is for a Float one.
    if (control.type != PipeWireControl::Type::Float)
        value = std::round(value);
    // A range with its maximum below its minimum is skipped, since std::clamp is undefined for
    // such bounds.
    if (control.maximum >= control.minimum)
        value = std::clamp(value, control.minimum, control.maximum);
    return value;
}

// Exact comparison of doubles is enough here, as the values looked up are small whole numbers.
bool hasChoice(const PipeWireControl &control, double value)
{
    return std::find(control.choices.begin(), control.choices.end(), value) !=
           control.choices.end();
}

} // namespace

// Sorts a node's controls by name into one time control, one gain control and any number of
// automatic/manual switches. Control and unit factor are always set together, since a value is
// meaningless without its own factor. Names that match nothing are ignored.
PipeWireCaptureDevice::ExposureControls
PipeWireCaptureDevice::exposureControlsOf(const std::vector<PipeWireControl> &controls)
{
    ExposureControls found;
    for (const PipeWireControl &control : controls) {
        const std::string &name = control.name;
        // The first time control listed wins; a later one under either name is passed over, so its
        // unit can't replace the first one's.
        if (name == "ExposureTime" && !found.time) {
            found.time = control;
            found.timeUnitsPerSecond = kMicrosecondsPerSecond;
        } else if (name == "Exposure Time, Absolute" && !found.time) {
            found.time = control;
            found.timeUnitsPerSecond = kV4l2ExposureUnitsPerSecond;
        } else if (name == "AnalogueGain") {
            // There is no check for an earlier find here, so this replaces a "Gain" listed first,
            // together with its factor.
            found.gain = control; // before a digital "Gain" of the same node
            found.isoPerGainUnit = kIsoPerAnalogueGain;
        } else if (name == "Gain" && !found.gain) {
            found.gain = control;
            found.isoPerGainUnit = 1.0;
        } else if (name == "AeEnable" || name == "Gain, Automatic") {
            // Switch values are given as control, manual, automatic; for these on/off controls
            // manual is 0 and automatic is 1.
            found.switches.push_back({control, 0.0, 1.0});
        } else if (name == "ExposureTimeMode" || name == "AnalogueGainMode") {
            found.switches.push_back({control, kLibcameraModeManual, kLibcameraModeAuto});
        } else if (name == "Auto Exposure") {
            // Aperture priority is preferred where the menu has it; a menu of 0 and 1 alone gives
            // 0 as its automatic value.
            const double automatic = hasChoice(control, kV4l2ExposureAperture)
                                         ? kV4l2ExposureAperture
                                         : kV4l2ExposureAuto;
            found.switches.push_back({control, kV4l2ExposureManual, automatic});
        }
    }
    return found;
}

// Converts the control ranges to ISO and time: an AnalogueGain of 1 to 16 gives ISO 100 to 1600. A
// missing control leaves its fields at their defaults.
CaptureDevice::Format PipeWireCaptureDevice::formatOf(const ExposureControls &controls)
{
    Format format;
    if (controls.gain) {
        format.minISO = float(controls.gain->minimum * controls.isoPerGainUnit);
        format.maxISO = float(controls.gain->maximum * controls.isoPerGainUnit);
    }
    if (controls.time) {
        // The control's unit serves as the time scale, so limits stay exact fractions: a V4L2
        // minimum of 3 becomes 3/10000 s.
        const auto units = std::int32_t(controls.timeUnitsPerSecond);
        format.minExposureDuration =
            RationalTime::make(std::llround(controls.time->minimum), units);
        format.maxExposureDuration =
            RationalTime::make(std::llround(controls.time->maximum), units);
    }
    return format;
}

std::vector<std::pair<PipeWireControl, double>>
PipeWireCaptureDevice::manualValues(const ExposureControls &controls, float iso,
                                    RationalTime duration)
{
    std::vector<std::pair<PipeWireControl, double>> values;
    // Manual first: drivers ignore or refuse fixed values while they expose by themselves.
    for (const ExposureControls::Switch &entry : controls.switches)
        values.emplace_back(entry.control, entry.manual);
    // A duration of 1/50 s becomes 20000 for "ExposureTime" and 200 for "Exposure Time, Absolute",
    // before fitting to the range.
    if (controls.time)
        values.emplace_back(
            *controls.time,
            fitted(*controls.time, duration.seconds() * controls.timeUnitsPerSecond));
    // ISO 250 becomes 2.5 for "AnalogueGain" but 250 for "Gain", which is then clamped to that
    // control's own range.
    if (controls.gain)
        values.emplace_back(*controls.gain,
                            fitted(*controls.gain, double(iso) / controls.isoPerGainUnit));
    return values;
}

// Only the switches are set; time and gain are left out because the camera chooses them once it
// exposes by itself.
std::vector<std::pair<PipeWireControl, double>>
PipeWireCaptureDevice::automaticValues(const ExposureControls &controls)
{
    std::vector<std::pair<PipeWireControl, double>> values;
    for (const ExposureControls::Switch &entry : controls.switches)
        values.emplace_back(entry.control, entry.automatic);
    return values;
}

PipeWireCaptureDevice::PipeWireCaptureDevice(Node &node, const std::string &ledRoot)
    : CaptureDevice("PipeWire camera", ledRoot), node_(node)
{
    // Registered in the constructor body, when the members applyKept() uses already exist, since
    // the call can come from another thread.
    node_.setControlsKnownHandler([this] { applyKept(); });
}

PipeWireCaptureDevice::~PipeWireCaptureDevice()
{
    // The handler captures this object, so the node must drop it before the members go.
    node_.setControlsKnownHandler({});
}

bool PipeWireCaptureDevice::supportsFrameSize(cv::Size size) const
{
    return node_.offersFrameSize(size);
}

// Until the node has listed its controls this is a default Format, so callers can't take one early
// answer as final.
CaptureDevice::Format PipeWireCaptureDevice::activeFormat() const
{
    const std::optional<std::vector<PipeWireControl>> controls = node_.controls();
    return controls ? formatOf(exposureControlsOf(*controls)) : Format{};
}

CaptureDevice::Exposure PipeWireCaptureDevice::exposure() const
{
    std::lock_guard lock(mutex_);
    return exposure_;
}

// Succeeds at once when the controls are not known yet. On failure the previously wanted exposure
// stays. What is stored is the request, not the fitted values, so exposure() can report an ISO
// beyond the control's range.
bool PipeWireCaptureDevice::setCustomExposure(float iso, RationalTime duration)
{
    // Held across the lookup, the sending and the storing, so that applyKept() on the delivery
    // thread can't send an older exposure in between.
    std::lock_guard lock(mutex_);
    const std::optional<std::vector<PipeWireControl>> controls = node_.controls();
    if (controls) {
        const ExposureControls exposure = exposureControlsOf(*controls);
        if (!exposure.any()) {
            logFailure("it has no exposure controls");
            return false;
        }
        if (!apply(manualValues(exposure, iso, duration)))
            return false;
        // Records that the camera holds fixed values of ours, which a later return to automatic
        // has to undo.
        changed_ = true;
    }
    // Unknown controls: kept, and applied once the camera knows them.
    exposure_ = Exposure{false, iso, duration};
    return true;
}

bool PipeWireCaptureDevice::setAutomaticExposure()
{
    std::lock_guard lock(mutex_);
    const std::optional<std::vector<PipeWireControl>> controls = node_.controls();
    // A camera never set to fixed values is left alone, so its own settings survive. With controls
    // still unknown, the wish is only stored and applyKept() sends it later if changed_ is set.
    if (controls && changed_ && !apply(automaticValues(exposureControlsOf(*controls))))
        return false;
    exposure_ = Exposure{};
    return true;
}

// Runs on the camera's delivery thread.
void PipeWireCaptureDevice::applyKept()
{
    std::lock_guard lock(mutex_);
    const std::optional<std::vector<PipeWireControl>> controls = node_.controls();
    if (!controls)
        return;
    const ExposureControls exposure = exposureControlsOf(*controls);
    // A wanted manual exposure is sent each time the handler runs, whether or not it was sent
    // before.
    if (!exposure_.automatic) {
        if (!exposure.any()) {
            logFailure("it has no exposure controls");
            // Falls back to automatic, so exposure() stops reporting a manual setting that this
            // node can't take.
            exposure_ = Exposure{};
            return;
        }
        // If sending fails, exposure_ stays manual and the next call of the handler tries again.
        if (apply(manualValues(exposure, exposure_.iso, exposure_.duration)))
            changed_ = true;
    } else if (changed_) {
        apply(automaticValues(exposure)); // a node that kept our fixed values exposes by itself
    }
}

// Sends the values in one call, in their given order, and logs the node's reason if it refuses. An
// empty list counts as success without reaching the node, as when a node has no switches to turn
// back. Callers hold mutex_.
bool PipeWireCaptureDevice::apply(const std::vector<std::pair<PipeWireControl, double>> &values)
{
    if (values.empty())
        return true;
    std::string error;
    if (node_.setControls(values, error))
        return true;
    logFailure(error);
    return false;
}

void PipeWireCaptureDevice::logFailure(const std::string &reason) const
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the name is printed
    // as it stands.
    qWarning().noquote() << QStringLiteral("cannot set exposure of %1: %2")
                                .arg(QString::fromStdString(name()),
                                     QString::fromStdString(reason));
}
