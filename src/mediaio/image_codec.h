#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// JPEG and PNG files to and from 8-bit pixels, on libjpeg-turbo and libpng directly. They are the
// only still formats the app keeps or takes in, and the libraries are small: a general image I/O
// module would load dozens of other libraries into every process at start.
//
// Pure functions; any thread.
namespace imagecodec {

// JPEG of `pixels` (8-bit grey, B-G-R or B-G-R-A; alpha is dropped) at `quality` 0 to 100 on
// libjpeg's scale: baseline, 4:2:0 colour, with a JFIF header. Empty on failure, `error` says why.
std::vector<std::uint8_t> encodeJpeg(const cv::Mat &pixels, int quality, std::string &error);

// Lossless PNG of `pixels` (8-bit grey, B-G-R or B-G-R-A, kept as such), compressed for speed.
// Empty on failure, `error` says why.
std::vector<std::uint8_t> encodePng(const cv::Mat &pixels, std::string &error);

// True when the bytes start like a JPEG file.
bool isJpeg(const std::vector<std::uint8_t> &bytes);

// Decodes JPEG or PNG bytes into B-G-R pixels (CV_8UC3) as stored: grey, palette, 16-bit and
// transparent pictures become plain 8-bit colour (alpha dropped). A JPEG is decoded straight at
// 1/`reduction` of its size (1, 2, 4 or 8; DCT scaling; PNG ignores it) and sets `orientation`
// to its EXIF orientation code (1 to 8, see jpegExifOrientation), which says how the stored
// pixels are turned to be seen upright; a PNG sets 1. An empty matrix on failure, `error` says
// why. A damaged but readable JPEG decodes as far as its data goes.
cv::Mat decode(const std::vector<std::uint8_t> &bytes, int reduction, int &orientation,
               std::string &error);

// Decodes the `size` JPEG bytes at `bytes` straight into B-G-R-A pixels (CV_8UC4, alpha 255) at
// full size, reusing `bgra`'s buffer when it has that size: the path of camera frames that come
// as JPEG (MJPEG), one per frame. EXIF orientation is not applied. False, `error` says why, for
// bytes that do not start like a JPEG or cannot be decoded at all; a damaged but readable one
// decodes as far as its data goes.
bool decodeJpegBgra(const std::uint8_t *bytes, std::size_t size, cv::Mat &bgra, std::string &error);

// The width and height a JPEG's frame header states, without decoding; none for other bytes.
std::optional<cv::Size> jpegStoredSize(const std::vector<std::uint8_t> &bytes);

// The EXIF orientation code (1 to 8) of a JPEG's APP1 Exif segment; 1 when it has none or it
// cannot be read.
int jpegExifOrientation(const std::vector<std::uint8_t> &bytes);

} // namespace imagecodec
