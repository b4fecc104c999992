#include "mediaio/video_track_reader.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "mediaio/ffmpeg_support.h"

namespace {

std::string describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// How many degrees clockwise the stored pictures must be turned to be seen upright: 0, 90, 180
// or 270, from the track's display matrix (which gives the counter-clockwise angle).
int clockwiseDegrees(const AVStream *stream)
{
    const uint8_t *matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    const double counterClockwise =
        av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
    if (!std::isfinite(counterClockwise))
        return 0;
    const long quarter = std::lround(-counterClockwise / 90.0);
    return int(((quarter % 4) + 4) % 4) * 90;
}

// The full-range ("J") formats as their plain twins; swscale wants the range said separately.
AVPixelFormat withoutRange(AVPixelFormat format, bool &fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    default:
        return format;
    }
}

// The colour standard of 8-bit 4:2:0 pictures that can be handed out as planes, as the
// converter reads them (an unstated standard is BT.601); none for other pictures.
std::optional<YuvWeights> planarWeights(const AVFrame &frame, int degrees)
{
    bool fullRange = frame.color_range == AVCOL_RANGE_JPEG;
    if (degrees != 0 || withoutRange(AVPixelFormat(frame.format), fullRange) != AV_PIX_FMT_YUV420P)
        return std::nullopt;
    switch (frame.colorspace) {
    case AVCOL_SPC_UNSPECIFIED:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return YuvWeights::of(YuvWeights::Matrix::bt601, fullRange);
    case AVCOL_SPC_BT709:
        return YuvWeights::of(YuvWeights::Matrix::bt709, fullRange);
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return YuvWeights::of(YuvWeights::Matrix::bt2020, fullRange);
    case AVCOL_SPC_SMPTE240M:
        return YuvWeights::of(YuvWeights::Matrix::smpte240m, fullRange);
    case AVCOL_SPC_FCC:
        return YuvWeights::of(YuvWeights::Matrix::fcc, fullRange);
    default:
        return std::nullopt;
    }
}

// Reading or decoding that fails this many times in a row, with no picture between, means the
// track cannot be decoded from here on.
constexpr int kMostFailuresInARow = 500;

} // namespace

class VideoTrackReader::Impl {
public:
    ~Impl() { close(); }

    void close()
    {
        stopDecodingAhead();
        sws_freeContext(converter_);
        converter_ = nullptr;
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&decoder_);
        avformat_close_input(&format_);
        stream_ = -1;
        degrees_ = 0;
        frameRate_ = 0.0;
        frameCount_ = -1;
        inputEnded_ = false;
        failuresInARow_ = 0;
        decoderLost_ = 0;
        lost_ = 0;
        storedSize_ = cv::Size();
    }

    void setDecodingAhead(bool ahead) { decodeAhead_ = ahead; }

    bool open(const std::string &path, std::string &error)
    {
        close();
        quietenFfmpeg();
        int result = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
        if (result < 0 || (result = avformat_find_stream_info(format_, nullptr)) < 0) {
            error = describe(result);
            close();
            return false;
        }
        const AVCodec *codec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) {
            error = stream_ == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video track"
                                                         : "no video track";
            close();
            return false;
        }
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            if (int(i) != stream_)
                format_->streams[i]->discard = AVDISCARD_ALL;
        }
        AVStream *stream = format_->streams[stream_];
        decoder_ = avcodec_alloc_context3(codec);
        if (!decoder_ || (result = avcodec_parameters_to_context(decoder_, stream->codecpar)) < 0) {
            error = "cannot set up the decoder: " + describe(result);
            close();
            return false;
        }
        // Frame threads decode the next pictures while the caller works on this one.
        decoder_->thread_count = 0; // one per core, and one more
        decoder_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        if ((result = avcodec_open2(decoder_, codec, nullptr)) < 0) {
            error = "cannot start the decoder: " + describe(result);
            close();
            return false;
        }
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!packet_ || !frame_) {
            error = "out of memory";
            close();
            return false;
        }
        degrees_ = clockwiseDegrees(stream);
        storedSize_ = cv::Size(decoder_->width, decoder_->height);
        const AVRational rate = av_guess_frame_rate(format_, stream, nullptr);
        frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
        frameCount_ = stream->nb_frames > 0 ? stream->nb_frames : -1;
        if (frameCount_ < 0 && frameRate_ > 0.0 && format_->duration > 0) {
            const double seconds = double(format_->duration) / AV_TIME_BASE;
            frameCount_ = std::llround(seconds * frameRate_);
        }
        return true;
    }

    bool isOpen() const { return decoder_ != nullptr; }

    cv::Size frameSize() const
    {
        if (!decoder_)
            return {};
        return degrees_ % 180 ? cv::Size(storedSize_.height, storedSize_.width) : storedSize_;
    }

    double frameRate() const { return frameRate_; }
    std::int64_t frameCount() const { return frameCount_; }
    std::int64_t lostFrames() const { return lost_; }

    // The next picture into `bgra` (none: passed over), or, with `planar`, as planes where
    // the picture has them.
    Result read(cv::Mat *bgra, YuvFrame *planar, bool &isPlanar, std::string &error)
    {
        isPlanar = false;
        if (!decoder_) {
            error = "no file is open";
            return Result::Failed;
        }
        const Result result = decodeAhead_ ? takeDecoded(error) : decodeNext(frame_, error);
        if (!decodeAhead_)
            lost_ = decoderLost_;
        if (result != Result::Frame)
            return result;
        if (planar) {
            if (const std::optional<YuvWeights> weights = planarWeights(*frame_, degrees_)) {
                // frame_ keeps the picture until the next read or close() lets it go.
                planar->y = frame_->data[0];
                planar->u = frame_->data[1];
                planar->v = frame_->data[2];
                planar->yStride = frame_->linesize[0];
                planar->uStride = frame_->linesize[1];
                planar->vStride = frame_->linesize[2];
                planar->size = cv::Size(frame_->width, frame_->height);
                planar->weights = *weights;
                planar->toBgra = [this](cv::Mat &out) {
                    std::string ignored; // the converter was set up for this kind of picture
                    convert(out, ignored);
                };
                isPlanar = true;
                return Result::Frame;
            }
        }
        const bool converted = !bgra || convert(*bgra, error);
        av_frame_unref(frame_);
        return converted ? Result::Frame : Result::Failed;
    }

private:
    // A picture decoded ahead, or how decoding ended.
    struct Decoded {
        Result result = Result::End;
        AVFrame *frame = nullptr; // owned; set for Result::Frame
        std::string error;        // for Result::Failed
        std::int64_t lost = 0;    // pictures lost up to this one
    };

    // The pictures decoded ahead that the caller has not taken yet, at most this many: enough
    // to keep the decoder busy while the caller works on one, few enough to cost little memory.
    static constexpr std::size_t kDecodedAhead = 3;

    // The next picture into frame_ from the decoding thread, started at the first call.
    Result takeDecoded(std::string &error)
    {
        if (ended_) {
            error = endError_;
            return endResult_;
        }
        if (!ahead_.joinable())
            ahead_ = std::thread([this] { decodeAhead(); });
        Decoded next;
        {
            std::unique_lock lock(aheadMutex_);
            aheadChanged_.wait(lock, [this] { return !decoded_.empty(); });
            next = std::move(decoded_.front());
            decoded_.pop_front();
        }
        aheadChanged_.notify_all();
        lost_ = next.lost;
        if (next.result != Result::Frame) {
            ended_ = true;
            endResult_ = next.result;
            endError_ = next.error;
            error = next.error;
            return next.result;
        }
        av_frame_free(&frame_);
        frame_ = next.frame;
        return Result::Frame;
    }

    // Runs on the decoding thread: decodes pictures ahead of the caller until the track ends,
    // fails, or stopDecodingAhead() asks it to stop. It alone uses the decoder meanwhile.
    void decodeAhead()
    {
        for (;;) {
            {
                std::unique_lock lock(aheadMutex_);
                aheadChanged_.wait(
                    lock, [this] { return stopAhead_ || decoded_.size() < kDecodedAhead; });
                if (stopAhead_)
                    return;
            }
            Decoded next;
            next.frame = av_frame_alloc();
            next.result = next.frame ? decodeNext(next.frame, next.error) : Result::Failed;
            if (!next.frame)
                next.error = "out of memory";
            next.lost = decoderLost_;
            if (next.result != Result::Frame)
                av_frame_free(&next.frame);
            const Result result = next.result;
            {
                std::lock_guard lock(aheadMutex_);
                decoded_.push_back(std::move(next));
            }
            aheadChanged_.notify_all();
            if (result != Result::Frame)
                return;
        }
    }

    // Ends the decoding thread and lets go of what it decoded.
    void stopDecodingAhead()
    {
        if (ahead_.joinable()) {
            {
                std::lock_guard lock(aheadMutex_);
                stopAhead_ = true;
            }
            aheadChanged_.notify_all();
            ahead_.join();
        }
        for (Decoded &left : decoded_)
            av_frame_free(&left.frame);
        decoded_.clear();
        stopAhead_ = false;
        ended_ = false;
    }

    // The next picture into `into`. A packet the decoder refuses and a picture it cannot finish
    // are both one lost picture; decoding goes on.
    Result decodeNext(AVFrame *into, std::string &error)
    {
        for (;;) {
            const int received = avcodec_receive_frame(decoder_, into);
            if (received == 0) {
                failuresInARow_ = 0;
                return Result::Frame;
            }
            if (received == AVERROR_EOF)
                return Result::End;
            if (received != AVERROR(EAGAIN)) {
                ++decoderLost_;
                if (!noteFailure(error))
                    return Result::Failed;
                continue;
            }
            if (inputEnded_)
                return Result::End;
            // The decoder wants input: the next packet of the track, or the end.
            const int read = av_read_frame(format_, packet_);
            if (read < 0 && read != AVERROR_EOF && !avio_feof(format_->pb)) {
                // A damaged stretch of the container: the demuxer picks up after it.
                if (!noteFailure(error))
                    return Result::Failed;
                continue;
            }
            if (read >= 0 && packet_->stream_index != stream_) {
                av_packet_unref(packet_);
                continue;
            }
            const int sent = avcodec_send_packet(decoder_, read >= 0 ? packet_ : nullptr);
            av_packet_unref(packet_);
            if (read < 0)
                inputEnded_ = true;
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) {
                ++decoderLost_;
                if (!noteFailure(error))
                    return Result::Failed;
            }
        }
    }

    // False, with `error`, once nothing has decoded for too long.
    bool noteFailure(std::string &error)
    {
        if (++failuresInARow_ < kMostFailuresInARow)
            return true;
        error = "no picture could be decoded in " + std::to_string(failuresInARow_) +
                " attempts in a row";
        return false;
    }

    // Makes `target` a rows × cols B, G, R, A picture whose memory runs on for a row it owns:
    // the converter writes whole vector blocks, and on pictures whose rows are not a whole
    // number of blocks (1080 pixels wide) the last row runs up to a block past its end. A
    // target that already is such a picture keeps its memory; any other gets new memory.
    static void createWithSpareRow(cv::Mat &target, int rows, int cols)
    {
        if (target.rows == rows && target.cols == cols && target.type() == CV_8UC4 &&
            target.isContinuous() && target.u) {
            cv::Size whole;
            cv::Point offset;
            target.locateROI(whole, offset);
            if (offset == cv::Point() && whole.width == cols && whole.height > rows)
                return;
        }
        target = cv::Mat(rows + 1, cols, CV_8UC4).rowRange(0, rows);
    }

    // frame_ into `bgra`, upright and opaque.
    bool convert(cv::Mat &bgra, std::string &error)
    {
        bool fullRange = frame_->color_range == AVCOL_RANGE_JPEG;
        const auto format = withoutRange(AVPixelFormat(frame_->format), fullRange);
        const int colorspace = frame_->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT
                                                                            : frame_->colorspace;
        const Conversion conversion{frame_->width, frame_->height, format, colorspace, fullRange};
        if (!converter_ || conversion != conversion_) {
            // FFmpeg 5.1's fast x86 YUV → BGRA path converts 8 pixels at a time and leaves the
            // last columns of a row whose width is not a multiple of 8 unwritten (black or
            // garbage: a window-sized movie 518 wide got a white edge in its thumbnail). Such
            // widths take the exact path; the common ones (1920, 1080, 1280 …) stay fast.
            const int flags = SWS_BILINEAR | (frame_->width % 8 ? SWS_ACCURATE_RND : 0);
            converter_ = sws_getCachedContext(converter_, frame_->width, frame_->height, format,
                                              frame_->width, frame_->height, AV_PIX_FMT_BGRA,
                                              flags, nullptr, nullptr, nullptr);
            if (!converter_) {
                error = std::string("cannot convert pictures from ") +
                        (av_get_pix_fmt_name(format) ? av_get_pix_fmt_name(format) : "?");
                return false;
            }
            sws_setColorspaceDetails(converter_, sws_getCoefficients(colorspace),
                                     fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                     0, 1 << 16, 1 << 16);
            conversion_ = conversion;
        }

        cv::Mat &target = degrees_ ? stored_ : bgra;
        createWithSpareRow(target, frame_->height, frame_->width);
        uint8_t *const planes[4] = {target.data, nullptr, nullptr, nullptr};
        const int strides[4] = {int(target.step), 0, 0, 0};
        sws_scale(converter_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);

        const AVPixFmtDescriptor *description = av_pix_fmt_desc_get(format);
        if (description && (description->flags & AV_PIX_FMT_FLAG_ALPHA)) {
            // A picture with transparency (a PNG) is shown opaque, as every camera frame is.
            const int toAlpha[] = {0, 3};
            const cv::Mat opaque(target.size(), CV_8UC1, cv::Scalar(255));
            cv::mixChannels(&opaque, 1, &target, 1, toAlpha, 1);
        }
        if (degrees_)
            cv::rotate(stored_, bgra,
                       degrees_ == 90    ? cv::ROTATE_90_CLOCKWISE
                       : degrees_ == 180 ? cv::ROTATE_180
                                         : cv::ROTATE_90_COUNTERCLOCKWISE);
        return true;
    }

    // What the converter is set up for.
    struct Conversion {
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        int colorspace = 0;
        bool fullRange = false;
        bool operator==(const Conversion &) const = default;
    };

    AVFormatContext *format_ = nullptr;
    AVCodecContext *decoder_ = nullptr;
    SwsContext *converter_ = nullptr;
    Conversion conversion_;
    AVPacket *packet_ = nullptr;
    AVFrame *frame_ = nullptr;
    int stream_ = -1;
    int degrees_ = 0; // clockwise turn that shows the pictures upright
    double frameRate_ = 0.0;
    std::int64_t frameCount_ = -1;
    bool inputEnded_ = false;
    int failuresInARow_ = 0;
    std::int64_t decoderLost_ = 0; // pictures the decoder lost so far (its thread, if ahead)
    std::int64_t lost_ = 0;        // ... up to the picture the caller has
    cv::Size storedSize_;          // the pictures' size as stored, from the track

    // Decoding ahead on a thread of its own (while decodeAhead_): it owns the decoder, the
    // demuxer and the fields above them from the first read until stopDecodingAhead().
    bool decodeAhead_ = false;
    std::thread ahead_;
    std::mutex aheadMutex_; // guards decoded_ and stopAhead_
    std::condition_variable aheadChanged_;
    std::deque<Decoded> decoded_;
    bool stopAhead_ = false;
    bool ended_ = false; // the caller has taken the end of decoding (caller's thread)
    Result endResult_ = Result::End;
    std::string endError_;
    cv::Mat stored_; // a picture before its turn, reused
};

VideoTrackReader::VideoTrackReader() : impl_(std::make_unique<Impl>())
{
}

VideoTrackReader::~VideoTrackReader() = default;

bool VideoTrackReader::open(const std::string &path, std::string &error)
{
    return impl_->open(path, error);
}

void VideoTrackReader::close()
{
    impl_->close();
}

void VideoTrackReader::setDecodingAhead(bool ahead)
{
    impl_->setDecodingAhead(ahead);
}

bool VideoTrackReader::isOpen() const
{
    return impl_->isOpen();
}

cv::Size VideoTrackReader::frameSize() const
{
    return impl_->frameSize();
}

double VideoTrackReader::frameRate() const
{
    return impl_->frameRate();
}

std::int64_t VideoTrackReader::frameCount() const
{
    return impl_->frameCount();
}

VideoTrackReader::Result VideoTrackReader::read(cv::Mat &bgra, std::string &error)
{
    bool planar = false;
    return impl_->read(&bgra, nullptr, planar, error);
}

VideoTrackReader::Result VideoTrackReader::readPlanar(YuvFrame &frame, bool &planar,
                                                      cv::Mat &bgra, std::string &error)
{
    return impl_->read(&bgra, &frame, planar, error);
}

VideoTrackReader::Result VideoTrackReader::skip(std::string &error)
{
    bool planar = false;
    return impl_->read(nullptr, nullptr, planar, error);
}

std::int64_t VideoTrackReader::lostFrames() const
{
    return impl_->lostFrames();
}
