#include "filters/exif_orientation.h"

#include <array>

namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kApp1 = 0xE1;

} // namespace

bool insertExifOrientation(std::vector<std::uint8_t> &jpeg, Image::Orientation orientation)
{
    if (jpeg.size() < 4 || jpeg[0] != kMarker || jpeg[1] != kStartOfImage)
        return false;

    // Walk the application segments at the start: skip a JFIF segment, refuse a second Exif.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == kMarker && jpeg[at + 1] >= kApp0 &&
           jpeg[at + 1] <= 0xEF) {
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] == kApp1 && at + 10 <= jpeg.size() &&
            std::equal(jpeg.begin() + long(at) + 4, jpeg.begin() + long(at) + 8, "Exif"))
            return false;
        if (jpeg[at + 1] != kApp0)
            break;
        at += 2 + length;
    }
    if (at > jpeg.size())
        return false;

    const auto value = std::uint8_t(orientation);
    // APP1: "Exif\0\0", a big-endian TIFF header, one IFD with one entry (Orientation, SHORT,
    // count 1, the value in the first two of its four bytes) and no next IFD.
    const std::array<std::uint8_t, 36> segment = {
        kMarker, kApp1, 0x00, 34,               // marker, length (34 bytes incl. itself)
        'E',     'x',   'i',  'f',  0x00, 0x00, // identifier
        'M',     'M',   0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, // TIFF header, IFD0 at offset 8
        0x00,    0x01,                                      // one entry
        0x01,    0x12,  0x00, 0x03,                         // tag 0x0112 Orientation, type SHORT
        0x00,    0x00,  0x00, 0x01,                         // count 1
        0x00,    value, 0x00, 0x00,                         // the value
        0x00,    0x00,  0x00, 0x00,                         // no next IFD
    };
    jpeg.insert(jpeg.begin() + long(at), segment.begin(), segment.end());
    return true;
}
