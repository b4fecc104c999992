/*
 * Compares the project's JPEG and PNG decoding and PNG encoding with OpenCV's, pixel for pixel,
 * and checks how both formats fail. Test pictures are generated, encoded by OpenCV and, where a
 * case needs it, edited as raw bytes: an Exif segment is inserted, the data is cut short, or the
 * header is made to claim another size. The same bytes then go to the codec functions or to the
 * Image functions, and to OpenCV where pixels are compared. Cases that must run out of memory are
 * decoded in a forked child, so that neither the memory limit nor a crash reaches the test
 * process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "mediaio/image_codec.h"
#include "mediaio/image_file.h"
#include "platform/image.h"
#include "support/sample_media.h"

// OpenCV's image module serves as the independent decoder: ours must give the same pixels.

namespace {

// A picture with detail in every channel, so that a channel swap or an off-by-one row shows.
cv::Mat detailed(cv::Size size, int type)
{
    // The generator starts from the same seed in each call, so equal sizes and types give equal
    // pictures and a failure can be repeated. The upper bound of a uniform fill is exclusive:
    // 65536 and 256 let the highest level occur.
    cv::Mat pixels(size, type);
    cv::RNG rng(11);
    rng.fill(pixels, cv::RNG::UNIFORM, 0, type == CV_16UC3 ? 65536 : 256);
    cv::GaussianBlur(pixels, pixels, cv::Size(5, 5), 1.5); // JPEG-friendly, still varied
    return pixels;
}

// JPEG loses detail, so tests compare against OpenCV's decoding of these bytes and not against the
// picture passed in here. The check is an EXPECT because gtest's ASSERT macros return without a
// value and cannot be used in a function that returns one.
std::vector<std::uint8_t> encodedByOpenCv(const std::string &extension, const cv::Mat &pixels)
{
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(cv::imencode(extension, pixels, bytes));
    return bytes;
}

// Size and type are tested first because cv::norm() throws when they differ. A largest difference
// of 0 means that every channel of every pixel is equal.
bool samePixels(const cv::Mat &a, const cv::Mat &b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Where withExifOrientation() puts the Exif segment: after the start and the JFIF segment.
std::size_t exifAt(const std::vector<std::uint8_t> &jpeg)
{
    // Two bytes of start marker, two of segment marker, then the segment's big-endian length,
    // which counts its own two bytes. A JFIF segment of length 16 gives 2 + 2 + 16 = 20. The JPEG
    // must therefore begin with such a segment, as OpenCV's files do.
    return 2 + 2 + (std::size_t(jpeg[4]) << 8 | jpeg[5]);
}

// The bytes of a JPEG with an APP1 Exif segment holding only the orientation, in either byte
// order, after the JFIF segment.
std::vector<std::uint8_t> withExifOrientation(std::vector<std::uint8_t> jpeg, int orientation,
                                              bool littleEndian)
{
    const std::uint8_t o = std::uint8_t(orientation);
    // Counted from the segment's first byte: marker at 0, length at 2, "Exif" and two zeros at 4,
    // byte order mark at 10, offset of the first directory at 14, its entry count at 18, and its
    // one entry at 20 with the value at 28. The length is 34 for 36 bytes because the marker is
    // not counted. Marker and length stay big-endian in both variants; only the part from the byte
    // order mark on changes. The tests below that damage the segment rely on these positions.
    std::vector<std::uint8_t> segment =
        littleEndian
            ? std::vector<std::uint8_t>{0xFF, 0xE1, 0,    34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I',
                                        0x2A, 0,    8,    0,  0,   0,   1,   0,   0x12, 0x01,
                                        3,    0,    1,    0,  0,   0,   o,   0,   0, 0, 0, 0, 0, 0}
            : std::vector<std::uint8_t>{0xFF, 0xE1, 0, 34, 'E',  'x', 'i', 'f', 0, 0, 'M', 'M',
                                        0,    0x2A, 0, 0,  0,    8,   0,   1,   0x01, 0x12,
                                        0,    3,    0, 0,  0,    1,   0,   o,   0, 0, 0, 0, 0, 0};
    jpeg.insert(jpeg.begin() + long(exifAt(jpeg)), segment.begin(), segment.end());
    return jpeg;
}

} // namespace

TEST(ImageCodec, DecodesJpegLikeOpenCvAtEveryScaleAndOrientation)
{
    const std::vector<std::uint8_t> plain =
        encodedByOpenCv(".jpeg", detailed({123, 77}, CV_8UC3)); // sizes no scale divides
    const std::vector<std::uint8_t> grey = encodedByOpenCv(".jpeg", detailed({64, 48}, CV_8UC1));
    struct Case {
        int orientation;
        bool littleEndian;
        int reduction;
        int openCvFlags;
    };
    // The table covers all eight orientations, four in each byte order, and all four scales.
    // Reduced sizes round up: 123 x 77 becomes 62 x 39 at 1/2, 31 x 20 at 1/4 and 16 x 10 at 1/8.
    const Case cases[] = {
        {1, false, 1, cv::IMREAD_COLOR},          {6, false, 1, cv::IMREAD_COLOR},
        {8, true, 1, cv::IMREAD_COLOR},           {3, true, 2, cv::IMREAD_REDUCED_COLOR_2},
        {5, false, 4, cv::IMREAD_REDUCED_COLOR_4}, {7, true, 8, cv::IMREAD_REDUCED_COLOR_8},
        {2, false, 1, cv::IMREAD_COLOR},          {4, true, 2, cv::IMREAD_REDUCED_COLOR_2},
    };
    for (const auto *source : {&plain, &grey}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << (source == &grey ? "grey" : "colour")
                                            << " orientation " << c.orientation << " at 1/"
                                            << c.reduction);
            const std::vector<std::uint8_t> jpeg =
                withExifOrientation(*source, c.orientation, c.littleEndian);
            int orientation = 0;
            std::string error;
            // decode() leaves the pixels as stored and only reports the orientation, while
            // cv::imdecode() turns the picture itself. The result therefore goes through
            // uprightPixels() before the two are compared.
            const cv::Mat stored = imagecodec::decode(jpeg, c.reduction, orientation, error);
            EXPECT_EQ(orientation, c.orientation);
            const cv::Mat expected = cv::imdecode(jpeg, c.openCvFlags);
            EXPECT_TRUE(samePixels(Image(stored, Image::Orientation(orientation)).uprightPixels(),
                                   expected));
            // imageFromData() takes no scale, so it can only be held against the full-size cases.
            // Its pixels() are expected to be upright already.
            if (c.reduction == 1) {
                EXPECT_TRUE(samePixels(imageFromData(jpeg).pixels(), expected));
            }
        }
    }
}

TEST(ImageCodec, DecodesCameraJpegsStraightIntoTheReusedBgraBuffer)
{
    const std::vector<std::uint8_t> colour = encodedByOpenCv(".jpeg", detailed({123, 77}, CV_8UC3));
    const std::vector<std::uint8_t> grey = encodedByOpenCv(".jpeg", detailed({123, 77}, CV_8UC1));
    // cv::Mat takes rows before columns, so this matches the 123 x 77 pictures, whose cv::Size
    // gives the width first. With size and type already right, decoding has no reason to replace
    // the buffer.
    cv::Mat bgra(77, 123, CV_8UC4);
    const uchar *const buffer = bgra.data;
    for (const auto *jpeg : {&colour, &grey}) {
        SCOPED_TRACE(jpeg == &grey ? "grey" : "colour");
        std::string error;
        ASSERT_TRUE(imagecodec::decodeJpegBgra(jpeg->data(), jpeg->size(), bgra, error)) << error;
        cv::Mat expected;
        // The conversion sets alpha to 255, so the decoder has to write opaque pixels for grey
        // input as well.
        cv::cvtColor(cv::imdecode(*jpeg, cv::IMREAD_COLOR), expected, cv::COLOR_BGR2BGRA);
        EXPECT_TRUE(samePixels(bgra, expected));
        EXPECT_EQ(bgra.data, buffer); // no new allocation per frame
    }

    const std::vector<std::uint8_t> png = encodedByOpenCv(".png", detailed({8, 8}, CV_8UC3));
    // The three inputs are a JPEG that ends before its picture data, a valid file of another
    // format, and no bytes at all, where data() may be null.
    for (const auto &bytes : {std::vector<std::uint8_t>(colour.begin(), colour.begin() + 30), png,
                              std::vector<std::uint8_t>{}}) {
        std::string error;
        EXPECT_FALSE(imagecodec::decodeJpegBgra(bytes.data(), bytes.size(), bgra, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ImageCodec, DecodesEveryPngLayoutLikeOpenCv)
{
    const struct {
        const char *name;
        cv::Mat pixels;
    } cases[] = {
        {"colour", detailed({31, 17}, CV_8UC3)},
        {"grey", detailed({31, 17}, CV_8UC1)},
        {"transparent", detailed({31, 17}, CV_8UC4)},
        {"16-bit", detailed({31, 17}, CV_16UC3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> png = encodedByOpenCv(".png", c.pixels);
        const Image ours = imageFromData(png);
        ASSERT_FALSE(ours.isNull());
        // IMREAD_COLOR gives 8-bit B, G, R for each layout: grey is spread over three channels,
        // alpha is dropped and 16-bit levels are reduced. imageFromData() has to arrive at the
        // same values.
        EXPECT_TRUE(samePixels(ours.pixels(), cv::imdecode(png, cv::IMREAD_COLOR)));
    }
}

TEST(ImageCodec, PngKeepsEveryPixelAndItsChannels)
{
    for (const int type : {CV_8UC1, CV_8UC3, CV_8UC4}) {
        SCOPED_TRACE(type);
        const cv::Mat pixels = detailed({45, 29}, type);
        std::string error;
        const std::vector<std::uint8_t> png = imagecodec::encodePng(pixels, error);
        ASSERT_FALSE(png.empty()) << error;
        // Reading back unchanged keeps the channel count, so a grey picture stored as colour or a
        // lost alpha channel fails on the type.
        EXPECT_TRUE(samePixels(cv::imdecode(png, cv::IMREAD_UNCHANGED), pixels));
    }
    // Pictures large enough to be compressed in parts on several threads.
    for (const int type : {CV_8UC3, CV_8UC4}) {
        SCOPED_TRACE(testing::Message() << "large, type " << type);
        const cv::Mat pixels = detailed({1501, 903}, type);
        std::string error;
        const std::vector<std::uint8_t> png = imagecodec::encodePng(pixels, error);
        ASSERT_FALSE(png.empty()) << error;
        EXPECT_TRUE(samePixels(cv::imdecode(png, cv::IMREAD_UNCHANGED), pixels));
    }
    // A window into a larger picture: rows are not contiguous.
    const cv::Mat whole = detailed({60, 40}, CV_8UC3);
    // The window shares the memory of the whole picture: its rows hold 90 bytes but start 180
    // bytes apart. An encoder that took them as adjacent would mix in pixels from outside the
    // window.
    const cv::Mat window = whole(cv::Rect(7, 5, 30, 20));
    EXPECT_TRUE(samePixels(imageFromData(*pngData(Image(window))).pixels(), window));
}

TEST(ImageCodec, DamagedOrForeignBytesFailWithAReasonOrDecodeWhatIsThere)
{
    const std::vector<std::uint8_t> jpeg = encodedByOpenCv(".jpeg", detailed({64, 64}, CV_8UC3));
    const std::vector<std::uint8_t> png = encodedByOpenCv(".png", detailed({64, 64}, CV_8UC3));
    // The caller must keep no more than the vector's size, since the end iterator is not checked.
    const auto cut = [](const std::vector<std::uint8_t> &bytes, std::size_t keep) {
        return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(keep));
    };
    struct Case {
        const char *name;
        std::vector<std::uint8_t> bytes;
        bool decodes;
    };
    // The formats differ on missing picture data: a cut JPEG still has to give a picture of its
    // full 64 x 64 size, while a cut PNG has to fail with a reason.
    const Case cases[] = {
        {"JPEG cut in its picture data", cut(jpeg, jpeg.size() * 2 / 3), true},
        {"JPEG cut in its header", cut(jpeg, 30), false},
        {"PNG cut in its picture data", cut(png, png.size() / 2), false},
        {"PNG signature only", cut(png, 8), false},
        {"text", {'h', 'e', 'l', 'l', 'o'}, false},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int orientation = 0;
        std::string error;
        const cv::Mat decoded = imagecodec::decode(c.bytes, 1, orientation, error);
        EXPECT_EQ(!decoded.empty(), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(decoded.size(), cv::Size(64, 64));
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(ImageCodec, UnreadableExifLeavesThePictureAsStored)
{
    const std::vector<std::uint8_t> jpeg = encodedByOpenCv(".jpeg", detailed({8, 8}, CV_8UC3));
    const std::size_t at = exifAt(jpeg);
    std::vector<std::uint8_t> badOffset = withExifOrientation(jpeg, 6, false);
    // This is the third byte of the big-endian directory offset, so 8 becomes 0xF008, or 61448, in
    // a segment of 36 bytes.
    badOffset[at + 16] = 0xF0; // IFD0 far past the segment
    // Exif defines orientations 1 to 8, so 9 has to be treated like a missing one.
    std::vector<std::uint8_t> outOfRange = withExifOrientation(jpeg, 9, true);
    std::vector<std::uint8_t> lengthPastEnd = withExifOrientation(jpeg, 6, true);
    lengthPastEnd[at + 2] = 0x7F; // the segment claims more bytes than the file has
    // The file now ends right after the orientation value, while the length field claims 0x7F22,
    // or 32546, bytes. The value 6 is still there but must not be used, because its segment is
    // incomplete.
    lengthPastEnd.resize(at + 30);
    for (const auto *bytes : {&badOffset, &outOfRange, &lengthPastEnd})
        EXPECT_EQ(imagecodec::jpegExifOrientation(*bytes), 1);
}

namespace {

std::vector<std::uint8_t> claimingSize(const std::vector<std::uint8_t> &jpeg, cv::Size size)
{
    return sample::jpegClaimingSize(jpeg, size);
}

std::vector<std::uint8_t> pngClaimingSize(const std::vector<std::uint8_t> &png, cv::Size size)
{
    return sample::pngClaimingSize(png, size);
}

// Runs `decode` in a child process whose address space may grow by only `spare` bytes more than
// it has, as on a machine short of memory; returns what the child saw: 0 when decoding failed
// with the reason "picture too large", 1 when it decoded, 2 for another reason, or the signal.
int decodeShortOfMemory(const std::function<bool(std::string &)> &decode, std::size_t spare)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::size_t pages = 0;
        if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%zu", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // The first number in statm is the whole address space in pages, so the limit is the
        // child's present size plus the spare bytes. It counts reserved memory, used or not, which
        // makes a large allocation fail at once instead of when its pages are touched.
        const rlimit limit{pages * std::size_t(::sysconf(_SC_PAGESIZE)) + spare, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &limit);
        // Only the exit status gets back to the parent, so the error text is sorted into a code
        // here. The reason is compared as a prefix because the picture's size may follow it.
        // _exit() skips the exit handlers and stdio buffers that the child has inherited from the
        // test process.
        std::string error;
        const bool decoded = decode(error);
        ::_exit(decoded ? 1 : error.rfind("picture too large", 0) == 0 ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Signals are moved up by 100 to keep them apart from the exit codes: an abort, signal 6, is
    // returned as 106.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

} // namespace

TEST(ImageCodec, PicturesClaimingAGiantSizeAreRefusedBeforeAllocating)
{
    const std::vector<std::uint8_t> jpeg = encodedByOpenCv(".jpeg", detailed({64, 48}, CV_8UC3));
    std::vector<std::uint8_t> progressive;
    ASSERT_TRUE(cv::imencode(".jpeg", detailed({64, 48}, CV_8UC3), progressive,
                             {cv::IMWRITE_JPEG_PROGRESSIVE, 1}));
    const std::vector<std::uint8_t> png = encodedByOpenCv(".png", detailed({8, 8}, CV_8UC3));
    const struct {
        const char *name;
        std::vector<std::uint8_t> bytes;
        const char *reason;
    } cases[] = {
        {"a 44 kB JPEG claiming 65500 x 65500", claimingSize(jpeg, {65500, 65500}),
         "picture too large (65500\u00d765500)"},
        {"a progressive JPEG claiming 20000 x 5001", claimingSize(progressive, {20000, 5001}),
         "picture too large (20000\u00d75001)"},
        {"a 1 kB PNG claiming 100000 x 100000", pngClaimingSize(png, {100000, 100000}),
         "picture too large (100000\u00d7100000)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_TRUE(imageFromData(c.bytes, &error).isNull());
        EXPECT_EQ(error, c.reason);
        error.clear();
        // A small tile is refused as well: the limit applies to the size in the header, not to the
        // size after reduction.
        EXPECT_TRUE(imageFromDataReduced(c.bytes, {100, 100}, Image::Fill::cover, &error).isNull())
            << "a tile of it";
        EXPECT_EQ(error, c.reason);
        if (imagecodec::isJpeg(c.bytes)) {
            cv::Mat bgra;
            error.clear();
            EXPECT_FALSE(imagecodec::decodeJpegBgra(c.bytes.data(), c.bytes.size(), bgra, error))
                << "as a camera frame";
            EXPECT_EQ(error, c.reason);
        }
    }
    // Just at the limit the header is believed (and the short data decodes as far as it goes).
    std::string error;
    EXPECT_FALSE(imageFromDataReduced(claimingSize(jpeg, {10000, 10000}), {64, 64},
                                      Image::Fill::cover, &error)
                     .isNull())
        << error;
}

TEST(ImageCodec, AnAllocationThatFailsWhileDecodingIsAPictureTooLargeNotAnAbort)
{
    const std::vector<std::uint8_t> jpeg = encodedByOpenCv(".jpeg", detailed({64, 48}, CV_8UC3));
    std::vector<std::uint8_t> progressive;
    ASSERT_TRUE(cv::imencode(".jpeg", detailed({64, 48}, CV_8UC3), progressive,
                             {cv::IMWRITE_JPEG_PROGRESSIVE, 1}));
    const std::vector<std::uint8_t> png = encodedByOpenCv(".png", detailed({8, 8}, CV_8UC3));
    // Under the limit, but 240 MB of pixels (a progressive JPEG needs as much in libjpeg's own
    // coefficient buffers) where only 64 MB more can be had.
    const cv::Size large(10000, 8000);
    const struct {
        const char *name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"baseline JPEG: our pixel buffer", claimingSize(jpeg, large)},
        {"progressive JPEG: libjpeg's buffers", claimingSize(progressive, large)},
        {"PNG: our pixel buffer", pngClaimingSize(png, large)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int seen = decodeShortOfMemory(
            [&](std::string &error) { return !imageFromData(c.bytes, &error).isNull(); },
            std::size_t(64) << 20);
        EXPECT_EQ(seen, 0) << "0: picture too large, 1: decoded, 2: another reason, 100+: signal";
    }
}

TEST(ImageCodec, TheHeaderIsReadPastStrayBytesAsLibjpegReadsIt)
{
    // Bytes between two segments that libjpeg skips with a warning: the stored size and the
    // orientation behind them are still found, so a tile is decoded at 1/8, not at full size.
    const std::vector<std::uint8_t> jpeg =
        withExifOrientation(encodedByOpenCv(".jpeg", detailed({123, 77}, CV_8UC3)), 6, false);
    for (const std::vector<std::uint8_t> &stray :
         {std::vector<std::uint8_t>{0x00}, std::vector<std::uint8_t>{0x12, 0x34, 0x56},
          std::vector<std::uint8_t>{0xFF, 0x00, 0x7A}}) {
        SCOPED_TRACE(testing::Message() << stray.size() << " stray bytes");
        std::vector<std::uint8_t> bytes = jpeg;
        bytes.insert(bytes.begin() + long(exifAt(jpeg)), stray.begin(), stray.end());
        // The stored size ignores the orientation, hence 123 x 77 here and 77 x 123 for the
        // upright picture below.
        EXPECT_EQ(imagecodec::jpegStoredSize(bytes), cv::Size(123, 77));
        EXPECT_EQ(imagecodec::jpegExifOrientation(bytes), 6);
        EXPECT_EQ(imageFromDataReduced(bytes, {9, 15}).size(),
                  imageFromDataReduced(jpeg, {9, 15}).size())
            << "decoded at the same reduced scale, turned upright";
        // The bound is 9471 / 4 = 2367 pixels. Half scale would give 62 x 39 = 2418 and fail, so
        // the check proves a stronger reduction; 1/8 gives 10 x 16 = 160.
        EXPECT_LT(imageFromDataReduced(bytes, {9, 15}).size().area(), 77 * 123 / 4);
        EXPECT_EQ(imageFromData(bytes).size(), cv::Size(77, 123));
    }
}
