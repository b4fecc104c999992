/*
 * Caps file size through the soft limit alone; the hard limit stays, so the destructor may raise
 * it back without privileges.
 */
#include "support/file_size_limit.h"

#include <csignal>

FileSizeLimit::FileSizeLimit(std::uintmax_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
}
