#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <opencv2/core/types.hpp>

#include "mediaio/image_file.h"
#include "platform/image.h"
#include "platform/trash.h"

// Every operation on the kept photographs and videos: the files of the media folder, named by
// the time they were kept, newest first, and their copies in the user's photo library.
//
// All operations run synchronously on the calling thread, which may be any thread; the store
// keeps no state between calls. The photo library's work runs later on its service thread.
class FileController {
public:
    // A kept item in the desktop's trash, with the photo library copies and the 16-bit copy
    // (see deepCopyOf) that went with it.
    struct TrashedItem {
        trash::Trashed file;
        std::vector<trash::Trashed> copies;
        std::optional<trash::Trashed> deepCopy;
    };

    // Wall-clock time in seconds since 1970-01-01 00:00:00 UTC.
    using Clock = std::function<double()>;

    // The single instance, created on first use and kept for the life of the process.
    static FileController &shared();

    // A store that reads the time from `now` (the system clock unless given).
    explicit FileController(Clock now = {});
    // Tests stand in for the listing (a slow disk, say).
    virtual ~FileController() = default;
    FileController(const FileController &) = default;
    FileController &operator=(const FileController &) = default;

    // The paths of the media folder's items, sorted by path, descending: newest first. Items are
    // the non-empty regular files named "*.jpeg" or "*.m4v" (hidden ones included); folders,
    // symbolic links, empty files and other files are not. Empty, with the reason logged, when
    // the folder cannot be listed.
    virtual std::vector<std::string> allMediaFiles() const;
    // Whether the media folder holds an item (as allMediaFiles counts them): it stops at the
    // first, so it reads a few directory entries where a listing reads and sorts them all. False,
    // with the reason logged, when the folder cannot be read.
    bool hasMediaFiles() const;

    // Keeps a photograph named "<T>.jpeg" and hands the kept file to the photo library, which
    // copies its bytes. JPEG `data` is kept byte for byte once it decodes (its EXIF facts stay,
    // no second generation of loss); other pictures (PNG) are decoded and kept as a JPEG of the
    // highest quality. Returns the new file's path; none when the data is no picture that can be
    // kept (not logged; `unusable`, when given, says why: damaged, "picture too large (W×H)"
    // ...) or the write fails (logged). Never replaces a kept item: a taken time moves on to the
    // next representable one.
    std::optional<std::string> savePhoto(const std::vector<std::uint8_t> &data,
                                         std::string *unusable = nullptr);

    // Keeps the video file at `path` as "<T>.m4v": moved into the media folder, or copied there
    // from another file system, and hands the kept file to the photo library. A copied source is
    // removed once the library's change has ended, or at once when access is not granted, if it
    // is still the file that was copied (a new file under its name stays). Returns the new
    // file's path; none, with the reason logged, when it cannot be kept (the source is then left
    // alone).
    std::optional<std::string> saveVideo(const std::string &path);

    // Keeps what a crash, a kill or a power loss left, and removes what is of no use: the
    // staging files of copies cut short (beside the media folder and in the library's folders,
    // see files::removeStaleStaging); each recording under the app's documents
    // folder whose writing was cut off (see RecordingMarker) becomes a kept video named by the
    // time its recording started when it plays (at least its first picture), and is removed
    // when it does not; one log line each. For the start of the program, before anything
    // records; recordings still being written are left alone. Returns the kept items' paths.
    std::vector<std::string> recoverCutRecordings();

    // Removes the files at `paths`, in order, logging each failure and going on. True exactly
    // when every one was removed (so an empty list gives true).
    bool deleteFiles(const std::vector<std::string> &paths) const;

    // Where the 16-bit copy of the photograph kept at `item` lies: beside it, under its name with
    // ".png" ("<T>.jpeg" → "<T>.png"). The listing shows no such file, so the copy goes with its
    // photograph (deleteItems, trashItems, restoreItems) and is never an item of its own.
    static std::string deepCopyOf(const std::string &item);

    // Moves the 16-bit PNG at `png` beside the photograph kept at `item` (deepCopyOf), or copies
    // it there from another file system. `png` is gone afterwards whatever happens: a copy that
    // cannot be kept is removed, with the reason logged. True when it was kept.
    bool keepDeepCopy(const std::string &item, const std::string &png) const;

    // Removes kept items, with their 16-bit copies, then the photo library copies of those whose
    // file went (an item whose file cannot be removed keeps its copy), and calls `completion` with
    // the result of deleteFiles: at once on the calling thread when library access is not granted,
    // otherwise on the library's service thread after its change (the user is asked to confirm it;
    // the files are gone whatever the answer).
    void deleteItems(const std::vector<std::string> &paths,
                     std::function<void(bool removed)> completion) const;

    // Moves kept items, in order, to the desktop's trash, and with each its 16-bit copy and the
    // photo library copy the store made of it (while library access is granted), without asking:
    // the caller has asked the user. The library's index keeps the copies' identifiers, so a
    // restored copy is the same asset again. An item whose file cannot be moved (logged) keeps its
    // copy. Returns the items moved, in order.
    std::vector<TrashedItem> trashItems(const std::vector<std::string> &paths) const;

    // Brings trashed items back to where they were, copies included, in order. An item whose
    // place has been taken since, or whose file has left the trash, stays away (logged), and so
    // do its copies. Returns the paths of the items back.
    std::vector<std::string> restoreItems(const std::vector<TrashedItem> &items) const;

    // How many of the items at `paths` have a copy in the photo library (0 without access).
    std::size_t libraryCopyCount(const std::vector<std::string> &paths) const;

    // The first frame of the video at `path`, upright and full size. None, with one log line,
    // when the file cannot be opened or decoded.
    std::optional<Image> videoThumbnail(const std::string &path) const;

    // The image of the newest item: the photograph, or a video's first frame. None when the
    // folder is empty or the image cannot be made. With `atLeast`, the image is reduced to cover
    // that size (see Image::reduced), a photograph decoded at reduced size straight away, as a
    // tile is. With `path`, the newest item's path goes there (none when the folder is empty),
    // also when its image cannot be made.
    std::optional<Image> latestItemImage(cv::Size atLeast = {},
                                         std::optional<std::string> *path = nullptr) const;

    // A photograph for a page: the whole file read and decoded. None when either step fails;
    // nothing is logged, `reason` (when given) says why ("picture too large (W×H)", damaged,
    // "not a regular file" ...), for a screen to show.
    static std::optional<Image> loadStillImage(const std::string &path,
                                               std::string *reason = nullptr);

    // A photograph for a tile or a page: decoded at reduced size, still filling `atLeast` as
    // `fill` says (see imageFromDataReduced). None when the file cannot be read or decoded;
    // nothing is logged, `reason` as above.
    static std::optional<Image> loadReducedImage(const std::string &path, cv::Size atLeast,
                                                 Image::Fill fill = Image::Fill::cover,
                                                 std::string *reason = nullptr);

    // The name of an item kept at `seconds`: the shortest decimal that reads back as the same
    // double, always with a point and a digit after it, then "." and `extension`.
    static std::string fileName(double seconds, const std::string &extension);

private:
    // Writes a new item "<T>.<extension>" into the media folder through `write`, T being
    // `seconds` moved on while the time is taken. Returns the path, or none with the reason
    // logged.
    std::optional<std::string>
    keepNewItem(const std::string &what, const std::string &extension, double seconds,
                const std::function<bool(const std::string &path, const std::string &staging,
                                         std::error_code &error)> &write);

    // saveVideo with the item's time given.
    std::optional<std::string> keepVideo(const std::string &source, double seconds);

    Clock now_;
};
