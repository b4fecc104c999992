#include "capture/synthetic_capture_device.h"

#include <QDebug>

#include "capture/synthetic_night_scene.h"

namespace {

// The synthetic scene stands in for the cameras Linux devices have, whose video modes (phone
// sensors' and webcams') top out at 1080p, and it films in real time on two cores only up to
// that size. So the night-vision chain chooses its 1080p preset here too, the size the live
// views' budget is set for; at 4K the chain and the movie encoder manage a few frames a second.
const cv::Size kLargestFrame{1920, 1080};

} // namespace

SyntheticCaptureDevice::SyntheticCaptureDevice(SyntheticNightScene &scene)
    : CaptureDevice(scene.name()), scene_(scene)
{
}

bool SyntheticCaptureDevice::supportsFrameSize(cv::Size size) const
{
    return size.width > 0 && size.height > 0 && size.width <= kLargestFrame.width &&
           size.height <= kLargestFrame.height;
}

CaptureDevice::Format SyntheticCaptureDevice::activeFormat() const
{
    return Format{kMinISO, kMaxISO, RationalTime::make(1, 8000), RationalTime::make(1, 4)};
}

CaptureDevice::Exposure SyntheticCaptureDevice::exposure() const
{
    std::lock_guard lock(mutex_);
    return exposure_;
}

bool SyntheticCaptureDevice::setCustomExposure(float iso, RationalTime duration)
{
    const Format format = activeFormat();
    const double seconds = duration.seconds();
    if (!(iso >= format.minISO && iso <= format.maxISO) ||
        !(seconds >= format.minExposureDuration.seconds() &&
          seconds <= format.maxExposureDuration.seconds())) {
        qWarning().noquote() << QStringLiteral("cannot set exposure of %1: ISO %2 for %3 s is out "
                                               "of range")
                                    .arg(QString::fromStdString(name()))
                                    .arg(double(iso))
                                    .arg(seconds);
        return false;
    }
    std::lock_guard lock(mutex_);
    exposure_ = Exposure{false, iso, duration};
    applyLocked();
    return true;
}

bool SyntheticCaptureDevice::setAutomaticExposure()
{
    std::lock_guard lock(mutex_);
    exposure_ = Exposure{};
    applyLocked();
    return true;
}

bool SyntheticCaptureDevice::lockForConfiguration(std::string &)
{
    setLocked(true);
    return true;
}

CaptureDevice::TorchMode SyntheticCaptureDevice::torchMode() const
{
    std::lock_guard lock(mutex_);
    return torch_ ? TorchMode::On : TorchMode::Off;
}

bool SyntheticCaptureDevice::setTorchModeOnWithLevel(float, std::string &error)
{
    if (!isLocked()) {
        error = "cannot switch torch of " + name() + ": not locked for configuration";
        return false;
    }
    std::lock_guard lock(mutex_);
    torch_ = true;
    applyLocked();
    return true;
}

void SyntheticCaptureDevice::setTorchModeOff()
{
    if (!isLocked()) {
        qWarning().noquote() << QStringLiteral("cannot switch torch of %1: not locked for "
                                               "configuration")
                                    .arg(QString::fromStdString(name()));
        return;
    }
    std::lock_guard lock(mutex_);
    torch_ = false;
    applyLocked();
}

void SyntheticCaptureDevice::applyLocked()
{
    double gain = 1.0;
    if (!exposure_.automatic)
        gain = (double(exposure_.iso) / kAutomaticISO) *
               (exposure_.duration.seconds() / kAutomaticSeconds);
    scene_.setExposure(NightSceneRenderer::Exposure{gain, torch_});
}
