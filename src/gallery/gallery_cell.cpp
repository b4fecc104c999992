/*
 * Fills one reusable grid tile and keeps late results off it. configure() can start two jobs, the
 * picture through the loader and, for a video whose length is not in the shared table, a
 * background probe. Each job holds a ticket, and prepareForReuse() and the destructor withdraw
 * both, so a tile given another item has to pass through prepareForReuse() before configure().
 * Lengths are kept by path for the whole process, so tiles share them. The accessible name is
 * worked out on request from type, length and damage.
 */
#include "gallery/gallery_cell.h"

#include <QPointer>

#include <unordered_map>

#include "gallery/item_title.h"
#include "mediaio/media_probe.h"
#include "platform/dispatch.h"

namespace {

// The lengths of the videos read so far, in seconds, by path (negative: unreadable). A kept file
// never changes under its name, and a grid reloads its tiles at every layout: without it each
// reload would read the files again and rename the tiles for a screen reader meanwhile. Main
// thread only.
std::unordered_map<std::string, double> &knownLengths()
{
    static std::unordered_map<std::string, double> lengths;
    return lengths;
}

} // namespace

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

GalleryCell::~GalleryCell()
{
    // A reading still queued sees its ticket withdrawn and skips the probe.
    ItemImageLoader::withdraw(loading_);
    ItemImageLoader::withdraw(reading_);
}

void GalleryCell::configure(const std::string &urlString, GalleryItemType type, cv::Size pixels)
{
    setChecked(false);
    ItemImageLoader::withdraw(loading_);
    urlString_ = urlString;
    type_ = type;
    const auto known = knownLengths().find(urlString);
    lengthSeconds_ = known == knownLengths().end() ? -1 : known->second;
    emit accessibleNameChanged();
    // An unreadable video is stored as -1, which still counts as found, so it is not probed again
    // at each reload.
    if (type == GalleryItemType::video && known == knownLengths().end())
        readLength();
    if (type == GalleryItemType::image)
        playImageView_->setHidden(true);
    loading_ = loader_.load(GalleryItem{urlString, type}, pixels, Image::Fill::cover, this,
                            [this, type](std::optional<Image> picture) {
                                // No picture means damaged: the tile then gets an empty image, its
                                // spinner stops all the same, and a video keeps its play symbol as
                                // it was.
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
    ItemImageLoader::withdraw(reading_);
    setDamaged(false);
    imageView_->setImage(Image());
    loadingView_->startAnimating();
}

void GalleryCell::setChecked(bool checked)
{
    // The mark is set before the early return, so it is right even when the state has not changed;
    // only the signal depends on a change.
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
    emit accessibleNameChanged();
}

void GalleryCell::readLength()
{
    ItemImageLoader::withdraw(reading_);
    auto reading = std::make_shared<std::atomic<bool>>(true);
    reading_ = reading;
    // The tile can be deleted while the probe runs, so the job holds a guarded pointer and its own
    // copy of the path.
    QPointer<GalleryCell> self(this);
    // Runs on the global queue: reading a video's header takes a few milliseconds.
    dispatch::global(
        [self, reading, path = urlString_] {
            if (!reading->load())
                return;
            const MediaFacts facts = probeMedia(path);
            const double seconds = facts.readable ? facts.durationSeconds : -1;
            dispatch::async([self, reading, path, seconds] {
                // Stored before the ticket is checked: a tile that is gone or reused still leaves
                // the length for the next one.
                knownLengths()[path] = seconds;
                // The exchange uses the ticket up, so one reading sets the length at most once.
                if (!self || !reading->exchange(false))
                    return;
                self->lengthSeconds_ = seconds;
                emit self->accessibleNameChanged();
            });
        },
        dispatch::Priority::Background);
}

QString GalleryCell::accessibleName() const
{
    if (urlString_.empty())
        return QString();
    // A length of 0 still counts as known; only a negative one falls back to the general title.
    const QString name = type_ == GalleryItemType::video && lengthSeconds_ >= 0
                             ? ItemTitle::videoTitle(lengthSeconds_)
                             : ItemTitle::title(urlString_, type_);
    return damaged_ ? tr("%1, cannot be shown").arg(name) : name;
}
