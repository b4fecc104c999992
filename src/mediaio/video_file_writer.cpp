#include "mediaio/video_file_writer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDebug>
#include <QString>

#include <opencv2/imgproc.hpp>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include "mediaio/aac_track_encoder.h"
#include "mediaio/ffmpeg_support.h"
#include "platform/files.h"

namespace {

// Frame buffers between write() and the encoding thread: one being filled, the rest waiting or
// being encoded. Four 1080p buffers take 12 MB.
constexpr int kQueueDepth = 4;
constexpr int kVideoCrf = 20;
// Sound accepted ahead of the encoder at most, in seconds; more is refused.
constexpr int kMaxPendingAudioSeconds = 10;

void logLine(const std::string &line)
{
    qWarning().noquote() << QString::fromStdString(line);
}

// The muxer for a file name, chosen here rather than guessed by FFmpeg (which takes .m4v for a
// raw MPEG-4 video stream): MPEG-4 for .mp4 and .m4v, QuickTime for .mov, none otherwise.
const char *muxerForPath(const std::string &path)
{
    const auto dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return nullptr;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == "mp4" || extension == "m4v")
        return "mp4";
    if (extension == "mov")
        return "mov";
    return nullptr;
}

// One I420 frame buffer: an FFmpeg buffer, so that frames handed to the encoder are reference
// counted and never copied, seen by OpenCV as a (rows * 3 / 2) x cols single-channel matrix.
struct Slot {
    BufferPtr buffer;
    cv::Mat i420;
    std::int64_t pts = 0; // the frame's slot on the frame-rate grid
};

// Slots beyond this (about 9 years at 30 frames/s) are refused, so that times stay exact.
constexpr std::int64_t kMaxSlot = std::int64_t(1) << 33;

// Now in UTC as the MPEG-4 muxer takes its "creation_time": ISO 8601 with microseconds.
std::string creationTimeNow()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const auto micro = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<long long>(micro));
    return text;
}

// The writers with a file open, for finishAllLeavingMarked().
std::mutex openWritersMutex; // guards openWriters
std::set<VideoFileWriter *> openWriters;

// Bytes FFmpeg gathers before it writes them to the file.
constexpr int kFileBufferBytes = 1 << 16;

} // namespace

class VideoFileWriter::Impl {
public:
    ~Impl();

    bool open(const std::string &path, const Options &options, std::string *reason);
    bool isOpened() const { return open_; }
    bool write(const cv::Mat &frame, std::optional<double> seconds);
    bool isSlotFree(double seconds) const { return freeSlot(seconds).has_value(); }
    bool writeAudio(const std::int16_t *samples, std::size_t frames);
    bool finish();
    std::int64_t framesWritten() const { return frames_; }
    double durationSeconds() const;
    bool failed() const { return failed_; }
    double keptSeconds() const
    {
        return options_.frameRate > 0 ? double(keptEndPts_) / options_.frameRate : 0.0;
    }
    bool failedForRoom() const
    {
        const int code = writeErrno_;
        return code == ENOSPC || code == EDQUOT || code == EFBIG;
    }
    const std::string &path() const { return path_; }

private:
    bool openFile(std::string &reason);
    bool openVideo(std::string &reason);
    bool openAudio(std::string &reason);
    bool allocateSlot(Slot &slot);
    // The slot of a frame at `seconds` when it is free; none when taken or the time is invalid.
    std::optional<std::int64_t> freeSlot(double seconds) const;
    bool finishLocked();
    void closeFile();

    // FFmpeg writes the file through these, on the writer's encoding thread (and on the caller's
    // while the header is written): the file is our own descriptor.
    static int writeToFile(void *opaque, std::uint8_t *data, int size);
    static std::int64_t seekInFile(void *opaque, std::int64_t offset, int whence);

    // Run on the writer's encoding thread.
    void encodeLoop();
    bool encodeVideo(Slot &slot);
    bool sendFrame(AVCodecContext *codec, AVStream *stream, const AVFrame *frame);
    bool endFile();
    void fail(const std::string &what, int code);

    Options options_;
    std::string path_;
    cv::Rect crop_; // the even part of the frame that is encoded

    // Serialises open(), write(), writeAudio() and finish(): guards `open_` changing and the
    // handing over of a frame or of samples to the queue, so that finish() waits for a write in
    // progress and no write slips in after it.
    std::mutex writeMutex_;
    std::atomic<bool> open_{false};
    std::atomic<std::int64_t> frames_{0};
    std::atomic<std::int64_t> lastSlot_{-1}; // of the last frame accepted; -1 before the first
    bool refusalLogged_ = false;

    // Guards the queues shared with the encoding thread: free_, ready_, pendingAudio_, closing_.
    std::mutex queueMutex_;
    std::condition_variable workAvailable_; // a frame, samples or the end for the encoder
    std::condition_variable slotFreed_;     // a frame buffer for write()
    Slot slots_[kQueueDepth];
    std::vector<int> free_;
    std::deque<int> ready_;
    std::vector<std::int16_t> pendingAudio_;
    bool closing_ = false;
    std::atomic<bool> failed_{false};
    std::atomic<int> writeErrno_{0}; // of the first write to the file that failed; 0: none
    // The end, in frame slots, of the video that is on disk in whole fragments.
    std::atomic<std::int64_t> keptEndPts_{0};
    bool finishedOk_ = false;
    std::thread worker_;

    // FFmpeg state: set up by open(), then used only by the encoding thread until finish()
    // has joined it.
    int fd_ = -1;               // the file, created new by open()
    AVIOContext *io_ = nullptr; // FFmpeg's buffered output into fd_
    FormatContextPtr format_;
    CodecContextPtr video_;
    AVStream *videoStream_ = nullptr;
    FramePtr videoFrame_;
    PacketPtr packet_;
    std::int64_t videoEndPts_ = 0; // the end of the last encoded frame's slot
    std::unique_ptr<AacTrackEncoder> audio_; // none without a sound track
    std::vector<std::int16_t> workerAudio_;  // samples taken from pendingAudio_
};

VideoFileWriter::Impl::~Impl()
{
    finish();
}

bool VideoFileWriter::Impl::open(const std::string &path, const Options &options,
                                 std::string *reason)
{
    std::lock_guard writeLock(writeMutex_);
    finishLocked();
    quietenFfmpeg();

    path_ = path;
    options_ = options;
    options_.rotationDegrees = ((options.rotationDegrees % 360) + 360) % 360;
    crop_ = cv::Rect(0, 0, options.frameSize.width & ~1, options.frameSize.height & ~1);
    frames_ = 0;
    lastSlot_ = -1;
    refusalLogged_ = false;
    failed_ = false;
    writeErrno_ = 0;
    keptEndPts_ = 0;
    finishedOk_ = false;
    videoEndPts_ = 0;

    std::string why;
    if (!openFile(why)) {
        if (reason)
            *reason = why;
        else
            logLine("cannot open video file " + path + ": " + why);
        closeFile();
        return false;
    }

    free_.clear();
    ready_.clear();
    for (int i = 0; i < kQueueDepth; ++i)
        free_.push_back(i);
    pendingAudio_.clear();
    closing_ = false;
    open_ = true;
    worker_ = std::thread([this] { encodeLoop(); });
    return true;
}

bool VideoFileWriter::Impl::openFile(std::string &reason)
{
    if (crop_.width < 2 || crop_.height < 2) {
        reason = "empty frame size " + std::to_string(options_.frameSize.width) + "x" +
                 std::to_string(options_.frameSize.height);
        return false;
    }
    if (!(options_.frameRate > 0 && std::isfinite(options_.frameRate))) {
        reason = "invalid frame rate " + std::to_string(options_.frameRate);
        return false;
    }
    if (options_.rotationDegrees % 90 != 0) {
        reason = "rotation " + std::to_string(options_.rotationDegrees) +
                 " is not a multiple of 90 degrees";
        return false;
    }
    const char *muxer = muxerForPath(path_);
    if (!muxer) {
        reason = "unsupported extension (use .mp4, .m4v or .mov)";
        return false;
    }
    AVFormatContext *format = nullptr;
    int ret = avformat_alloc_output_context2(&format, nullptr, muxer, path_.c_str());
    if (ret < 0) {
        reason = avError(ret);
        return false;
    }
    format_.reset(format);
    // When the recording was made: players and photo applications sort and date videos by it.
    av_dict_set(&format_->metadata, "creation_time", creationTimeNow().c_str(), 0);

    if (!openVideo(reason))
        return false;
    if (options_.audioSampleRate > 0 && !openAudio(reason))
        return false;

    for (Slot &slot : slots_) {
        if (!allocateSlot(slot)) {
            reason = "out of memory";
            return false;
        }
    }
    packet_.reset(av_packet_alloc());
    videoFrame_.reset(av_frame_alloc());
    if (!packet_ || !videoFrame_) {
        reason = "out of memory";
        return false;
    }

    // The file is made new, never opened through a link or over a file planted at its name;
    // FFmpeg writes it through our calls.
    std::error_code created;
    fd_ = files::createExclusive(path_, created);
    if (fd_ < 0) {
        reason = created.message();
        return false;
    }
    auto *buffer = static_cast<unsigned char *>(av_malloc(kFileBufferBytes));
    io_ = buffer ? avio_alloc_context(buffer, kFileBufferBytes, 1, this, nullptr, writeToFile,
                                      seekInFile)
                 : nullptr;
    if (!io_) {
        av_free(buffer);
        reason = "out of memory";
        std::remove(path_.c_str());
        return false;
    }
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Fragments that start at every key frame, behind an empty header, make a file that a crash
    // cuts off still playable up to its last complete fragment; flushing after each packet puts
    // every finished fragment on disk at once.
    AVDictionary *muxerOptions = nullptr;
    av_dict_set(&muxerOptions, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    format_->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    ret = avformat_write_header(format_.get(), &muxerOptions);
    av_dict_free(&muxerOptions);
    if (ret < 0) {
        reason = avError(ret);
        std::remove(path_.c_str());
        return false;
    }
    return true;
}

bool VideoFileWriter::Impl::openVideo(std::string &reason)
{
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        reason = "no H.264 encoder (libx264)";
        return false;
    }
    video_.reset(avcodec_alloc_context3(codec));
    if (!video_) {
        reason = "out of memory";
        return false;
    }
    const AVRational rate = av_d2q(options_.frameRate, 100000);
    video_->width = crop_.width;
    video_->height = crop_.height;
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->time_base = av_inv_q(rate);
    video_->framerate = rate;
    video_->gop_size = std::max(1, int(std::lround(options_.frameRate)));
    // Without B-frames a frame is shown at exactly its slot's time: a fragmented file
    // has no edit list to hide a reordering delay. It also keeps the encoder's delay short.
    video_->max_b_frames = 0;
    // OpenCV's I420 conversion is BT.601 with studio range.
    video_->color_range = AVCOL_RANGE_MPEG;
    video_->colorspace = AVCOL_SPC_SMPTE170M;
    video_->color_primaries = AVCOL_PRI_SMPTE170M;
    video_->color_trc = AVCOL_TRC_SMPTE170M;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER)
        video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video_->priv_data, "preset", options_.x264Preset.c_str(), 0);
    av_opt_set_double(video_->priv_data, "crf", kVideoCrf, 0);
    int ret = avcodec_open2(video_.get(), codec, nullptr);
    if (ret < 0) {
        reason =
            "H.264 encoder refuses preset \"" + options_.x264Preset + "\" or size: " + avError(ret);
        return false;
    }

    videoStream_ = addStream(format_.get(), video_.get(), reason);
    if (!videoStream_)
        return false;
    videoStream_->avg_frame_rate = rate;

    if (options_.rotationDegrees != 0) {
        // The matrix set here tells players to turn the picture clockwise by the angle (read
        // back, FFmpeg reports it as the opposite, counter-clockwise angle: -90 for 90).
        auto *matrix = reinterpret_cast<std::int32_t *>(av_malloc(9 * sizeof(std::int32_t)));
        if (!matrix) {
            reason = "out of memory";
            return false;
        }
        av_display_rotation_set(matrix, double(options_.rotationDegrees));
        ret = av_stream_add_side_data(videoStream_, AV_PKT_DATA_DISPLAYMATRIX,
                                      reinterpret_cast<std::uint8_t *>(matrix),
                                      9 * sizeof(std::int32_t));
        if (ret < 0) {
            av_free(matrix);
            reason = avError(ret);
            return false;
        }
    }
    return true;
}

bool VideoFileWriter::Impl::openAudio(std::string &reason)
{
    audio_ = std::make_unique<AacTrackEncoder>(
        [this](AVCodecContext *codec, AVStream *stream, const AVFrame *frame) {
            return sendFrame(codec, stream, frame);
        },
        [this](const std::string &what, int code) { fail(what, code); });
    if (!audio_->open(format_.get(), options_.audioSampleRate, options_.audioChannels, reason))
        return false;
    const std::size_t secondOfInput =
        std::size_t(options_.audioSampleRate) * std::size_t(options_.audioChannels);
    pendingAudio_.reserve(secondOfInput);
    workerAudio_.reserve(secondOfInput);
    return true;
}

bool VideoFileWriter::Impl::allocateSlot(Slot &slot)
{
    const int rows = crop_.height * 3 / 2;
    const std::size_t bytes = std::size_t(rows) * crop_.width;
    if (!slot.buffer || slot.buffer->size != bytes || !av_buffer_is_writable(slot.buffer.get())) {
        slot.buffer.reset(av_buffer_alloc(bytes));
        if (!slot.buffer)
            return false;
    }
    if (slot.i420.data != slot.buffer->data)
        slot.i420 = cv::Mat(rows, crop_.width, CV_8UC1, slot.buffer->data);
    return true;
}

std::optional<std::int64_t> VideoFileWriter::Impl::freeSlot(double seconds) const
{
    const double position = seconds * options_.frameRate;
    if (!(position >= 0.0 && position < double(kMaxSlot)))
        return std::nullopt;
    const std::int64_t slot = std::llround(position);
    if (slot <= lastSlot_)
        return std::nullopt;
    return slot;
}

// Runs on the caller's thread (for live input, the camera's delivery thread).
bool VideoFileWriter::Impl::write(const cv::Mat &frame, std::optional<double> seconds)
{
    std::lock_guard writeLock(writeMutex_);
    if (!open_ || failed_)
        return false;
    if (frame.size() != options_.frameSize ||
        (frame.type() != CV_8UC3 && frame.type() != CV_8UC4)) {
        if (!refusalLogged_) {
            logLine("cannot write frame to " + path_ + ": size " + std::to_string(frame.cols) +
                    "x" + std::to_string(frame.rows) + " or type " + std::to_string(frame.type()) +
                    " differs from the file's");
            refusalLogged_ = true;
        }
        return false;
    }
    std::int64_t pts = lastSlot_ + 1;
    if (seconds) {
        const std::optional<std::int64_t> slot = freeSlot(*seconds);
        if (!slot)
            return false; // taken (the frame came too soon after the last) or an invalid time
        pts = *slot;
    }

    int index = -1;
    {
        std::unique_lock queueLock(queueMutex_);
        if (free_.empty()) {
            if (options_.dropWhenBusy)
                return false;
            slotFreed_.wait(queueLock, [this] { return !free_.empty(); });
        }
        index = free_.back();
        free_.pop_back();
    }

    // The conversion runs outside the queue lock, so the encoder keeps taking frames meanwhile.
    Slot &slot = slots_[index];
    bool converted = true;
    try {
        cv::cvtColor(frame(crop_), slot.i420,
                     frame.channels() == 4 ? cv::COLOR_BGRA2YUV_I420 : cv::COLOR_BGR2YUV_I420);
        // The matrix has the exact size, so OpenCV converts into the buffer in place.
        CV_Assert(slot.i420.data == slot.buffer->data);
    } catch (const cv::Exception &e) {
        logLine("cannot convert frame for " + path_ + ": " + e.what());
        converted = false;
        allocateSlot(slot); // points the matrix at the buffer again
    }

    {
        std::lock_guard queueLock(queueMutex_);
        slots_[index].pts = pts;
        if (converted)
            ready_.push_back(index);
        else
            free_.push_back(index);
    }
    if (!converted)
        return false;
    ++frames_;
    lastSlot_ = pts;
    workAvailable_.notify_one();
    return true;
}

// Runs on the caller's thread (the sound capture's).
bool VideoFileWriter::Impl::writeAudio(const std::int16_t *samples, std::size_t frames)
{
    std::lock_guard writeLock(writeMutex_);
    if (!open_ || failed_ || !audio_)
        return false;
    if (frames == 0)
        return true;
    if (!samples)
        return false;
    const std::size_t count = frames * std::size_t(options_.audioChannels);
    const std::size_t limit = std::size_t(kMaxPendingAudioSeconds) *
                              std::size_t(options_.audioSampleRate) *
                              std::size_t(options_.audioChannels);
    {
        std::lock_guard queueLock(queueMutex_);
        if (pendingAudio_.size() + count > limit)
            return false;
        pendingAudio_.insert(pendingAudio_.end(), samples, samples + count);
    }
    workAvailable_.notify_one();
    return true;
}

// Runs on any thread; the engine finishes its files on a background queue.
bool VideoFileWriter::Impl::finish()
{
    std::lock_guard writeLock(writeMutex_);
    return finishLocked();
}

// Called with writeMutex_ held.
bool VideoFileWriter::Impl::finishLocked()
{
    if (!open_)
        return false;
    open_ = false;
    {
        std::lock_guard queueLock(queueMutex_);
        closing_ = true;
    }
    workAvailable_.notify_one();
    worker_.join(); // the encoding thread drains the queue, ends the file and stops
    const bool ok = finishedOk_;
    closeFile();
    return ok;
}

// Runs on the writer's encoding thread, or the caller's while the header is written.
int VideoFileWriter::Impl::writeToFile(void *opaque, std::uint8_t *data, int size)
{
    auto *impl = static_cast<Impl *>(opaque);
    std::size_t left = std::size_t(std::max(size, 0));
    while (left > 0) {
        const ssize_t written = ::write(impl->fd_, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int code = written < 0 ? errno : ENOSPC;
            int none = 0;
            impl->writeErrno_.compare_exchange_strong(none, code);
            return AVERROR(code);
        }
        data += written;
        left -= std::size_t(written);
    }
    return size;
}

// Runs on the writer's encoding thread, or the caller's while the header is written.
std::int64_t VideoFileWriter::Impl::seekInFile(void *opaque, std::int64_t offset, int whence)
{
    auto *impl = static_cast<Impl *>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(impl->fd_, &info) == 0 ? std::int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(impl->fd_, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : std::int64_t(at);
}

void VideoFileWriter::Impl::closeFile()
{
    // The output is ours: FFmpeg frees the container without it, then it is flushed and freed,
    // and the file closed.
    if (format_)
        format_->pb = nullptr;
    format_.reset();
    if (io_) {
        avio_flush(io_);
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    videoStream_ = nullptr;
    video_.reset();
    audio_.reset();
    videoFrame_.reset();
    packet_.reset();
}

double VideoFileWriter::Impl::durationSeconds() const
{
    return options_.frameRate > 0 ? double(lastSlot_ + 1) / options_.frameRate : 0.0;
}

// Runs on the writer's encoding thread: takes frames and samples until finish() closes the
// queue, then ends the file.
void VideoFileWriter::Impl::encodeLoop()
{
    for (;;) {
        int index = -1;
        {
            std::unique_lock queueLock(queueMutex_);
            workAvailable_.wait(queueLock, [this] {
                return !ready_.empty() || !pendingAudio_.empty() || closing_;
            });
            if (ready_.empty() && pendingAudio_.empty())
                break; // closing, nothing left
            workerAudio_.clear();
            workerAudio_.swap(pendingAudio_);
            if (!ready_.empty()) {
                index = ready_.front();
                ready_.pop_front();
            }
        }
        if (!workerAudio_.empty() && !failed_)
            audio_->encode(workerAudio_);
        if (index >= 0) {
            if (!failed_)
                encodeVideo(slots_[index]);
            {
                std::lock_guard queueLock(queueMutex_);
                free_.push_back(index);
            }
            slotFreed_.notify_one();
        }
    }
    finishedOk_ = !failed_ && endFile();
    if (finishedOk_)
        keptEndPts_ = videoEndPts_;
}

// Runs on the writer's encoding thread.
bool VideoFileWriter::Impl::encodeVideo(Slot &slot)
{
    AVFrame *frame = videoFrame_.get();
    const int width = crop_.width;
    const int height = crop_.height;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    frame->buf[0] = av_buffer_ref(slot.buffer.get());
    if (!frame->buf[0]) {
        fail("cannot encode video frame", AVERROR(ENOMEM));
        return false;
    }
    // I420 as OpenCV lays it out: the full Y plane, then the quarter U and V planes.
    std::uint8_t *data = slot.buffer->data;
    frame->data[0] = data;
    frame->data[1] = data + std::size_t(width) * height;
    frame->data[2] = frame->data[1] + std::size_t(width / 2) * (height / 2);
    frame->linesize[0] = width;
    frame->linesize[1] = width / 2;
    frame->linesize[2] = width / 2;
    frame->pts = slot.pts;
    const bool ok = sendFrame(video_.get(), videoStream_, frame);
    av_frame_unref(frame);
    if (ok)
        videoEndPts_ = slot.pts + 1;
    // An encoder that keeps a reference to the frame gets to keep the buffer; the slot takes a
    // fresh one instead of overwriting pixels still in use.
    if (!allocateSlot(slot))
        fail("cannot encode video frame", AVERROR(ENOMEM));
    return ok;
}

// Runs on the writer's encoding thread. Sends a frame (none: the end of the stream) and writes
// every packet the encoder has ready.
bool VideoFileWriter::Impl::sendFrame(AVCodecContext *codec, AVStream *stream, const AVFrame *frame)
{
    int ret = avcodec_send_frame(codec, frame);
    if (ret < 0) {
        fail(codec == video_.get() ? "cannot encode video frame" : "cannot encode sound", ret);
        return false;
    }
    for (;;) {
        ret = avcodec_receive_packet(codec, packet_.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        if (ret < 0) {
            fail(codec == video_.get() ? "cannot encode video frame" : "cannot encode sound", ret);
            return false;
        }
        // A key frame starts a fragment: writing it puts the fragment before it on disk whole.
        const bool startsFragment = codec == video_.get() && (packet_->flags & AV_PKT_FLAG_KEY);
        const std::int64_t pts = packet_->pts;
        av_packet_rescale_ts(packet_.get(), codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        ret = av_interleaved_write_frame(format_.get(), packet_.get());
        if (ret < 0) {
            fail("cannot write", ret);
            return false;
        }
        if (startsFragment && writeErrno_ == 0)
            keptEndPts_ = pts;
    }
}

// Runs on the writer's encoding thread: flushes both encoders and writes the end of the file.
bool VideoFileWriter::Impl::endFile()
{
    if (!sendFrame(video_.get(), videoStream_, nullptr))
        return false;
    if (audio_ && !audio_->finish(videoEndPts_, video_->time_base))
        return false;
    int ret = av_write_trailer(format_.get());
    // FFmpeg 5.1 returns the trailer's size here even when a write failed (a full disk): the
    // file's own error says so.
    if (ret >= 0 && format_->pb && format_->pb->error < 0)
        ret = format_->pb->error;
    if (ret < 0) {
        fail("cannot finish", ret);
        return false;
    }
    return true;
}

// Runs on the writer's encoding thread. Logs the first failure; later frames are left out.
void VideoFileWriter::Impl::fail(const std::string &what, int code)
{
    if (!failed_.exchange(true))
        logLine(what + " " + path_ + ": " + avError(code));
}

VideoFileWriter::VideoFileWriter() : impl_(std::make_unique<Impl>())
{
}

// The encoding thread belongs to the open file: finishing joins it before anything is freed.
VideoFileWriter::~VideoFileWriter()
{
    finish();
}

bool VideoFileWriter::open(const std::string &path, const Options &options, std::string *reason)
{
    finish();
    {
        std::lock_guard lock(markerMutex_);
        std::string why;
        const double now =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        if (!marker_.mark(path, now, why)) {
            if (reason)
                *reason = why;
            else
                logLine("cannot open video file " + path + ": " + why);
            return false;
        }
        if (!impl_->open(path, options, reason)) {
            marker_.clear();
            return false;
        }
    }
    // Taken after the mark's lock, never inside it: finishAllLeavingMarked() takes them in the
    // other order.
    std::lock_guard writers(openWritersMutex);
    openWriters.insert(this);
    return true;
}

void VideoFileWriter::finishAllLeavingMarked()
{
    // A writer being finished or destroyed meanwhile waits in finish() for this lock before it
    // goes, so every one in the set lives while it is finished here.
    std::lock_guard writers(openWritersMutex);
    for (VideoFileWriter *writer : openWriters) {
        writer->impl_->finish();
        std::lock_guard lock(writer->markerMutex_);
        writer->marker_.letGo();
    }
    openWriters.clear();
}

bool VideoFileWriter::isOpened() const
{
    return impl_->isOpened();
}

bool VideoFileWriter::write(const cv::Mat &frame, std::optional<double> seconds)
{
    return impl_->write(frame, seconds);
}

bool VideoFileWriter::isSlotFree(double seconds) const
{
    return impl_->isSlotFree(seconds);
}

bool VideoFileWriter::writeAudio(const std::int16_t *samples, std::size_t frames)
{
    return impl_->writeAudio(samples, frames);
}

bool VideoFileWriter::finish()
{
    const bool complete = impl_->finish();
    {
        std::lock_guard lock(markerMutex_);
        marker_.clear();
    }
    std::lock_guard writers(openWritersMutex);
    openWriters.erase(this);
    return complete;
}

bool VideoFileWriter::failed() const
{
    return impl_->failed();
}

bool VideoFileWriter::failedForRoom() const
{
    return impl_->failedForRoom();
}

double VideoFileWriter::keptSeconds() const
{
    return impl_->keptSeconds();
}

std::string VideoFileWriter::failureSentence(bool forRoom, double keptSeconds)
{
    // Any thread: translating is safe on every thread. One whole sentence for each case, so
    // that every language words it as a whole.
    const long seconds = std::max(0L, long(keptSeconds));
    if (seconds == 0 && keptSeconds <= 0.0)
        return QCoreApplication::translate(
                   "VideoFileWriter",
                   forRoom ? QT_TRANSLATE_NOOP("VideoFileWriter",
                                               "Storage is full — nothing of the recording could "
                                               "be kept")
                           : QT_TRANSLATE_NOOP("VideoFileWriter",
                                               "The recording could not be written — nothing of "
                                               "the recording could be kept"))
            .toStdString();
    const QString kept =
        QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QCoreApplication::translate(
               "VideoFileWriter",
               forRoom ? QT_TRANSLATE_NOOP("VideoFileWriter",
                                           "Storage is full — the recording was kept up to %1")
                       : QT_TRANSLATE_NOOP("VideoFileWriter",
                                           "The recording could not be written — the recording "
                                           "was kept up to %1"))
        .arg(kept)
        .toStdString();
}

std::int64_t VideoFileWriter::framesWritten() const
{
    return impl_->framesWritten();
}

double VideoFileWriter::durationSeconds() const
{
    return impl_->durationSeconds();
}

const std::string &VideoFileWriter::path() const
{
    return impl_->path();
}
