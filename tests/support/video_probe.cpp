/*
 * Video files are examined in two ways: ffprobe runs as a child process and its text output is
 * parsed, while OpenCV decodes the pixels. The ffprobe functions wait up to 60 s and return their
 * default or empty result if it has not ended by then.
 */
#include "support/video_probe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <opencv2/videoio.hpp>

double VideoProbe::seconds(const QJsonObject &stream)
{
    // The field is JSON text such as "1.500000", so it is read as a string first; a missing or
    // unparsable one gives 0.
    return stream["duration"].toString().toDouble();
}

int VideoProbe::videoRotation() const
{
    for (const QJsonValue &sideData : video["side_data_list"].toArray()) {
        if (sideData.toObject().contains("rotation"))
            return sideData.toObject()["rotation"].toInt();
    }
    return 0;
}

VideoProbe probeVideo(const std::string &path)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-count_frames", "-show_streams", "-show_format",
                              "-of", "json", QString::fromStdString(path)});
    VideoProbe result;
    if (!ffprobe.waitForFinished(60000))
        return result;
    const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    result.format = root["format"].toObject();
    for (const QJsonValue &value : root["streams"].toArray()) {
        const QJsonObject stream = value.toObject();
        // The isEmpty test keeps the first stream of each type; later ones do not overwrite it or
        // the frame count.
        if (stream["codec_type"] == "video" && result.video.isEmpty()) {
            result.video = stream;
            result.videoFrames = stream["nb_read_frames"].toString().toInt();
        } else if (stream["codec_type"] == "audio" && result.audio.isEmpty()) {
            result.audio = stream;
        }
    }
    return result;
}

std::vector<double> videoFrameTimes(const std::string &path)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                              "frame=best_effort_timestamp_time", "-of", "csv=p=0",
                              QString::fromStdString(path)});
    std::vector<double> times;
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return times;
    for (const QByteArray &line : ffprobe.readAllStandardOutput().split('\n')) {
        // Output ending in a newline splits into a last empty piece, which would otherwise add a
        // false time of 0.
        if (!line.trimmed().isEmpty())
            times.push_back(line.trimmed().toDouble());
    }
    return times;
}

std::vector<cv::Mat> readVideoFrames(const std::string &path)
{
    std::vector<cv::Mat> frames;
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    cv::Mat frame;
    while (capture.read(frame))
        frames.push_back(frame.clone());
    return frames;
}
