#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PhotoFacts;

// JPEG and PNG files to and from 8-bit pixels, on libjpeg-turbo and libpng directly. They are the
// only still formats the app keeps or takes in, and the libraries are small: a general image I/O
// module would load dozens of other libraries into every process at start.
//
// Pure functions; any thread.
namespace imagecodec {

// The longest side a JPEG can have.
inline constexpr int kJpegMostSide = 65500;

// JPEG of `pixels` (8-bit grey, B-G-R or B-G-R-A; alpha is dropped) at `quality` 0 to 100 on
// libjpeg's scale: baseline, 4:2:0 colour, with a JFIF header. Empty on failure, `error` says why.
std::vector<std::uint8_t> encodeJpeg(const cv::Mat &pixels, int quality, std::string &error);
// The same with an EXIF block (APP1, after the JFIF header) stating `facts` and Orientation 1:
// the pixels must be stored upright.
std::vector<std::uint8_t> encodeJpeg(const cv::Mat &pixels, int quality, const PhotoFacts &facts,
                                     std::string &error);

// Lossless PNG of `pixels` (8-bit grey, B-G-R or B-G-R-A, kept as such), compressed for speed.
// Empty on failure, `error` says why.
std::vector<std::uint8_t> encodePng(const cv::Mat &pixels, std::string &error);

// True when the bytes start like a JPEG file.
bool isJpeg(const std::vector<std::uint8_t> &bytes);

// The most pixels a picture may have to be decoded: 100 megapixels (300 MB of B-G-R), above
// what any camera the app films with gives. A file's header can claim any size up to
// 65500 x 65500 in a few bytes; decoding refuses larger pictures before allocating anything of
// their size, with the reason "picture too large (W×H)", and a failed allocation while decoding
// gives the same reason instead of ending the program.
inline constexpr std::int64_t kMostPixels = 100'000'000;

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

// The width and height a JPEG's frame header states, read as libjpeg reads it (stray bytes
// between segments skipped), without decoding; none for other bytes.
std::optional<cv::Size> jpegStoredSize(const std::vector<std::uint8_t> &bytes);

// The EXIF block of a JPEG's first APP1 Exif segment (what follows "Exif\0\0"); empty when it
// has none.
std::vector<std::uint8_t> jpegExifBlock(const std::vector<std::uint8_t> &bytes);

// The EXIF orientation code (1 to 8) of a JPEG's first APP1 Exif segment, found as libjpeg
// finds its segments; 1 when it has none or it cannot be read.
int jpegExifOrientation(const std::vector<std::uint8_t> &bytes);

} // namespace imagecodec
