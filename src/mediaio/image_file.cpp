/*
 * Converts pictures to JPEG or PNG bytes and back, with the codec doing the format work. Encoding
 * turns the pixels upright first, logs a warning on failure and returns nothing. The decoding
 * functions meet in decodeUpright, which applies the EXIF orientation, so callers get upright
 * pictures; on failure they return a null image and hand the reason to the caller without logging
 * it.
 */
#include "mediaio/image_file.h"

#include <system_error>

#include <QDebug>
#include <QString>

#include "mediaio/image_codec.h"
#include "platform/files.h"

std::optional<std::vector<std::uint8_t>> jpegData(const Image &image, double quality)
{
    return jpegData(image, quality, PhotoFacts::takenNow());
}

std::optional<std::vector<std::uint8_t>> jpegData(const Image &image, double quality,
                                                  const PhotoFacts &facts)
{
    if (image.isNull())
        return std::nullopt;
    // A NaN or infinite quality counts as 1.0, since clamp would let NaN through to the rounding.
    const double clamped = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
    // Rounded, not cut: 0.29 * 100 is 28.999… in floating point, which a plain cast would make 28.
    const int level = static_cast<int>(std::lround(clamped * 100.0));
    std::string error;
    std::vector<std::uint8_t> bytes;
    try {
        // The EXIF block written here states Orientation 1, so the pixels must already be turned.
        // If this throws, `bytes` stays empty and the check below reports both kinds of failure.
        bytes = imagecodec::encodeJpeg(image.uprightPixels(), level, facts, error);
    } catch (const std::exception &e) { // turning a large picture upright needs memory too
        error = e.what();
    }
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

void setError(std::string *error, const std::string &reason)
{
    if (error)
        *error = reason;
}

// Decodes JPEG or PNG bytes at 1/`reduction` (JPEG only), turned upright and, with `atLeast`,
// reduced to it; null on failure, which callers report as they see fit (a file that is not a
// picture is no fault of ours). Turning and reducing allocate too: a failure there is the
// picture's size, as in decoding.
Image decodeUpright(const std::vector<std::uint8_t> &bytes, int reduction, std::string *error,
                    cv::Size atLeast = {}, Image::Fill fill = Image::Fill::cover)
{
    int orientation = 1;
    std::string why;
    const cv::Mat stored = imagecodec::decode(bytes, reduction, orientation, why);
    if (stored.empty()) {
        setError(error, why);
        return {};
    }
    try {
        Image upright(Image(stored, Image::Orientation(orientation)).uprightPixels());
        return atLeast.empty() ? upright : upright.reduced(atLeast, fill);
    } catch (const std::exception &) {
        // The full size is worked back from the reduced one and can come out slightly high: 4001
        // wide at 1/8 decodes to 501, reported as 4008.
        setError(error, "picture too large (" + std::to_string(stored.cols * reduction) + "\u00d7" +
                            std::to_string(stored.rows * reduction) + ")");
        return {};
    }
}

} // namespace

Image imageFromData(const std::vector<std::uint8_t> &bytes, std::string *error)
{
    if (bytes.empty()) {
        setError(error, "the file is empty");
        return {};
    }
    return decodeUpright(bytes, 1, error);
}

Image imageFromFile(const std::string &path, std::string *error)
{
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    if (!files::readAll(path, bytes, ec)) {
        setError(error, ec.message());
        return {};
    }
    return imageFromData(bytes, error);
}

Image imageFromDataReduced(const std::vector<std::uint8_t> &bytes, cv::Size atLeast,
                           Image::Fill fill, std::string *error)
{
    if (bytes.empty()) {
        setError(error, "the file is empty");
        return {};
    }
    // Only a JPEG with a readable header gives a size here; other bytes are decoded in full and
    // reduced afterwards.
    if (const std::optional<cv::Size> stored = imagecodec::jpegStoredSize(bytes)) {
        const int need = Image::shortSideToFill(*stored, atLeast, fill);
        const int shortSide = std::min(stored->width, stored->height);
        for (const int factor : {8, 4, 2}) {
            // Rounds up as libjpeg does for scaled sizes. The strongest reduction that still
            // covers `need` wins: short side 3000 with need 700 gives 375 at 8, too small, then
            // 750 at 4, taken. The result stays at 750, as no second reduction follows.
            if ((shortSide + factor - 1) / factor >= need)
                return decodeUpright(bytes, factor, error);
        }
        return decodeUpright(bytes, 1, error);
    }
    return decodeUpright(bytes, 1, error, atLeast, fill);
}
