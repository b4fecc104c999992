/*
 * Closes replaced descriptors and makes separately owned copies.
 */
#include "capture/unique_fd.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

void UniqueFd::reset(int fd)
{
    // Resetting to the descriptor already held must leave it open.
    if (fd_ >= 0 && fd_ != fd)
        ::close(fd_);
    fd_ = fd;
}

UniqueFd UniqueFd::copyOf(int fd)
{
    if (fd < 0) {
        errno = EBADF;
        return UniqueFd();
    }
    return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}
