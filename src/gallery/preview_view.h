#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <opencv2/core/types.hpp>

#include <optional>
#include <string>

#include "gallery/item_image_loader.h"
#include "media/gallery_item.h"
#include "platform/image_view.h"
#include "ui/activity_indicator.h"
#include "ui/view.h"

class PreviewDelegate;

// One page of the preview pager: a kept photograph, or a video's first frame with a play control
// over it, fitted whole into the page; a spinner while the picture loads.
//
// A page knows its item from configure() on, but holds a picture only while its screen wants it
// (the page on the screen and those next to it): loadImage() and unloadImage(). So a pager over
// hundreds of large photographs holds a few screen-sized pictures, not hundreds of full ones.
// Main thread only.
class PreviewView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the gallery's screens")
    Q_PROPERTY(ImageView *imageView READ imageView CONSTANT)
    Q_PROPERTY(View *playImageView READ playImageView CONSTANT)
    Q_PROPERTY(ActivityIndicator *loadingView READ loadingView CONSTANT)
    // The item is a video (the play control belongs to the page).
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY galleryItemChanged)
    // The item's picture cannot be made (a damaged or unreadable file).
    Q_PROPERTY(bool damaged READ isDamaged NOTIFY damagedChanged)
    // What the page says then: "This photo cannot be shown", "This video cannot be played";
    // empty otherwise.
    Q_PROPERTY(QString damageText READ damageText NOTIFY damagedChanged)
    // What a screen reader says of the page: which item and where in the pager, "Photo, 2 Jan
    // 2027 21:04, 3 of 12" ("Photo, 2 Jan 2027 21:04" while the count is not known).
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY accessibleNameChanged)

public:
    explicit PreviewView(ItemImageLoader &loader, QObject *parent = nullptr);
    ~PreviewView() override;

    ImageView *imageView() const { return imageView_; }
    View *playImageView() const { return playImageView_; }
    ActivityIndicator *loadingView() const { return loadingView_; }

    // Borrowed; may be null.
    void setDelegate(PreviewDelegate *delegate) { delegate_ = delegate; }

    // Shows the item at `urlString` of `type`: the play symbol hidden, the picture emptied, the
    // spinner running until loadImage() brings the picture in.
    void configure(const std::string &urlString, GalleryItemType type);
    const std::optional<GalleryItem> &galleryItem() const { return galleryItem_; }
    bool isVideo() const;
    // The page is the `index`th (from 0) of `count` (0: a count not known yet, which the
    // accessible name leaves out).
    void setPlace(int index, int count);
    QString accessibleName() const;

    // Loads the picture fitted into `pixels` (the page's size on the screen) off the main thread,
    // unless it is shown or loading at that size already; then the spinner stops and a video's
    // play symbol shows. A page whose file cannot be read or decoded shows no picture and says
    // so (damaged); a damaged video offers no play control.
    void loadImage(cv::Size pixels);
    // Drops the picture (and a load under way): the page is far from the screen.
    void unloadImage();
    // Whether the picture is shown; false while loading, unloaded, or when it cannot be made.
    bool hasImage() const { return !imageView_->image().isNull(); }
    // Whether the last load found that the picture cannot be made.
    bool isDamaged() const { return damaged_; }
    QString damageText() const;

    // The page's play control: plays a video through the delegate; nothing for a photograph or
    // a page not configured.
    Q_INVOKABLE void playAction();

signals:
    void galleryItemChanged();
    void damagedChanged();
    void accessibleNameChanged();

private:
    ItemImageLoader &loader_;
    ImageView *imageView_;
    View *playImageView_;
    ActivityIndicator *loadingView_;
    PreviewDelegate *delegate_ = nullptr;
    std::optional<GalleryItem> galleryItem_;
    ItemImageLoader::Ticket loading_;
    cv::Size loadedSize_; // the size shown or loading; empty while unloaded
    bool damaged_ = false;
    int index_ = 0;
    int count_ = 1;
};
