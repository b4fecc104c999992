#pragma once

#include <opencv2/core/mat.hpp>

#include <string>

// Photographs at 16 bits per colour, for people who process them further: PNG (libpng) and
// TIFF (libtiff, deflate-compressed), both R, G, B without alpha. The 8-bit photographs the app
// keeps stay JPEG (image_codec.h).
//
// Pure functions; any thread.
namespace deepimage {

enum class Format { png, tiff };

// Writes `pixels` (B, G, R, CV_16UC3; CV_8UC3 is widened, 255 becoming 65 535) to `path` as a
// 16-bit file of `format`, replacing what is there. False, with `error` saying why, when the
// pixels are of another kind or the file cannot be written; a partial file is then removed.
bool write(const std::string &path, const cv::Mat &pixels, Format format, std::string &error);

} // namespace deepimage
