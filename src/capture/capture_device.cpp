/*
 * Provides the fallback behaviour of a device: exposure requests are answered without touching
 * hardware, and torch calls are passed to the LED torch. Switching the torch needs
 * lockForConfiguration() first and unlockForConfiguration() afterwards; both only set a flag that
 * the torch methods check.
 */
#include "capture/capture_device.h"

#include <QDebug>

CaptureDevice::CaptureDevice(std::string name, const std::string &ledRoot)
    : name_(std::move(name)), torch_(ledRoot)
{
}

CaptureDevice::~CaptureDevice() = default;

bool CaptureDevice::supportsFrameSize(cv::Size) const
{
    return false;
}

bool CaptureDevice::setCustomExposure(float, RationalTime)
{
    qWarning().noquote() << QStringLiteral("cannot set exposure of %1: it has no exposure controls")
                                .arg(QString::fromStdString(name()));
    return false;
}

bool CaptureDevice::setAutomaticExposure()
{
    return true; // a device without controls is always on its own exposure
}

bool CaptureDevice::hasTorch() const
{
    return torch_.exists();
}

bool CaptureDevice::lockForConfiguration(std::string &error)
{
    // The reason is collected separately, so the caller's `error` is left untouched on success.
    std::string reason;
    if (!torch_.isWritable(reason)) {
        error = "cannot lock " + name() + " for configuration: " + reason;
        return false;
    }
    setLocked(true);
    return true;
}

void CaptureDevice::unlockForConfiguration()
{
    setLocked(false);
}

bool CaptureDevice::isLocked() const
{
    // The mutex is not recursive and is taken here and in setLocked(), so neither may be called
    // while it is held.
    std::lock_guard lock(configurationMutex_);
    return locked_;
}

void CaptureDevice::setLocked(bool locked)
{
    std::lock_guard lock(configurationMutex_);
    locked_ = locked;
}

CaptureDevice::TorchMode CaptureDevice::torchMode() const
{
    return torch_.isOn() ? TorchMode::On : TorchMode::Off;
}

bool CaptureDevice::setTorchModeOnWithLevel(float level, std::string &error)
{
    if (!isLocked()) {
        error = "cannot switch torch of " + name() + ": not locked for configuration";
        return false;
    }
    return torch_.turnOn(level, error);
}

void CaptureDevice::setTorchModeOff()
{
    // Only a successful turnOff() returns early. A missing lock, which leaves the torch untouched,
    // and a failed switch both end at the warning, since this method has no way to report an error
    // to its caller.
    std::string error;
    if (!isLocked())
        error = "cannot switch torch of " + name() + ": not locked for configuration";
    else if (torch_.turnOff(error))
        return;
    qWarning().noquote() << QString::fromStdString(error);
}
