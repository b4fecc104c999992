#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture/capture_device.h"

// One control of a PipeWire node, as the node's PropInfo states it.
struct PipeWireControl {
    enum class Type { Int, Float, Bool };

    std::uint32_t id = 0; // the property's key in the node's Props
    std::string name;     // "ExposureTime", "Gain" …
    Type type = Type::Int;
    double minimum = 0.0;
    double maximum = 0.0;
    double defaultValue = 0.0;
    std::vector<double> choices; // the values of an enumerated control (a menu); empty: a range

    friend bool operator==(const PipeWireControl &, const PipeWireControl &) = default;
};

// The controls of a camera that PipeWire serves, as its node offers them (PropInfo) and takes
// them (Props), by the names its plugin gives them:
// - libcamera nodes: "ExposureTime" in µs and "AnalogueGain", a factor on the sensor's own
//   sensitivity, taken as ISO = 100 × gain (a sensor's unamplified sensitivity is about ISO
//   100); a fixed exposure switches "AeEnable" off (and, with newer libcamera,
//   "ExposureTimeMode" and "AnalogueGainMode" to manual);
// - V4L2 nodes: their driver's controls, "Exposure Time, Absolute" in units of 100 µs and
//   "Gain", whose value is the ISO as V4l2CaptureDevice has it; a fixed exposure sets "Auto
//   Exposure" to manual (1) and "Gain, Automatic" off, automatic exposure sets aperture
//   priority (3) where the menu has it, else auto (0).
// A node without such controls (a virtual camera) refuses exposure settings after one log line,
// as the base does. Settings made before the camera's controls are known (before it starts, or
// just after) are kept and applied once they are, on every start. The torch is the LED class
// torch of the base. Frame sizes are those the node offers.
class PipeWireCaptureDevice final : public CaptureDevice {
public:
    // What the device needs of its camera; PipeWireCameraSource is one. Any thread.
    class Node {
    public:
        // The node in use, for log lines.
        virtual std::string nodeName() const = 0;
        // The controls of the node in use; none while they are not known (the camera has not
        // run yet, or its node has not answered yet).
        virtual std::optional<std::vector<PipeWireControl>> controls() const = 0;
        // Whether the node in use offers frames of `size`, as far as known.
        virtual bool offersFrameSize(cv::Size size) const = 0;
        // Sets `values` on the node while the camera runs (nothing, successfully, while it does
        // not); false with the reason when the node cannot be reached or may not be changed.
        virtual bool setControls(const std::vector<std::pair<PipeWireControl, double>> &values,
                                 std::string &error) = 0;
        // `handler` runs on the camera's delivery thread each time a run has come to know its
        // node's controls; empty: none. Returns once no earlier handler runs.
        virtual void setControlsKnownHandler(std::function<void()> handler) = 0;

    protected:
        ~Node() = default;
    };

    // The exposure controls among a node's controls, with their units.
    struct ExposureControls {
        // A switch of automatic exposure or gain, with its values for manual and automatic.
        struct Switch {
            PipeWireControl control;
            double manual = 0.0;
            double automatic = 1.0;
        };
        std::optional<PipeWireControl> time;
        double timeUnitsPerSecond = 1e6;
        std::optional<PipeWireControl> gain;
        double isoPerGainUnit = 1.0;
        std::vector<Switch> switches;

        bool any() const { return time || gain; }
    };

    // Pure: the exposure controls among `controls`, found by their names.
    static ExposureControls exposureControlsOf(const std::vector<PipeWireControl> &controls);
    // Pure: the ISO and exposure ranges they allow.
    static Format formatOf(const ExposureControls &controls);
    // Pure: the values that fix `iso` and `duration`, each within its control's range, after the
    // switches that turn automatic exposure off.
    static std::vector<std::pair<PipeWireControl, double>>
    manualValues(const ExposureControls &controls, float iso, RationalTime duration);
    // Pure: the switches' values for automatic exposure.
    static std::vector<std::pair<PipeWireControl, double>>
    automaticValues(const ExposureControls &controls);

    // `node` must outlive the device.
    PipeWireCaptureDevice(Node &node, const std::string &ledRoot);
    ~PipeWireCaptureDevice() override;

    std::string name() const override { return node_.nodeName(); }
    bool supportsFrameSize(cv::Size size) const override;
    Format activeFormat() const override;
    Exposure exposure() const override;
    bool setCustomExposure(float iso, RationalTime duration) override;
    bool setAutomaticExposure() override;

private:
    // Runs on the camera's delivery thread: the kept settings, now that the controls are known.
    void applyKept();
    // Sets `values`; false after the log line when the node refuses. With mutex_ held.
    bool apply(const std::vector<std::pair<PipeWireControl, double>> &values);
    void logFailure(const std::string &reason) const;

    Node &node_;
    mutable std::mutex mutex_; // guards exposure_ and changed_, and serialises control changes
    Exposure exposure_;
    bool changed_ = false; // a fixed exposure was set on the node at some time
};
