/*
 * Reads the store on the global queue and hands the items to the main thread, numbering each
 * request so that just the newest is delivered. The counters are touched on the main thread alone;
 * the job carries its number along.
 */
#include "gallery/item_listing.h"

#include <QPointer>

#include <utility>

#include "media/file_controller.h"
#include "platform/dispatch.h"

ItemListing::ItemListing(FileController &files, QObject *parent) : QObject(parent), files_(files)
{
}

void ItemListing::list(Listed listed)
{
    const int listing = ++asked_;
    // Signals only the change from idle: with done_ at 3, request 4 emits and request 5, made
    // meanwhile, does not.
    if (listing == done_ + 1)
        emit listingChanged();
    QPointer<ItemListing> self(this);
    // Runs on the global queue; the store is safe to read from any thread.
    dispatch::global(
        [self, files = &files_, listing, listed = std::move(listed)]() mutable {
            std::vector<GalleryItem> items = makeGalleryItems(files->allMediaFiles());
            dispatch::async([self, listing, listed = std::move(listed),
                             items = std::move(items)]() mutable {
                if (self)
                    self->deliver(listing, listed, std::move(items));
            });
        },
        dispatch::Priority::High);
}

void ItemListing::deliver(int listing, const Listed &listed, std::vector<GalleryItem> items)
{
    if (listing != asked_)
        return; // a newer listing is under way
    // Set before the callback, so isListing() is already false there. It may skip numbers, from 3
    // to 5 when 4 was superseded.
    done_ = listing;
    listed(std::move(items));
    emit listingChanged();
}
