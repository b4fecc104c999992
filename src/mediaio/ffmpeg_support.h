#pragma once

// Small pieces shared by this layer's FFmpeg users (the video writer, the sound-track encoder
// and reader). FFmpeg stays behind the layer: include this from .cpp files only.

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

// FFmpeg's description of an error code.
std::string avError(int code);

// Keeps FFmpeg's own messages (a container's hints, x264's statistics) out of the program's
// output: every failure is reported by our own line with FFmpeg's reason. Once per process, and
// only while nobody chose a level (the default, info). Call before opening a file.
void quietenFfmpeg();

struct CodecContextDeleter {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct SwrDeleter {
    void operator()(SwrContext *swr) const { swr_free(&swr); }
};
struct AudioFifoDeleter {
    void operator()(AVAudioFifo *fifo) const { av_audio_fifo_free(fifo); }
};
struct BufferDeleter {
    void operator()(AVBufferRef *buffer) const { av_buffer_unref(&buffer); }
};
// Closes the file (if it was opened) and frees the container.
struct FormatContextDeleter {
    void operator()(AVFormatContext *format) const
    {
        if (format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;
using BufferPtr = std::unique_ptr<AVBufferRef, BufferDeleter>;
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

// Adds a stream for `codec`'s output to `format`, with the codec's parameters and time base.
// None, with `reason`, when FFmpeg refuses.
AVStream *addStream(AVFormatContext *format, const AVCodecContext *codec, std::string &reason);
