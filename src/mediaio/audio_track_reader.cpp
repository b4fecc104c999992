/*
 * Decodes a file's sound on demand: readUntil() keeps pulling frames until enough has been handed
 * to the sink, and each frame passes from demuxer to decoder to resampler. The public class only
 * forwards to Impl, which owns the FFmpeg objects and the position in the track. open() has to
 * succeed before sound is read. The position only moves forward, so later calls continue where the
 * last one stopped.
 */
#include "mediaio/audio_track_reader.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "mediaio/ffmpeg_support.h"

class AudioTrackReader::Impl {
public:
    // The pointers start null and these functions accept null, so this also cleans up after an
    // open() that stopped halfway.
    ~Impl()
    {
        swr_free(&resampler_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&decoder_);
        avformat_close_input(&format_);
    }

    bool open(const std::string &path, std::string &error)
    {
        quietenFfmpeg();
        int result = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
        if (result < 0 || (result = avformat_find_stream_info(format_, nullptr)) < 0) {
            error = "cannot read " + path + ": " + avError(result);
            return false;
        }
        const AVCodec *codec = nullptr;
        // FFmpeg picks the track it rates best and looks up its decoder; a negative result covers
        // a missing decoder as well as a missing track.
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) {
            error = path + " has no sound track";
            return false;
        }
        const AVStream *stream = format_->streams[stream_];
        decoder_ = avcodec_alloc_context3(codec);
        if (!decoder_ || avcodec_parameters_to_context(decoder_, stream->codecpar) < 0 ||
            (result = avcodec_open2(decoder_, codec, nullptr)) < 0) {
            error = "cannot decode the sound of " + path + ": " + avError(result);
            return false;
        }
        // Six channels become 2 and are mixed down by the resampler; mono stays 1.
        channels_ = std::min(decoder_->ch_layout.nb_channels, 2);
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels_);
        // The rate is the same on both sides, so only the sample format and the channel count
        // change.
        result = swr_alloc_set_opts2(&resampler_, &layout, AV_SAMPLE_FMT_S16, decoder_->sample_rate,
                                     &decoder_->ch_layout, decoder_->sample_fmt,
                                     decoder_->sample_rate, 0, nullptr);
        if (result < 0 || (result = swr_init(resampler_)) < 0) {
            error = "cannot convert the sound of " + path + ": " + avError(result);
            return false;
        }
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        return packet_ && frame_;
    }

    int sampleRate() const { return decoder_ ? decoder_->sample_rate : 0; }
    int channels() const { return channels_; }

    bool readUntil(double seconds, const Sink &sink)
    {
        // The target counts from the track's start, not from the last call. At 44100 Hz, 0.5 s is
        // 22050 frames; if the decoder yields 1024 at a time, 22528 are delivered, and the surplus
        // counts towards the next call.
        const auto due = std::int64_t(seconds * sampleRate());
        while (!failed_ && delivered_ < due) {
            if (!decodeMore(sink))
                break;
        }
        // Reaching the end of the track leaves the loop too but is no failure.
        return !failed_;
    }

private:
    // Decodes the next packet's sound into `sink`; false at the end of the track or on failure.
    bool decodeMore(const Sink &sink)
    {
        for (;;) {
            // Asks for output before giving input: one packet may hold several frames, and the
            // decoder takes a new packet once it has none left to hand out.
            const int received = avcodec_receive_frame(decoder_, frame_);
            if (received == 0) {
                convert(sink);
                return true;
            }
            if (received == AVERROR_EOF)
                return false;
            if (received != AVERROR(EAGAIN))
                return fail();
            // The end was already signalled, so there is no more input to offer.
            if (ended_)
                return false;
            // The decoder wants input: the next packet of the sound track, or the end.
            int read;
            // Packets of other streams are released here, or their data would leak when the packet
            // is reused.
            while ((read = av_read_frame(format_, packet_)) >= 0 &&
                   packet_->stream_index != stream_)
                av_packet_unref(packet_);
            // A null packet tells the decoder to drain, after which it hands out the frames it
            // held back and then reports AVERROR_EOF.
            const int sent = avcodec_send_packet(decoder_, read >= 0 ? packet_ : nullptr);
            av_packet_unref(packet_);
            if (read < 0)
                ended_ = true;
            if (sent < 0 && sent != AVERROR_EOF)
                return fail();
        }
    }

    void convert(const Sink &sink)
    {
        const int capacity = swr_get_out_samples(resampler_, frame_->nb_samples);
        // Capacity is in sample frames, so the buffer needs that many values for each channel:
        // 1024 stereo frames take 2048.
        buffer_.resize(std::size_t(std::max(capacity, 0)) * std::size_t(channels_));
        auto *out = reinterpret_cast<std::uint8_t *>(buffer_.data());
        const int frames =
            swr_convert(resampler_, &out, capacity, const_cast<const std::uint8_t **>(frame_->data),
                        frame_->nb_samples);
        // Only released after the conversion, which reads the frame's data.
        av_frame_unref(frame_);
        if (frames > 0) {
            // The sink has to use or copy the samples during the call, because the next frame
            // overwrites the buffer.
            sink(buffer_.data(), std::size_t(frames));
            delivered_ += frames;
        }
    }

    bool fail()
    {
        failed_ = true;
        return false;
    }

    AVFormatContext *format_ = nullptr;
    AVCodecContext *decoder_ = nullptr;
    SwrContext *resampler_ = nullptr;
    AVPacket *packet_ = nullptr;
    AVFrame *frame_ = nullptr;
    int stream_ = -1;
    int channels_ = 0;
    std::int64_t delivered_ = 0; // sample frames handed out
    bool ended_ = false;
    // Stays set once decoding failed, so later readUntil() calls return false without touching the
    // decoder.
    bool failed_ = false;
    std::vector<std::int16_t> buffer_;
};

// Impl exists from the start, so sampleRate() and channels() can be asked before open() and give
// 0.
AudioTrackReader::AudioTrackReader() : impl_(std::make_unique<Impl>())
{
}

// Defined here because destroying the unique_ptr needs the complete Impl.
AudioTrackReader::~AudioTrackReader() = default;

bool AudioTrackReader::open(const std::string &path, std::string &error)
{
    // A new Impl closes the previous file and resets the position and the end and failure flags.
    impl_ = std::make_unique<Impl>();
    return impl_->open(path, error);
}

int AudioTrackReader::sampleRate() const
{
    return impl_->sampleRate();
}

int AudioTrackReader::channels() const
{
    return impl_->channels();
}

bool AudioTrackReader::readUntil(double seconds, const Sink &sink)
{
    return impl_->readUntil(seconds, sink);
}
