/*
 * Keeps copies of photographs and videos in the user's folders, with an index and the access
 * status in a QSettings INI file. Requests go through a pool of one thread. For a change,
 * performChanges checks the status, lets the block collect its wishes in a Changes object and
 * hands that to apply, which confirms deletions, copies new files, removes old ones and writes the
 * index. The file is used under stateMutex, shared by all instances, and the hooks are guarded by
 * hooksMutex_. Hooks are copied out and called with neither lock held, because they may wait for
 * the user.
 */
#include "mediaio/photo_library.h"

#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include <QDateTime>
#include <QDebug>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>

#include "platform/dispatch.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// How many numbered names are tried when a name is taken.
constexpr int kNameAttempts = 10000;

const QString kStatusKey = QStringLiteral("authorization/status");
const QString kAnswerKey = QStringLiteral("authorization/answer");
const QString kAssetsGroup = QStringLiteral("assets");

// Guards the library's file: the index is read and written by one caller at a time.
std::mutex stateMutex;

QString assetKey(const std::string &identifier)
{
    return kAssetsGroup + QLatin1Char('/') + QString::fromStdString(identifier);
}

// An index entry: "image:<file name>" or "video:<file name>".
struct Entry {
    PhotoLibrary::MediaType mediaType;
    std::string name;
};

QString entryText(const Entry &entry)
{
    return QString::fromLatin1(entry.mediaType == PhotoLibrary::MediaType::image ? "image:"
                                                                                 : "video:") +
           QString::fromStdString(entry.name);
}

// None for a malformed entry, including a name that would lead out of the library's folders.
std::optional<Entry> parseEntry(const QString &text)
{
    Entry entry;
    if (text.startsWith(QLatin1String("image:")))
        entry.mediaType = PhotoLibrary::MediaType::image;
    else if (text.startsWith(QLatin1String("video:")))
        entry.mediaType = PhotoLibrary::MediaType::video;
    else
        return std::nullopt;
    // Both prefixes are six characters long, so the same cut serves both: "image:a.jpeg" gives
    // "a.jpeg".
    entry.name = text.mid(6).toStdString();
    if (!files::isPlainName(entry.name))
        return std::nullopt;
    return entry;
}

std::string folderFor(PhotoLibrary::MediaType type)
{
    return type == PhotoLibrary::MediaType::image ? PhotoLibrary::picturesFolder()
                                                  : PhotoLibrary::videosFolder();
}

std::string pathOf(const Entry &entry)
{
    const std::string folder = folderFor(entry.mediaType);
    return folder.empty() ? std::string() : folder + "/" + entry.name;
}

std::string libraryFolder(QStandardPaths::StandardLocation location)
{
    const QString base = QStandardPaths::writableLocation(location);
    // Without this check a missing base folder would turn into "/Nocterra" at the root of the file
    // system.
    if (base.isEmpty())
        return {};
    return (base + QStringLiteral("/Nocterra")).toStdString();
}

// The extension of a copied video: the source's, when it is short and plain, else "m4v".
std::string videoExtension(const std::string &source)
{
    std::string extension = fs::path(source).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    // "clip.MP4" gives "mp4"; "clip" has no extension and "clip.matroska" has one of eight
    // characters, so both give "m4v".
    bool plain = !extension.empty() && extension.size() <= 5;
    for (char &c : extension) {
        // The casts matter: tolower and isalnum are undefined for negative values, which a plain
        // char can hold for bytes beyond ASCII.
        c = char(std::tolower(static_cast<unsigned char>(c)));
        plain = plain && std::isalnum(static_cast<unsigned char>(c));
    }
    return plain ? extension : "m4v";
}

// Names the index already gives to files of `type`: not handed out again even when the file
// is gone, so an old identifier never comes to stand for a new file.
std::set<std::string> indexedNames(QSettings &state, PhotoLibrary::MediaType type)
{
    // The caller holds stateMutex and passes its own open QSettings, so entries set earlier in the
    // same change are seen as well.
    std::set<std::string> names;
    state.beginGroup(kAssetsGroup);
    for (const QString &key : state.childKeys()) {
        const std::optional<Entry> entry = parseEntry(state.value(key).toString());
        if (entry && entry->mediaType == type)
            names.insert(entry->name);
    }
    // The group must be closed again: the caller goes on with full keys from assetKey, which would
    // otherwise land under "assets/assets/".
    state.endGroup();
    return names;
}

// Copies the asset's file under the first free name "nocterra-<local time>[-n].<extension>";
// never replaces a file. Returns the name, or none with `error` set.
std::optional<std::string> createAssetFile(QSettings &state, PhotoLibrary::MediaType type,
                                           const std::string &source, std::string &error)
{
    const std::string folder = folderFor(type);
    if (folder.empty()) {
        error = "cannot create asset: the user's folder cannot be found";
        return std::nullopt;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create folder " + folder + ": " + ec.message();
        return std::nullopt;
    }
    const std::string extension =
        type == PhotoLibrary::MediaType::image ? "jpeg" : videoExtension(source);
    const std::string stem =
        "nocterra-" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    const std::set<std::string> taken = indexedNames(state, type);
    // The first try has no number and the second ends in "-2", so two photographs added within one
    // second become "nocterra-<time>.jpeg" and "nocterra-<time>-2.jpeg".
    for (int n = 1; n <= kNameAttempts; ++n) {
        const std::string name =
            stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + "." + extension;
        if (taken.count(name))
            continue;
        const std::string path = folder + "/" + name;
        if (files::copyNew(source, path, ec))
            return name;
        // Only a name already present in the folder leads to the next number. Any other error,
        // such as a full disk, would meet the next names too and ends the search.
        if (ec != std::errc::file_exists) {
            error = "cannot create asset " + path + ": " + ec.message();
            return std::nullopt;
        }
    }
    error = "cannot create asset in " + folder + ": no free file name";
    return std::nullopt;
}

const char *statusText(QSettings::Status status)
{
    return status == QSettings::AccessError   ? "access denied"
           : status == QSettings::FormatError ? "malformed file"
                                              : "no error";
}

} // namespace

std::optional<std::string> PhotoLibrary::Changes::create(MediaType type, const std::string &path)
{
    std::error_code ec;
    // The error_code overload reports a path that cannot be examined as no regular file instead of
    // throwing.
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    // The identifier is fixed now so that the block can keep it, but it finds an asset only once
    // the change has been applied. A UUID has no slash, so it is fit to be part of a settings key.
    Creation creation{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(),
                      type, path};
    creations_.push_back(creation);
    return creation.identifier;
}

std::optional<std::string> PhotoLibrary::Changes::createAssetFromImageFile(const std::string &path)
{
    return create(MediaType::image, path);
}

std::optional<std::string> PhotoLibrary::Changes::createAssetFromVideo(const std::string &path)
{
    return create(MediaType::video, path);
}

void PhotoLibrary::Changes::deleteAssets(const std::vector<Asset> &assets)
{
    // Only the identifiers are kept. apply looks up type and file in the index again, so an
    // outdated path in an Asset has no effect.
    for (const Asset &asset : assets)
        deletions_.push_back(asset.localIdentifier);
}

PhotoLibrary &PhotoLibrary::shared()
{
    static PhotoLibrary library;
    return library;
}

PhotoLibrary::PhotoLibrary() : service_(std::make_unique<QThreadPool>())
{
    // One service thread: requests run one at a time, in order.
    service_->setMaxThreadCount(1);
    service_->setObjectName(QStringLiteral("photo library"));
}

PhotoLibrary::~PhotoLibrary()
{
    // Queued requests hold `this`, so they must finish while the hooks and their mutex still
    // exist.
    service_->waitForDone();
}

std::string PhotoLibrary::picturesFolder()
{
    return libraryFolder(QStandardPaths::PicturesLocation);
}

std::string PhotoLibrary::videosFolder()
{
    return libraryFolder(QStandardPaths::MoviesLocation);
}

std::string PhotoLibrary::stateFilePath()
{
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/nocterra/photo-library.conf"))
        .toStdString();
}

PhotoLibrary::AuthorizationStatus PhotoLibrary::authorizationStatus() const
{
    // stateMutex is not recursive: this method must not be called by code that already holds it.
    // performChanges therefore checks the status before apply takes the lock.
    std::lock_guard lock(stateMutex);
    QSettings state(QString::fromStdString(stateFilePath()), QSettings::IniFormat);
    bool ok = false;
    const int value = state.value(kStatusKey).toInt(&ok);
    // A missing entry, text that is no number and a number outside the enum, such as 7, all count
    // as not yet asked.
    if (!ok || value < 0 || value > 3)
        return AuthorizationStatus::notDetermined;
    return AuthorizationStatus(value);
}

void PhotoLibrary::setAuthorizationStatus(AuthorizationStatus status)
{
    std::lock_guard lock(stateMutex);
    QSettings state(QString::fromStdString(stateFilePath()), QSettings::IniFormat);
    state.setValue(kStatusKey, int(status));
    // Writes at once, so that the status checked next tells whether the file could be written. A
    // failure is only logged; requestAuthorization still hands the user's answer to its handler.
    state.sync();
    if (state.status() != QSettings::NoError)
        qWarning().noquote() << QStringLiteral("cannot write photo library file %1: %2")
                                    .arg(state.fileName(), statusText(state.status()));
}

void PhotoLibrary::setPromptHook(PromptHook hook)
{
    std::lock_guard lock(hooksMutex_);
    promptHook_ = std::move(hook);
}

void PhotoLibrary::setConfirmDeletionHook(ConfirmDeletionHook hook)
{
    std::lock_guard lock(hooksMutex_);
    confirmDeletionHook_ = std::move(hook);
}

// Runs on the service thread.
std::optional<bool> PhotoLibrary::askForAccess() const
{
    PromptHook hook;
    {
        // The lock covers the copy alone. Held during the call, it would block setPromptHook for
        // as long as the user thinks, and lock up a hook that sets another one.
        std::lock_guard lock(hooksMutex_);
        hook = promptHook_;
    }
    // A hook's answer is final even when it is none; the environment and the setting count only
    // without a hook.
    if (hook)
        return hook();
    // The words must match exactly, case included. Any other text is no answer, so an unknown
    // value in the environment falls through to the setting.
    const auto answer = [](const QString &text) -> std::optional<bool> {
        if (text == QLatin1String("granted"))
            return true;
        if (text == QLatin1String("denied"))
            return false;
        return std::nullopt;
    };
    if (std::optional<bool> fromEnvironment =
            answer(QString::fromLocal8Bit(qgetenv("NOCTERRA_PHOTO_ACCESS"))))
        return fromEnvironment;
    std::lock_guard lock(stateMutex);
    QSettings state(QString::fromStdString(stateFilePath()), QSettings::IniFormat);
    return answer(state.value(kAnswerKey).toString());
}

void PhotoLibrary::requestAuthorization(AuthorizationHandler handler)
{
    // Runs on the service thread.
    service_->start([this, handler = std::move(handler)] {
        Q_ASSERT(!dispatch::isMainThread());
        AuthorizationStatus status = authorizationStatus();
        if (status == AuthorizationStatus::notDetermined) {
            // With no answer nothing is stored, so the next request asks again.
            if (const std::optional<bool> granted = askForAccess()) {
                status = *granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
                setAuthorizationStatus(status);
            }
        }
        handler(status);
    });
}

void PhotoLibrary::performChanges(ChangeBlock block, CompletionHandler completion)
{
    // Runs on the service thread.
    service_->start([this, block = std::move(block), completion = std::move(completion)] {
        Q_ASSERT(!dispatch::isMainThread());
        // The status is read when the request runs, not when it was queued. An authorization
        // request queued just before can therefore still grant access to this change.
        if (authorizationStatus() != AuthorizationStatus::authorized) {
            completion(false, "access to the photo library is not granted");
            return;
        }
        Changes changes;
        block(changes);
        std::string error;
        const bool success = apply(changes, error);
        completion(success, error);
    });
}

std::vector<PhotoLibrary::Asset>
PhotoLibrary::fetchAssets(const std::vector<std::string> &identifiers) const
{
    std::vector<Asset> assets;
    std::lock_guard lock(stateMutex);
    QSettings state(QString::fromStdString(stateFilePath()), QSettings::IniFormat);
    for (const std::string &identifier : identifiers) {
        // QSettings takes "/" as the separator of groups and does not support "\" in keys, so such
        // an identifier could address something other than an entry of this index.
        if (identifier.empty() || identifier.find('/') != std::string::npos ||
            identifier.find('\\') != std::string::npos)
            continue;
        const std::optional<Entry> entry = parseEntry(state.value(assetKey(identifier)).toString());
        if (!entry)
            continue;
        const std::string path = pathOf(*entry);
        std::error_code ec;
        // An asset whose file is gone is skipped but stays in the index, so it is found again if
        // the file returns.
        if (path.empty() || !fs::exists(path, ec))
            continue;
        assets.push_back({identifier, entry->mediaType, path});
    }
    return assets;
}

// Runs on the service thread.
bool PhotoLibrary::apply(Changes &changes, std::string &error)
{
    // The question comes before any file is touched and before stateMutex is taken: a refusal
    // leaves nothing to undo, and other threads can read the status and fetch assets meanwhile.
    // The count given is of the identifiers asked for, known or not.
    if (!changes.deletions_.empty()) {
        ConfirmDeletionHook confirm;
        {
            std::lock_guard lock(hooksMutex_);
            confirm = confirmDeletionHook_;
        }
        if (!confirm || !confirm(changes.deletions_.size())) {
            error = "the user did not allow the deletion";
            return false;
        }
    }

    std::lock_guard lock(stateMutex);
    QSettings state(QString::fromStdString(stateFilePath()), QSettings::IniFormat);
    std::vector<std::string> created;
    // Removes the files this change has copied so far. Errors are ignored here, as the caller
    // already has the one that made the change fail.
    const auto undoCreations = [&] {
        std::error_code ec;
        for (const std::string &path : created)
            fs::remove(path, ec);
    };
    for (const Changes::Creation &creation : changes.creations_) {
        const std::optional<std::string> name =
            createAssetFile(state, creation.mediaType, creation.source, error);
        if (!name) {
            undoCreations();
            return false;
        }
        const Entry entry{creation.mediaType, *name};
        created.push_back(pathOf(entry));
        // Set only after the copy succeeded, and before the next creation, whose search for a name
        // then passes over this one.
        state.setValue(assetKey(creation.identifier), entryText(entry));
    }

    std::string deletionError;
    // Deletions come after all creations, so a copy that fails ends the change while the old files
    // are still there.
    for (const std::string &identifier : changes.deletions_) {
        const std::optional<Entry> entry = parseEntry(state.value(assetKey(identifier)).toString());
        // Unknown identifiers are no error. One listed twice is removed the first time and finds
        // no entry the second.
        if (!entry)
            continue;
        const std::string path = pathOf(*entry);
        std::error_code ec;
        // Removing a file that is already gone sets no error, so its entry is dropped from the
        // index all the same.
        fs::remove(path, ec);
        if (ec) {
            // The entry stays with its file and the other deletions go on. If several fail, the
            // last message is the one reported.
            deletionError = "cannot remove asset " + path + ": " + ec.message();
            continue;
        }
        state.remove(assetKey(identifier));
    }

    state.sync();
    if (state.status() != QSettings::NoError) {
        error = "cannot write photo library file " + state.fileName().toStdString() + ": " +
                statusText(state.status());
        undoCreations();
        return false;
    }
    // A failed removal makes the change report failure, although its new assets and its other
    // deletions stand.
    error = deletionError;
    return error.empty();
}

void PhotoLibrary::waitUntilIdle()
{
    // This waits for the pool's own thread to finish its work, so a call from a handler or block
    // would wait for itself forever.
    service_->waitForDone();
}
