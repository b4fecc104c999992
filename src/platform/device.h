#pragma once

#include <QObject>

#include <optional>

#include "platform/orientation.h"

class QOrientationSensor;

// The device the app runs on, as far as the screens and engines ask about it: how it is held.
//
// The orientation comes from the platform's orientation sensor (on phones iio-sensor-proxy on
// the system bus, through QtSensors); a desktop without one reports unknown. An override, set
// from keyboard shortcuts or a command-line option on desktops and by tests, takes the sensor's
// place while set. orientationDidChange() is the platform's "orientation did change"
// notification.
//
// Main thread only.
class Device final : public QObject {
    Q_OBJECT

public:
    // The process-wide device, its sensor started; created on first use.
    static Device &current();

    // A device reading the orientation sensor when `readSensor`, else only its override.
    explicit Device(bool readSensor = true, QObject *parent = nullptr);
    ~Device() override;

    // How the device is held: the override while set, else the sensor's latest reading, else
    // unknown.
    DeviceOrientation orientation() const;
    // Pins orientation() to `orientation`; none gives the sensor back its say.
    void setOrientationOverride(std::optional<DeviceOrientation> orientation);
    std::optional<DeviceOrientation> orientationOverride() const { return override_; }
    // Whether a sensor reports the orientation.
    bool hasOrientationSensor() const { return sensor_ != nullptr; }

    // A screen asks the device to take `orientation` (the platform's forced-orientation
    // request). The request is recorded; where no sensor reports how the device is held (a
    // desktop), nothing else turns it, so the request becomes the override. With a sensor, the
    // sensor keeps its say.
    void requestOrientation(DeviceOrientation orientation);
    // The last request; none before the first.
    std::optional<DeviceOrientation> requestedOrientation() const { return requested_; }

signals:
    // orientation() changed; it carries the new value.
    void orientationDidChange(DeviceOrientation orientation);

private:
    void readingChanged();
    // Sets the value orientation() gives and announces a change.
    void update(std::optional<DeviceOrientation> override, DeviceOrientation sensed);

    QOrientationSensor *sensor_ = nullptr; // child of this object; null without a sensor
    std::optional<DeviceOrientation> override_;
    std::optional<DeviceOrientation> requested_;
    DeviceOrientation sensed_ = DeviceOrientation::unknown;
};
