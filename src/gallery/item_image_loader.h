#pragma once

#include <QObject>
#include <QPointer>

#include <opencv2/core/types.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <unordered_map>

#include "media/gallery_item.h"
#include "platform/image.h"

class FileController;

// Loads the pictures of kept items for the gallery's tiles and the preview's pages: a photograph
// decoded at the size it is shown at (JPEG DCT scaling), a video's first frame shrunk to it. The
// work runs on the global queue at background priority; the result comes back on the main thread.
//
// Pictures made are kept in a cache bounded in bytes, keyed by file, size and fill, so a tile
// scrolled back into view or a page paged back to shows at once. Kept items never change under
// their name (a new one gets a new name), so the file's path names its picture.
//
// Requests can be withdrawn: a tile reused for another item, a page far from the screen. A
// withdrawn request that has not started is skipped, and one that has is not delivered.
//
// load() and withdraw() on the main thread; the cache is shared with the pool's threads.
class ItemImageLoader {
public:
    // What a caller holds for a request it may withdraw.
    using Ticket = std::shared_ptr<std::atomic<bool>>;
    // The picture, or none when the file cannot be read or decoded.
    using Done = std::function<void(std::optional<Image>)>;

    // Pictures the cache keeps at most, in bytes: about a thousand tiles, or a few pages.
    static constexpr std::size_t kDefaultCacheBytes = std::size_t(96) << 20;
    // Pictures larger than this many pixels (a page's, not a tile's) are made at most
    // kLargeInFlight at a time, whatever the number of cores: each holds a photograph decoded
    // at about the page's size, tens of megabytes for 12 megapixels, until it is done, and a
    // finger flicking through the pager leaves many behind.
    static constexpr int kLargePixels = 512 * 512;
    static constexpr int kLargeInFlight = 2;

    // The process-wide loader of the shared media store.
    static ItemImageLoader &shared();

    explicit ItemImageLoader(const FileController &files,
                             std::size_t cacheBytes = kDefaultCacheBytes);

    // Loads the picture of `item` filling `pixels` as `fill` says and calls `done` with it on
    // the main thread while `receiver` exists and the request is not withdrawn. A picture in the
    // cache is delivered at once, before load() returns; the ticket is then already spent.
    Ticket load(const GalleryItem &item, cv::Size pixels, Image::Fill fill, QObject *receiver,
                Done done);
    // Withdraws the request of `ticket` (null: nothing).
    static void withdraw(const Ticket &ticket);


private:
    struct Entry {
        std::string key;
        Image image;
        std::size_t bytes;
    };

    static std::string keyFor(const GalleryItem &item, cv::Size pixels, Image::Fill fill);
    std::optional<Image> cached(const std::string &key);
    // Any thread.
    void keep(const std::string &key, const Image &image);
    // Any thread: the picture made from the file.
    std::optional<Image> make(const GalleryItem &item, cv::Size pixels, Image::Fill fill) const;

    const FileController &files_;
    const std::size_t capacity_;
    std::counting_semaphore<kLargeInFlight> largeSlots_{kLargeInFlight};
    mutable std::mutex mutex_; // guards the cache
    std::list<Entry> recent_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t bytes_ = 0;
};
