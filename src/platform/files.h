#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// File operations that never leave a partial file under its final name and, but for replace()
// and moveReplacing(), never replace a file that exists: the content goes into a hidden staging
// file first, which is then moved to its final name only if no file of that name exists
// (atomically, so two writers cannot both win).
//
// The staging file lies in `stagingFolder`, or in the destination's folder when that is empty.
// It must be on the same file system as the destination; a staging folder outside the
// destination's folder keeps the staging file out of listings of that folder.
//
// On failure the staging file is removed and `error` says why; std::errc::file_exists means the
// final name is taken and nothing was written there. Safe to call from any thread.
namespace files {

bool writeNew(const std::string &path, const std::vector<std::uint8_t> &bytes,
              std::error_code &error, const std::string &stagingFolder = {});

// Writes `bytes` to `path` through a staging file beside it, replacing a file of that name in
// one step: a reader sees the old content or the new, never part of either. The new file keeps
// the permission bits of the regular file it replaces (from before its content is written).
bool replace(const std::string &path, const std::vector<std::uint8_t> &bytes,
             std::error_code &error);

// Copies the regular file `from` to the new file `to`; `from` stays where it is.
bool copyNew(const std::string &from, const std::string &to, std::error_code &error,
             const std::string &stagingFolder = {});

// Copies the regular file `from` over `to` through a staging file beside it, as replace() writes
// bytes: a reader sees the old content or the new, and the permissions of a file replaced stay.
bool copyReplacing(const std::string &from, const std::string &to, std::error_code &error);

// Moves the file `from` to `to` in one step (same file system), replacing a file there. The
// replacement keeps the permission bits of the regular file it replaces, so that an output the
// user made private stays private; a file that replaces nothing keeps its own.
bool moveReplacing(const std::string &from, const std::string &to, std::error_code &error);

// Moves the regular file `from` to the new name `to` in one step (same file system): never
// replaces a file there (std::errc::file_exists), never moves a link; another file system gives
// std::errc::cross_device_link and leaves the file where it is.
bool moveNew(const std::string &from, const std::string &to, std::error_code &error);

// moveNew(), or from another file system copyNew() through `stagingFolder` (beside `to` when
// empty), which leaves `from` where it is.
bool moveOrCopyNew(const std::string &from, const std::string &to, std::error_code &error,
                   const std::string &stagingFolder = {});

// Removes the staging files in `folder` that processes no longer running left (a crash or a
// kill cut their write or copy short); those of running processes stay. Returns their paths.
std::vector<std::string> removeStaleStaging(const std::string &folder);

// Which file a path names, told apart from a later file under the same name: its device and
// inode, size and last modification time.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const Identity &) const = default;
};

// The identity of the regular file at `path`; none when there is no such file.
std::optional<Identity> identityOf(const std::string &path);

// Creates a new file at `path` and opens it for writing: the descriptor, or -1 with `error`.
// Nothing may be at `path`, not even a link (which is not followed): a name planted in a shared
// or user-writable folder cannot make the write land in another file. Mode 0666 before umask.
int createExclusive(const std::string &path, std::error_code &error);

// Whether createExclusive(`path`) would find the name free and its folder writable, without
// making anything; false with `error` otherwise.
bool canCreate(const std::string &path, std::error_code &error);

// The error of a path that names something other than a regular file (a folder, a FIFO, a
// device), which the functions that read files refuse: its message is "not a regular file".
std::error_code notRegularFile();

// Reads a whole regular file. False when it cannot be opened or read, or is no regular file.
bool readAll(const std::string &path, std::vector<std::uint8_t> &bytes, std::error_code &error);

// Whether `name` is a plain file name: not empty, not "." or "..", no '/' and no NUL. Names that
// pass cannot lead out of the folder they are appended to.
bool isPlainName(const std::string &name);

} // namespace files
