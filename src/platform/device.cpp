/*
 * Works out how the device is held from two sources, a QtSensors orientation sensor and an
 * override. Sensor readings and override changes both end in update(), which stores the pair and
 * emits the signal only when the resulting orientation differs. If no backend is found or the
 * sensor does not start, sensor_ stays null and requests act as overrides.
 */
#include "platform/device.h"

#include <QAccelerometer>
#include <QDebug>
#include <QOrientationSensor>

namespace {

constexpr char kIioSensorProxy[] = "iio-sensor-proxy.orientationsensor";

// The orientation backend to read: iio-sensor-proxy where it answers (phones), else another
// platform backend, but never the generic one when its accelerometer is the dummy, which always
// reads "top up". Empty when there is none.
QByteArray orientationBackend()
{
    const QList<QByteArray> backends = QSensor::sensorsForType(QOrientationSensor::sensorType);
    if (backends.contains(kIioSensorProxy))
        return kIioSensorProxy;
    const bool dummyAccelerometer =
        QSensor::defaultSensorForType(QAccelerometer::sensorType).startsWith("dummy.");
    for (const QByteArray &backend : backends) {
        // The first backend that passes wins; a generic one passes too when the accelerometer
        // behind it is real.
        if (!(backend.startsWith("generic.") && dummyAccelerometer))
            return backend;
    }
    return {};
}

DeviceOrientation deviceOrientationOf(QOrientationReading::Orientation reading)
{
    switch (reading) {
    case QOrientationReading::TopUp:
        return DeviceOrientation::portrait;
    case QOrientationReading::TopDown:
        return DeviceOrientation::portraitUpsideDown;
    case QOrientationReading::LeftUp: // turned clockwise, the home button on the left
        return DeviceOrientation::landscapeRight;
    case QOrientationReading::RightUp: // turned counter-clockwise, the home button on the right
        return DeviceOrientation::landscapeLeft;
    case QOrientationReading::FaceUp:
        return DeviceOrientation::faceUp;
    case QOrientationReading::FaceDown:
        return DeviceOrientation::faceDown;
    case QOrientationReading::Undefined:
        break;
    }
    return DeviceOrientation::unknown;
}

} // namespace

Device &Device::current()
{
    // Never deleted, so it stays usable while static objects are destroyed at exit.
    static Device *const device = new Device(true);
    return *device;
}

Device::Device(bool readSensor, QObject *parent) : QObject(parent)
{
    if (!readSensor)
        return;
    const QByteArray backend = orientationBackend();
    if (backend.isEmpty()) {
        qInfo() << "no orientation sensor: the device orientation is unknown unless set";
        return;
    }
    auto *sensor = new QOrientationSensor(this);
    sensor->setIdentifier(backend);
    // Connected before start(), so that no reading arriving during the start is missed.
    connect(sensor, &QSensor::readingChanged, this, &Device::readingChanged);
    if (!sensor->start()) {
        qWarning().noquote() << "cannot start orientation sensor " + QString::fromLatin1(backend) +
                                    ": the device orientation is unknown unless set";
        delete sensor;
        return;
    }
    sensor_ = sensor;
    // Takes over a reading the sensor may already have, instead of waiting for the next change.
    readingChanged();
}

Device::~Device() = default;

DeviceOrientation Device::orientation() const
{
    return override_.value_or(sensed_);
}

void Device::setOrientationOverride(std::optional<DeviceOrientation> orientation)
{
    update(orientation, sensed_);
}

void Device::requestOrientation(DeviceOrientation orientation)
{
    requested_ = orientation;
    if (!hasOrientationSensor())
        setOrientationOverride(orientation);
}

void Device::readingChanged()
{
    if (const QOrientationReading *reading = sensor_ ? sensor_->reading() : nullptr)
        update(override_, deviceOrientationOf(reading->orientation()));
}

void Device::update(std::optional<DeviceOrientation> override, DeviceOrientation sensed)
{
    // Has to be taken before the members change. With the override at faceUp, a sensor going from
    // portrait to landscapeLeft emits nothing, but sensed_ keeps landscapeLeft and the signal
    // comes once the override is removed.
    const DeviceOrientation before = orientation();
    override_ = override;
    sensed_ = sensed;
    if (orientation() != before)
        emit orientationDidChange(orientation());
}
