/*
 * Backs matrix buffers with memory from posix_memalign, aligned to huge pages for large sizes and
 * to 64 bytes otherwise. After install(), new matrices get their UMatData header and buffer from
 * allocate() and hand both back through deallocate(). The USER_ALLOCATED flag set by the first
 * tells the second whose memory it is.
 */
#include "platform/huge_page_allocator.h"

#include <opencv2/core.hpp>

#include <cstdlib>

#include <sys/mman.h>

namespace {

constexpr size_t kAutoStep = 0x7fffffff; // OpenCV's "step not given" for caller-owned data
constexpr size_t kSmallAlignment = 64;   // OpenCV's own, enough for AVX-512 loads

} // namespace

HugePageAllocator *HugePageAllocator::instance()
{
    static HugePageAllocator allocator;
    return &allocator;
}

void HugePageAllocator::install()
{
    cv::Mat::setDefaultAllocator(instance());
}

bool HugePageAllocator::isHuge(std::size_t size)
{
    // Exactly a third still passes: 3 MiB rounds to 4 with 1 MiB of slack. From 6 MiB on the
    // slack, below 2 MiB, always passes.
    const size_t capacity = (size + kHugePage - 1) / kHugePage * kHugePage;
    return size >= kHugePage && capacity - size <= size / 3;
}

void *HugePageAllocator::allocateBytes(std::size_t size)
{
    const bool huge = isHuge(size);
    const size_t alignment = huge ? kHugePage : kSmallAlignment;
    const size_t capacity = huge ? (size + kHugePage - 1) / kHugePage * kHugePage : size;
    void *memory = nullptr;
    if (posix_memalign(&memory, alignment, capacity) != 0)
        return nullptr;
    // Only a hint: without transparent huge pages the buffer is plain memory.
    if (huge)
        madvise(memory, capacity, MADV_HUGEPAGE);
    return memory;
}

cv::UMatData *HugePageAllocator::allocate(int dims, const int *sizes, int type, void *data,
                                          size_t *step, cv::AccessFlag, cv::UMatUsageFlags) const
{
    // The byte size and row steps, as OpenCV's own allocator computes them.
    size_t total = CV_ELEM_SIZE(type);
    // From the innermost dimension outwards: 1080 rows of 1920 B-G-R pixels give steps 3 and 5760,
    // then 6,220,800 bytes in total.
    for (int i = dims - 1; i >= 0; --i) {
        if (step) {
            if (data && step[i] != kAutoStep) {
                // A caller's rows may be padded but not overlap; the padding then counts towards
                // the size.
                CV_Assert(total <= step[i]);
                total = step[i];
            } else {
                step[i] = total;
            }
        }
        total *= size_t(sizes[i]);
    }

    auto *bytes = static_cast<uchar *>(data);
    if (!bytes && !(bytes = static_cast<uchar *>(allocateBytes(total))))
        CV_Error_(cv::Error::StsNoMem, ("cannot allocate %zu bytes", total));
    auto *u = new cv::UMatData(this);
    u->data = u->origdata = bytes;
    u->size = total;
    // Keeps deallocate() from freeing the caller's buffer.
    if (data)
        u->flags |= cv::UMatData::USER_ALLOCATED;
    return u;
}

bool HugePageAllocator::allocate(cv::UMatData *data, cv::AccessFlag, cv::UMatUsageFlags) const
{
    return data != nullptr;
}

void HugePageAllocator::deallocate(cv::UMatData *data) const
{
    if (!data)
        return;
    // Freeing while a Mat or UMat still counts a reference would leave it dangling.
    CV_Assert(data->urefcount == 0 && data->refcount == 0);
    if (!(data->flags & cv::UMatData::USER_ALLOCATED))
        std::free(data->origdata);
    delete data;
}
