#include "platform/image.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>

#include <QDebug>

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

std::optional<std::vector<std::uint8_t>> Image::jpegData(double quality) const
{
    if (isNull())
        return std::nullopt;
    const double clamped = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
    const int level = static_cast<int>(std::lround(clamped * 100.0));
    std::vector<std::uint8_t> bytes;
    try {
        if (!cv::imencode(".jpeg", uprightPixels(), bytes, {cv::IMWRITE_JPEG_QUALITY, level}))
            return std::nullopt;
    } catch (const cv::Exception &e) {
        qWarning().noquote() << "cannot encode JPEG:" << e.what();
        return std::nullopt;
    }
    return bytes;
}

Image Image::fromData(const std::vector<std::uint8_t> &bytes)
{
    if (bytes.empty())
        return {};
    try {
        cv::Mat decoded = cv::imdecode(bytes, cv::IMREAD_COLOR);
        return decoded.empty() ? Image() : Image(decoded);
    } catch (const cv::Exception &e) {
        qWarning().noquote() << "cannot decode image:" << e.what();
        return {};
    }
}

Image Image::fromFile(const std::string &path)
{
    try {
        cv::Mat decoded = cv::imread(path, cv::IMREAD_COLOR);
        return decoded.empty() ? Image() : Image(decoded);
    } catch (const cv::Exception &e) {
        qWarning().noquote() << "cannot open file" << QString::fromStdString(path) << ":"
                             << e.what();
        return {};
    }
}
