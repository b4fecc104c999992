#pragma once

#include <opencv2/core/mat.hpp>

#include <cstddef>

// An OpenCV matrix allocator that backs large buffers (whole frames) with the kernel's
// transparent huge pages where it offers them: one fault per 2 MiB instead of one per 4 KiB. A
// fresh 1080p frame costs 2,000 page faults otherwise, which on virtual machines add up to tens
// of milliseconds per buffer. Small buffers are allocated as OpenCV does.
//
// Install it once, at the start of main(), before any matrix exists: install() makes it the
// default allocator of every cv::Mat. Any thread.
class HugePageAllocator final : public cv::MatAllocator {
public:
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    // Whether a buffer of `size` bytes is made of huge pages: from one huge page on, when
    // rounding it up to whole huge pages adds at most a third (a 1080p frame, 7.9 MiB, or a
    // 1024 x 768 one, 3 MiB, but not 2.2 MiB, which would take 4).
    static bool isHuge(std::size_t size);

    // The one instance; a matrix can be given it before create() (cv::Mat::allocator).
    static HugePageAllocator *instance();
    // Makes it the allocator of every new cv::Mat from now on.
    static void install();

    cv::UMatData *allocate(int dims, const int *sizes, int type, void *data, size_t *step,
                           cv::AccessFlag flags, cv::UMatUsageFlags usageFlags) const override;
    bool allocate(cv::UMatData *data, cv::AccessFlag accessFlags,
                  cv::UMatUsageFlags usageFlags) const override;
    void deallocate(cv::UMatData *data) const override;

private:
    // `size` bytes, 64-byte aligned; when isHuge(), aligned to and rounded up to whole huge
    // pages, with the kernel asked to back them so. Null when there is no memory.
    static void *allocateBytes(std::size_t size);
};
