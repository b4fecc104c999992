/*
 * Decodes one frame of a video and turns it upright, opening the file twice: through libavformat
 * for the rotation alone, then through OpenCV for the pixels. A missing or empty file is refused
 * before either open. OpenCV's exceptions end like the other failures, in an empty result with the
 * reason in `error`.
 */
#include "platform/video_first_frame.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace {

// How many degrees clockwise the stored frames must be turned to be seen upright: 0, 90, 180
// or 270, read from the video track's display matrix. OpenCV 4.6 turns such files the wrong way
// round when asked to, so the file is asked directly.
bool clockwiseRotation(const std::string &path, int &degrees, std::string &error)
{
    // Null makes avformat_open_input() allocate the context. It frees it again on failure, so only
    // the returns after a successful open have to close it.
    AVFormatContext *format = nullptr;
    const int opened = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (opened < 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(opened, reason, sizeof reason);
        error = reason;
        return false;
    }
    degrees = 0;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        avformat_close_input(&format);
        error = "no video track";
        return false;
    }
    const uint8_t *matrix =
        av_stream_get_side_data(format->streams[stream], AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    // The matrix lies in memory owned by `format`, so it is read before the input is closed. A
    // track without one keeps 0 degrees.
    if (matrix) {
        // The matrix gives the counter-clockwise angle that shows the picture upright.
        const double counterClockwise =
            av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
        // A singular matrix gives NaN, which cannot be rounded to a quarter turn.
        if (std::isfinite(counterClockwise)) {
            // The sign flips to clockwise and the angle snaps to the nearest quarter. An angle of
            // -90 gives quarter 1, so 90 degrees; 90 gives -1, which % leaves negative, so adding
            // 4 makes it 3, so 270 degrees.
            const long quarter = std::lround(-counterClockwise / 90.0);
            degrees = int(((quarter % 4) + 4) % 4) * 90;
        }
    }
    avformat_close_input(&format);
    return true;
}

} // namespace

std::optional<Image> videoFirstFrame(const std::string &path, std::string &error)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    if (size == 0) {
        error = "the file is empty";
        return std::nullopt;
    }
    int degrees = 0;
    if (!clockwiseRotation(path, degrees, error))
        return std::nullopt;
    try {
        cv::VideoCapture capture(path, cv::CAP_FFMPEG);
        if (!capture.isOpened()) {
            error = "the video cannot be opened";
            return std::nullopt;
        }
        // Set before the first read, or a frame already turned by OpenCV would be turned again
        // below.
        capture.set(cv::CAP_PROP_ORIENTATION_AUTO, 0);
        cv::Mat frame;
        if (!capture.read(frame) || frame.empty()) {
            error = "no frame can be decoded";
            return std::nullopt;
        }
        if (degrees == 90)
            cv::rotate(frame, frame, cv::ROTATE_90_CLOCKWISE);
        else if (degrees == 180)
            cv::rotate(frame, frame, cv::ROTATE_180);
        else if (degrees == 270)
            cv::rotate(frame, frame, cv::ROTATE_90_COUNTERCLOCKWISE);
        return Image(frame);
    } catch (const cv::Exception &e) {
        error = e.what();
        return std::nullopt;
    }
}
