#include "mediaio/image_codec.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "mediaio/photo_facts.h"
#include "mediaio/png_error_trap.h"

// libjpeg and libpng report fatal errors by longjmp. Each function that calls them sets its jump
// point before any call and creates nothing with a destructor between the jump point and the
// calls, so a jump skips no cleanup; what it must free it frees after landing.

namespace imagecodec {

namespace {

// --- limits ---

bool exceedsLimit(cv::Size size)
{
    return std::int64_t(size.width) * std::int64_t(size.height) > kMostPixels;
}

std::string tooLarge(cv::Size size)
{
    return "picture too large (" + std::to_string(size.width) + "\u00d7" +
           std::to_string(size.height) + ")";
}

// Gives `pixels` the size and type; false when the memory cannot be had.
bool allocate(cv::Mat &pixels, int rows, int cols, int type)
{
    try {
        pixels.create(rows, cols, type);
        return true;
    } catch (const std::bad_alloc &) {
    } catch (const cv::Exception &) {
    }
    pixels.release();
    return false;
}

// The Orientation tag (1 to 8) of an Exif block's first image directory; 1 when it has none or
// it cannot be read.
int exifOrientation(const std::uint8_t *tiff, std::size_t tiffSize)
{
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    const auto read16 = [&](std::size_t offset) -> unsigned {
        return little ? unsigned(tiff[offset]) | unsigned(tiff[offset + 1]) << 8
                      : unsigned(tiff[offset]) << 8 | unsigned(tiff[offset + 1]);
    };
    const auto read32 = [&](std::size_t offset) -> std::size_t {
        return little ? std::size_t(read16(offset)) | std::size_t(read16(offset + 2)) << 16
                      : std::size_t(read16(offset)) << 16 | std::size_t(read16(offset + 2));
    };
    const std::size_t ifd = read32(4);
    if (ifd + 2 > tiffSize)
        return 1;
    const unsigned entries = read16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + std::size_t(i) * 12;
        if (entry + 12 > tiffSize)
            return 1;
        if (read16(entry) == 0x0112 && read16(entry + 2) == 3) { // Orientation, SHORT
            const unsigned value = read16(entry + 8);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

// --- JPEG ---

struct JpegError {
    jpeg_error_mgr manager; // first: libjpeg's callbacks get a pointer to it
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void jpegFail(j_common_ptr info)
{
    auto *error = reinterpret_cast<JpegError *>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings (corrupt data that decoding gets past) are not printed: the caller gets the picture.
void jpegQuiet(j_common_ptr) {}

JpegError &installJpegErrors(jpeg_common_struct &info, JpegError &error)
{
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.output_message = jpegQuiet;
    return error;
}

// Runs the compressor over `rows` into a malloc'd buffer, with `exif` (when not empty) as its
// APP1 Exif segment; false with `message` on failure.
bool compressJpeg(const cv::Mat &rows, int quality, const std::vector<std::uint8_t> &exif,
                  unsigned char **buffer, unsigned long *size, std::string &message)
{
    jpeg_compress_struct info{};
    JpegError error;
    installJpegErrors(*reinterpret_cast<jpeg_common_struct *>(&info), error);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        message = error.message;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = JDIMENSION(rows.cols);
    info.image_height = JDIMENSION(rows.rows);
    info.input_components = rows.channels();
    // B-G-R-A rows go in as they are: the encoder skips the fourth byte.
    info.in_color_space = rows.channels() == 1   ? JCS_GRAYSCALE
                          : rows.channels() == 3 ? JCS_EXT_BGR
                                                 : JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE); // tables limited to baseline values
    jpeg_start_compress(&info, TRUE);
    if (!exif.empty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows.ptr(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Adobe CMYK (stored inverted) to B-G-R, as print files carry it.
void cmykToBgr(const cv::Mat &cmyk, cv::Mat &bgr)
{
    bgr.create(cmyk.size(), CV_8UC3);
    for (int y = 0; y < cmyk.rows; ++y) {
        const uchar *in = cmyk.ptr(y);
        uchar *out = bgr.ptr(y);
        for (int x = 0; x < cmyk.cols; ++x, in += 4, out += 3) {
            const int k = in[3];
            out[0] = uchar(in[2] * k / 255);
            out[1] = uchar(in[1] * k / 255);
            out[2] = uchar(in[0] * k / 255);
        }
    }
}

// The EXIF orientation of the first APP1 Exif segment among the markers libjpeg saved; 1 when
// there is none.
int savedExifOrientation(const jpeg_decompress_struct &info);

// The payload of the first APP1 Exif segment libjpeg saved, after "Exif\0\0"; none when there
// is none.
std::optional<std::pair<const std::uint8_t *, std::size_t>>
savedExifBlock(const jpeg_decompress_struct &info)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 14 &&
            std::memcmp(marker->data, "Exif\0\0", 6) == 0)
            return std::pair(marker->data + 6, std::size_t(marker->data_length - 6));
    }
    return std::nullopt;
}

int savedExifOrientation(const jpeg_decompress_struct &info)
{
    const auto block = savedExifBlock(info);
    return block ? exifOrientation(block->first, block->second) : 1;
}

// Reads a JPEG's header as libjpeg does (skipping the bytes it skips) up to the image data:
// the stored size, the EXIF orientation and, with `exif`, the EXIF block. False with `message`
// when libjpeg cannot.
bool readJpegHeader(const std::uint8_t *bytes, std::size_t size, cv::Size &stored, int &orientation,
                    std::string &message, std::vector<std::uint8_t> *exif = nullptr)
{
    jpeg_decompress_struct info{};
    JpegError error;
    installJpegErrors(*reinterpret_cast<jpeg_common_struct *>(&info), error);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        message = error.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    stored = cv::Size(int(info.image_width), int(info.image_height));
    orientation = savedExifOrientation(info);
    if (exif) {
        if (const auto block = savedExifBlock(info))
            exif->assign(block->first, block->first + block->second);
    }
    jpeg_destroy_decompress(&info);
    return true;
}

// Decompresses a JPEG into `pixels` (B-G-R, or B-G-R-A with `alpha`; C-M-Y-K for such files),
// reusing their buffer where it has the size, and sets its stored size and EXIF orientation;
// false with `message`. A picture over kMostPixels is refused after the header, before anything
// of its size is allocated; a failed allocation (ours or libjpeg's) says the picture is too
// large.
bool decompressJpeg(const std::uint8_t *bytes, std::size_t size, int reduction, bool alpha,
                    cv::Mat &pixels, bool &cmyk, cv::Size &stored, int &orientation,
                    std::string &message)
{
    jpeg_decompress_struct info{};
    JpegError error;
    installJpegErrors(*reinterpret_cast<jpeg_common_struct *>(&info), error);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        message = error.manager.msg_code == JERR_OUT_OF_MEMORY ? tooLarge(stored) : error.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    stored = cv::Size(int(info.image_width), int(info.image_height));
    if (exceedsLimit(stored)) {
        jpeg_destroy_decompress(&info);
        message = tooLarge(stored);
        return false;
    }
    orientation = savedExifOrientation(info);
    cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : alpha ? JCS_EXT_BGRA : JCS_EXT_BGR;
    info.scale_num = 1;
    info.scale_denom = unsigned(reduction);
    jpeg_start_decompress(&info);
    if (!allocate(pixels, int(info.output_height), int(info.output_width),
                  cmyk || alpha ? CV_8UC4 : CV_8UC3)) {
        jpeg_destroy_decompress(&info);
        message = tooLarge(stored);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.ptr(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// --- PNG ---

struct PngReadCursor {
    const std::vector<std::uint8_t> *bytes;
    std::size_t at;
};

void pngRead(png_structp png, png_bytep out, png_size_t length)
{
    auto *cursor = static_cast<PngReadCursor *>(png_get_io_ptr(png));
    if (cursor->bytes->size() - cursor->at < length)
        png_error(png, "the file ends early");
    std::memcpy(out, cursor->bytes->data() + cursor->at, length);
    cursor->at += length;
}

void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<std::vector<std::uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

// Reads a PNG into B-G-R pixels; false with `message`. A picture over kMostPixels is refused
// after the header, before its rows are allocated.
bool readPng(const std::vector<std::uint8_t> &bytes, cv::Mat &pixels, std::string &message)
{
    PngErrorTrap error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngFail, pngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        message = "out of memory";
        return false;
    }
    PngReadCursor cursor{&bytes, 0};
    if (setjmp(error.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        message = error.message;
        return false;
    }
    png_set_read_fn(png, &cursor, pngRead);
    png_read_info(png, info);
    // Everything becomes 8-bit B, G, R: palettes and small greys expanded, 16 bits cut to 8,
    // transparency dropped, grey spread over the three channels.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const cv::Size size(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
    if (png_get_channels(png, info) != 3 || png_get_bit_depth(png, info) != 8)
        png_error(png, "unsupported pixel layout");
    if (exceedsLimit(size) || !allocate(pixels, size.height, size.width, CV_8UC3)) {
        png_destroy_read_struct(&png, &info, nullptr);
        message = tooLarge(size);
        return false;
    }
    const int height = size.height;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y)
            png_read_row(png, pixels.ptr(y), nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Rows [begin, end) of `pixels` as PNG stores them before compression: each row its filter
// byte (Sub) and then every byte less the same byte of the pixel to its left, the colour
// channels in R, G, B(, A) order.
void filterRows(const cv::Mat &pixels, int begin, int end, std::vector<std::uint8_t> &out)
{
    const int channels = pixels.channels();
    const std::size_t rowBytes = std::size_t(pixels.cols) * std::size_t(channels);
    out.resize(std::size_t(end - begin) * (rowBytes + 1));
    std::uint8_t *to = out.data();
    // PNG's channel order for each of ours (B-G-R(-A) is stored R-G-B(-A)).
    const int order[4] = {channels == 1 ? 0 : 2, 1, 0, 3};
    for (int y = begin; y < end; ++y) {
        const std::uint8_t *row = pixels.ptr(y);
        *to++ = PNG_FILTER_VALUE_SUB;
        for (int c = 0; c < channels; ++c)
            to[c] = row[order[c]];
        for (std::size_t i = std::size_t(channels); i < rowBytes; ++i) {
            const std::size_t pixel = i - i % std::size_t(channels);
            const std::uint8_t here = row[pixel + std::size_t(order[i % std::size_t(channels)])];
            const std::uint8_t left =
                row[pixel - std::size_t(channels) + std::size_t(order[i % std::size_t(channels)])];
            to[i] = std::uint8_t(here - left);
        }
        to += rowBytes;
    }
}

// `data` as raw deflate data at zlib's quickest level on run lengths. A part that is not `last`
// ends with a full flush: on a byte boundary and referring to nothing before it, so that the
// next part, compressed on its own, may follow it in one stream. False when zlib fails.
bool deflatePart(const std::vector<std::uint8_t> &data, bool last, std::vector<std::uint8_t> &out)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK)
        return false;
    out.resize(deflateBound(&stream, uLong(data.size())) + 16);
    stream.next_in = const_cast<Bytef *>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    const bool done = last ? result == Z_STREAM_END : (result == Z_OK && stream.avail_in == 0);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return done;
}

// The zlib stream of `pixels`' filtered rows, compressed in parts at once on several threads
// for large pictures (zlib is the slow part of writing a PNG). False when zlib fails.
bool compressRows(const cv::Mat &pixels, std::vector<std::uint8_t> &stream)
{
    // Parts of at least about a megabyte, one per core up to four.
    const std::size_t bytes = pixels.total() * pixels.elemSize();
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int parts = std::clamp(int(bytes / (1 << 20)), 1, std::min(4, cores));
    const auto count = static_cast<std::size_t>(parts);
    std::vector<std::vector<std::uint8_t>> filtered(count), packed(count);
    std::vector<char> ok(count, 0);
    const auto work = [&](int part) {
        const int begin = pixels.rows * part / parts, end = pixels.rows * (part + 1) / parts;
        filterRows(pixels, begin, end, filtered[std::size_t(part)]);
        ok[std::size_t(part)] = deflatePart(filtered[std::size_t(part)], part == parts - 1,
                                            packed[std::size_t(part)]);
    };
    std::vector<std::thread> helpers;
    for (int part = 1; part < parts; ++part)
        helpers.emplace_back(work, part);
    work(0);
    for (std::thread &helper : helpers)
        helper.join();
    if (std::find(ok.begin(), ok.end(), 0) != ok.end())
        return false;

    // zlib header (deflate, 32 K window, quickest level), the parts, the Adler-32 of it all.
    stream = {0x78, 0x01};
    uLong check = adler32(0, nullptr, 0);
    for (int part = 0; part < parts; ++part) {
        const std::vector<std::uint8_t> &data = filtered[std::size_t(part)];
        check = adler32_combine(check, adler32(adler32(0, nullptr, 0), data.data(), uInt(data.size())),
                                z_off_t(data.size()));
        stream.insert(stream.end(), packed[std::size_t(part)].begin(),
                      packed[std::size_t(part)].end());
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(std::uint8_t(check >> shift));
    return true;
}

// Writes `pixels` (grey, B-G-R or B-G-R-A) as a PNG into `out`; false with `message`.
bool writePng(const cv::Mat &pixels, std::vector<std::uint8_t> &out, std::string &message)
{
    std::vector<std::uint8_t> compressed;
    if (!compressRows(pixels, compressed)) {
        message = "cannot compress the picture";
        return false;
    }
    PngErrorTrap error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngFail, pngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        message = "out of memory";
        return false;
    }
    if (setjmp(error.jump)) {
        png_destroy_write_struct(&png, &info);
        message = error.message;
        return false;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    const int channels = pixels.channels();
    const int colour = channels == 1   ? PNG_COLOR_TYPE_GRAY
                       : channels == 3 ? PNG_COLOR_TYPE_RGB
                                       : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, png_uint_32(pixels.cols), png_uint_32(pixels.rows), 8, colour,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The image data as compressed above, then the end; libpng frames each chunk.
    static constexpr png_byte kData[5] = "IDAT", kEnd[5] = "IEND";
    png_write_chunk(png, kData, compressed.data(), compressed.size());
    png_write_chunk(png, kEnd, nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool isPng(const std::vector<std::uint8_t> &bytes)
{
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool usable(const cv::Mat &pixels, std::string &error)
{
    if (pixels.empty() || pixels.depth() != CV_8U ||
        (pixels.channels() != 1 && pixels.channels() != 3 && pixels.channels() != 4)) {
        error = "no 8-bit grey, B-G-R or B-G-R-A picture to encode";
        return false;
    }
    return true;
}

} // namespace

namespace {

std::vector<std::uint8_t> encodeJpegWith(const cv::Mat &pixels, int quality,
                                         const std::vector<std::uint8_t> &exif, std::string &error)
{
    if (!usable(pixels, error))
        return {};
    if (pixels.cols > kJpegMostSide || pixels.rows > kJpegMostSide) {
        error = "the picture is too large for JPEG";
        return {};
    }
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> jpeg;
    if (compressJpeg(pixels, std::clamp(quality, 0, 100), exif, &buffer, &size, error))
        jpeg.assign(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

} // namespace

std::vector<std::uint8_t> encodeJpeg(const cv::Mat &pixels, int quality, std::string &error)
{
    return encodeJpegWith(pixels, quality, {}, error);
}

std::vector<std::uint8_t> encodeJpeg(const cv::Mat &pixels, int quality, const PhotoFacts &facts,
                                     std::string &error)
{
    const std::vector<std::uint8_t> block = facts.exifBlock(error);
    if (block.empty())
        return {};
    // The segment: the identifier, then the block; it must fit one segment's length.
    std::vector<std::uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
    exif.insert(exif.end(), block.begin(), block.end());
    if (exif.size() > 65533) {
        error = "the picture's facts do not fit a JPEG segment";
        return {};
    }
    return encodeJpegWith(pixels, quality, exif, error);
}

std::vector<std::uint8_t> encodePng(const cv::Mat &pixels, std::string &error)
{
    if (!usable(pixels, error))
        return {};
    std::vector<std::uint8_t> png;
    png.reserve(pixels.total() * pixels.elemSize() / 2);
    if (!writePng(pixels, png, error))
        return {};
    return png;
}

bool isJpeg(const std::vector<std::uint8_t> &bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

cv::Mat decode(const std::vector<std::uint8_t> &bytes, int reduction, int &orientation,
               std::string &error)
{
    orientation = 1;
    cv::Mat pixels;
    cv::Size stored;
    // What decoding allocates beyond the pixels (a C-M-Y-K conversion) fails as they would.
    try {
        if (isJpeg(bytes)) {
            if (reduction != 1 && reduction != 2 && reduction != 4 && reduction != 8)
                reduction = 1;
            bool cmyk = false;
            if (!decompressJpeg(bytes.data(), bytes.size(), reduction, false, pixels, cmyk, stored,
                                orientation, error)) {
                orientation = 1;
                return {};
            }
            if (cmyk) {
                cv::Mat bgr;
                cmykToBgr(pixels, bgr);
                pixels = bgr;
            }
            return pixels;
        }
        if (isPng(bytes)) {
            if (!readPng(bytes, pixels, error))
                return {};
            return pixels;
        }
    } catch (const std::bad_alloc &) {
        error = tooLarge(stored);
        return {};
    } catch (const cv::Exception &) {
        error = tooLarge(stored);
        return {};
    }
    error = "not a JPEG or PNG picture";
    return {};
}

bool decodeJpegBgra(const std::uint8_t *bytes, std::size_t size, cv::Mat &bgra, std::string &error)
{
    if (size < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) {
        error = "not a JPEG picture";
        return false;
    }
    bool cmyk = false;
    cv::Size stored;
    int orientation = 1;
    if (!decompressJpeg(bytes, size, 1, true, bgra, cmyk, stored, orientation, error))
        return false;
    if (cmyk) {
        try {
            cv::Mat bgr;
            cmykToBgr(bgra, bgr);
            cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
        } catch (const std::exception &) {
            error = tooLarge(stored);
            return false;
        }
    }
    return true;
}

std::optional<cv::Size> jpegStoredSize(const std::vector<std::uint8_t> &bytes)
{
    cv::Size stored;
    int orientation = 1;
    std::string error;
    if (!isJpeg(bytes) || !readJpegHeader(bytes.data(), bytes.size(), stored, orientation, error) ||
        stored.empty())
        return std::nullopt;
    return stored;
}

std::vector<std::uint8_t> jpegExifBlock(const std::vector<std::uint8_t> &bytes)
{
    cv::Size stored;
    int orientation = 1;
    std::string error;
    std::vector<std::uint8_t> exif;
    if (isJpeg(bytes))
        readJpegHeader(bytes.data(), bytes.size(), stored, orientation, error, &exif);
    return exif;
}

int jpegExifOrientation(const std::vector<std::uint8_t> &bytes)
{
    cv::Size stored;
    int orientation = 1;
    std::string error;
    if (!isJpeg(bytes) || !readJpegHeader(bytes.data(), bytes.size(), stored, orientation, error))
        return 1;
    return orientation;
}

} // namespace imagecodec
