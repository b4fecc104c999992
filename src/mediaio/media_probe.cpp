#include "mediaio/media_probe.h"

#include <algorithm>
#include <cerrno>

#include <QDebug>
#include <QString>

#include "mediaio/ffmpeg_support.h"

namespace {

struct InputDeleter {
    void operator()(AVFormatContext *format) const { avformat_close_input(&format); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;

void logUnreadable(const std::string &path, const std::string &reason)
{
    qWarning().noquote() << QStringLiteral("cannot read media file %1: %2")
                                .arg(QString::fromStdString(path), QString::fromStdString(reason));
}

// Opens `path` into `format`. The MPEG-4 demuxer walks the header of every fragment of a
// fragmented file for the tracks' lengths, and fails on a file cut off inside one (a crash while
// recording); with `headerOnly` it stops after the track list and the first fragment.
int openInput(InputPtr &format, const std::string &path, bool headerOnly)
{
    AVFormatContext *opened = avformat_alloc_context();
    if (!opened)
        return AVERROR(ENOMEM);
    if (headerOnly)
        opened->flags |= AVFMT_FLAG_IGNIDX;
    // Frees the context when it fails.
    quietenFfmpeg();
    const int result = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
    format.reset(opened);
    return result;
}

// The length of `stream` in seconds; 0 when unknown.
double durationOf(const AVStream *stream)
{
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0)
        return 0.0;
    return double(stream->duration) * av_q2d(stream->time_base);
}

} // namespace

MediaFacts probeMedia(const std::string &path)
{
    InputPtr format;
    bool headerOnly = false;
    int result = openInput(format, path, headerOnly);
    if (result < 0 && result != AVERROR(ENOENT)) {
        headerOnly = true;
        result = openInput(format, path, headerOnly);
    }
    if (result < 0) {
        logUnreadable(path, avError(result));
        return {};
    }
    // FFmpeg takes any bytes (an empty file, text) for a raw stream of the format the file name
    // suggests, with the lowest confidence; such a file holds nothing a player can show.
    if (format->probe_score <= AVPROBE_SCORE_RETRY) {
        logUnreadable(path, "not a media file");
        return {};
    }
    // Containers with a header (MPEG-4 keeps its tracks in the moov box, which the fragmented
    // files we write have at their start) know their streams once open; others add streams as
    // packets come, and only reading some of them tells.
    if ((format->ctx_flags & AVFMTCTX_NOHEADER) &&
        (result = avformat_find_stream_info(format.get(), nullptr)) < 0) {
        logUnreadable(path, avError(result));
        return {};
    }
    MediaFacts facts;
    facts.readable = true;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            facts.hasAudioStream = true;
        facts.durationSeconds = std::max(facts.durationSeconds, durationOf(stream));
    }
    // The container's own figure, where it gives one (only after reading packets).
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        facts.durationSeconds =
            std::max(facts.durationSeconds, double(format->duration) / AV_TIME_BASE);
    // The header alone gives the first fragment's length only.
    if (headerOnly)
        facts.durationSeconds = 0.0;
    return facts;
}

bool hasAudioStream(const std::string &path)
{
    return probeMedia(path).hasAudioStream;
}
