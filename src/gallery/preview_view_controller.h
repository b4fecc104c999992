#pragma once

#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gallery/gallery_collaborators.h"
#include "gallery/item_deleter.h"
#include "gallery/item_listing.h"
#include "gallery/player_view_controller.h"
#include "gallery/preview_delegate.h"
#include "gallery/preview_view.h"
#include "gallery/share_sheet.h"
#include "media/gallery_item.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/screen.h"
#include "ui/screen_entries.h"
#include "ui/scroll_view.h"

class Device;
class FileController;

// The preview: the kept items one at a time, full screen, in a horizontal pager whose title
// counts the pages ("3 of 12"). From it the user plays a video, shares or deletes the item shown,
// or opens a photograph in the editor.
//
// Opened from the gallery with its items and the tapped row, or from the camera screen with
// isFromgallery false: it then puts a gallery below itself, so that back leads there, shows the
// newest item's page at once when the camera screen knows it, and reads the items off the main
// thread; their pages come with the listing, and so do the title and the pages' places. Every
// listed item has a page; only the page on the screen and its neighbours hold a picture, loaded
// at the screen's size.
// Main thread only.
class PreviewViewController : public Screen, public PreviewDelegate, public PreviewEntry {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the gallery's screens")
    Q_INTERFACES(PreviewEntry)
    Q_PROPERTY(ScrollView *scrollView READ scrollView CONSTANT)
    Q_PROPERTY(Label *titleLabel READ titleLabel CONSTANT)
    Q_PROPERTY(Button *editButton READ editButton CONSTANT)
    // Hidden on a photograph that cannot be shown: there is no picture to share.
    Q_PROPERTY(Button *shareButton READ shareButton CONSTANT)
    Q_PROPERTY(bool isFromgallery READ isFromgallery WRITE setIsFromgallery NOTIFY
                   isFromgalleryChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    // The movie player, made with the screen and reused for every playback.
    Q_PROPERTY(PlayerViewController *player READ player CONSTANT)
    // The share sheet the share button presents.
    Q_PROPERTY(ShareSheet *shareSheet READ shareSheet CONSTANT)
    // Asks before deleting and shows the notice with Undo after.
    Q_PROPERTY(ItemDeleter *deleter READ deleter CONSTANT)
    // The items are being read from the store (the pages shown stay meanwhile).
    Q_PROPERTY(bool listing READ isListing NOTIFY listingChanged)

public:
    static constexpr const char *kIdentifier = "preview";
    // Pages on either side of the one shown that hold their picture too.
    static constexpr int kNeighbourPages = 1;

    explicit PreviewViewController(GalleryCollaborators collaborators = {},
                                   QObject *parent = nullptr);
    ~PreviewViewController() override;

    // --- PreviewEntry ---
    void enterPreview(std::optional<std::string> newest) override;

    ScrollView *scrollView() const { return scrollView_; }
    Label *titleLabel() const { return titleLabel_; }
    Button *editButton() const { return editButton_; }
    Button *shareButton() const { return shareButton_; }
    PlayerViewController *player() const { return player_; }
    ShareSheet *shareSheet() const { return shareSheet_; }
    ItemDeleter *deleter() const { return deleter_; }
    bool isListing() const { return listing_->isListing(); }

    bool isFromgallery() const { return isFromgallery_; }
    void setIsFromgallery(bool fromGallery);
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index);

    const std::vector<GalleryItem> &galleryItems() const { return galleryItems_; }
    void setGalleryItems(std::vector<GalleryItem> items) { galleryItems_ = std::move(items); }
    // The pages, one per item, in the same order.
    const std::vector<std::unique_ptr<PreviewView>> &previewItems() const { return previewItems_; }

    // --- actions ---
    Q_INVOKABLE void backAction();
    Q_INVOKABLE void editAction();
    // Asks to delete the item shown; on yes it goes to the trash and the page before it shows
    // (the screen leaves after the last one). Undo brings it back on the screen. Nothing while
    // the items are being listed.
    Q_INVOKABLE void deleteAction();
    // Shares the item shown: a video's file, or a photograph with the picture its page shows
    // (nothing while the page has none).
    Q_INVOKABLE void shareAction();
    // The pager's scroll came to rest: the page it rests on becomes the current one.
    void scrollViewDidEndDecelerating();
    // Plays the current item in the player, which starts once it is shown.
    void playVideo() override;
    // The player played its video to the end: it closes.
    void playerDidFinishPlaying();

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;
    void viewDidLayout() override;

signals:
    void isFromgalleryChanged();
    void currentIndexChanged();
    void listingChanged();

private:
    // Reads the items from the media store off the main thread, then shows the one at `showing`
    // (none, or not among them: the newest); the screen leaves when the store is empty.
    void listItems(std::optional<std::string> showing);
    void showListing(std::vector<GalleryItem> items, const std::optional<std::string> &showing);
    // One page per item, each configured for its item; `kept`, a page made earlier, stands for
    // its item when that is among them, so the picture it holds stays.
    void buildPages(std::unique_ptr<PreviewView> kept = {});
    // The count the pages' places and the title give: 0 until the items are known (opened from
    // the camera screen, before the first listing arrives).
    int pageCount() const;
    // The pages side by side, one per view width, the current one on the screen.
    void layoutPages();
    // "<current + 1> of <count>"; empty while the count is not known.
    void updateTitle();
    // The edit button hides on videos and on photographs that cannot be shown, the share
    // button on the latter.
    void updateEditButton();
    // The pages on and next to the screen hold their picture, the others none.
    void updateLoadedPages();
    // The page of `path` goes; the one before it shows, or the screen leaves after the last.
    void removePage(const std::string &path);
    // The items read again, the one at `path` shown.
    void reloadShowing(const std::string &path);

    FileController &fileController_;
    Device &device_;
    ItemImageLoader &imageLoader_;
    ScrollView *scrollView_;
    Label *titleLabel_;
    Button *editButton_;
    Button *shareButton_;
    PlayerViewController *player_;
    ShareSheet *shareSheet_;
    ItemDeleter *deleter_;
    ItemListing *listing_;
    bool isFromgallery_ = false;
    bool listed_ = false; // a listing has arrived
    int currentIndex_ = 0;
    std::vector<GalleryItem> galleryItems_;
    std::vector<std::unique_ptr<PreviewView>> previewItems_;
};
