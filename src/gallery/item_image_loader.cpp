/*
 * Turns a gallery item into a picture of a wanted size on a pool thread and remembers the result
 * in a least-recently-used cache. load() answers from the cache or queues a job that runs make(),
 * then keep(), then posts the delivery back. The ticket is shared by caller, job and delivery, and
 * its flag decides whether the request still counts. The mutex covers the cache, while the
 * semaphore limits large decodes.
 */
#include "gallery/item_image_loader.h"

#include <malloc.h>

#include "media/file_controller.h"
#include "platform/dispatch.h"

ItemImageLoader &ItemImageLoader::shared()
{
    static ItemImageLoader loader(FileController::shared());
    return loader;
}

ItemImageLoader::ItemImageLoader(const FileController &files, std::size_t cacheBytes)
    : files_(files), capacity_(cacheBytes)
{
}

std::string ItemImageLoader::keyFor(const GalleryItem &item, cv::Size pixels, Image::Fill fill)
{
    // A 200 by 100 tile that covers its area gets the path, a line break and "200x100cover", so
    // each size and fill has its own entry.
    return item.urlString + '\n' + std::to_string(pixels.width) + 'x' +
           std::to_string(pixels.height) + (fill == Image::Fill::fit ? "fit" : "cover");
}

ItemImageLoader::Ticket ItemImageLoader::load(const GalleryItem &item, cv::Size pixels,
                                              Image::Fill fill, QObject *receiver, Done done)
{
    // True means still wanted. Withdrawal and delivery both set it to false, and nothing sets it
    // back.
    auto ticket = std::make_shared<std::atomic<bool>>(true);
    std::string key = keyFor(item, pixels, fill);
    if (std::optional<Image> image = cached(key)) {
        ticket->store(false);
        done(std::move(image));
        return ticket;
    }
    QPointer<QObject> alive(receiver);
    dispatch::global(
        [this, item, pixels, fill, key = std::move(key), ticket, alive,
         done = std::move(done)]() mutable {
            if (!ticket->load())
                return;
            // The limit is 262,144 pixels: a 512 by 512 tile is not large, a 1080 by 1920 page
            // with 2,073,600 is.
            const bool large = pixels.area() > kLargePixels;
            if (large) {
                largeSlots_.acquire();
                // Withdrawn while it waited (a page paged past): nothing to make.
                if (!ticket->load()) {
                    // The slot must go back on this path too; two lost slots would block every
                    // later large request.
                    largeSlots_.release();
                    return;
                }
            }
            std::optional<Image> image = make(item, pixels, fill);
            if (large) {
                largeSlots_.release();
                // The decode's buffers go back to the system: freed, they would stay in this
                // thread's heap, one such heap per pool thread.
                malloc_trim(0);
            }
            // Kept even if the request was withdrawn during the decode, so the work serves the
            // next request for this key.
            if (image)
                keep(key, *image);
            dispatch::async([ticket, alive, image = std::move(image), done = std::move(done)] {
                // The exchange tests and spends the ticket in one step.
                if (alive && ticket->exchange(false))
                    done(image);
            });
        },
        dispatch::Priority::Background);
    return ticket;
}

void ItemImageLoader::withdraw(const Ticket &ticket)
{
    if (ticket)
        ticket->store(false);
}

std::optional<Image> ItemImageLoader::make(const GalleryItem &item, cv::Size pixels,
                                           Image::Fill fill) const
{
    if (item.type == GalleryItemType::image)
        return FileController::loadReducedImage(item.urlString, pixels, fill);
    std::optional<Image> frame = files_.videoThumbnail(item.urlString);
    if (frame)
        frame = frame->reduced(pixels, fill);
    return frame;
}

std::optional<Image> ItemImageLoader::cached(const std::string &key)
{
    std::lock_guard lock(mutex_);
    const auto found = index_.find(key);
    if (found == index_.end())
        return std::nullopt;
    // Splicing moves the list node without copying it, so the iterators held in index_ stay valid.
    recent_.splice(recent_.begin(), recent_, found->second);
    return found->second->image;
}

void ItemImageLoader::keep(const std::string &key, const Image &image)
{
    const std::size_t bytes = image.pixels().total() * image.pixels().elemSize();
    // A picture larger than the whole cache would push out every entry and then itself.
    if (bytes > capacity_)
        return;
    std::lock_guard lock(mutex_);
    // Two jobs for the same key can both miss the cache and make the picture. A second entry would
    // have no index of its own, and evicting one would erase the other's key.
    if (index_.contains(key))
        return;
    recent_.push_front(Entry{key, image, bytes});
    index_.emplace(key, recent_.begin());
    bytes_ += bytes;
    while (bytes_ > capacity_) {
        bytes_ -= recent_.back().bytes;
        // The index entry goes first, since the key is read from the list entry that is removed
        // next.
        index_.erase(recent_.back().key);
        recent_.pop_back();
    }
}
