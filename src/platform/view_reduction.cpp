/*
 * Picks the power of two by which a picture can be halved without falling below its drawn size,
 * then does the halvings and the conversion to four channels. The factor passed to reduceToBgra()
 * must divide both sides of the picture, which factor() ensures.
 */
#include "platform/view_reduction.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace viewreduction {

int factor(cv::Size picture, cv::Size area, Fill fill)
{
    if (area.width <= 0 || area.height <= 0 || picture.width <= 0 || picture.height <= 0)
        return 1;
    // Picture pixels per device pixel along the side that is drawn largest.
    const double across = double(picture.width) / area.width;
    const double down = double(picture.height) / area.height;
    // A 1920 x 1080 picture in a 480 x 540 area has the ratios 4 and 2: fitted whole it may shrink
    // by 4, covering only by 2.
    const double ratio = fill == Fill::whole ? std::max(across, down) : std::min(across, down);
    int factor = 1;
    // The small allowance keeps an exact doubling from being lost to rounding. Sides that no
    // longer divide stop the loop early: 1080 allows 8 but not 16.
    while (2.0 * factor <= ratio + 1e-9 && picture.width % (2 * factor) == 0 &&
           picture.height % (2 * factor) == 0)
        factor *= 2;
    return factor;
}

cv::Size reducedSize(cv::Size picture, int factor)
{
    return factor > 1 ? cv::Size(picture.width / factor, picture.height / factor) : picture;
}

void reduceToBgra(const cv::Mat &picture, int factor, cv::Mat &bgra, Scratch &scratch)
{
    CV_Assert(picture.depth() == CV_8U &&
              (picture.channels() == 1 || picture.channels() == 3 || picture.channels() == 4));
    CV_Assert(factor >= 1 && (factor & (factor - 1)) == 0 && picture.cols % factor == 0 &&
              picture.rows % factor == 0);
    const bool bgraAlready = picture.channels() == 4;
    bgra.create(reducedSize(picture.size(), factor), CV_8UC4);
    const cv::Mat *from = &picture;
    for (int left = factor, next = 0; left > 1; left /= 2, next ^= 1) {
        // The two scratch buffers alternate, so a halving never reads the buffer it writes. Factor
        // 8 on four channels goes through scratch 0, scratch 1, then `bgra`.
        cv::Mat &to = left == 2 && bgraAlready ? bgra : scratch[std::size_t(next)];
        cv::resize(*from, to, cv::Size(from->cols / 2, from->rows / 2), 0, 0, cv::INTER_AREA);
        from = &to;
    }
    if (bgraAlready) {
        if (from != &bgra)
            from->copyTo(bgra);
        return;
    }
    cv::cvtColor(*from, bgra, picture.channels() == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_RGB2BGRA);
}

} // namespace viewreduction
