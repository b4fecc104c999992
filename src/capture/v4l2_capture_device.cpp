/*
 * Answers questions about a V4L2 device's frame sizes and exposure limits, and switches it between
 * manual and automatic exposure. Whatever talks to the device asks the path callback for the
 * current node, opens its own short-lived handle and closes it on return, so the streaming handle
 * is never touched. The driver's gain numbers stand in for ISO directly, and exposure times are
 * converted to and from 100 µs units. Changes to the controls run under one mutex, which also
 * guards the remembered exposure that is updated only after a change succeeds.
 */
#include "capture/v4l2_capture_device.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include <QDebug>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Exposure time unit of V4L2_CID_EXPOSURE_ABSOLUTE: 100 µs.
constexpr std::int32_t kExposureUnitsPerSecond = 10000;

// An open device node, closed when it goes.
class Node {
public:
    explicit Node(const std::string &path)
        : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)), error_(errno)
    {
    }
    ~Node()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Meaningful only when isOpen() is false, since a successful open does not reset errno.
    std::string openError() const { return std::strerror(error_); }

    // A signal can interrupt the call before it is done, so EINTR means try again; other errors go
    // to the caller in errno.
    int ioctlRetrying(unsigned long request, void *argument) const
    {
        int result;
        do {
            result = ::ioctl(fd_, request, argument);
        } while (result < 0 && errno == EINTR);
        return result;
    }

    // The control's limits, or none when the driver has no such (enabled) control.
    std::optional<v4l2_queryctrl> query(std::uint32_t id) const
    {
        v4l2_queryctrl control{};
        control.id = id;
        if (ioctlRetrying(VIDIOC_QUERYCTRL, &control) < 0 ||
            (control.flags & V4L2_CTRL_FLAG_DISABLED))
            return std::nullopt;
        return control;
    }

    bool set(std::uint32_t id, std::int32_t value) const
    {
        v4l2_control control{};
        control.id = id;
        control.value = value;
        return ioctlRetrying(VIDIOC_S_CTRL, &control) == 0;
    }

private:
    // Must stay declared before error_: members are initialised in this order, so the open has run
    // by the time errno is copied.
    int fd_;
    int error_;
};

void logExposureFailure(const std::string &device, const std::string &reason)
{
    qWarning().noquote() << QStringLiteral("cannot set exposure of %1: %2")
                                .arg(QString::fromStdString(device),
                                     QString::fromStdString(reason));
}

} // namespace

// The path is a callback, not a string, so that each operation follows the camera source when it
// changes device. V4l2CameraSource passes one that captures itself, so the source must outlive the
// use of this object.
V4l2CaptureDevice::V4l2CaptureDevice(std::function<std::string()> devicePath,
                                     const std::string &ledRoot)
    : CaptureDevice("V4L2 camera", ledRoot), devicePath_(std::move(devicePath))
{
}

bool V4l2CaptureDevice::supportsFrameSize(cv::Size size) const
{
    const Node node(devicePath_());
    if (!node.isOpen())
        return false;
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The driver fills in one entry per index and fails past the last one, which ends the loop. A
    // size counts as supported as soon as one pixel format offers it.
    for (format.index = 0; node.ioctlRetrying(VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
        v4l2_frmsizeenum frameSize{};
        frameSize.pixel_format = format.pixelformat;
        for (frameSize.index = 0; node.ioctlRetrying(VIDIOC_ENUM_FRAMESIZES, &frameSize) == 0;
             ++frameSize.index) {
            if (frameSize.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                if (int(frameSize.discrete.width) == size.width &&
                    int(frameSize.discrete.height) == size.height)
                    return true;
                continue;
            }
            const v4l2_frmsize_stepwise &range = frameSize.stepwise; // stepwise or continuous
            const auto fits = [](int value, std::uint32_t low, std::uint32_t high,
                                 std::uint32_t step) {
                // The lower bound is checked first so that the unsigned subtraction cannot wrap,
                // and a step of 0 never reaches the modulo. With low 160 and step 16, 640 fits
                // (480 % 16 is 0) but 648 does not (488 % 16 is 8).
                return value >= int(low) && value <= int(high) &&
                       (step <= 1 || (std::uint32_t(value) - low) % step == 0);
            };
            if (fits(size.width, range.min_width, range.max_width, range.step_width) &&
                fits(size.height, range.min_height, range.max_height, range.step_height))
                return true;
            break; // a range is the only entry of its format
        }
    }
    return false;
}

CaptureDevice::Format V4l2CaptureDevice::activeFormat() const
{
    // Limits the driver does not report keep the defaults of Format, as do all of them when the
    // node cannot be opened.
    Format format;
    const Node node(devicePath_());
    if (!node.isOpen())
        return format;
    if (const auto gain = node.query(V4L2_CID_GAIN)) {
        format.minISO = float(gain->minimum);
        format.maxISO = float(gain->maximum);
    }
    if (const auto exposure = node.query(V4L2_CID_EXPOSURE_ABSOLUTE)) {
        format.minExposureDuration = RationalTime::make(exposure->minimum, kExposureUnitsPerSecond);
        format.maxExposureDuration = RationalTime::make(exposure->maximum, kExposureUnitsPerSecond);
    }
    return format;
}

CaptureDevice::Exposure V4l2CaptureDevice::exposure() const
{
    std::lock_guard lock(mutex_);
    return exposure_;
}

// Opens the node in use and makes `change(node, path)` there; false, logged, when the node cannot
// be opened.
template <typename Change> bool V4l2CaptureDevice::changeControls(const Change &change)
{
    // Held until `change` returns, so mode and value writes of two callers cannot interleave and
    // exposure_ may be written inside `change`.
    std::lock_guard lock(mutex_);
    const std::string path = devicePath_();
    const Node node(path);
    if (!node.isOpen()) {
        logExposureFailure(path, node.openError());
        return false;
    }
    return change(node, path);
}

bool V4l2CaptureDevice::setCustomExposure(float iso, RationalTime duration)
{
    return changeControls([&](const Node &node, const std::string &path) {
        const auto gain = node.query(V4L2_CID_GAIN);
        const auto time = node.query(V4L2_CID_EXPOSURE_ABSOLUTE);
        if (!gain && !time) {
            logExposureFailure(path, "it has neither gain nor exposure controls");
            return false;
        }
        // Manual mode first: drivers ignore or refuse absolute values while automatic.
        if (node.query(V4L2_CID_EXPOSURE_AUTO))
            node.set(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL);
        if (gain && node.query(V4L2_CID_AUTOGAIN))
            node.set(V4L2_CID_AUTOGAIN, 0);
        bool ok = true;
        if (time) {
            // 1/50 s gives 0.02 * 10000 = 200 units. Clamping happens in double, before the cast,
            // so a very long duration cannot overflow the 32-bit value.
            const double units = std::round(duration.seconds() * kExposureUnitsPerSecond);
            const auto value =
                std::int32_t(std::clamp(units, double(time->minimum), double(time->maximum)));
            ok = node.set(V4L2_CID_EXPOSURE_ABSOLUTE, value) && ok;
        }
        if (gain) {
            const auto value = std::int32_t(
                std::clamp(std::round(double(iso)), double(gain->minimum), double(gain->maximum)));
            // The set comes before `&& ok` so that gain is still written when the exposure time
            // was refused.
            ok = node.set(V4L2_CID_GAIN, value) && ok;
        }
        if (!ok) {
            logExposureFailure(path, std::strerror(errno));
            return false;
        }
        // Remembers the values as asked for, not as rounded and clamped for the driver. After a
        // failure the earlier state stays here, although controls already written keep their new
        // values.
        exposure_ = Exposure{false, iso, duration};
        return true;
    });
}

bool V4l2CaptureDevice::setAutomaticExposure()
{
    // A driver without an exposure mode control counts as success, and a refused autogain is
    // ignored. Only when both automatic modes are refused does this fail, with the error of the
    // second attempt.
    return changeControls([&](const Node &node, const std::string &path) {
        if (node.query(V4L2_CID_AUTOGAIN))
            node.set(V4L2_CID_AUTOGAIN, 1);
        // Webcams (UVC) offer aperture priority as their automatic mode; other drivers full auto.
        if (node.query(V4L2_CID_EXPOSURE_AUTO) &&
            !node.set(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY) &&
            !node.set(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_AUTO)) {
            logExposureFailure(path, std::strerror(errno));
            return false;
        }
        exposure_ = Exposure{};
        return true;
    });
}
