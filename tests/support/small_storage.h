#pragma once

#include <cstdint>
#include <memory>
#include <string>

class FileSizeLimit;

// A folder whose storage holds only about `bytes`, as a full disk: a tmpfs of that size mounted
// on it where this process may mount (root, as CI runs); elsewhere no file of the process may
// grow past `bytes` (FileSizeLimit), which fails a write the same way. The folder must exist;
// what was mounted goes with the object.
class SmallStorage {
public:
    SmallStorage(std::string folder, std::uintmax_t bytes);
    ~SmallStorage();
    SmallStorage(const SmallStorage &) = delete;
    SmallStorage &operator=(const SmallStorage &) = delete;

    // Whether a real small file system is mounted (else the file size limit stands in).
    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::unique_ptr<FileSizeLimit> limit_;
};
