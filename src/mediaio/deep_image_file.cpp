/*
 * Writes a B, G, R picture as a 16-bit PNG or TIFF. write() checks the pixels, widens 8-bit ones
 * and picks a writer; both writers send the picture row by row through toRgbRow(). They report
 * failure as false with a message, to which write() adds the path before it removes the file.
 * libpng signals errors by jumping back to a setjmp point, libtiff through a handler that stores
 * the text.
 */
#include "mediaio/deep_image_file.h"

#include <cerrno>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include <opencv2/core.hpp>

#include <png.h>
#include <tiffio.h>

#include "mediaio/png_error_trap.h"

namespace deepimage {

namespace {

// One row of B, G, R levels as R, G, B, reusing `rgb`.
void toRgbRow(const cv::Mat &pixels, int y, std::vector<std::uint16_t> &rgb)
{
    // Reads 16-bit levels, so the picture must be CV_16UC3 by now. Asking for each row by number
    // also copes with pictures whose rows are not adjacent in memory.
    const std::uint16_t *in = pixels.ptr<std::uint16_t>(y);
    // Does nothing when the size already fits, which writePng() relies on.
    rgb.resize(std::size_t(pixels.cols) * 3);
    for (int x = 0; x < pixels.cols; ++x) {
        rgb[3 * x] = in[3 * x + 2];
        rgb[3 * x + 1] = in[3 * x + 1];
        rgb[3 * x + 2] = in[3 * x];
    }
}

bool writePng(std::FILE *file, const cv::Mat &pixels, std::string &message)
{
    PngErrorTrap error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngFail, pngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is also null when png could not be created, so one test covers both.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        message = "out of memory";
        return false;
    }
    // Sized before setjmp and never reallocated after it, so that a jump finds it as it was.
    std::vector<std::uint16_t> rgb(std::size_t(pixels.cols) * 3);
    // Returns 0 when first called; a libpng error further down jumps back here with another value.
    // The calls that write must therefore come after it.
    if (setjmp(error.jump)) {
        png_destroy_write_struct(&png, &info);
        message = error.message;
        return false;
    }
    png_init_io(png, file);
    // Pictures for processing: fast compression is enough, most of their size is noise bits.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(pixels.cols), png_uint_32(pixels.rows), 16,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_swap(png); // PNG stores 16-bit samples big-endian; ours are the machine's
    for (int y = 0; y < pixels.rows; ++y) {
        toRgbRow(pixels, y, rgb);
        png_write_row(png, reinterpret_cast<png_const_bytep>(rgb.data()));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Keeps the first error and ignores later ones, which may only follow from it. Text beyond 255
// characters is cut off.
int tiffError(TIFF *, void *userData, const char *module, const char *format, va_list args)
{
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    auto *message = static_cast<std::string *>(userData);
    if (message->empty())
        *message = module ? std::string(module) + ": " + text : std::string(text);
    return 1; // handled: nothing goes to stderr
}

// Returning 1 marks the warning as handled, which keeps it off stderr.
int tiffWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

bool writeTiff(const std::string &path, const cv::Mat &pixels, std::string &message)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    // libtiff keeps the address of `message` while the file is open, so the string must outlive
    // the TIFF handle.
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, nullptr);
    TIFF *tiff = TIFFOpenExt(path.c_str(), "w", options);
    // The open file has its own copy of the settings, so the options can go at once.
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        if (message.empty())
            message = std::strerror(errno);
        return false;
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(pixels.cols));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(pixels.rows));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // The three levels of a pixel lie side by side, as toRgbRow() arranges them.
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // Stores differences between neighbouring pixels, which deflate packs better. This tag and the
    // quality belong to the compression scheme and can only be set after it.
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
    // libtiff works the strip height out from the row size, so the width, depth and channel count
    // have to be set before.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    std::vector<std::uint16_t> rgb;
    bool written = true;
    for (int y = 0; y < pixels.rows && written; ++y) {
        toRgbRow(pixels, y, rgb);
        written = TIFFWriteScanline(tiff, rgb.data(), std::uint32_t(y), 0) == 1;
    }
    // Closing writes the directory: a file is only whole after it.
    written = TIFFFlush(tiff) == 1 && written;
    // Runs after a failed row too, since it also frees the handle.
    TIFFClose(tiff);
    if (!written && message.empty())
        message = "the file could not be written";
    return written;
}

} // namespace

bool write(const std::string &path, const cv::Mat &pixels, Format format, std::string &error)
{
    if (pixels.empty() || (pixels.type() != CV_16UC3 && pixels.type() != CV_8UC3)) {
        error = "cannot write " + path + ": no 8- or 16-bit B, G, R picture";
        return false;
    }
    // Shares the caller's pixels without copying. For 8-bit input convertTo() allocates a new
    // picture, so the caller's stays unchanged.
    cv::Mat deep = pixels;
    // 257 is 65535 / 255, so the full range is used: 0 stays 0, 128 becomes 32896.
    if (pixels.depth() == CV_8U)
        pixels.convertTo(deep, CV_16U, 257.0);
    std::string message;
    bool written = false;
    if (format == Format::tiff) {
        written = writeTiff(path, deep, message);
    } else {
        std::FILE *file = std::fopen(path.c_str(), "wb");
        if (!file) {
            message = std::strerror(errno);
        } else {
            written = writePng(file, deep, message);
            // Closing writes out buffered data, so a full disk may only show here. An earlier
            // failure keeps its own message.
            if (std::fclose(file) != 0 && written) {
                written = false;
                message = std::strerror(errno);
            }
        }
    }
    if (!written) {
        std::remove(path.c_str());
        error = "cannot write " + path + ": " + message;
    }
    return written;
}

} // namespace deepimage
