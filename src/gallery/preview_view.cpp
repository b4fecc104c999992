/*
 * Holds one item and follows its picture from loading to shown, damaged or dropped. configure()
 * sets the item and empties the page, loadImage() asks the loader for a picture at a given size,
 * and unloadImage() goes back to the empty state. loading_ and loadedSize_ describe the current
 * request and are set together, so a repeated call at one size does nothing. Only the load's
 * callback changes damaged_.
 */
#include "gallery/preview_view.h"

#include "gallery/item_title.h"
#include "gallery/preview_delegate.h"

PreviewView::PreviewView(ItemImageLoader &loader, QObject *parent)
    : QObject(parent), loader_(loader), imageView_(new ImageView(this)),
      playImageView_(new View(this)), loadingView_(new ActivityIndicator(this))
{
    imageView_->setContentMode(ImageView::ContentMode::AspectFit);
    playImageView_->setHidden(true);
}

// The load's callback captures this, so a load under way is withdrawn before the page goes.
PreviewView::~PreviewView() { ItemImageLoader::withdraw(loading_); }

bool PreviewView::isVideo() const
{
    return galleryItem_ && galleryItem_->type == GalleryItemType::video;
}

void PreviewView::configure(const std::string &urlString, GalleryItemType type)
{
    galleryItem_ = GalleryItem{urlString, type};
    emit galleryItemChanged();
    emit accessibleNameChanged();
    playImageView_->setHidden(true);
    // Empties loadedSize_ too, so the new item loads even at the size the former one had.
    unloadImage();
}

void PreviewView::setPlace(int index, int count)
{
    if (index_ == index && count_ == count)
        return;
    index_ = index;
    count_ = count;
    emit accessibleNameChanged();
}

QString PreviewView::accessibleName() const
{
    if (!galleryItem_)
        return QString();
    const QString title = ItemTitle::title(galleryItem_->urlString, galleryItem_->type);
    if (count_ <= 0)
        return title;
    return tr("%1, %2 of %3")
        .arg(title)
        .arg(index_ + 1)
        .arg(count_);
}

void PreviewView::loadImage(cv::Size pixels)
{
    if (!galleryItem_ || pixels.empty() || pixels == loadedSize_)
        return;
    ItemImageLoader::withdraw(loading_);
    loadedSize_ = pixels;
    loading_ = loader_.load(*galleryItem_, pixels, Image::Fill::fit, this,
                            [this](std::optional<Image> picture) {
                                // A failed load sets a null picture, which makes hasImage() false.
                                // loadedSize_ stays, so the same size is not tried again until
                                // unloadImage().
                                imageView_->setImage(picture.value_or(Image()));
                                loadingView_->stopAnimating();
                                if (isVideo() && picture)
                                    playImageView_->setHidden(false);
                                if (damaged_ != !picture) {
                                    damaged_ = !picture;
                                    emit damagedChanged();
                                }
                            });
}

void PreviewView::unloadImage()
{
    ItemImageLoader::withdraw(loading_);
    loading_.reset();
    loadedSize_ = cv::Size();
    playImageView_->setHidden(true);
    // The pager unloads its distant pages at each update; one already empty skips setting its
    // picture again.
    if (hasImage())
        imageView_->setImage(Image());
    loadingView_->startAnimating();
}

QString PreviewView::damageText() const
{
    if (!damaged_)
        return QString();
    return isVideo() ? tr("This video cannot be played") : tr("This photo cannot be shown");
}

void PreviewView::playAction()
{
    if (isVideo() && !damaged_ && delegate_)
        delegate_->playVideo();
}
