#include "media/file_controller.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include <QDebug>

#include "media/file_utility.h"
#include "mediaio/image_codec.h"
#include "mediaio/image_file.h"
#include "mediaio/photo_library.h"
#include "mediaio/recording_marker.h"
#include "mediaio/video_first_frame.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"

namespace fs = std::filesystem;

namespace {

// How many later times are tried when the time of a new item is taken.
constexpr int kNameAttempts = 1000;

double secondsSince1970()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void logFailure(const std::string &what, const std::string &reason)
{
    qWarning().noquote() << QString::fromStdString("cannot " + what + ": " + reason);
}

std::string lastComponent(const std::string &path)
{
    return fs::path(path).filename().string();
}

// Whether `entry` is an item: a non-empty regular file (not a link, which may point anywhere)
// whose name ends as the store names its photographs and videos.
bool isItem(const fs::directory_entry &entry)
{
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".jpeg") && !name.ends_with(".m4v"))
        return false;
    std::error_code ec;
    if (entry.symlink_status(ec).type() != fs::file_type::regular)
        return false;
    const std::uintmax_t size = entry.file_size(ec);
    return !ec && size > 0;
}

// Removes the files in order, logging each failure; returns those that went.
std::vector<std::string> removeFiles(const std::vector<std::string> &paths)
{
    std::vector<std::string> removed;
    for (const std::string &path : paths) {
        std::error_code ec;
        if (fs::remove(path, ec)) {
            removed.push_back(path);
            continue;
        }
        if (!ec)
            ec = std::make_error_code(std::errc::no_such_file_or_directory);
        logFailure("remove file " + path, ec.message());
    }
    return removed;
}

// Whether the item at `path` may have a 16-bit copy: photographs may, videos never do.
bool mayHaveDeepCopy(const std::string &path)
{
    return fs::path(path).extension() == ".jpeg";
}

// Removes the 16-bit copy of the item at `path` (FileController::deepCopyOf), if it has one.
void removeDeepCopy(const std::string &path)
{
    if (!mayHaveDeepCopy(path))
        return;
    const std::string deepCopy = FileController::deepCopyOf(path);
    std::error_code ec;
    if (!fs::remove(deepCopy, ec) && ec)
        logFailure("remove 16-bit copy " + deepCopy, ec.message());
}

// Hands a kept item to the photo library; the export runs to its end on its own. Once access
// is granted, `create` asks for the library's copy and its identifier is kept under the item's
// file `name`; `finished` runs when that change has ended, whatever its outcome, or as soon as
// access is known not to be granted (then nothing else happens).
void exportItem(const std::string &name,
                std::function<std::optional<std::string>(PhotoLibrary::Changes &)> create,
                std::function<void()> finished)
{
    // Runs on the photo library's service thread.
    PhotoLibrary::shared().requestAuthorization([=](PhotoLibrary::AuthorizationStatus status) {
        if (status != PhotoLibrary::AuthorizationStatus::authorized) {
            if (finished)
                finished();
            return;
        }
        PhotoLibrary::shared().performChanges(
            // Runs on the photo library's service thread.
            [=](PhotoLibrary::Changes &changes) {
                if (const std::optional<std::string> identifier = create(changes))
                    UserDefaults::standard().setString(name, *identifier);
            },
            // Runs on the photo library's service thread.
            [=](bool, const std::string &) {
                if (finished)
                    finished();
            });
    });
}

} // namespace

FileController &FileController::shared()
{
    static FileController controller;
    return controller;
}

FileController::FileController(Clock now) : now_(now ? std::move(now) : Clock(secondsSince1970))
{
}

std::string FileController::fileName(double seconds, const std::string &extension)
{
    char text[64];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed);
    std::string name = ec == std::errc() ? std::string(text, end) : std::string("0");
    if (name.find('.') == std::string::npos)
        name += ".0";
    return name + "." + extension;
}

std::vector<std::string> FileController::allMediaFiles() const
{
    std::vector<std::string> files;
    const std::optional<std::string> folder = FileUtility::shared().mediaFolderURL();
    if (!folder) {
        logFailure("list the media folder", "the application support folder cannot be found");
        return files;
    }
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (isItem(*it))
            files.push_back(it->path().string());
    }
    if (ec) {
        logFailure("list folder " + *folder, ec.message());
        return {};
    }
    std::sort(files.begin(), files.end(), std::greater<>());
    return files;
}

bool FileController::hasMediaFiles() const
{
    const std::optional<std::string> folder = FileUtility::shared().mediaFolderURL();
    if (!folder) {
        logFailure("read the media folder", "the application support folder cannot be found");
        return false;
    }
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (isItem(*it))
            return true;
    }
    if (ec && ec != std::errc::no_such_file_or_directory)
        logFailure("read folder " + *folder, ec.message());
    return false;
}

std::optional<std::string> FileController::keepNewItem(
    const std::string &what, const std::string &extension, double seconds,
    const std::function<bool(const std::string &, const std::string &, std::error_code &)> &write)
{
    const std::optional<std::string> folder = FileUtility::shared().mediaFolderURL();
    if (!folder) {
        logFailure("save " + what, "the application support folder cannot be found");
        return std::nullopt;
    }
    // The staging file lies beside the media folder, so listings never show it.
    std::string staging = fs::path(*folder).parent_path().string();
    const auto taken = [&](double t) {
        std::error_code ec;
        return fs::exists(*folder + "/" + fileName(t, "jpeg"), ec) ||
               fs::exists(*folder + "/" + fileName(t, "m4v"), ec);
    };
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // A time already used by another item moves on to the next representable double: the
        // name still follows the rule and sorts above the earlier item.
        if (taken(seconds)) {
            seconds = std::nextafter(seconds, std::numeric_limits<double>::infinity());
            continue;
        }
        const std::string path = *folder + "/" + fileName(seconds, extension);
        std::error_code ec;
        if (write(path, staging, ec))
            return path;
        if (ec == std::errc::cross_device_link && !staging.empty()) {
            staging.clear(); // the media folder is on another file system: stage inside it
            continue;
        }
        if (ec != std::errc::file_exists) {
            logFailure("save " + what + " " + path, ec.message());
            return std::nullopt;
        }
    }
    logFailure("save " + what + " in " + *folder, "no free file name");
    return std::nullopt;
}

std::optional<std::string> FileController::savePhoto(const std::vector<std::uint8_t> &data,
                                                     std::string *unusable)
{
    // A JPEG is kept as it is: its facts stay and its pixels are not encoded a second time. It
    // is decoded first (at 1/8, which still reads all its data) to be sure it is a picture.
    // Other pictures are encoded as a JPEG of the highest quality, taken now.
    std::string why;
    std::vector<std::uint8_t> encoded;
    const bool jpeg = imagecodec::isJpeg(data);
    if (jpeg) {
        if (imageFromDataReduced(data, {1, 1}, Image::Fill::cover, &why).isNull()) {
            if (unusable)
                *unusable = why;
            return std::nullopt;
        }
    } else {
        const Image image = imageFromData(data, &why);
        std::optional<std::vector<std::uint8_t>> made;
        const cv::Size size = image.size();
        if (!image.isNull() &&
            (size.width > imagecodec::kJpegMostSide || size.height > imagecodec::kJpegMostSide))
            why = "picture too large for a JPEG (" + std::to_string(size.width) + "\u00d7" +
                  std::to_string(size.height) + ")";
        else if (!image.isNull() && !(made = jpegData(image, 1.0)))
            why = "it cannot be encoded as JPEG";
        if (!made) {
            if (unusable)
                *unusable = why;
            return std::nullopt;
        }
        encoded = std::move(*made);
    }
    const std::optional<std::string> path = keepNewItem(
        "photo", "jpeg", now_(),
        [&](const std::string &target, const std::string &staging, std::error_code &ec) {
            return files::writeNew(target, jpeg ? data : encoded, ec, staging);
        });
    // The library's copy is a copy of the kept file's bytes.
    if (path)
        exportItem(lastComponent(*path),
                   [kept = *path](PhotoLibrary::Changes &changes) {
                       return changes.createAssetFromImageFile(kept);
                   },
                   {});
    return path;
}

std::optional<std::string> FileController::saveVideo(const std::string &source)
{
    return keepVideo(source, now_());
}

std::optional<std::string> FileController::keepVideo(const std::string &source, double seconds)
{
    // The source is told apart from a later file under its name (the night-vision movie's path
    // is fixed, and the next recording may start before this export ends).
    const std::optional<files::Identity> copied = files::identityOf(source);
    // Moved into the store in one step where it can be (no copy to wait for, none that a full
    // disk could stop); copied from another file system.
    const std::optional<std::string> path = keepNewItem(
        "video " + source, "m4v", seconds,
        [&](const std::string &target, const std::string &staging, std::error_code &ec) {
            return files::moveOrCopyNew(source, target, ec, staging);
        });
    // The library copies the kept item, which nothing rewrites; a copied source goes once the
    // library's change has ended, or at once without access, if it is still the file that was
    // kept: the video is never stored twice.
    if (path)
        exportItem(
            lastComponent(*path),
            [kept = *path](PhotoLibrary::Changes &changes) {
                return changes.createAssetFromVideo(kept);
            },
            [source, copied] {
                if (!copied || files::identityOf(source) != copied)
                    return;
                std::error_code ignored;
                fs::remove(source, ignored);
            });
    return path;
}

std::vector<std::string> FileController::recoverCutRecordings()
{
    // Copies a crash cut short: the store's and the library's staging files.
    std::vector<std::string> stagingFolders = {PhotoLibrary::picturesFolder(),
                                               PhotoLibrary::videosFolder()};
    if (const std::optional<std::string> folder = FileUtility::shared().mediaFolderURL()) {
        stagingFolders.push_back(*folder);
        stagingFolders.push_back(fs::path(*folder).parent_path().string());
    }
    for (const std::string &folder : stagingFolders) {
        for (const std::string &stale : files::removeStaleStaging(folder))
            qInfo().noquote() << QString::fromStdString("removed the unfinished copy " + stale);
    }
    std::vector<std::string> kept;
    for (const RecordingMarker::Cut &cut : RecordingMarker::findCut(paths::documentsDir())) {
        std::error_code ignored;
        std::string why;
        if (!videoFirstFrame(cut.videoPath, why)) {
            fs::remove(cut.videoPath, ignored);
            fs::remove(cut.markerPath, ignored);
            logFailure("recover cut recording " + cut.videoPath, why + "; removed it");
            continue;
        }
        // Kept like any video, under the time its recording started. When it cannot be kept
        // (logged), it stays marked for the next start.
        const std::optional<std::string> path = keepVideo(cut.videoPath, cut.startSeconds);
        if (!path)
            continue;
        fs::remove(cut.markerPath, ignored);
        qInfo().noquote() << QString::fromStdString("kept cut recording " + cut.videoPath +
                                                    " as " + *path);
        kept.push_back(*path);
    }
    return kept;
}

bool FileController::deleteFiles(const std::vector<std::string> &paths) const
{
    return removeFiles(paths).size() == paths.size();
}

void FileController::deleteItems(const std::vector<std::string> &paths,
                                 std::function<void(bool removed)> completion) const
{
    // The files go first; only the library copies of the items whose file went follow them, so
    // that an item that stays (a read-only folder) keeps its copy.
    const std::vector<std::string> removed = removeFiles(paths);
    const bool allRemoved = removed.size() == paths.size();
    for (const std::string &path : removed)
        removeDeepCopy(path);
    PhotoLibrary &library = PhotoLibrary::shared();
    if (library.authorizationStatus() != PhotoLibrary::AuthorizationStatus::authorized) {
        completion(allRemoved);
        return;
    }
    std::vector<std::string> identifiers;
    for (const std::string &path : removed) {
        const std::string name = lastComponent(path);
        if (name.empty())
            continue;
        if (std::optional<std::string> identifier = UserDefaults::standard().stringForKey(name))
            identifiers.push_back(std::move(*identifier));
    }
    library.performChanges(
        // Runs on the photo library's service thread.
        [identifiers](PhotoLibrary::Changes &changes) {
            changes.deleteAssets(PhotoLibrary::shared().fetchAssets(identifiers));
        },
        // Runs on the photo library's service thread. The result says whether the files went,
        // whatever the library did.
        [allRemoved, completion](bool success, const std::string &error) {
            if (!success)
                logFailure("delete the library copies", error);
            completion(allRemoved);
        });
}

namespace {

// The library copies of the item named `name`; none without access.
std::vector<PhotoLibrary::Asset> libraryCopiesOf(const std::string &name)
{
    PhotoLibrary &library = PhotoLibrary::shared();
    if (name.empty() ||
        library.authorizationStatus() != PhotoLibrary::AuthorizationStatus::authorized)
        return {};
    const std::optional<std::string> identifier = UserDefaults::standard().stringForKey(name);
    if (!identifier)
        return {};
    return library.fetchAssets({*identifier});
}

} // namespace

std::string FileController::deepCopyOf(const std::string &item)
{
    return fs::path(item).replace_extension(".png").string();
}

bool FileController::keepDeepCopy(const std::string &item, const std::string &png) const
{
    const std::string target = deepCopyOf(item);
    std::error_code error;
    const bool kept = files::moveOrCopyNew(png, target, error);
    if (!kept)
        logFailure("keep 16-bit copy " + target, error.message());
    std::error_code ignored;
    fs::remove(png, ignored); // nothing once it was moved
    return kept;
}

std::vector<FileController::TrashedItem>
FileController::trashItems(const std::vector<std::string> &paths) const
{
    std::vector<TrashedItem> trashed;
    for (const std::string &path : paths) {
        // The copies are looked up first: once the item is gone its name still finds them, but
        // a failure to move it must leave them alone.
        const std::vector<PhotoLibrary::Asset> copies = libraryCopiesOf(lastComponent(path));
        std::string why;
        std::optional<trash::Trashed> file = trash::moveToTrash(path, why);
        if (!file) {
            logFailure("move " + path + " to the trash", why);
            continue;
        }
        TrashedItem item{std::move(*file), {}, {}};
        const std::string deepCopy = deepCopyOf(path);
        std::error_code ec;
        if (mayHaveDeepCopy(path) && fs::is_regular_file(fs::symlink_status(deepCopy, ec))) {
            if (std::optional<trash::Trashed> moved = trash::moveToTrash(deepCopy, why))
                item.deepCopy = std::move(*moved);
            else
                logFailure("move 16-bit copy " + deepCopy + " to the trash", why);
        }
        for (const PhotoLibrary::Asset &copy : copies) {
            if (std::optional<trash::Trashed> moved = trash::moveToTrash(copy.path, why))
                item.copies.push_back(std::move(*moved));
            else
                logFailure("move library copy " + copy.path + " to the trash", why);
        }
        trashed.push_back(std::move(item));
    }
    return trashed;
}

std::vector<std::string> FileController::restoreItems(const std::vector<TrashedItem> &items) const
{
    std::vector<std::string> restored;
    for (const TrashedItem &item : items) {
        std::string why;
        if (!trash::restore(item.file, why)) {
            logFailure("restore " + item.file.original + " from the trash", why);
            continue;
        }
        for (const trash::Trashed &copy : item.copies) {
            if (!trash::restore(copy, why))
                logFailure("restore library copy " + copy.original + " from the trash", why);
        }
        if (item.deepCopy && !trash::restore(*item.deepCopy, why))
            logFailure("restore 16-bit copy " + item.deepCopy->original + " from the trash", why);
        restored.push_back(item.file.original);
    }
    return restored;
}

std::size_t FileController::libraryCopyCount(const std::vector<std::string> &paths) const
{
    std::size_t count = 0;
    for (const std::string &path : paths)
        count += libraryCopiesOf(lastComponent(path)).size();
    return count;
}

std::optional<Image> FileController::videoThumbnail(const std::string &path) const
{
    std::string error;
    std::optional<Image> frame = videoFirstFrame(path, error);
    if (!frame)
        logFailure("make a thumbnail of " + path, error);
    return frame;
}

std::optional<Image> FileController::latestItemImage(cv::Size atLeast,
                                                     std::optional<std::string> *path) const
{
    const std::vector<std::string> files = allMediaFiles();
    if (path)
        *path = files.empty() ? std::nullopt : std::optional(files.front());
    if (files.empty())
        return std::nullopt;
    const bool reduce = !atLeast.empty();
    if (files.front().ends_with(".jpeg"))
        return reduce ? loadReducedImage(files.front(), atLeast) : loadStillImage(files.front());
    std::optional<Image> frame = videoThumbnail(files.front());
    if (frame && reduce)
        frame = frame->reduced(atLeast);
    return frame;
}

std::optional<Image> FileController::loadStillImage(const std::string &path, std::string *reason)
{
    Image image = imageFromFile(path, reason);
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<Image> FileController::loadReducedImage(const std::string &path, cv::Size atLeast,
                                                      Image::Fill fill, std::string *reason)
{
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    if (!files::readAll(path, bytes, ec)) {
        if (reason)
            *reason = ec.message();
        return std::nullopt;
    }
    Image image = imageFromDataReduced(bytes, atLeast, fill, reason);
    if (image.isNull())
        return std::nullopt;
    return image;
}
