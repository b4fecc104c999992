#include "platform/huge_page_allocator.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstdint>

namespace {

std::uintptr_t address(const cv::Mat &m)
{
    return reinterpret_cast<std::uintptr_t>(m.data);
}

TEST(HugePageAllocator, WholeFramesStartOnAHugePageSmallBuffersAsUsual)
{
    struct Case {
        cv::Size size;
        int type;
        bool huge;
    };
    const Case cases[] = {
        {{1920, 1080}, CV_8UC4, true},  // a 1080p frame, 7.9 MiB
        {{1920, 1080}, CV_8UC3, true},  // its R, G, B preview, 5.9 MiB
        {{1024, 768}, CV_8UC4, true},   // 3 MiB: a third more to fill two huge pages
        {{1100, 500}, CV_8UC4, false},  // 2.1 MiB would take 4
        {{1000, 500}, CV_8UC4, false},  // less than one huge page
        {{64, 48}, CV_8UC1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " type " << c.type);
        cv::Mat m;
        m.allocator = HugePageAllocator::instance();
        m.create(c.size, c.type);
        ASSERT_FALSE(m.empty());
        EXPECT_TRUE(m.isContinuous());
        EXPECT_EQ(address(m) % 64, 0u);
        if (c.huge) {
            EXPECT_EQ(address(m) % HugePageAllocator::kHugePage, 0u);
        }
        // Usable from end to end, and copies of it are ordinary matrices.
        m.setTo(cv::Scalar::all(7));
        const cv::Mat copy = m.clone();
        EXPECT_EQ(cv::norm(copy, m, cv::NORM_INF), 0.0);
    }
}

} // namespace
