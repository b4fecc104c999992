#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/image.h"

// Pictures to and from JPEG and PNG bytes and files. Decoding applies the file's EXIF
// orientation, so a decoded image is upright.

// JPEG of the upright picture; quality 0.0 to 1.0 (1.0 = the highest). Empty on failure.
std::optional<std::vector<std::uint8_t>> jpegData(const Image &image, double quality);
// Lossless PNG of the upright picture. Empty on failure.
std::optional<std::vector<std::uint8_t>> pngData(const Image &image);

// Decodes JPEG/PNG bytes. Null on failure.
Image imageFromData(const std::vector<std::uint8_t> &bytes);
// Loads an image file. Null when missing or unreadable.
Image imageFromFile(const std::string &path);

// Decodes JPEG/PNG bytes at reduced size for views smaller than the picture (tiles, pages): a
// JPEG is decoded straight at the smallest DCT scale (1/2, 1/4 or 1/8) whose picture still fills
// `atLeast` as `fill` says; other formats are decoded whole and shrunk the same way. Never
// enlarges. Null on failure.
Image imageFromDataReduced(const std::vector<std::uint8_t> &bytes, cv::Size atLeast,
                           Image::Fill fill = Image::Fill::cover);
