#include "platform/preview_buffer_pool.h"

#include <algorithm>
#include <atomic>

PreviewBufferPool::PreviewBufferPool(int buffers) : buffers_(std::size_t(std::max(1, buffers)))
{
}

bool PreviewBufferPool::isShared(const cv::Mat &buffer)
{
    if (!buffer.u)
        return false;
    // Holders change the count with atomic operations (CV_XADD) on their own threads; acquire
    // pairs with their release, so their reads of the pixels are over once it shows 1.
    return std::atomic_ref<int>(buffer.u->refcount).load(std::memory_order_acquire) > 1;
}

cv::Mat &PreviewBufferPool::take(cv::Size size, int type)
{
    const std::size_t count = buffers_.size();
    for (std::size_t step = 0; step < count; ++step) {
        cv::Mat &buffer = buffers_[(next_ + step) % count];
        if (isShared(buffer))
            continue;
        next_ = (next_ + step + 1) % count;
        buffer.create(size, type); // no allocation when the size and type are the same
        return buffer;
    }
    // Everything is held: the oldest buffer stays with its holders, a new one takes its place.
    cv::Mat &replaced = buffers_[next_];
    next_ = (next_ + 1) % count;
    replaced = cv::Mat(size, type);
    return replaced;
}
