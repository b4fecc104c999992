#include "platform/preview_buffer_pool.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <set>
#include <thread>
#include <vector>

// Buffers go round while nobody else holds them: no allocation per picture.
TEST(PreviewBufferPool, FreeBuffersAreReused)
{
    PreviewBufferPool pool(3);
    std::set<const uchar *> seen;
    for (int i = 0; i < 12; ++i)
        seen.insert(pool.take({16, 8}, CV_8UC4).data);
    EXPECT_LE(seen.size(), 3u);
}

// A buffer somebody holds (the view, its drawing, the gallery button) is never handed out
// again, whoever drops it last and on whichever thread; it comes back once it is let go.
TEST(PreviewBufferPool, AHeldBufferIsNeverWrittenAgain)
{
    PreviewBufferPool pool(3);
    cv::Mat &first = pool.take({16, 8}, CV_8UC4);
    first.setTo(cv::Scalar::all(7));
    cv::Mat held = first; // shown
    for (int i = 0; i < 10; ++i) {
        cv::Mat &next = pool.take({16, 8}, CV_8UC4);
        EXPECT_NE(next.data, held.data) << "picture " << i;
        next.setTo(cv::Scalar::all(i));
    }
    EXPECT_EQ(cv::countNonZero(held.reshape(1) != 7), 0) << "the held picture is intact";

    // Everything held: a new buffer each time, the held ones stay as they are.
    std::vector<cv::Mat> all;
    for (int i = 0; i < 5; ++i) {
        all.push_back(pool.take({16, 8}, CV_8UC4));
        all.back().setTo(cv::Scalar::all(100 + i));
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(all[std::size_t(i)].at<cv::Vec4b>(0, 0)[0], 100 + i);

    // Let go on another thread: reused again.
    const uchar *const released = all.back().data;
    std::thread([moved = std::move(all)]() mutable { moved.clear(); }).join();
    std::set<const uchar *> seen;
    for (int i = 0; i < 3; ++i)
        seen.insert(pool.take({16, 8}, CV_8UC4).data);
    EXPECT_TRUE(seen.count(released)) << "a buffer let go comes back";
}
