#pragma once

#include <cstdint>

#include <sys/resource.h>

// Lets no file of the process grow past `bytes` while it lives, as a full disk would: a write
// beyond fails with EFBIG (SIGXFSZ is ignored meanwhile). The process's limit and handler come
// back at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uintmax_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};
