#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

// The user's photo library: the folder "Nocterra" in their XDG Pictures folder for photographs
// and in their XDG Videos folder for videos (see user-dirs.dirs; ~/Pictures and ~/Videos when
// unset), so that any photo application finds them. Each asset has a stable local identifier;
// the library's own index (identifier → file), the authorisation status and the setting that
// answers the access prompt live in $XDG_CONFIG_HOME/nocterra/photo-library.conf. All places are
// looked up on every call, so a changed environment is followed.
//
// Like a system service, the library runs requests on a service thread of its own, one at a time
// in the order they came; handlers, change blocks and completions run there, never on the main
// thread. Hooks that ask the user run there too and may block until the user has answered.
class PhotoLibrary {
public:
    // The numbers are the stored values.
    enum class AuthorizationStatus {
        notDetermined = 0,
        restricted = 1,
        denied = 2,
        authorized = 3
    };
    enum class MediaType { image = 1, video = 2 };

    struct Asset {
        std::string localIdentifier;
        MediaType mediaType = MediaType::image;
        std::string path; // the asset's file in the Pictures or Videos folder
    };

    // What a change block asks for. Nothing happens while the block runs: after it returns, the
    // library asks the user to confirm deletions, then creates and deletes the assets.
    class Changes {
    public:
        // Asks for a new photograph, a copy of the JPEG file at `path` (its bytes and so its
        // metadata, not a new encoding), made when the change is applied. Returns the
        // identifier the new asset will have, or none when no regular file is at `path`.
        std::optional<std::string> createAssetFromImageFile(const std::string &path);
        // Asks for a new video, copied from the file at `path` when the change is applied.
        // Returns the identifier the new asset will have, or none when no file is at `path`.
        std::optional<std::string> createAssetFromVideo(const std::string &path);
        // Asks for the removal of `assets` and their files; the user is asked to confirm.
        void deleteAssets(const std::vector<Asset> &assets);

    private:
        friend class PhotoLibrary;
        struct Creation {
            std::string identifier;
            MediaType mediaType;
            std::string source; // the file copied
        };
        std::optional<std::string> create(MediaType type, const std::string &path);
        std::vector<Creation> creations_;
        std::vector<std::string> deletions_;
    };

    // Runs on the service thread.
    using AuthorizationHandler = std::function<void(AuthorizationStatus status)>;
    // Runs on the service thread.
    using ChangeBlock = std::function<void(Changes &changes)>;
    // Runs on the service thread. `error` is empty on success.
    using CompletionHandler = std::function<void(bool success, const std::string &error)>;
    // Runs on the service thread: asks the user for access; true grants, false denies, none
    // means no answer could be had (the status stays not determined).
    using PromptHook = std::function<std::optional<bool>()>;
    // Runs on the service thread: asks the user to confirm the removal of `count` assets.
    using ConfirmDeletionHook = std::function<bool(std::size_t count)>;

    // The library, created on first use and kept for the life of the process.
    static PhotoLibrary &shared();

    PhotoLibrary();
    ~PhotoLibrary(); // waits for the queued requests to run
    PhotoLibrary(const PhotoLibrary &) = delete;
    PhotoLibrary &operator=(const PhotoLibrary &) = delete;

    // The current status, at once and without asking the user. Any thread.
    AuthorizationStatus authorizationStatus() const;

    // Calls `handler` once, on the service thread, with the status. While the status is not
    // determined, the user is asked first and the answer is kept.
    void requestAuthorization(AuthorizationHandler handler);

    // Runs `block` once on the service thread, applies what it asked for, then calls
    // `completion` once on the service thread. Without access the block does not run and the
    // change fails; a deletion the user refuses makes the whole change fail.
    void performChanges(ChangeBlock block, CompletionHandler completion);

    // The assets among `identifiers` whose files still exist, in the given order; unknown
    // identifiers are skipped. Any thread.
    std::vector<Asset> fetchAssets(const std::vector<std::string> &identifiers) const;

    // How the user is asked. Without a prompt hook, the answer comes from the environment
    // variable NOCTERRA_PHOTO_ACCESS (granted or denied), else from the setting
    // authorization/answer of the library's file, else there is none. Without a confirmation
    // hook, no one can confirm and deletions are refused. Any thread.
    void setPromptHook(PromptHook hook);
    void setConfirmDeletionHook(ConfirmDeletionHook hook);

    // Sets the status as the user's system settings would (also back to not determined).
    void setAuthorizationStatus(AuthorizationStatus status);

    // Returns once every request queued so far, and those they queued in turn, has run. Must
    // not be called from a handler.
    void waitUntilIdle();

    // Where new assets go: <Pictures>/Nocterra and <Videos>/Nocterra. Empty when the user's
    // folder cannot be looked up.
    static std::string picturesFolder();
    static std::string videosFolder();
    // The library's own file: index, status and the prompt setting.
    static std::string stateFilePath();

private:
    // Runs on the service thread.
    std::optional<bool> askForAccess() const;
    // Runs on the service thread.
    bool apply(Changes &changes, std::string &error);

    // Guards the hooks, which are set from any thread and called on the service thread.
    mutable std::mutex hooksMutex_;
    PromptHook promptHook_;
    ConfirmDeletionHook confirmDeletionHook_;
    std::unique_ptr<QThreadPool> service_;
};
