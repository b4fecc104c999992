#include "capture/v4l2_camera_source.h"

#include <QDebug>

#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include "capture/v4l2_capture_device.h"

namespace {

// The driver holds only a few buffers (OpenCV asks for 4): at most this many are stale.
constexpr int kMaxQueuedFrames = 8;

bool isVideoCaptureNode(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability capability{};
    const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    ::close(fd);
    if (!queried)
        return false;
    const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS)
                                   ? capability.device_caps
                                   : capability.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

double monotonicMs()
{
    // V4L2 stamps buffers with CLOCK_MONOTONIC, the clock behind steady_clock on Linux. The
    // device's own clock, not the scheduler's: the stamps are compared with it.
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

V4l2CameraSource::V4l2CameraSource(std::vector<std::string> devices)
    : devices_(std::move(devices)), current_(devices_.empty() ? std::string() : devices_.front())
{
}

V4l2CameraSource::~V4l2CameraSource() { stop(); }

std::vector<std::string> V4l2CameraSource::availableDevices(const std::string &dir)
{
    std::vector<std::pair<int, std::string>> found;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= 5 || name.compare(0, 5, "video") != 0 ||
            !std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (isVideoCaptureNode(entry.path().string()))
            found.emplace_back(std::stoi(name.substr(5)), entry.path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> devices;
    for (auto &[number, path] : found)
        devices.push_back(std::move(path));
    return devices;
}

std::optional<ThreadedCameraSource::Stream> V4l2CameraSource::open(const Settings &settings)
{
    if (devices_.empty()) {
        qWarning().noquote() << "cannot open camera: no camera device given";
        return std::nullopt;
    }
    current_ =
        settings.position == Position::Front && devices_.size() > 1 ? devices_[1] : devices_[0];
    std::error_code error;
    if (!std::filesystem::exists(current_, error)) {
        logFailure("open", "camera " + current_, "no such device");
        return std::nullopt;
    }
    try {
        if (!capture_.open(current_, cv::CAP_V4L2)) {
            logFailure("open", "camera " + current_,
                       "not a video capture device, or no permission");
            return std::nullopt;
        }
        // Large frames at full rate need the compressed format on most USB cameras; a device
        // without it keeps its own.
        capture_.set(cv::CAP_PROP_FOURCC, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
        capture_.set(cv::CAP_PROP_FRAME_WIDTH, settings.frameSize.width);
        capture_.set(cv::CAP_PROP_FRAME_HEIGHT, settings.frameSize.height);
        capture_.set(cv::CAP_PROP_FPS, settings.frameRate);
        double rate = capture_.get(cv::CAP_PROP_FPS);
        if (!(rate > 0.0) || !std::isfinite(rate))
            rate = settings.frameRate;
        periodMs_ = 1000.0 / rate;

        if (!capture_.grab()) {
            capture_.release();
            logFailure("open", "camera " + current_, "no frame arrives (the camera may be in use)");
            return std::nullopt;
        }
        pending_ = true;
        return Stream{Pacing::Device, rate};
    } catch (const cv::Exception &e) {
        capture_.release();
        logFailure("open", "camera " + current_, e.what());
        return std::nullopt;
    }
}

bool V4l2CameraSource::grabNewest()
{
    if (!capture_.grab())
        return false;
    for (int skipped = 0; skipped < kMaxQueuedFrames; ++skipped) {
        // A frame captured more than one and a half periods ago has a successor waiting already.
        // Ages beyond a few seconds mean the stamps come from another clock: they are not used.
        const double age = monotonicMs() - capture_.get(cv::CAP_PROP_POS_MSEC);
        if (!(age > 1.5 * periodMs_ && age < 5000.0))
            break;
        if (!capture_.grab())
            return false;
    }
    return true;
}

ThreadedCameraSource::ReadResult V4l2CameraSource::read(std::int64_t, cv::Mat &bgra, const std::stop_token &)
{
    const bool grabbed = pending_ || grabNewest();
    pending_ = false;
    if (!grabbed || !capture_.retrieve(decoded_) || decoded_.empty()) {
        logFailure("read", "camera " + current_, "the device stopped delivering frames");
        return ReadResult::Failed;
    }
    toBgra(decoded_, bgra);
    return ReadResult::Frame;
}

void V4l2CameraSource::close()
{
    capture_.release();
    pending_ = false;
}

std::unique_ptr<CaptureDevice> V4l2CameraSource::makeCaptureDevice(const std::string &ledRoot)
{
    return std::make_unique<V4l2CaptureDevice>([this] { return name(); }, ledRoot);
}
