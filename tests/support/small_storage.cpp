/*
 * Mounts a tmpfs over the folder, falling back to a file size limit when the mount fails.
 */
#include "support/small_storage.h"

#include <sys/mount.h>

#include "support/file_size_limit.h"

SmallStorage::SmallStorage(std::string folder, std::uintmax_t bytes) : folder_(std::move(folder))
{
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ =
        ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mounted_)
        limit_ = std::make_unique<FileSizeLimit>(bytes);
}

SmallStorage::~SmallStorage()
{
    limit_.reset();
    // A lazy detach works even while files there are still open.
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
}
