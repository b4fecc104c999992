/*
 * Keeps a list of items and a parallel list of pages, with one current index into both, and drives
 * the pager, title and buttons from them. A listing passes through showListing() to buildPages();
 * layoutPages() then hands the pages to the scroll view and loads the pictures near the current
 * one. Scrolling, deleting and undoing change the index or the lists and run the same updates
 * again. setCurrentIndex() only stores and signals, so its callers refresh the rest. The scroll
 * view gets plain pointers to pages owned here, so it must drop a page before that page is
 * destroyed.
 */
#include "gallery/preview_view_controller.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "gallery/gallery_view_controller.h"
#include "media/file_controller.h"
#include "platform/device.h"
#include "ui/navigation_controller.h"
#include "ui/shared_values.h"


PreviewViewController::PreviewViewController(GalleryCollaborators collaborators, QObject *parent)
    : Screen(QString::fromLatin1(kIdentifier), parent), fileController_(collaborators.files()),
      device_(collaborators.theDevice()), imageLoader_(collaborators.loader()),
      scrollView_(new ScrollView(this)), titleLabel_(new Label(this)),
      editButton_(new Button(this)), shareButton_(new Button(this)),
      player_(new PlayerViewController(this)),
      shareSheet_(new ShareSheet(this)),
      deleter_(
          new ItemDeleter(fileController_, collaborators.asker(), collaborators.clock(), this)),
      listing_(new ItemListing(fileController_, this))
{
    connect(listing_, &ItemListing::listingChanged, this, &PreviewViewController::listingChanged);
    connect(player_, &PlayerViewController::didPlayToEnd, this,
            &PreviewViewController::playerDidFinishPlaying);
    connect(scrollView_, &ScrollView::didEndDecelerating, this,
            &PreviewViewController::scrollViewDidEndDecelerating);
    // A new page size: the pictures load again at it.
    connect(scrollView_, &ScrollView::sizeInPixelsChanged, this,
            &PreviewViewController::updateLoadedPages);
}

PreviewViewController::~PreviewViewController()
{
    // The pager lets go of the pages before they go.
    scrollView_->setSubviews({});
}

// Comes before viewDidLoad(), which builds the first page from galleryItems_ and starts the
// listing because isFromgallery is false. Without a newest path the pager begins empty.
void PreviewViewController::enterPreview(std::optional<std::string> newest)
{
    setIsFromgallery(false);
    galleryItems_ = newest ? makeGalleryItems({*newest}) : std::vector<GalleryItem>();
    setCurrentIndex(0);
}

void PreviewViewController::setIsFromgallery(bool fromGallery)
{
    if (isFromgallery_ == fromGallery)
        return;
    isFromgallery_ = fromGallery;
    emit isFromgalleryChanged();
}

void PreviewViewController::setCurrentIndex(int index)
{
    if (currentIndex_ == index)
        return;
    currentIndex_ = index;
    emit currentIndexChanged();
}

// --- pages ---

void PreviewViewController::listItems(std::optional<std::string> showing)
{
    // The listing is the screen's child: it hands over nothing once the screen is gone.
    listing_->list([this, showing = std::move(showing)](std::vector<GalleryItem> items) {
        showListing(std::move(items), showing);
    });
}

void PreviewViewController::showListing(std::vector<GalleryItem> items,
                                        const std::optional<std::string> &showing)
{
    // Set before buildPages(), whose setPlace() calls take their count from pageCount(): that
    // stays 0 for a preview opened from the camera until this flag is true.
    listed_ = true;
    // The page on the screen stays for its item, its picture with it.
    std::unique_ptr<PreviewView> shown;
    // Moving the page out leaves a null entry in previewItems_; buildPages() clears the list
    // before anything reads it again.
    if (currentIndex_ >= 0 && currentIndex_ < int(previewItems_.size()))
        shown = std::move(previewItems_[std::size_t(currentIndex_)]);
    galleryItems_ = std::move(items);
    buildPages(std::move(shown));
    if (galleryItems_.empty()) {
        // Emptied since the opener looked: the gallery below says so.
        NavigationController *navigation = navigationController();
        // The listing arrives later, when another screen may lie on top; a pop would then close
        // that one instead.
        if (navigation && navigation->topScreen() == this)
            navigation->pop(/*animated=*/true);
        return;
    }
    const auto found = showing ? std::ranges::find(galleryItems_, *showing, &GalleryItem::urlString)
                               : galleryItems_.end();
    // The index must be right before layoutPages(), which scrolls to it and picks the pictures to
    // load by it. An item found in third place gives 2; no path, or one no longer listed, gives 0.
    setCurrentIndex(found == galleryItems_.end() ? 0 : int(found - galleryItems_.begin()));
    layoutPages();
    updateTitle();
    updateEditButton();
}

void PreviewViewController::buildPages(std::unique_ptr<PreviewView> kept)
{
    // The scroll view drops its pointers first, since clear() destroys the pages behind them. The
    // kept page is no longer in the list and survives; if no item matches it, it goes when this
    // method returns.
    scrollView_->setSubviews({});
    previewItems_.clear();
    previewItems_.reserve(galleryItems_.size());
    for (const GalleryItem &item : galleryItems_) {
        std::unique_ptr<PreviewView> page;
        // Only a configured page may be passed as kept, because its item is read unchecked. Once
        // moved, kept is null, so a second item with the same path gets a page of its own.
        if (kept && kept->galleryItem()->urlString == item.urlString) {
            // Its delegate and its damagedChanged connection are still in place; connecting again
            // would run updateEditButton() twice for each change.
            page = std::move(kept);
        } else {
            page = std::make_unique<PreviewView>(imageLoader_);
            page->setDelegate(this);
            // A page found damaged offers no edit.
            connect(page.get(), &PreviewView::damagedChanged, this,
                    &PreviewViewController::updateEditButton);
            page->configure(item.urlString, item.type);
        }
        page->setPlace(int(previewItems_.size()), pageCount());
        previewItems_.push_back(std::move(page));
    }
}

int PreviewViewController::pageCount() const
{
    return isFromgallery_ || listed_ ? int(galleryItems_.size()) : 0;
}

// Runs after each change of the pages or of the view's size, since every position is a multiple of
// the width. With five pages, a width of 400 and index 2, the content is 2000 wide and the offset
// 800.
void PreviewViewController::layoutPages()
{
    const QSizeF frame = viewSize();
    QList<QObject *> pages;
    pages.reserve(qsizetype(previewItems_.size()));
    for (const auto &page : previewItems_) {
        // Numbers the pages afresh, because a removal shifts those behind it and lowers the count
        // for all.
        page->setPlace(int(pages.size()), pageCount());
        pages.append(page.get());
    }
    scrollView_->setSubviews(std::move(pages));
    scrollView_->setContentSize(
        QSizeF(frame.width() * double(previewItems_.size()), scrollView_->contentSize().height()));
    scrollView_->setContentOffset(QPointF(frame.width() * currentIndex_, 0));
    updateLoadedPages();
}

void PreviewViewController::updateLoadedPages()
{
    // Before the scroll view knows its size in pixels, the view's own size stands in. If that is
    // empty as well, no page loads, and the scroll view's size signal brings this method back
    // later.
    QSize pixels = scrollView_->sizeInPixels();
    if (pixels.isEmpty())
        pixels = viewSize().toSize();
    const cv::Size size(pixels.width(), pixels.height());
    for (int i = 0; i < int(previewItems_.size()); ++i) {
        PreviewView &page = *previewItems_[std::size_t(i)];
        // With index 4, pages 3, 4 and 5 load and the others let their pictures go. Calling this
        // often is cheap: loadImage() returns at once for a size it already has, and a new size
        // loads again.
        if (std::abs(i - currentIndex_) <= kNeighbourPages && !size.empty())
            page.loadImage(size);
        else
            page.unloadImage();
    }
}

void PreviewViewController::updateTitle()
{
    if (pageCount() == 0)
        titleLabel_->setText(QString());
    else
        titleLabel_->setText(tr("%1 of %2").arg(currentIndex_ + 1).arg(pageCount()));
}

void PreviewViewController::updateEditButton()
{
    const bool shown = currentIndex_ >= 0 && currentIndex_ < int(previewItems_.size());
    const bool video = shown && previewItems_[std::size_t(currentIndex_)]->isVideo();
    const bool damaged = shown && previewItems_[std::size_t(currentIndex_)]->isDamaged();
    editButton_->setHidden(!shown || video || damaged);
    // A damaged video can still be shared, because sharing it needs only the file; a damaged
    // photograph has no picture to give.
    shareButton_->setHidden(!shown || (damaged && !video));
}

// --- life cycle ---

void PreviewViewController::viewDidLoad()
{
    // From the camera there is no gallery underneath, so one is put below the top screen for
    // backAction() to pop to.
    if (!isFromgallery_) {
        if (NavigationController *navigation = navigationController()) {
            const QString gallery = QString::fromLatin1(GalleryViewController::kIdentifier);
            if (Screen *below = navigation->instantiate(gallery))
                navigation->insertBelowTop(below);
        }
        // Passing on the path already shown lets the listing keep that page and its picture in
        // place.
        listItems(galleryItems_.empty() ? std::nullopt
                                        : std::optional(galleryItems_.front().urlString));
    }
    // Builds pages for the items known so far: from the camera that is one or none, until
    // showListing() replaces them.
    buildPages();
    updateTitle();
    updateEditButton();
}

void PreviewViewController::viewWillAppear()
{
    allowEveryOrientation(device_);
    if (shared_values::previewNeedsReload()) {
        // What the editor kept is the newest item.
        listItems(std::nullopt);
        // Cleared once the listing is asked for, so the next appearance does not read the store
        // again.
        shared_values::setPreviewNeedsReload(false);
    }
}

void PreviewViewController::viewWillDisappear()
{
    deleter_->hide();
}

void PreviewViewController::viewDidLayout() { layoutPages(); }

// --- actions ---

void PreviewViewController::scrollViewDidEndDecelerating()
{
    const double width = viewSize().width();
    // The width divides the offset below, and std::clamp needs an upper bound not under the lower
    // one, which an empty list would break with -1.
    if (!(width > 0) || previewItems_.empty())
        return;
    const int index = int(scrollView_->contentOffset().x() / width);
    // At a width of 400 an offset of 800 gives page 2. An offset past the end, such as 2000 with
    // five pages, gives 5 and is held to 4.
    setCurrentIndex(std::clamp(index, 0, int(previewItems_.size()) - 1));
    updateTitle();
    updateEditButton();
    updateLoadedPages();
}

void PreviewViewController::backAction()
{
    if (NavigationController *navigation = navigationController())
        navigation->pop(/*animated=*/true);
}

void PreviewViewController::editAction()
{
    NavigationController *navigation = navigationController();
    Screen *editor = navigation ? navigation->instantiate(QStringLiteral("EditVC")) : nullptr;
    if (!editor)
        return;
    std::string path;
    if (currentIndex_ >= 0 && currentIndex_ < int(previewItems_.size())) {
        if (const auto &item = previewItems_[std::size_t(currentIndex_)]->galleryItem())
            path = item->urlString;
    }
    auto *entry = qobject_cast<EditorEntry *>(editor);
    if (!entry) {
        qWarning() << "cannot open the editor: its screen has no entry";
        return;
    }
    // The editor is given its file before the push, so it already has it when it comes on the
    // screen.
    entry->enterEditor(QUrl::fromLocalFile(QString::fromStdString(path)));
    navigation->push(editor, /*animated=*/true);
}

void PreviewViewController::deleteAction()
{
    // A listing under way may still hold the item: it could come back on the screen.
    if (isListing() || currentIndex_ < 0 || currentIndex_ >= int(galleryItems_.size()))
        return;
    // The answer to the question, and an Undo after it, come later; the guarded pointer turns them
    // into nothing if the screen has gone. One path is handed over, so the callbacks read just the
    // first of theirs.
    QPointer<PreviewViewController> self(this);
    deleter_->deleteItems(
        {galleryItems_[std::size_t(currentIndex_)].urlString},
        [self](const std::vector<std::string> &gone) {
            if (self)
                self->removePage(gone.front());
        },
        [self](const std::vector<std::string> &back) {
            if (self)
                self->reloadShowing(back.front());
        });
}

// Finds the item by path and not by the current index, as the user may have scrolled since. A path
// no longer listed changes nothing.
void PreviewViewController::removePage(const std::string &path)
{
    // The deleted item, wherever it is now.
    const auto found = std::ranges::find(galleryItems_, path, &GalleryItem::urlString);
    if (found == galleryItems_.end())
        return;
    const auto index = std::size_t(found - galleryItems_.begin());
    galleryItems_.erase(found);
    // The pager lets go of the page before it goes.
    std::unique_ptr<PreviewView> page = std::move(previewItems_[index]);
    previewItems_.erase(previewItems_.begin() + std::ptrdiff_t(index));
    // Deleting the page titled "3 of 12" moves the index from 2 to 1, and the title becomes "2 of
    // 11". At index 0 it stays 0, so the next item takes the place.
    setCurrentIndex(std::max(currentIndex_ - 1, 0));
    if (galleryItems_.empty()) {
        scrollView_->setSubviews({});
        if (NavigationController *navigation = navigationController())
            navigation->pop(/*animated=*/true);
        return;
    }
    layoutPages();
    updateTitle();
    updateEditButton();
}

void PreviewViewController::reloadShowing(const std::string &path) { listItems(path); }

void PreviewViewController::shareAction()
{
    if (currentIndex_ < 0 || currentIndex_ >= int(previewItems_.size()))
        return;
    const PreviewView &page = *previewItems_[std::size_t(currentIndex_)];
    if (!page.galleryItem())
        return;
    const GalleryItem &item = *page.galleryItem();
    // A photograph is shared with its page's picture, so one still loading or damaged is refused.
    // A video passes with a null image.
    if (item.type == GalleryItemType::image && !page.hasImage())
        return;
    shareSheet_->present({item.urlString, item.type,
                          item.type == GalleryItemType::image ? page.imageView()->image()
                                                              : Image()});
}

void PreviewViewController::playVideo()
{
    if (currentIndex_ < 0 || currentIndex_ >= int(galleryItems_.size()))
        return;
    player_->setItem(galleryItems_[std::size_t(currentIndex_)].urlString);
    QPointer<PlayerViewController> player(player_);
    // Playback waits for the player to be shown. The callback holds a guarded pointer, since the
    // player may be gone by then.
    player_->present([player] {
        if (player)
            player->play();
    });
}

void PreviewViewController::playerDidFinishPlaying() { player_->dismiss(); }
