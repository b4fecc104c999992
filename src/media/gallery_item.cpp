/*
 * Sorts file paths into images and videos by the ending of each file's name.
 */
#include "media/gallery_item.h"

#include <string_view>

std::vector<GalleryItem> makeGalleryItems(const std::vector<std::string> &files)
{
    std::vector<GalleryItem> items;
    items.reserve(files.size());
    for (const std::string &file : files) {
        const std::string_view path(file);
        // Without a slash, rfind gives npos, and npos + 1 wraps to 0: the whole path is the name.
        const std::string_view name = path.substr(path.rfind('/') + 1);
        items.push_back(
            {file, name.ends_with("jpeg") ? GalleryItemType::image : GalleryItemType::video});
    }
    return items;
}
