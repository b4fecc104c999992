#include "mediaio/image_file.h"

#include <system_error>

#include <QDebug>
#include <QString>

#include "mediaio/image_codec.h"
#include "platform/files.h"

std::optional<std::vector<std::uint8_t>> jpegData(const Image &image, double quality)
{
    if (image.isNull())
        return std::nullopt;
    const double clamped = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
    const int level = static_cast<int>(std::lround(clamped * 100.0));
    std::string error;
    std::vector<std::uint8_t> bytes = imagecodec::encodeJpeg(image.uprightPixels(), level, error);
    if (bytes.empty()) {
        qWarning().noquote() << "cannot encode JPEG:" << QString::fromStdString(error);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> pngData(const Image &image)
{
    if (image.isNull())
        return std::nullopt;
    std::string error;
    std::vector<std::uint8_t> bytes = imagecodec::encodePng(image.uprightPixels(), error);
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
    return Image(Image(stored, Image::Orientation(orientation)).uprightPixels());
}

} // namespace

Image imageFromData(const std::vector<std::uint8_t> &bytes)
{
    if (bytes.empty())
        return {};
    return decodeUpright(bytes, 1);
}

Image imageFromFile(const std::string &path)
{
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    if (!files::readAll(path, bytes, ec))
        return {};
    return imageFromData(bytes);
}

Image imageFromDataReduced(const std::vector<std::uint8_t> &bytes, cv::Size atLeast,
                           Image::Fill fill)
{
    if (bytes.empty())
        return {};
    if (const std::optional<cv::Size> stored = imagecodec::jpegStoredSize(bytes)) {
        const int need = Image::shortSideToFill(*stored, atLeast, fill);
        const int shortSide = std::min(stored->width, stored->height);
        for (const int factor : {8, 4, 2}) {
            if ((shortSide + factor - 1) / factor >= need)
                return decodeUpright(bytes, factor);
        }
        return decodeUpright(bytes, 1);
    }
    const Image decoded = decodeUpright(bytes, 1);
    return decoded.isNull() ? decoded : decoded.reduced(atLeast, fill);
}
