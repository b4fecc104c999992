#include "gallery/gallery_cell.h"

GalleryCell::GalleryCell(ItemImageLoader &loader, QObject *parent)
    : QObject(parent), loader_(loader), imageView_(new ImageView(this)),
      playImageView_(new View(this)), checkedImageView_(new View(this)),
      loadingView_(new ActivityIndicator(this))
{
    imageView_->setContentMode(ImageView::ContentMode::AspectFill);
    imageView_->setClipsToBounds(true);
    playImageView_->setHidden(true);
    checkedImageView_->setHidden(true);
}

GalleryCell::~GalleryCell() { ItemImageLoader::withdraw(loading_); }

void GalleryCell::configure(const std::string &urlString, GalleryItemType type, cv::Size pixels)
{
    setChecked(false);
    ItemImageLoader::withdraw(loading_);
    if (type == GalleryItemType::image)
        playImageView_->setHidden(true);
    loading_ = loader_.load(GalleryItem{urlString, type}, pixels, Image::Fill::cover, this,
                            [this, type](std::optional<Image> picture) {
                                setDamaged(!picture);
                                imageView_->setImage(picture.value_or(Image()));
                                loadingView_->stopAnimating();
                                if (type == GalleryItemType::video && picture)
                                    playImageView_->setHidden(false);
                            });
}

void GalleryCell::prepareForReuse()
{
    ItemImageLoader::withdraw(loading_);
    setDamaged(false);
    imageView_->setImage(Image());
    loadingView_->startAnimating();
}

void GalleryCell::setChecked(bool checked)
{
    checkedImageView_->setHidden(!checked);
    if (checked_ == checked)
        return;
    checked_ = checked;
    emit checkedChanged();
}

void GalleryCell::setDamaged(bool damaged)
{
    if (damaged_ == damaged)
        return;
    damaged_ = damaged;
    emit damagedChanged();
}
