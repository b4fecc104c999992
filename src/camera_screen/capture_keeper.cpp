/*
 * Splits each keep into a slow half on the global queue and a short half on the main thread.
 * photo(), video() and movie() only build the job; keep() runs it and posts the path and optional
 * picture back. showNow() and keep() share order_, so the first picture to arrive for a capture
 * claims its number.
 */
#include "camera_screen/capture_keeper.h"

#include <utility>

#include "mediaio/image_file.h"
#include "platform/dispatch.h"
#include "platform/image.h"
#include "platform/image_view.h"

CaptureKeeper::CaptureKeeper(const FileController &files, ImageView &galleryPicture,
                             QObject *parent)
    : QObject(parent), files_(files), galleryPicture_(galleryPicture)
{
}

void CaptureKeeper::showNow(std::uint64_t order, const Image &picture)
{
    // Null is tested first because show() records the order: an empty picture would use up the
    // number and block the real one.
    if (!picture.isNull() && order_.show(order))
        galleryPicture_.setImage(picture);
}

void CaptureKeeper::keep(QPointer<CaptureKeeper> keeper, FileController files,
                         std::uint64_t order, Keep keep, std::function<void()> done)
{
    // Runs on a pool thread, with the store copied: the keeper may not outlive it.
    dispatch::global([keeper = std::move(keeper), files = std::move(files), order,
                      keep = std::move(keep), done = std::move(done)]() mutable {
        std::optional<Image> picture;
        std::optional<std::string> kept = keep(files, picture);
        dispatch::async([keeper, order, kept = std::move(kept), picture = std::move(picture),
                         done = std::move(done)]() mutable {
            // Tested on the main thread, since on the pool thread the keeper could be deleted
            // right after the test.
            if (!keeper)
                return;
            if (kept) {
                emit keeper->kept(QString::fromStdString(*kept));
                // If showNow() already showed capture 5, show(5) is false here and this picture is
                // dropped, though kept() was still emitted.
                if (picture && !picture->isNull() && keeper->order_.show(order))
                    keeper->galleryPicture_.setImage(std::move(*picture));
            } else {
                emit keeper->notKept();
            }
            if (done)
                done();
        });
    });
}

CaptureKeeper::Keep CaptureKeeper::photo(std::vector<std::uint8_t> bytes)
{
    // Runs on a pool thread.
    return [bytes = std::move(bytes)](FileController &files, std::optional<Image> &picture) {
        std::optional<std::string> kept = files.savePhoto(bytes);
        if (kept)
            picture = imageFromDataReduced(bytes, cv::Size(kPictureSide, kPictureSide));
        return kept;
    };
}

CaptureKeeper::Keep CaptureKeeper::video(std::string path)
{
    // Runs on a pool thread: the copy and its first frame.
    return [path = std::move(path)](FileController &files, std::optional<Image> &picture) {
        std::optional<std::string> kept = files.saveVideo(path);
        if (kept) {
            // The frame comes from the kept copy; without one, picture stays empty and the video
            // still counts as kept.
            if (std::optional<Image> frame = files.videoThumbnail(*kept))
                picture = frame->reduced(cv::Size(kPictureSide, kPictureSide));
        }
        return kept;
    };
}

CaptureKeeper::Keep CaptureKeeper::movie(std::string path)
{
    // Runs on a pool thread.
    return [path = std::move(path)](FileController &files, std::optional<Image> &) {
        // With picture left unset, keep() never calls show() for this order.
        return files.saveVideo(path);
    };
}
