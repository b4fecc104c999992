/*
 * Turning and shrinking are kept apart: withOrientation() changes only the tag beside the shared
 * pixels, and uprightPixels() does the actual turning when asked. reduced() gets the shorter side
 * still needed from shortSideToFill() and shrinks the stored pixels without turning them, so the
 * orientation and scale carry over as they are. Results can share pixels with the picture they
 * came from, so writing into them would change both.
 */
#include "platform/image.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

int Image::shortSideToFill(cv::Size stored, cv::Size box, Fill fill)
{
    // May exceed the stored shorter side; reduced() then sees a scale of 1 or more and keeps the
    // picture as it is.
    if (fill == Fill::cover)
        return std::max({box.width, box.height, 1});
    if (stored.width <= 0 || stored.height <= 0)
        return 1;
    // The larger of the two fitting scales (upright and turned), never above 1.
    const double upright = std::min(double(box.width) / stored.width,
                                    double(box.height) / stored.height);
    const double turned = std::min(double(box.width) / stored.height,
                                   double(box.height) / stored.width);
    // Stored 4000 x 2000 in a box of 500 x 1000: upright gives 0.125, turned 0.25, so the result
    // is 0.25 * 2000 = 500.
    const double scale = std::min(1.0, std::max(upright, turned));
    return std::max(1, int(std::ceil(scale * std::min(stored.width, stored.height))));
}

Image::Image(cv::Mat pixels, Orientation orientation, double scale)
    : pixels_(std::move(pixels)), orientation_(orientation), scale_(scale)
{
    CV_Assert(pixels_.empty() ||
              (pixels_.depth() == CV_8U &&
               (pixels_.channels() == 1 || pixels_.channels() == 3 || pixels_.channels() == 4)));
}

cv::Size Image::size() const
{
    const cv::Size stored = pixels_.size();
    switch (orientation_) {
    case Orientation::LeftMirrored:
    case Orientation::Right:
    case Orientation::RightMirrored:
    case Orientation::Left:
        return {stored.height, stored.width};
    default:
        return stored;
    }
}

cv::Mat Image::uprightPixels() const
{
    cv::Mat out;
    switch (orientation_) {
    case Orientation::Up:
        return pixels_;
    case Orientation::UpMirrored:
        cv::flip(pixels_, out, 1);
        break;
    case Orientation::Down:
        cv::rotate(pixels_, out, cv::ROTATE_180);
        break;
    case Orientation::DownMirrored:
        cv::flip(pixels_, out, 0);
        break;
    case Orientation::LeftMirrored:
        cv::transpose(pixels_, out);
        break;
    case Orientation::Right:
        cv::rotate(pixels_, out, cv::ROTATE_90_CLOCKWISE);
        break;
    case Orientation::RightMirrored:
        cv::transpose(pixels_, out);
        // Flipping both axes after the transpose mirrors the picture across its other diagonal.
        cv::flip(out, out, -1);
        break;
    case Orientation::Left:
        cv::rotate(pixels_, out, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
    }
    return out;
}

Image Image::withOrientation(Orientation orientation) const
{
    return Image(pixels_, orientation, scale_);
}

Image Image::reduced(cv::Size atLeast, Fill fill) const
{
    // An empty picture has sides of 0, which the division below must not meet.
    if (isNull())
        return {};
    const double scale = double(shortSideToFill(pixels_.size(), atLeast, fill)) /
                         std::min(pixels_.cols, pixels_.rows);
    if (scale >= 1.0)
        return *this;
    cv::Mat shrunk;
    // Rounding up keeps each side at 1 or more and never below the size asked for.
    cv::resize(pixels_, shrunk,
               cv::Size(int(std::ceil(pixels_.cols * scale)), int(std::ceil(pixels_.rows * scale))),
               0, 0, cv::INTER_AREA);
    return Image(shrunk, orientation_, scale_);
}
