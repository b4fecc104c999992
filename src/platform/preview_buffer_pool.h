#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

// A few reused picture buffers for a stream of pictures handed to other threads (the live
// preview: the view keeps the newest, its drawing the one before until it draws again). A buffer
// is handed out again only when nobody but the pool holds it, by cv::Mat's reference count, so a
// picture still shown or kept somewhere is never written over; when every buffer is held, the
// oldest is given up to its holders and replaced by a new one. Reusing saves the page faults of
// a fresh allocation per picture.
//
// One thread takes buffers (the delivery thread); the holders may drop their copies on any
// thread.
class PreviewBufferPool {
public:
    explicit PreviewBufferPool(int buffers = 3);

    // A buffer of `size` and `type` that nobody else holds, to be filled and then shared (copied
    // as a cv::Mat) with whoever shows it. Valid until the next take().
    cv::Mat &take(cv::Size size, int type);

    // Whether `buffer` is held by anyone besides the matrix itself (any thread).
    static bool isShared(const cv::Mat &buffer);

private:
    std::vector<cv::Mat> buffers_;
    std::size_t next_ = 0; // where the search for a free buffer starts: the oldest one
};
