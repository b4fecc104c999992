#include "capture/v4l2_camera_source.h"

#include <QDebug>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "capture/v4l2_capture_device.h"
#include "capture/v4l2_stream_format.h"

namespace {

using Milliseconds = std::chrono::milliseconds;

// Buffers the driver fills in turn: one being converted, the others taking the next frames.
constexpr unsigned kBufferCount = 4;
// How long a wait for a frame goes on before it looks at a stop request again.
constexpr Milliseconds kPollInterval(100);
// A device that delivers no frame for this long (or for three frame intervals, when those are
// longer) has stopped. The first frame after the start is given the same time.
constexpr Milliseconds kStallLimit(5000);

// True when the capabilities are those of a node that streams captured video.
bool streamsVideo(const v4l2_capability &capability)
{
    const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS)
                                   ? capability.device_caps
                                   : capability.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

bool isVideoCaptureNode(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability capability{};
    const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    ::close(fd);
    return queried && streamsVideo(capability);
}

// A failed call's error in words a user can act on; the rarer ones name the `step` that failed.
std::string reasonFor(int error, const char *step)
{
    switch (error) {
    case EBUSY:
        return "the camera is in use by another program";
    case EACCES:
    case EPERM:
        return "no permission to use it";
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return "no such device";
    default:
        return std::string(step) + ": " + std::strerror(error);
    }
}

// A capture buffer of the memory-mapped kind, to be filled in by the driver.
v4l2_buffer mappedBuffer()
{
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    return buffer;
}

// One of the device's buffers mapped into our memory (libv4l2 may map its converted copy
// instead), unmapped when it goes.
class Mapping {
public:
    Mapping(int fd, const v4l2_buffer &buffer)
        : length_(buffer.length), data_(v4l2_mmap(nullptr, length_, PROT_READ | PROT_WRITE,
                                                  MAP_SHARED, fd, buffer.m.offset))
    {
    }
    ~Mapping()
    {
        if (data_ != MAP_FAILED)
            v4l2_munmap(data_, length_);
    }
    Mapping(Mapping &&other) noexcept
        : length_(other.length_), data_(std::exchange(other.data_, MAP_FAILED))
    {
    }
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;
    Mapping &operator=(Mapping &&) = delete;

    bool isMapped() const { return data_ != MAP_FAILED; }
    std::uint8_t *data() const { return static_cast<std::uint8_t *>(data_); }
    std::size_t length() const { return length_; }

private:
    std::size_t length_;
    void *data_;
};

} // namespace

// A capture stream from one device through libv4l2, as far as it got: the handle, the mapped
// buffers and the running stream. Whatever was reached is undone in reverse order when it goes
// (stream off, buffers unmapped, handle closed). Made and first waited on by the thread that
// starts the source, then used by the delivery thread alone.
class V4l2CameraSource::Device {
public:
    enum class Wait { Frame, Stopped, Stalled, Failed };

    // Opens `path` and starts streaming B-G-R frames of about `size` at about `rate` frames per
    // second. Nothing, with the reason in `error`, when the device cannot.
    static std::unique_ptr<Device> open(const std::string &path, cv::Size size, double rate,
                                        std::string &error);

    ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    // Frames per second as the device states them, else as asked; 0 when neither says.
    double frameRate() const { return frameRate_; }

    // Waits for a frame, then takes the newest one there is and gives the older ones back.
    // Stopped when `stop` is requested before one comes; Stalled when none comes within the
    // stall limit; Failed, with `error`, when the device fails.
    Wait waitForNewest(const std::stop_token &stop, std::string &error);

    // The frame taken by waitForNewest(), valid until release().
    const cv::Mat &newest() const { return newest_; }

    // Gives the newest frame's buffer back to the device for filling.
    bool release(std::string &error);

private:
    Device() = default;

    int ioctlRetrying(unsigned long request, void *argument) const;
    // ioctlRetrying() that says why it failed in `error`, naming the `step` for rare errors.
    bool call(unsigned long request, void *argument, const char *step, std::string &error) const;
    bool setFormat(cv::Size size, std::string &error);
    void setFrameRate(double rate);
    bool startStreaming(std::string &error);
    bool queue(v4l2_buffer &buffer, std::string &error);
    // Takes every frame that is ready without waiting, keeping the newest; false on an error.
    bool takeReady(std::string &error);

    int fd_ = -1;
    std::vector<Mapping> buffers_;
    bool streaming_ = false;
    cv::Size size_;
    std::size_t bytesPerLine_ = 0;
    double frameRate_ = 0.0;
    std::optional<v4l2_buffer> held_; // the newest frame's buffer, dequeued
    cv::Mat newest_;                  // held_'s picture, over its mapping
};

std::unique_ptr<V4l2CameraSource::Device> V4l2CameraSource::Device::open(const std::string &path,
                                                                         cv::Size size, double rate,
                                                                         std::string &error)
{
    std::unique_ptr<Device> device(new Device);
    device->fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (device->fd_ < 0) {
        error = errno == EISDIR ? "not a video capture device" : reasonFor(errno, "opening it");
        return nullptr;
    }
    // Checked before libv4l2 takes the handle: it would log its own complaint about any other
    // kind of file.
    v4l2_capability capability{};
    if (::ioctl(device->fd_, VIDIOC_QUERYCAP, &capability) < 0) {
        error = errno == ENOTTY ? "not a video capture device" : reasonFor(errno, "querying it");
        return nullptr;
    }
    if (!streamsVideo(capability)) {
        error = "not a video capture device";
        return nullptr;
    }
    if (v4l2_fd_open(device->fd_, 0) < 0) {
        error = reasonFor(errno, "handing it to libv4l2");
        return nullptr;
    }
    if (!device->setFormat(size, error))
        return nullptr;
    device->setFrameRate(rate);
    if (!device->startStreaming(error))
        return nullptr;
    return device;
}

V4l2CameraSource::Device::~Device()
{
    if (streaming_) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        ioctlRetrying(VIDIOC_STREAMOFF, &type);
    }
    buffers_.clear(); // unmapped while the handle is still open
    if (fd_ >= 0)
        v4l2_close(fd_); // also a handle libv4l2 never took
}

int V4l2CameraSource::Device::ioctlRetrying(unsigned long request, void *argument) const
{
    int result;
    do {
        result = v4l2_ioctl(fd_, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

bool V4l2CameraSource::Device::call(unsigned long request, void *argument, const char *step,
                                    std::string &error) const
{
    if (ioctlRetrying(request, argument) == 0)
        return true;
    error = reasonFor(errno, step);
    return false;
}

bool V4l2CameraSource::Device::setFormat(cv::Size size, std::string &error)
{
    // libv4l2 picks one of the device's own formats for the size and converts its frames.
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = std::uint32_t(std::max(size.width, 1));
    format.fmt.pix.height = std::uint32_t(std::max(size.height, 1));
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    const char *const refused = "none of its picture formats can be converted to B-G-R";
    if (ioctlRetrying(VIDIOC_S_FMT, &format) < 0) {
        error = errno == EINVAL ? refused : reasonFor(errno, "setting the picture format");
        return false;
    }
    if (format.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24) {
        error = refused;
        return false;
    }
    size_ = cv::Size(int(format.fmt.pix.width), int(format.fmt.pix.height));
    bytesPerLine_ = format.fmt.pix.bytesperline;
    if (size_.empty()) {
        error = "the driver gives frames without pixels";
        return false;
    }
    return true;
}

void V4l2CameraSource::Device::setFrameRate(double rate)
{
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    bool known = ioctlRetrying(VIDIOC_G_PARM, &parameters) == 0;
    if (known && (parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME) && rate > 0.0 &&
        std::isfinite(rate)) {
        parameters.parm.capture.timeperframe = frameInterval(rate);
        ioctlRetrying(VIDIOC_S_PARM, &parameters); // a device that refuses keeps its own rate
        parameters = {};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        known = ioctlRetrying(VIDIOC_G_PARM, &parameters) == 0;
    }
    const double stated = known ? framesPerSecond(parameters.parm.capture.timeperframe) : 0.0;
    frameRate_ = stated > 0.0 ? stated : std::max(rate, 0.0);
}

bool V4l2CameraSource::Device::startStreaming(std::string &error)
{
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (!call(VIDIOC_REQBUFS, &request, "asking for buffers", error))
        return false;
    // With a single buffer the device would have none to fill while we hold the newest frame.
    if (request.count < 2) {
        error = "the driver gives too few buffers";
        return false;
    }
    buffers_.reserve(request.count);
    for (std::uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer = mappedBuffer();
        buffer.index = index;
        if (!call(VIDIOC_QUERYBUF, &buffer, "looking up a buffer", error))
            return false;
        buffers_.emplace_back(fd_, buffer);
        if (!buffers_.back().isMapped()) {
            error = reasonFor(errno, "mapping a buffer");
            return false;
        }
        if (!queue(buffer, error))
            return false;
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (!call(VIDIOC_STREAMON, &type, "starting the stream", error))
        return false;
    streaming_ = true;
    return true;
}

bool V4l2CameraSource::Device::queue(v4l2_buffer &buffer, std::string &error)
{
    return call(VIDIOC_QBUF, &buffer, "queueing a buffer", error);
}

bool V4l2CameraSource::Device::takeReady(std::string &error)
{
    // At most one round of the buffers: when converting a frame takes longer than the device
    // needs for the next one, there is always another one ready.
    for (std::size_t taken = 0; taken < buffers_.size(); ++taken) {
        v4l2_buffer buffer = mappedBuffer();
        if (ioctlRetrying(VIDIOC_DQBUF, &buffer) < 0) {
            // EIO: a damaged frame, or one libv4l2 could not convert; the next may do.
            if (errno == EAGAIN || errno == EIO)
                return true;
            error = reasonFor(errno, "taking a frame");
            return false;
        }
        cv::Mat picture;
        if (buffer.index < buffers_.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
            const Mapping &mapping = buffers_[buffer.index];
            const std::size_t used = buffer.bytesused > 0
                                         ? std::min<std::size_t>(buffer.bytesused, mapping.length())
                                         : mapping.length();
            picture = bgr24View(mapping.data(), used, size_, bytesPerLine_);
        }
        if (picture.empty()) { // damaged or cut off: straight back to the device
            if (!queue(buffer, error))
                return false;
            continue;
        }
        if (held_ && !queue(*held_, error)) {
            held_.reset();
            newest_ = cv::Mat();
            return false;
        }
        held_ = buffer;
        newest_ = picture;
    }
    return true;
}

V4l2CameraSource::Device::Wait V4l2CameraSource::Device::waitForNewest(const std::stop_token &stop,
                                                                       std::string &error)
{
    const double periodMs = frameRate_ > 0.0 ? 1000.0 / frameRate_ : 0.0;
    const Milliseconds limit = std::max(kStallLimit, Milliseconds(std::lround(3.0 * periodMs)));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    short events = 0; // what the last poll reported
    for (;;) {
        if (!takeReady(error))
            return Wait::Failed;
        if (held_)
            return Wait::Frame;
        if (events & (POLLERR | POLLHUP | POLLNVAL)) {
            error = "the device reports an error";
            return Wait::Failed;
        }
        if (stop.stop_requested())
            return Wait::Stopped;
        const auto left =
            std::chrono::ceil<Milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= Milliseconds(0))
            return Wait::Stalled;
        pollfd ready{fd_, POLLIN, 0};
        const int count = ::poll(&ready, 1, int(std::min(left, kPollInterval).count()));
        if (count < 0 && errno != EINTR) {
            error = reasonFor(errno, "waiting for a frame");
            return Wait::Failed;
        }
        events = count > 0 ? ready.revents : 0;
    }
}

bool V4l2CameraSource::Device::release(std::string &error)
{
    newest_ = cv::Mat();
    if (!held_)
        return true;
    v4l2_buffer buffer = *held_;
    held_.reset();
    return queue(buffer, error);
}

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
    std::error_code exists;
    if (!std::filesystem::exists(current_, exists)) {
        logFailure("open", "camera " + current_, "no such device");
        return std::nullopt;
    }
    std::string error;
    std::unique_ptr<Device> device =
        Device::open(current_, settings.frameSize, settings.frameRate, error);
    if (!device) {
        logFailure("open", "camera " + current_, error);
        return std::nullopt;
    }
    switch (device->waitForNewest(std::stop_token(), error)) {
    case Device::Wait::Frame:
        break; // delivered by the first read, unless a newer one has come by then
    case Device::Wait::Failed:
        logFailure("open", "camera " + current_, error);
        return std::nullopt;
    default:
        logFailure("open", "camera " + current_, "no frame arrives (the camera may be in use)");
        return std::nullopt;
    }
    const double rate = device->frameRate();
    device_ = std::move(device);
    return Stream{Pacing::Device, rate};
}

ThreadedCameraSource::ReadResult V4l2CameraSource::read(std::int64_t, cv::Mat &bgra,
                                                        const std::stop_token &stop)
{
    std::string error;
    switch (device_->waitForNewest(stop, error)) {
    case Device::Wait::Frame:
        break;
    case Device::Wait::Stopped:
        return ReadResult::Stopped;
    case Device::Wait::Stalled:
        logFailure("read", "camera " + current_, "the device stopped delivering frames");
        return ReadResult::Failed;
    case Device::Wait::Failed:
        logFailure("read", "camera " + current_,
                   "the device stopped delivering frames (" + error + ")");
        return ReadResult::Failed;
    }
    toBgra(device_->newest(), bgra);
    if (!device_->release(error)) {
        logFailure("read", "camera " + current_, error);
        return ReadResult::Failed;
    }
    return ReadResult::Frame;
}

void V4l2CameraSource::close() { device_.reset(); }

std::unique_ptr<CaptureDevice> V4l2CameraSource::makeCaptureDevice(const std::string &ledRoot)
{
    return std::make_unique<V4l2CaptureDevice>([this] { return name(); }, ledRoot);
}
