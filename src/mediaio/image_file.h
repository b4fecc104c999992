#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mediaio/photo_facts.h"
#include "platform/image.h"

// Pictures to and from JPEG and PNG bytes and files. Decoding applies the file's EXIF
// orientation, so a decoded image is upright.

// JPEG of the upright picture; quality 0.0 to 1.0 (1.0 = the highest), with an EXIF block
// stating `facts` and Orientation 1 (see PhotoFacts); without facts, those of a photograph taken
// now by this program. Empty on failure.
std::optional<std::vector<std::uint8_t>> jpegData(const Image &image, double quality);
std::optional<std::vector<std::uint8_t>> jpegData(const Image &image, double quality,
                                                  const PhotoFacts &facts);
// Lossless PNG of the upright picture. Empty on failure.
std::optional<std::vector<std::uint8_t>> pngData(const Image &image);

// Decodes JPEG/PNG bytes. Null on failure; `error`, when given, then says why: not a picture,
// damaged, or "picture too large (W×H)" (see imagecodec::kMostPixels) when it is above the limit
// or its memory cannot be had.
Image imageFromData(const std::vector<std::uint8_t> &bytes, std::string *error = nullptr);
// Loads an image file. Null when missing, not a regular file or not decodable, `error` as above.
Image imageFromFile(const std::string &path, std::string *error = nullptr);

// Decodes JPEG/PNG bytes at reduced size for views smaller than the picture (tiles, pages): a
// JPEG is decoded straight at the smallest DCT scale (1/2, 1/4 or 1/8) whose picture still fills
// `atLeast` as `fill` says; other formats are decoded whole and shrunk the same way. Never
// enlarges. Null on failure, `error` as above.
Image imageFromDataReduced(const std::vector<std::uint8_t> &bytes, cv::Size atLeast,
                           Image::Fill fill = Image::Fill::cover, std::string *error = nullptr);
