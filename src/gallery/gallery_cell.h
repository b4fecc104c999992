#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <opencv2/core/types.hpp>

#include <string>

#include "gallery/item_image_loader.h"
#include "media/gallery_item.h"
#include "platform/image_view.h"
#include "ui/activity_indicator.h"
#include "ui/view.h"

// One tile of the gallery grid: a kept item's picture (a video's first frame with a play symbol
// over it), a check mark while it is checked, a spinner while the picture loads, a mark when the
// picture cannot be made. The grid reuses
// tiles for the items scrolling into view: prepareForReuse(), then configure() for the new item.
// Main thread only.
class GalleryCell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the gallery's screens")
    Q_PROPERTY(ImageView *imageView READ imageView CONSTANT)
    Q_PROPERTY(View *playImageView READ playImageView CONSTANT)
    Q_PROPERTY(View *checkedImageView READ checkedImageView CONSTANT)
    Q_PROPERTY(ActivityIndicator *loadingView READ loadingView CONSTANT)
    Q_PROPERTY(bool checked READ isChecked NOTIFY checkedChanged)
    // The item's picture cannot be made (a damaged or unreadable file): the tile says so.
    Q_PROPERTY(bool damaged READ isDamaged NOTIFY damagedChanged)
    // What a screen reader says of the tile: "Photo, 2 Jan 2027 21:04", "Video, 0:12" (a video
    // says when it was kept until its length is read), with ", cannot be shown" when damaged.
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY accessibleNameChanged)

public:
    // A new tile: no picture, its spinner running, its check mark hidden.
    explicit GalleryCell(ItemImageLoader &loader, QObject *parent = nullptr);
    ~GalleryCell() override;

    ImageView *imageView() const { return imageView_; }
    View *playImageView() const { return playImageView_; }
    View *checkedImageView() const { return checkedImageView_; }
    ActivityIndicator *loadingView() const { return loadingView_; }

    // Shows the item at `urlString` of `type`: unchecked, its picture loaded off the main thread
    // at `pixels` (the tile's size on the screen), filling the tile, and a video's length read
    // there too. A picture or length that arrives after the tile was given another item is
    // dropped, so a reused tile never shows the old item.
    void configure(const std::string &urlString, GalleryItemType type, cv::Size pixels);
    // Empties the picture and starts the spinner, for a tile about to show another item.
    void prepareForReuse();

    bool isChecked() const { return checked_; }
    bool isDamaged() const { return damaged_; }
    QString accessibleName() const;
    // Checks or unchecks the tile; the check mark shows exactly while it is checked.
    void setChecked(bool checked);

signals:
    void checkedChanged();
    void damagedChanged();
    void accessibleNameChanged();

private:
    void setDamaged(bool damaged);
    // Reads the video's length off the main thread; withdraws a reading under way.
    void readLength();

    ItemImageLoader &loader_;
    ImageView *imageView_;
    View *playImageView_;
    View *checkedImageView_;
    ActivityIndicator *loadingView_;
    bool checked_ = false;
    bool damaged_ = false;
    ItemImageLoader::Ticket loading_;
    std::string urlString_;
    GalleryItemType type_ = GalleryItemType::image;
    double lengthSeconds_ = -1;       // negative: not known (yet)
    ItemImageLoader::Ticket reading_; // the reading of the video's length
};
