/*
 * Writes, copies and moves files through POSIX calls, reporting failures as error codes taken from
 * errno. Writing and copying share one path: createThroughStaging() makes a staging file, lets a
 * callback fill it, syncs and closes it, and moveIntoPlace() gives it the final name. The plain
 * moves rename the source itself and need no staging. The process id in each staging name is what
 * later lets removeStaleStaging() tell an abandoned file from one still being written.
 */
#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace files {

namespace {

// Must run before any other call that can change errno, so the failure paths below call it ahead
// of their close or unlink.
std::error_code lastError()
{
    return {errno, std::generic_category()};
}

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Lets a caller see a failed close, which the destructor ignores. fd_ becomes -1 even on
    // failure, so the destructor cannot close the same number again after another thread has been
    // given it.
    bool close()
    {
        if (fd_ < 0)
            return true;
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

class FilesCategory final : public std::error_category {
public:
    const char *name() const noexcept override { return "files"; }
    std::string message(int) const override { return "not a regular file"; }
};

// Opens a regular file for reading; -1 with `error` set otherwise. A FIFO is opened without
// waiting for a writer, so that it is refused rather than waited on.
int openRegularFile(const std::string &path, std::error_code &error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    // The type is checked on the open descriptor, not on the path, so the file checked is the file
    // read. A folder can be opened with O_RDONLY too, and is refused only by this check.
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        error = lastError();
    } else if (!S_ISREG(info.st_mode)) {
        error = notRegularFile();
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = lastError();
    } else {
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Creates the hidden staging file for `finalPath`; returns its descriptor (or -1) and its path.
// Created with mode 0666 so that the process's umask gives it the usual permissions.
int createStaging(const std::string &finalPath, const std::string &stagingFolder,
                  std::string &stagingPath)
{
    // The counter is shared by all threads and keeps their names apart within the process; the
    // random engine is not thread-safe, so each thread has its own.
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    const fs::path target(finalPath);
    const fs::path folder = stagingFolder.empty() ? target.parent_path() : fs::path(stagingFolder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[40];
        // For the target "/a/photo.jpg", process 812, counter 0 and random 0x3fa2c1 the staging
        // path is "/a/.photo.jpg.part-812-0-3fa2c1". The process id is decimal, the other two
        // numbers hexadecimal; removeStaleStaging() relies on this form.
        std::snprintf(suffix, sizeof suffix, ".part-%d-%llx-%llx", int(::getpid()),
                      (unsigned long long)counter.fetch_add(1),
                      (unsigned long long)(random() & 0xffffff));
        stagingPath = (folder / ("." + target.filename().string() + suffix)).string();
        const int fd = ::open(stagingPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name that is already taken is worth another attempt; with other errors a new name
        // would not help, and errno is left for the caller.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAllTo(int fd, const std::uint8_t *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write() may take fewer bytes than asked: if 4 of 10 are written, the next round starts
        // at the fifth byte with 6 left.
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// Moves the staging file to its final name: unless that name exists, or replacing a file there.
// Filesystems without RENAME_NOREPLACE get a hard link, which fails on an existing name just
// the same.
bool moveIntoPlace(const std::string &stagingPath, const std::string &finalPath,
                   bool replaceExisting, std::error_code &error)
{
    if (replaceExisting ? ::rename(stagingPath.c_str(), finalPath.c_str()) == 0
                        : ::renameat2(AT_FDCWD, stagingPath.c_str(), AT_FDCWD, finalPath.c_str(),
                                      RENAME_NOREPLACE) == 0)
        return true;
    // These two errors mean that the flag or the call is not supported. Others, such as EEXIST,
    // are final and are reported as they are.
    if (!replaceExisting && (errno == EINVAL || errno == ENOSYS)) {
        if (::link(stagingPath.c_str(), finalPath.c_str()) == 0) {
            ::unlink(stagingPath.c_str());
            return true;
        }
    }
    error = lastError();
    ::unlink(stagingPath.c_str());
    return false;
}

// The permission bits of the regular file at `path`, which a file replacing it keeps; none when
// no regular file is there.
std::optional<mode_t> permissionsToKeep(const std::string &path)
{
    struct stat replaced {};
    // lstat() does not follow a link, so a link at `path` counts as no regular file, and the
    // rename later replaces the link itself, not its target.
    if (::lstat(path.c_str(), &replaced) != 0 || !S_ISREG(replaced.st_mode))
        return std::nullopt;
    // The mask drops the file type and the setuid, setgid and sticky bits: a mode of 0104755 gives
    // 0755.
    return replaced.st_mode & 0777;
}

// Writes what `fill` produces into a staging file and moves it into place. A staging file that
// replaces a file takes that file's permissions before any content goes in.
template <typename Fill>
bool createThroughStaging(const std::string &path, const std::string &stagingFolder,
                          bool replaceExisting, std::error_code &error, Fill fill)
{
    std::string stagingPath;
    Descriptor out(createStaging(path, stagingFolder, stagingPath));
    if (out.get() < 0) {
        error = lastError();
        return false;
    }
    const std::optional<mode_t> kept =
        replaceExisting ? permissionsToKeep(path) : std::optional<mode_t>();
    // The order matters and stops at the first failure. fchmod() is not subject to the umask, so
    // the kept bits are set exactly. The sync comes before the move, so that after a crash the
    // final name does not stand for content that never reached the disk. The close is checked
    // because some file systems report write errors only there.
    if ((kept && ::fchmod(out.get(), *kept) != 0) || !fill(out.get()) ||
        ::fsync(out.get()) != 0 || !out.close()) {
        error = lastError();
        ::unlink(stagingPath.c_str());
        return false;
    }
    return moveIntoPlace(stagingPath, path, replaceExisting, error);
}

} // namespace

std::error_code notRegularFile()
{
    static const FilesCategory category;
    // The value must not be 0, which an error_code treats as success. Categories are compared by
    // address and error codes point to them, hence the single static object.
    return {1, category};
}

// `error` is written only on failure, so callers go by the descriptor, which is theirs to close.
int createExclusive(const std::string &path, std::error_code &error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        error = lastError();
    return fd;
}

// The answer holds only for the moment of the call: another process may take the name right after,
// and createExclusive() still has the last word.
bool canCreate(const std::string &path, std::error_code &error)
{
    struct stat info {};
    // lstat() also finds a link whose target is missing, which O_EXCL would refuse as well.
    if (::lstat(path.c_str(), &info) == 0) {
        error = std::make_error_code(std::errc::file_exists);
        return false;
    }
    if (errno != ENOENT) { // a folder on the way is a file, say, or cannot be searched
        error = lastError();
        return false;
    }
    // A bare name such as "photo.jpg" has an empty parent path, which stands for the current
    // folder. A missing folder also gives ENOENT above and is reported by the stat() below.
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    if (::stat(folder.c_str(), &info) != 0) {
        error = lastError();
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        error = lastError();
        return false;
    }
    return true;
}

bool writeNew(const std::string &path, const std::vector<std::uint8_t> &bytes,
              std::error_code &error, const std::string &stagingFolder)
{
    error.clear();
    return createThroughStaging(path, stagingFolder, /*replaceExisting=*/false, error,
                                [&](int fd) { return writeAllTo(fd, bytes.data(), bytes.size()); });
}

bool replace(const std::string &path, const std::vector<std::uint8_t> &bytes,
             std::error_code &error)
{
    error.clear();
    return createThroughStaging(path, {}, /*replaceExisting=*/true, error,
                                [&](int fd) { return writeAllTo(fd, bytes.data(), bytes.size()); });
}

namespace {

// Copies `from` into a staging file for `to` and moves it into place.
bool copyThroughStaging(const std::string &from, const std::string &to,
                        const std::string &stagingFolder, bool replaceExisting,
                        std::error_code &error)
{
    error.clear();
    // The source is opened first, so a missing or refused source leaves no staging file behind.
    Descriptor in(openRegularFile(from, error));
    if (in.get() < 0)
        return false;
    return createThroughStaging(to, stagingFolder, replaceExisting, error, [&](int fd) {
        std::vector<std::uint8_t> buffer(1 << 20);
        for (;;) {
            const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            // Zero is the end of the file and makes the copy a success; a negative result makes
            // createThroughStaging() report errno and remove the staging file.
            if (got <= 0)
                return got == 0;
            if (!writeAllTo(fd, buffer.data(), std::size_t(got)))
                return false;
        }
    });
}

} // namespace

bool copyNew(const std::string &from, const std::string &to, std::error_code &error,
             const std::string &stagingFolder)
{
    return copyThroughStaging(from, to, stagingFolder, /*replaceExisting=*/false, error);
}

bool copyReplacing(const std::string &from, const std::string &to, std::error_code &error)
{
    return copyThroughStaging(from, to, {}, /*replaceExisting=*/true, error);
}

bool moveReplacing(const std::string &from, const std::string &to, std::error_code &error)
{
    error.clear();
    // The permissions are set before the rename, so the file never shows under `to` with wider
    // ones of its own.
    if (const std::optional<mode_t> kept = permissionsToKeep(to);
        kept && ::chmod(from.c_str(), *kept) != 0) {
        error = lastError();
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = lastError();
        return false;
    }
    return true;
}

bool moveNew(const std::string &from, const std::string &to, std::error_code &error)
{
    error.clear();
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) {
        error = lastError();
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = notRegularFile();
        return false;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // If link() is tried and fails, errno is now its own, so a taken name still comes out as
    // file_exists.
    if ((errno == EINVAL || errno == ENOSYS) && ::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    error = lastError();
    return false;
}

bool moveOrCopyNew(const std::string &from, const std::string &to, std::error_code &error,
                   const std::string &stagingFolder)
{
    if (moveNew(from, to, error))
        return true;
    // Only a move between file systems falls back to copying; a taken name or a refused source is
    // returned as moveNew() reported it. copyNew() clears the error before it starts.
    return error == std::errc::cross_device_link && copyNew(from, to, error, stagingFolder);
}

std::vector<std::string> removeStaleStaging(const std::string &folder)
{
    std::vector<std::string> removed;
    std::error_code ec;
    // A folder that cannot be opened, or an error on the way, ends the loop without an exception,
    // and the paths removed so far are returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // ".<name>.part-<pid>-<counter>-<random>", as createStaging() names them.
        const std::string name = it->path().filename().string();
        // The last match counts, because the target's own name may contain the marker:
        // ".a.part-9.part-812-0-1f" belongs to process 812.
        const std::size_t part = name.rfind(".part-");
        if (name.empty() || name[0] != '.' || part == std::string::npos)
            continue;
        char *after = nullptr;
        const long pid = std::strtol(name.c_str() + part + 6, &after, 10);
        std::error_code typeError;
        // Zero and negative ids must not reach kill(), where they stand for groups of processes.
        // The number must also end at a dash, as in "812-0-1f".
        if (pid <= 0 || *after != '-' ||
            it->symlink_status(typeError).type() != fs::file_type::regular)
            continue;
        // Signal 0 delivers nothing and only tests whether the process exists; EPERM means that it
        // does but belongs to another user.
        if (::kill(pid_t(pid), 0) == 0 || errno == EPERM)
            continue; // its writer still runs
        if (::unlink(it->path().c_str()) == 0)
            removed.push_back(it->path().string());
    }
    return removed;
}

std::optional<Identity> identityOf(const std::string &path)
{
    struct stat info {};
    // stat() follows links, so a link to a regular file gives the identity of its target.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // The time is joined into one number: 5 seconds and 20 nanoseconds give 5000000020.
    return Identity{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino),
                    std::int64_t(info.st_size),
                    std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool readAll(const std::string &path, std::vector<std::uint8_t> &bytes, std::error_code &error)
{
    error.clear();
    bytes.clear();
    Descriptor in(openRegularFile(path, error));
    struct stat info {};
    if (in.get() < 0 || ::fstat(in.get(), &info) != 0) {
        // Keeps the reason openRegularFile() gave, if there is one; otherwise fstat() failed and
        // errno holds it.
        error = error ? error : lastError();
        return false;
    }
    bytes.resize(std::size_t(info.st_size));
    std::size_t done = 0;
    for (;;) {
        // The buffer must have room before each read, since a read of zero bytes returns 0 and
        // would look like the end of the file. A 100-byte file fills the buffer, which grows to
        // 65636; the next read returns 0 and the size goes back to 100.
        if (done == bytes.size())
            bytes.resize(done + 65536); // the file may have grown since fstat
        const ssize_t got = ::read(in.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = lastError();
            bytes.clear();
            return false;
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    bytes.resize(done);
    return true;
}

bool isPlainName(const std::string &name)
{
    // The system calls take C strings, which end at the first NUL, so a name with one inside would
    // stand for a shorter name than the one checked.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace files
