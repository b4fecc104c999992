/*
 * Decodes JPEG and PNG bytes into upright pictures, shrinks them for smaller views and encodes
 * them again. Loading runs from fromFile() through fromData() to decodeUpright(), which turns the
 * pixels themselves, so loaded pictures have orientation Up. Both ways of reducing take their
 * target from neededShortSide(). The encoders receive bare pixels without an orientation, so these
 * are turned upright first.
 */
#include "platform/image.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include <QDebug>

#include "platform/files.h"
#include "platform/image_codec.h"

namespace {

// The shorter side a picture stored at `stored` needs to fill `box` as `fill` says, whichever
// way it is turned.
int neededShortSide(cv::Size stored, cv::Size box, Image::Fill fill)
{
    // May exceed the stored size; callers must not enlarge to reach it.
    if (fill == Image::Fill::cover)
        return std::max({box.width, box.height, 1});
    if (stored.width <= 0 || stored.height <= 0)
        return 1;
    // The larger of the two fitting scales (upright and turned), never above 1.
    const double upright = std::min(double(box.width) / stored.width,
                                    double(box.height) / stored.height);
    // A 4000 x 3000 picture in a 600 x 800 box fits at 0.15 upright and 0.2 turned, so 0.2 wins
    // and the short side must be 600.
    const double turned = std::min(double(box.width) / stored.height,
                                   double(box.height) / stored.width);
    const double scale = std::min(1.0, std::max(upright, turned));
    // Rounded up so that the picture never falls short of the box, and at least 1 for an empty
    // box.
    return std::max(1, int(std::ceil(scale * std::min(stored.width, stored.height))));
}

} // namespace

Image::Image(cv::Mat pixels, Orientation orientation, double scale)
    : pixels_(std::move(pixels)), orientation_(orientation), scale_(scale)
{
    // An empty matrix is allowed: it is the null picture.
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
        // Shares the buffer with this picture, so writing into the result would change both.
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
        // Transposing and then flipping both axes mirrors about the other diagonal: the stored top
        // left pixel ends at the bottom right.
        cv::transpose(pixels_, out);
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
    if (isNull())
        return {};
    // Worked out on the stored pixels; the orientation can be ignored because the needed side
    // holds for either turn.
    const double scale = double(neededShortSide(pixels_.size(), atLeast, fill)) /
                         std::min(pixels_.cols, pixels_.rows);
    if (scale >= 1.0)
        return *this;
    cv::Mat shrunk;
    // One scale for both sides keeps the proportions: 4000 x 3000 with 750 needed gives 0.25 and
    // 1000 x 750. INTER_AREA averages the source pixels, which avoids moiré.
    cv::resize(pixels_, shrunk,
               cv::Size(int(std::ceil(pixels_.cols * scale)), int(std::ceil(pixels_.rows * scale))),
               0, 0, cv::INTER_AREA);
    return Image(shrunk, orientation_, scale_);
}

std::optional<std::vector<std::uint8_t>> Image::jpegData(double quality) const
{
    if (isNull())
        return std::nullopt;
    // NaN would pass through clamp and make lround's result unspecified, so any non-finite quality
    // counts as the highest.
    const double clamped = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
    const int level = static_cast<int>(std::lround(clamped * 100.0));
    std::string error;
    std::vector<std::uint8_t> bytes = imagecodec::encodeJpeg(uprightPixels(), level, error);
    if (bytes.empty()) {
        qWarning().noquote() << "cannot encode JPEG:" << QString::fromStdString(error);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> Image::pngData() const
{
    if (isNull())
        return std::nullopt;
    std::string error;
    std::vector<std::uint8_t> bytes = imagecodec::encodePng(uprightPixels(), error);
    if (bytes.empty()) {
        qWarning().noquote() << "cannot encode PNG:" << QString::fromStdString(error);
        return std::nullopt;
    }
    return bytes;
}

namespace {

// Decodes JPEG or PNG bytes at 1/`reduction` (JPEG only), turned upright; null on failure,
// which callers report as they see fit (a file that is not a picture is no fault of ours).
Image decodeUpright(const std::vector<std::uint8_t> &bytes, int reduction)
{
    int orientation = 1;
    std::string error;
    const cv::Mat stored = imagecodec::decode(bytes, reduction, orientation, error);
    if (stored.empty())
        return {};
    // The inner Image only pairs the pixels with their orientation; the outer one holds the turned
    // pixels as Up, so the turn is not applied twice.
    return Image(Image(stored, Image::Orientation(orientation)).uprightPixels());
}

} // namespace

Image Image::fromData(const std::vector<std::uint8_t> &bytes)
{
    if (bytes.empty())
        return {};
    return decodeUpright(bytes, 1);
}

Image Image::fromFile(const std::string &path)
{
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    if (!files::readAll(path, bytes, ec))
        return {};
    return fromData(bytes);
}

Image Image::fromDataReduced(const std::vector<std::uint8_t> &bytes, cv::Size atLeast, Fill fill)
{
    if (bytes.empty())
        return {};
    // Only the header is read here, so the reduction is known before any pixel is decoded.
    if (const std::optional<cv::Size> stored = imagecodec::jpegStoredSize(bytes)) {
        const int need = neededShortSide(*stored, atLeast, fill);
        const int shortSide = std::min(stored->width, stored->height);
        // Strongest reduction first, with sizes rounded up as libjpeg does. For a short side of
        // 3000 and 400 needed, 1/8 gives 375, too small, and 1/4 gives 750, which is taken without
        // further shrinking.
        for (const int factor : {8, 4, 2}) {
            if ((shortSide + factor - 1) / factor >= need)
                return decodeUpright(bytes, factor);
        }
        return decodeUpright(bytes, 1);
    }
    // Also reached by a JPEG whose header yields no size.
    const Image decoded = decodeUpright(bytes, 1);
    return decoded.isNull() ? decoded : decoded.reduced(atLeast, fill);
}
