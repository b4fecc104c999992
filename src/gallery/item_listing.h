#pragma once

#include <QObject>

#include <functional>
#include <vector>

#include "media/gallery_item.h"

class FileController;

// How the gallery's screens read the media store's items: off the main thread (a directory read
// and a stat per item, some 400 ms for 50,000), handed back to the main thread. A listing asked
// for later supersedes an earlier one still under way, whose items are then dropped; a listing
// that outlives its screen (the listing's parent) is dropped too.
// Main thread only.
class ItemListing : public QObject {
    Q_OBJECT

public:
    using Listed = std::function<void(std::vector<GalleryItem> items)>;

    // Reads `files`, which must outlive the listing (the store keeps no state).
    explicit ItemListing(FileController &files, QObject *parent = nullptr);

    // Reads the items, newest first, on the global queue; then, on the main thread, `listed`
    // gets them, unless list() was called again meanwhile.
    void list(Listed listed);
    // A listing is under way.
    bool isListing() const { return asked_ > done_; }

signals:
    // isListing() changed; sent after the items were handed over.
    void listingChanged();

private:
    // Hands the items of listing number `listing` to `listed`, unless a newer one is under way.
    void deliver(int listing, const Listed &listed, std::vector<GalleryItem> items);

    FileController &files_;
    int asked_ = 0; // listings asked for
    int done_ = 0;  // the newest listing handed over
};
