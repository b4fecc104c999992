#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether a kept item is a photograph or a video.
enum class GalleryItemType : std::uint8_t { image = 0, video = 1 };

// One kept photograph or video: the path of its file in the media folder and its type. It has
// no image of its own; images are loaded from the file whenever they are shown.
struct GalleryItem {
    std::string urlString; // a plain file-system path
    GalleryItemType type = GalleryItemType::image;

    friend bool operator==(const GalleryItem &, const GalleryItem &) = default;
};

// One item per file, in the given order: an image when the file name ends with "jpeg",
// otherwise a video (so any other file in the media folder shows up as a video).
std::vector<GalleryItem> makeGalleryItems(const std::vector<std::string> &files);
