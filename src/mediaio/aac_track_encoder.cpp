/*
 * Turns interleaved 16-bit PCM into AAC in stages: the resampler makes planar floats at the
 * encoder's rate, a FIFO evens out the block sizes, and frames of the encoder's size go from it to
 * send_. open() must succeed before encode(), and finish() comes last because it empties the
 * stages and ends the stream. samplesEncoded_ counts what has been sent and gives both the next
 * frame's pts and the length that padding starts from. The first stage to fail ends the call with
 * false.
 */
#include "mediaio/aac_track_encoder.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

constexpr std::int64_t kBitRatePerChannel = 64000;

// The sample rate the AAC encoder runs at: the input's when the encoder takes it, else 48 kHz.
int encoderSampleRate(const AVCodec *codec, int inputRate)
{
    // No list means the encoder names no limits, so the input's rate stands.
    if (!codec->supported_samplerates)
        return inputRate;
    // A 0 entry ends the list. With 44100 in it, a 44100 Hz input stays as it is; a rate that is
    // not listed becomes 48000 and the resampler bridges the difference.
    for (const int *rate = codec->supported_samplerates; *rate; ++rate) {
        if (*rate == inputRate)
            return inputRate;
    }
    return 48000;
}

} // namespace

AacTrackEncoder::AacTrackEncoder(Send send, Fail fail)
    : send_(std::move(send)), fail_(std::move(fail))
{
}

bool AacTrackEncoder::open(AVFormatContext *format, int inputRate, int channels,
                           std::string &reason)
{
    // The lower bound also protects encode(), which divides by channels_.
    if (channels < 1 || channels > 8) {
        reason = "unsupported number of sound channels " + std::to_string(channels);
        return false;
    }
    channels_ = channels;
    const AVCodec *codec = avcodec_find_encoder_by_name("aac");
    if (!codec) {
        reason = "no AAC encoder";
        return false;
    }
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_) {
        reason = "out of memory";
        return false;
    }
    const int rate = encoderSampleRate(codec, inputRate);
    codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec_->sample_rate = rate;
    av_channel_layout_default(&codec_->ch_layout, channels);
    // The rate stops growing at stereo: 1 channel gives 64000, 2 give 128000, and 6 give 128000
    // too.
    codec_->bit_rate = kBitRatePerChannel * std::min(channels, 2);
    // One tick is one sample, so a plain sample count can serve as pts.
    codec_->time_base = AVRational{1, rate};
    // Such containers keep the codec's setup data in the file header instead of the packets. The
    // encoder has to know before avcodec_open2(), which produces that data.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int ret = avcodec_open2(codec_.get(), codec, nullptr);
    if (ret < 0) {
        reason = "AAC encoder refuses " + std::to_string(channels) + " channels at " +
                 std::to_string(rate) + " Hz: " + avError(ret);
        return false;
    }

    // Comes after avcodec_open2() because the stream copies parameters that opening the encoder
    // fills in.
    stream_ = addStream(format, codec_.get(), reason);
    if (!stream_)
        return false;

    SwrContext *swr = nullptr;
    AVChannelLayout inputLayout;
    av_channel_layout_default(&inputLayout, channels);
    // Both sides use the default layout for the same channel count, so only the sample format and
    // possibly the rate change.
    ret = swr_alloc_set_opts2(&swr, &codec_->ch_layout, AV_SAMPLE_FMT_FLTP, rate, &inputLayout,
                              AV_SAMPLE_FMT_S16, inputRate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    // Takes ownership before the result is checked, so a failed setup is freed too.
    swr_.reset(swr);
    if (ret >= 0)
        ret = swr_init(swr);
    if (ret < 0) {
        reason = "cannot convert the sound: " + avError(ret);
        return false;
    }

    // An encoder that reports 0 sets no frame size; 1024 is used then.
    const int frameSize = codec_->frame_size > 0 ? codec_->frame_size : 1024;
    // Four frames is only the starting capacity; the FIFO grows when a write needs more.
    fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, 4 * frameSize));
    frame_.reset(av_frame_alloc());
    if (!fifo_ || !frame_) {
        reason = "out of memory";
        return false;
    }
    // av_frame_get_buffer() sizes the buffer from the format, sample count and layout, so these
    // must be set first.
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = rate;
    frame_->nb_samples = frameSize;
    frameSize_ = frameSize;
    av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
    ret = av_frame_get_buffer(frame_.get(), 0);
    if (ret < 0) {
        reason = avError(ret);
        return false;
    }
    // Starts with a tenth of a second per channel, 4800 floats at 48000 Hz. resample() enlarges
    // the planes when needed, and padTo() takes their size as its largest chunk.
    resampled_.assign(channels, std::vector<float>(std::size_t(rate) / 10));
    samplesEncoded_ = 0;
    return true;
}

// Runs on the writer's encoding thread.
bool AacTrackEncoder::encode(const std::vector<std::int16_t> &samples)
{
    const std::uint8_t *input = reinterpret_cast<const std::uint8_t *>(samples.data());
    // A frame is one sample for each channel: 1920 stereo values make 960 frames.
    const int frames = int(samples.size() / std::size_t(channels_));
    return resample(&input, frames) && drainFifo(false);
}

// Runs on the writer's encoding thread.
bool AacTrackEncoder::finish(std::int64_t videoEnd, AVRational videoTimeBase)
{
    // The order matters: the resampler's tail must be queued before padTo() measures what is
    // missing, the FIFO must be emptied before the end is signalled, and the null frame makes the
    // encoder give up what it still holds.
    return resample(nullptr, 0) && padTo(videoEnd, videoTimeBase) && drainFifo(true) &&
           send_(codec_.get(), stream_, nullptr);
}

// Runs on the writer's encoding thread. Converts samples (none: the resampler's tail) into the
// encoder's format and queues them for drainFifo().
bool AacTrackEncoder::resample(const std::uint8_t *const *input, int inputFrames)
{
    // An upper bound that includes samples the resampler kept from earlier calls, so the output
    // below cannot be cut short.
    const int capacity = swr_get_out_samples(swr_.get(), inputFrames);
    if (capacity < 0) {
        fail_("cannot convert sound", capacity);
        return false;
    }
    std::vector<std::uint8_t *> planes;
    for (auto &plane : resampled_) {
        // Planes grow but never shrink, so later calls of similar size need no allocation.
        if (plane.size() < std::size_t(capacity))
            plane.resize(std::size_t(capacity));
        planes.push_back(reinterpret_cast<std::uint8_t *>(plane.data()));
    }
    const int converted = swr_convert(swr_.get(), planes.data(), capacity,
                                      const_cast<const std::uint8_t **>(input), inputFrames);
    if (converted < 0) {
        fail_("cannot convert sound", converted);
        return false;
    }
    if (converted > 0 &&
        av_audio_fifo_write(fifo_.get(), reinterpret_cast<void **>(planes.data()), converted) <
            converted) {
        fail_("cannot convert sound", AVERROR(ENOMEM));
        return false;
    }
    return true;
}

// Runs on the writer's encoding thread. Encodes queued samples in the encoder's frame size;
// `all` also sends a last, shorter frame (padded with silence when the encoder needs full ones).
bool AacTrackEncoder::drainFifo(bool all)
{
    const int frameSize = frameSize_;
    const bool smallLast = codec_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    // With 2500 samples queued and a frame size of 1024, two frames go out and 452 samples stay
    // for the next call; with `all` set, a third frame takes those 452.
    while (av_audio_fifo_size(fifo_.get()) >= frameSize ||
           (all && av_audio_fifo_size(fifo_.get()) > 0)) {
        AVFrame *frame = frame_.get();
        // The encoder may still hold a reference to the buffer sent last; this gives the frame a
        // fresh one in that case, so that sound is not overwritten.
        int ret = av_frame_make_writable(frame);
        if (ret < 0) {
            fail_("cannot encode sound", ret);
            return false;
        }
        const int available = std::min(frameSize, av_audio_fifo_size(fifo_.get()));
        ret = av_audio_fifo_read(fifo_.get(), reinterpret_cast<void **>(frame->data), available);
        if (ret < available) {
            fail_("cannot encode sound", ret < 0 ? ret : AVERROR_BUG);
            return false;
        }
        frame->nb_samples = frameSize;
        if (available < frameSize) {
            if (smallLast)
                frame->nb_samples = available;
            else
                av_samples_set_silence(frame->data, available, frameSize - available,
                                       frame->ch_layout.nb_channels, AV_SAMPLE_FMT_FLTP);
        }
        frame->pts = samplesEncoded_;
        const int sent = frame->nb_samples;
        const bool ok = send_(codec_.get(), stream_, frame);
        frame->nb_samples = frameSize; // the buffer's capacity, for the next round
        if (!ok)
            return false;
        // Counts silence added to fill the frame as well: a last frame of 452 samples adds 452
        // when sent short, 1024 when filled up.
        samplesEncoded_ += sent;
    }
    return true;
}

// Runs on the writer's encoding thread. Tops the sound up with silence until it lasts as long as
// the video, so that players do not wait for a missing tail.
bool AacTrackEncoder::padTo(std::int64_t videoEnd, AVRational videoTimeBase)
{
    // Video ticks become samples: 300 ticks of 1/30 s are 10 s, or 480000 samples at 48000 Hz.
    const std::int64_t target = av_rescale_q(videoEnd, videoTimeBase, codec_->time_base);
    // Queued samples count as present: 480000 less 478208 sent and 1000 queued leaves 792 to add.
    std::int64_t missing = target - samplesEncoded_ - av_audio_fifo_size(fifo_.get());
    // Sound that already lasts longer than the video is left at its length.
    if (missing <= 0)
        return true;
    // The planes still hold the last converted sound and must be cleared before they serve as
    // silence.
    for (auto &plane : resampled_)
        std::fill(plane.begin(), plane.end(), 0.0f);
    std::vector<std::uint8_t *> planes;
    for (auto &plane : resampled_)
        planes.push_back(reinterpret_cast<std::uint8_t *>(plane.data()));
    while (missing > 0) {
        const int chunk = int(std::min<std::int64_t>(missing, std::int64_t(resampled_[0].size())));
        if (av_audio_fifo_write(fifo_.get(), reinterpret_cast<void **>(planes.data()), chunk) <
            chunk) {
            fail_("cannot encode sound", AVERROR(ENOMEM));
            return false;
        }
        missing -= chunk;
        // Draining after each chunk keeps the FIFO small however long the gap is.
        if (!drainFifo(false))
            return false;
    }
    return true;
}
