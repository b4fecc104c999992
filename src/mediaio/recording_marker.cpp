#include "mediaio/recording_marker.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".recording";

std::string lastError()
{
    return std::strerror(errno);
}

// The start time a mark holds; the mark's own time of change when it holds none (a power loss
// may cut the write of its text).
double startTimeOf(int fd)
{
    char text[64] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    double seconds = 0.0;
    if (got > 0 && std::from_chars(text, text + got, seconds).ec == std::errc() && seconds > 0.0)
        return seconds;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return 0.0;
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) * 1e-9;
}

} // namespace

RecordingMarker::~RecordingMarker()
{
    release();
}

std::string RecordingMarker::markerPathFor(const std::string &videoPath)
{
    const fs::path video(videoPath);
    return (video.parent_path() / ("." + video.filename().string() + std::string(kSuffix)))
        .string();
}

bool RecordingMarker::mark(const std::string &videoPath, double startSeconds, std::string &error)
{
    release();
    const std::string path = markerPathFor(videoPath);
    // The name is known in advance: a link planted there is not followed, and only a regular
    // file (a mark left by a cut recording) is taken over and emptied.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot mark it as being written: " +
                (errno == ELOOP ? std::string("a link is in the mark's place") : lastError());
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot mark it as being written: something else is in the mark's place";
        ::close(fd);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "another recording is writing it"
                                     : "cannot mark it as being written: " + lastError();
        ::close(fd);
        return false;
    }
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.6f\n", startSeconds);
    // On disk before the video's first byte, so that a power loss never leaves the video
    // without its mark.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text, std::size_t(length), 0) != length ||
        ::fsync(fd) != 0) {
        error = "cannot mark it as being written: " + lastError();
        ::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    fd_ = fd;
    markerPath_ = path;
    return true;
}

void RecordingMarker::clear()
{
    if (fd_ < 0)
        return;
    ::unlink(markerPath_.c_str());
    release();
}

void RecordingMarker::release()
{
    if (fd_ >= 0)
        ::close(fd_); // lets go of the lock
    fd_ = -1;
    markerPath_.clear();
}

std::vector<RecordingMarker::Cut> RecordingMarker::findCut(const std::string &folder)
{
    std::vector<Cut> cuts;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                             ec),
         end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name.size() <= 1 + kSuffix.size() || name[0] != '.' || !name.ends_with(kSuffix) ||
            it->symlink_status(typeError).type() != fs::file_type::regular)
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A mark whose lock can be had has no writer any more.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const std::string video = name.substr(1, name.size() - 1 - kSuffix.size());
            cuts.push_back(
                {(it->path().parent_path() / video).string(), it->path().string(), startTimeOf(fd)});
        }
        ::close(fd);
    }
    return cuts;
}
