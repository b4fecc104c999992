#pragma once

#include <QJsonObject>

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

// What the ffprobe program reads from a video file: the container, the first video and audio
// streams (ffprobe's JSON fields, e.g. "codec_name", "pix_fmt", "duration" as text), and the
// number of video frames it could decode (-1 when ffprobe failed).
struct VideoProbe {
    QJsonObject format;
    QJsonObject video;
    QJsonObject audio;
    int videoFrames = -1;

    // A stream's "duration" in seconds; 0 when absent.
    static double seconds(const QJsonObject &stream);
    // The display rotation FFmpeg reads back (counter-clockwise degrees); 0 without one.
    int videoRotation() const;
};

VideoProbe probeVideo(const std::string &path);

// The presentation time in seconds of every frame of the first video stream, in order, as
// ffprobe decodes them; empty when ffprobe failed.
std::vector<double> videoFrameTimes(const std::string &path);

// Every frame of a video file as B, G, R, as OpenCV decodes it.
std::vector<cv::Mat> readVideoFrames(const std::string &path);
