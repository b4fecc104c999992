#pragma once

#include <cstdint>
#include <vector>

#include "platform/image.h"

// Writes `orientation` into a JPEG as its EXIF orientation: a minimal APP1 Exif segment holding
// only the Orientation tag, placed after the start of the file and its JFIF segment, if any.
// Returns false and leaves `jpeg` alone when it does not start like a JPEG file or already has
// an Exif segment.
bool insertExifOrientation(std::vector<std::uint8_t> &jpeg, Image::Orientation orientation);
