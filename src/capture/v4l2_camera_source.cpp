#include "capture/v4l2_camera_source.h"

#include <QDebug>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <libv4lconvert.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "capture/v4l2_capture_device.h"
#include "capture/v4l2_stream_format.h"

namespace {

using Milliseconds = std::chrono::milliseconds;

// Buffers the driver fills in turn: one being delivered, the others taking the next frames.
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

// The card name of a video capture node ("Integrated Camera: Integrated C"), or none for a node
// of another kind or one that cannot be opened.
std::optional<std::string> videoCaptureCard(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    v4l2_capability capability{};
    const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    ::close(fd);
    if (!queried || !streamsVideo(capability))
        return std::nullopt;
    const auto *card = reinterpret_cast<const char *>(capability.card);
    return std::string(card, strnlen(card, sizeof capability.card));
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

// One of the device's buffers mapped into our memory, unmapped when it goes.
class Mapping {
public:
    Mapping(int fd, const v4l2_buffer &buffer)
        : length_(buffer.length), data_(::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_SHARED,
                                               fd, off_t(buffer.m.offset)))
    {
    }
    ~Mapping()
    {
        if (data_ != MAP_FAILED)
            ::munmap(data_, length_);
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

struct ConverterDeleter {
    void operator()(v4lconvert_data *converter) const { v4lconvert_destroy(converter); }
};

// libv4lconvert's error message in one line, without its trailing line break.
std::string conversionError(v4lconvert_data *converter)
{
    std::string message = v4lconvert_get_error_message(converter);
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    return message.empty() ? "the conversion failed" : message;
}

} // namespace

// A capture stream from one device, as far as it got: the handle, the converter, the mapped
// buffers and the running stream. Whatever was reached is undone in reverse order when it goes
// (stream off, buffers unmapped, converter dropped, handle closed). Made and first waited on by
// the thread that starts the source, then used by the delivery thread alone.
class V4l2CameraSource::Device {
public:
    // Unconvertible: frames came, but none of them could be converted.
    enum class Wait { Frame, Stopped, Stalled, Unconvertible, Failed };

    // Opens `path` and starts streaming frames that make B-G-R pictures of about `size` at about
    // `rate` frames per second. Nothing, with the reason in `error`, when the device cannot.
    static std::unique_ptr<Device> open(const std::string &path, cv::Size size, double rate,
                                        std::string &error);

    ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    // Frames per second as the device states them, else as asked; 0 when neither says.
    double frameRate() const { return frameRate_; }

    // Waits for a frame, then takes the newest one there is, gives the older ones back
    // unconverted and converts that one; one that cannot be converted goes back too, and the
    // wait goes on. Stopped when `stop` is requested before a frame comes; Stalled when none comes
    // within the stall limit; Unconvertible, with libv4lconvert's reason in `error`, when frames
    // came within it but none could be converted; Failed, with `error`, when the device fails.
    Wait waitForNewest(const std::stop_token &stop, std::string &error);

    // The frame taken by waitForNewest() as a B-G-R picture, valid until release().
    const cv::Mat &newest() const { return newest_; }

    // Gives the newest frame's buffer back to the device for filling.
    bool release(std::string &error);

    // libv4lconvert's reason why the first frame it could not convert could not, handed out
    // once: empty after that, and while every frame converts.
    std::string takeConversionError() { return std::exchange(conversionError_, std::string()); }

private:
    Device() = default;

    int ioctlRetrying(unsigned long request, void *argument) const;
    // ioctlRetrying() that says why it failed in `error`, naming the `step` for rare errors.
    bool call(unsigned long request, void *argument, const char *step, std::string &error) const;
    bool setFormat(cv::Size size, double rate, std::string &error);
    void setFrameRate(double rate);
    bool startStreaming(std::string &error);
    bool queue(v4l2_buffer &buffer, std::string &error);
    // The bytes of a dequeued buffer that hold its frame.
    std::size_t bytesUsed(const v4l2_buffer &buffer) const;
    // Takes every frame that is ready without waiting, keeping the newest; false on an error.
    bool takeReady(std::string &error);
    // Converts the newest frame into newest_; false, with libv4lconvert's reason in `error`,
    // when it cannot.
    bool convertHeld(std::string &error);

    int fd_ = -1;
    std::unique_ptr<v4lconvert_data, ConverterDeleter> converter_;
    v4l2_format source_{};    // the frames as the device gives them
    v4l2_format picture_{};   // and as libv4lconvert turns them into B-G-R
    bool converting_ = false; // false: the device's frames are B-G-R already, seen in place
    std::vector<Mapping> buffers_;
    bool streaming_ = false;
    cv::Size size_;                // of the delivered picture
    std::size_t bytesPerLine_ = 0; // from one row of it to the next
    double frameRate_ = 0.0;
    std::optional<v4l2_buffer> held_;     // the newest frame's buffer, dequeued
    cv::Mat newest_;                      // held_'s picture; empty until it is converted
    std::vector<std::uint8_t> converted_; // newest_'s pixels when converting, reused
    bool conversionFailed_ = false;       // some frame could not be converted
    std::string conversionError_;         // why the first one could not, until handed out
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
    v4l2_capability capability{};
    if (device->ioctlRetrying(VIDIOC_QUERYCAP, &capability) < 0) {
        error = errno == ENOTTY ? "not a video capture device" : reasonFor(errno, "querying it");
        return nullptr;
    }
    if (!streamsVideo(capability)) {
        error = "not a video capture device";
        return nullptr;
    }
    if (!device->setFormat(size, rate, error))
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
    converter_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

int V4l2CameraSource::Device::ioctlRetrying(unsigned long request, void *argument) const
{
    int result;
    do {
        result = ::ioctl(fd_, request, argument);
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

bool V4l2CameraSource::Device::setFormat(cv::Size size, double rate, std::string &error)
{
    converter_.reset(v4lconvert_create(fd_));
    if (!converter_) {
        error = reasonFor(errno, "preparing the picture conversion");
        return false;
    }
    // At the asked rate an uncompressed format may need more than the device's bus carries;
    // libv4lconvert then prefers a compressed one.
    if (rate > 0.0 && std::isfinite(rate))
        v4lconvert_set_fps(converter_.get(), int(std::clamp(std::ceil(rate), 1.0, 1000.0)));
    // libv4lconvert picks the device's own format that comes closest to the size and costs least
    // to convert into B-G-R.
    v4l2_format wanted{};
    wanted.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    wanted.fmt.pix.width = std::uint32_t(std::max(size.width, 1));
    wanted.fmt.pix.height = std::uint32_t(std::max(size.height, 1));
    wanted.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
    wanted.fmt.pix.field = V4L2_FIELD_ANY;
    v4l2_format native{};
    const char *const refused = "none of its picture formats can be converted to B-G-R";
    if (v4lconvert_try_format(converter_.get(), &wanted, &native) < 0) {
        error = errno == EINVAL ? refused : reasonFor(errno, "choosing the picture format");
        return false;
    }
    if (wanted.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24) {
        error = refused;
        return false;
    }
    source_ = native;
    if (ioctlRetrying(VIDIOC_S_FMT, &source_) < 0) {
        error = errno == EINVAL ? refused : reasonFor(errno, "setting the picture format");
        return false;
    }
    if (source_.fmt.pix.pixelformat != native.fmt.pix.pixelformat) {
        error = "the driver does not take the picture format it offers";
        return false;
    }
    picture_ = wanted;
    if (source_.fmt.pix.width != native.fmt.pix.width ||
        source_.fmt.pix.height != native.fmt.pix.height) {
        // The driver settled on another size than it offered: the picture is the whole frame.
        picture_.fmt.pix.width = source_.fmt.pix.width;
        picture_.fmt.pix.height = source_.fmt.pix.height;
    }
    converting_ = v4lconvert_needs_conversion(converter_.get(), &source_, &picture_) != 0;
    if (converting_)
        v4lconvert_fixup_fmt(&picture_); // rows without padding, as libv4lconvert writes them
    const v4l2_pix_format &pixels = converting_ ? picture_.fmt.pix : source_.fmt.pix;
    size_ = cv::Size(int(pixels.width), int(pixels.height));
    bytesPerLine_ = pixels.bytesperline;
    if (size_.empty()) {
        error = "the driver gives frames without pixels";
        return false;
    }
    if (converting_)
        converted_.resize(std::size_t(size_.width) * 3 * std::size_t(size_.height));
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

std::size_t V4l2CameraSource::Device::bytesUsed(const v4l2_buffer &buffer) const
{
    const std::size_t length = buffers_[buffer.index].length();
    return buffer.bytesused > 0 ? std::min<std::size_t>(buffer.bytesused, length) : length;
}

bool V4l2CameraSource::Device::takeReady(std::string &error)
{
    // At most one round of the buffers, so that a device that fills them as fast as they are
    // taken cannot keep this going.
    for (std::size_t taken = 0; taken < buffers_.size(); ++taken) {
        v4l2_buffer buffer = mappedBuffer();
        if (ioctlRetrying(VIDIOC_DQBUF, &buffer) < 0) {
            // EIO: a damaged frame, with some drivers; the next may do.
            if (errno == EAGAIN || errno == EIO)
                return true;
            error = reasonFor(errno, "taking a frame");
            return false;
        }
        const bool damaged =
            buffer.index >= buffers_.size() || (buffer.flags & V4L2_BUF_FLAG_ERROR);
        // A frame that is B-G-R already is seen in place, and one cut off does not count. Any
        // other is converted only once it is known to be the newest.
        cv::Mat picture;
        if (!damaged && !converting_)
            picture =
                bgr24View(buffers_[buffer.index].data(), bytesUsed(buffer), size_, bytesPerLine_);
        if (damaged || (!converting_ && picture.empty())) { // straight back to the device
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

bool V4l2CameraSource::Device::convertHeld(std::string &error)
{
    const int written =
        v4lconvert_convert(converter_.get(), &source_, &picture_, buffers_[held_->index].data(),
                           int(bytesUsed(*held_)), converted_.data(), int(converted_.size()));
    if (written >= 0)
        newest_ = bgr24View(converted_.data(), std::size_t(written), size_, bytesPerLine_);
    if (!newest_.empty())
        return true;
    error =
        written < 0 ? conversionError(converter_.get()) : "the conversion gives a cut-off picture";
    if (!conversionFailed_) {
        conversionFailed_ = true;
        conversionError_ = error;
    }
    return false;
}

V4l2CameraSource::Device::Wait V4l2CameraSource::Device::waitForNewest(const std::stop_token &stop,
                                                                       std::string &error)
{
    const double periodMs = frameRate_ > 0.0 ? 1000.0 / frameRate_ : 0.0;
    const Milliseconds limit = std::max(kStallLimit, Milliseconds(std::lround(3.0 * periodMs)));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    short events = 0;          // what the last poll reported
    std::string unconvertible; // why the last frame of this wait could not be converted
    for (;;) {
        if (!takeReady(error))
            return Wait::Failed;
        if (held_) {
            if (!newest_.empty() || convertHeld(unconvertible))
                return Wait::Frame;
            if (!release(error))
                return Wait::Failed;
        }
        if (events & (POLLERR | POLLHUP | POLLNVAL)) {
            error = "the device reports an error";
            return Wait::Failed;
        }
        if (stop.stop_requested())
            return Wait::Stopped;
        const auto left =
            std::chrono::ceil<Milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= Milliseconds(0)) {
            if (unconvertible.empty())
                return Wait::Stalled;
            error = unconvertible;
            return Wait::Unconvertible;
        }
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

std::string V4l2CameraSource::model() const
{
    const std::optional<std::string> card = videoCaptureCard(current_);
    return card && !card->empty() ? *card : current_;
}

std::vector<CameraInfo> V4l2CameraSource::cameras(const std::string &dir)
{
    std::vector<std::pair<int, CameraInfo>> found;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= 5 || name.compare(0, 5, "video") != 0 ||
            !std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::optional<std::string> card = videoCaptureCard(entry.path().string());
        if (!card)
            continue;
        CameraInfo camera;
        camera.kind = CameraInfo::Kind::V4l2;
        camera.id = entry.path().string();
        camera.description = card->empty() ? camera.id : *card;
        found.emplace_back(std::stoi(name.substr(5)), std::move(camera));
    }
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<CameraInfo> cameras;
    for (auto &[number, camera] : found)
        cameras.push_back(std::move(camera));
    return cameras;
}

std::vector<std::string> V4l2CameraSource::availableDevices(const std::string &dir)
{
    std::vector<std::string> devices;
    for (CameraInfo &camera : cameras(dir))
        devices.push_back(std::move(camera.id));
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
    case Device::Wait::Unconvertible:
        logFailure("open", "camera " + current_,
                   "its frames cannot be converted to B-G-R (" + error + ")");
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
    case Device::Wait::Unconvertible:
        logFailure("read", "camera " + current_,
                   "its frames can no longer be converted to B-G-R (" + error + ")");
        return ReadResult::Failed;
    case Device::Wait::Failed:
        logFailure("read", "camera " + current_,
                   "the device stopped delivering frames (" + error + ")");
        return ReadResult::Failed;
    }
    // Frames that could not be converted were skipped: said once per stream.
    const std::string skipped = device_->takeConversionError();
    if (!skipped.empty())
        logFailure("convert", "a frame of camera " + current_, skipped);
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
