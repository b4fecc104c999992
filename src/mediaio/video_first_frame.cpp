/*
 * Rules out a missing or empty file by its size, then has a VideoTrackReader decode one picture,
 * already turned upright, and returns it without its alpha channel.
 */
#include "mediaio/video_first_frame.h"

#include <filesystem>
#include <system_error>

#include <opencv2/imgproc.hpp>

#include "mediaio/video_track_reader.h"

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
    // Decoding ahead is off by default, so read() starts no read-ahead thread for this single
    // picture.
    VideoTrackReader reader;
    if (!reader.open(path, error))
        return std::nullopt;
    cv::Mat bgra;
    if (reader.read(bgra, error) != VideoTrackReader::Result::Frame) {
        // Result::End, a track that ran out before giving a picture, sets no text; Result::Failed
        // brings its own reason.
        if (error.empty())
            error = "no frame can be decoded";
        return std::nullopt;
    }
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return Image(std::move(bgr));
}
