#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "camera_screen/capture_order.h"
#include "media/file_controller.h"

class Image;
class ImageView;

// Keeps the camera screen's captures in the media store and shows the newest one on the gallery
// button. Decoding, encoding and copying take longer than many frames: a keep runs on the global
// queue with a copy of the store (which keeps no state), and hands its result to the main
// thread, where the picture goes on the button unless a capture started later is shown already
// (CaptureOrder). A capture is kept whether or not the keeper is still there when it is done.
// Main thread only, but keep() may be called from any thread.
class CaptureKeeper : public QObject {
    Q_OBJECT

public:
    // Keeps a capture in `files`; may make the gallery button's picture of what it kept.
    // Returns the kept file's path, none when nothing was kept (it logs why).
    using Keep = std::function<std::optional<std::string>(FileController &files,
                                                          std::optional<Image> &picture)>;

    // The size in pixels the gallery button's picture covers at least: the button at three
    // device pixels per logical one. Larger pictures are reduced before they are shown there.
    static constexpr int kPictureSide = 168;

    // `files` is copied; `galleryPicture` is borrowed and must outlive the keeper.
    CaptureKeeper(const FileController &files, ImageView &galleryPicture,
                  QObject *parent = nullptr);

    // The number of a capture starting now: its place in the gallery button's order.
    std::uint64_t begin() { return order_.begin(); }
    // Shows `picture` of capture `order` on the gallery button at once, unless a later one is.
    void showNow(std::uint64_t order, const Image &picture);

    // Keeps a capture on the global queue, then on the main thread and only while `keeper` is
    // there: kept() or notKept(), the picture shown (order 0: none of its own), and `done`, also
    // when nothing was kept. Any thread.
    static void keep(QPointer<CaptureKeeper> keeper, FileController files, std::uint64_t order,
                     Keep keep, std::function<void()> done = {});
    void keep(std::uint64_t order, Keep keep, std::function<void()> done = {})
    {
        CaptureKeeper::keep(this, files_, order, std::move(keep), std::move(done));
    }

    // Photograph bytes, shown reduced on the gallery button.
    static Keep photo(std::vector<std::uint8_t> bytes);
    // A finished video file, its first frame shown on the gallery button.
    static Keep video(std::string path);
    // A finished movie whose first frame the pipeline shows itself.
    static Keep movie(std::string path);

    const FileController &files() const { return files_; }

signals:
    // A capture was kept in the media store at `path`.
    void kept(const QString &path);
    // A capture could not be kept (a full disk, a folder that cannot be written; the log says
    // why).
    void notKept();

private:
    FileController files_;
    ImageView &galleryPicture_;
    CaptureOrder order_;
};
