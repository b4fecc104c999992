/*
 * Gives the FFmpeg users error texts, new streams set up from an open codec, and a one-time
 * silencing of the log.
 */
#include "mediaio/ffmpeg_support.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

AVStream *addStream(AVFormatContext *format, const AVCodecContext *codec, std::string &reason)
{
    AVStream *stream = avformat_new_stream(format, nullptr);
    if (!stream) {
        reason = "out of memory";
        return nullptr;
    }
    const int ret = avcodec_parameters_from_context(stream->codecpar, codec);
    if (ret < 0) {
        reason = avError(ret);
        return nullptr;
    }
    // The copied parameters do not include the time base, so it is set separately.
    stream->time_base = codec->time_base;
    return stream;
}

void quietenFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Another level means someone chose it, and it is kept.
        if (av_log_get_level() == AV_LOG_INFO)
            av_log_set_level(AV_LOG_QUIET);
    });
}
