#include <gtest/gtest.h>

#include <unordered_set>

#include "media/gallery_item.h"

namespace {

TEST(GalleryItem, ClassifiesByTheFileNameEndingInListingOrder)
{
    const std::vector<std::string> files = {
        "/m/1702650001.5.m4v",   // a video
        "/m/1702650000.25.jpeg", // a photograph
        "/m/notes.txt",          // anything else shows up as a video
        "/m/PHOTO.JPEG",         // the ending is compared as it stands
        "/m/.hidden",            // hidden files too
        "/photos.jpeg/clip.m4v", // only the file name counts, not its folder
    };
    const std::vector<GalleryItem> expected = {
        {"/m/1702650001.5.m4v", GalleryItemType::video},
        {"/m/1702650000.25.jpeg", GalleryItemType::image},
        {"/m/notes.txt", GalleryItemType::video},
        {"/m/PHOTO.JPEG", GalleryItemType::video},
        {"/m/.hidden", GalleryItemType::video},
        {"/photos.jpeg/clip.m4v", GalleryItemType::video},
    };
    EXPECT_EQ(makeGalleryItems(files), expected);
    EXPECT_TRUE(makeGalleryItems({}).empty());
}

TEST(GalleryItem, TypeIsOneByteWithFixedValuesAndHashable)
{
    static_assert(sizeof(GalleryItemType) == 1);
    EXPECT_EQ(int(GalleryItemType::image), 0);
    EXPECT_EQ(int(GalleryItemType::video), 1);
    const std::unordered_set<GalleryItemType> types = {GalleryItemType::image,
                                                       GalleryItemType::video};
    EXPECT_EQ(types.size(), 2u);
}

} // namespace
