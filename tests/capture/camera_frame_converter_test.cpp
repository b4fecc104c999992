/*
 * Compares the app's conversion of camera frames to BGRA with pixels that OpenCV or a colour
 * standard's formulas give. One random picture is packed by the helpers into the bytes of each
 * pixel format, wrapped as a frame whose planes point into those bytes, and sent through the
 * converter. The byte vectors must therefore live until the conversion is done. Other tests cover
 * how one buffer is split into planes, the turn for a sensor's rotation, reuse of the output
 * buffer, the YUV matrices and ranges, and frames that must be refused.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "capture/camera_frame.h"
#include "capture/camera_frame_converter.h"

// OpenCV's own conversions and image decoder are the references: every format of one picture
// must come out as they turn that picture's bytes into B, G, R, A.

namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture with detail in every channel, so that a swapped channel or a shifted row shows.
cv::Mat detailed(cv::Size size)
{
    // The fixed seed gives the same picture on every run, so a failure can be repeated. Sizes
    // passed here have to be even where the picture is later turned into 4:2:0.
    cv::Mat pixels(size, CV_8UC3);
    cv::RNG rng(5);
    rng.fill(pixels, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(pixels, pixels, cv::Size(3, 3), 1.0);
    return pixels;
}

// Copies the matrix as one run of bytes, so its rows must follow each other without gaps. A 64x48
// picture in I420 is a single-channel matrix of 72 rows of 64, thus 4608 bytes.
Bytes bytesOf(const cv::Mat &continuous)
{
    const auto *data = continuous.ptr<std::uint8_t>();
    return Bytes(data, data + continuous.total() * continuous.elemSize());
}

// `picture`'s I420 bytes as OpenCV makes them (BT.601, limited range).
cv::Mat i420Of(const cv::Mat &picture)
{
    cv::Mat i420;
    cv::cvtColor(picture, i420, cv::COLOR_BGR2YUV_I420);
    return i420;
}

// The same Y, U, V samples in each layout: I420's planes, NV12's interleaved colour, YUY2's
// pairs (each colour row of I420 serving its two luma rows).
Bytes yuvBytes(CameraPixelFormat format, const cv::Mat &picture)
{
    const cv::Mat i420 = i420Of(picture);
    const int w = picture.cols, h = picture.rows;
    // The three planes lie one after the other in the one matrix. For 64x48, U starts at 3072 and
    // V at 3840, each 768 bytes long.
    const std::uint8_t *y = i420.ptr(), *u = y + w * h, *v = u + (w / 2) * (h / 2);
    Bytes out;
    if (format == CameraPixelFormat::I420)
        return bytesOf(i420);
    if (format == CameraPixelFormat::NV12) {
        out.assign(y, y + w * h);
        for (int i = 0; i < (w / 2) * (h / 2); ++i) {
            out.push_back(u[i]);
            out.push_back(v[i]);
        }
        return out;
    }
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; x += 2) {
            // Two luma rows and two luma columns share one colour sample. With a width of 64, row
            // 3 and x = 4 give 1 * 32 + 2 = 34, the same index as row 2.
            const int c = (row / 2) * (w / 2) + x / 2;
            out.insert(out.end(), {y[row * w + x], u[c], y[row * w + x + 1], v[c]});
        }
    }
    return out;
}

// `picture` in a packed R, G, B format: the channels in `order` (indices into B, G, R; 3: the
// fourth byte, `fourth`: an unused byte of 7 shows a converter that leaves it).
Bytes packedBytes(const cv::Mat &picture, std::vector<int> order, std::uint8_t fourth = 7)
{
    // The order {3, 2, 1, 0} writes the fourth byte, then R, G and B, since the source pixel is
    // stored as B, G, R.
    Bytes out;
    for (int row = 0; row < picture.rows; ++row) {
        for (int x = 0; x < picture.cols; ++x) {
            const cv::Vec3b &bgr = picture.at<cv::Vec3b>(row, x);
            for (int channel : order)
                out.push_back(channel == 3 ? fourth : bgr[channel]);
        }
    }
    return out;
}

cv::Mat withAlpha(const cv::Mat &bgr, int alpha = 255)
{
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    // The conversion above fills alpha with 255. For another value, channel 0 of a constant matrix
    // is copied over channel 3 and the colours stay as they are.
    if (alpha != 255)
        cv::mixChannels(cv::Mat(bgr.size(), CV_8UC1, cv::Scalar(alpha)), bgra, {0, 3});
    return bgra;
}

double largestDifference(const cv::Mat &a, const cv::Mat &b)
{
    // Pictures of different size or type cannot be subtracted, so they count as hugely different:
    // the test then fails on its comparison instead of on an OpenCV exception. Otherwise the
    // result is the largest difference in one channel, and 0 means equal bytes.
    if (a.size() != b.size() || a.type() != b.type())
        return 1e9;
    return cv::norm(a, b, cv::NORM_INF);
}

// The frame refers to the caller's bytes and does not keep them alive. A stride of 0 leaves the
// row length to be worked out from the format, the size and the number of bytes. If the split
// fails, the check is recorded and an empty frame is returned, so that no empty optional is read.
CameraFrame frameOf(CameraPixelFormat format, cv::Size size, const Bytes &bytes, int stride = 0)
{
    const std::optional<CameraFrame> frame =
        CameraFrame::inOneBuffer(format, size, bytes.data(), bytes.size(), stride);
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(CameraFrame{});
}

} // namespace

TEST(CameraFrameConverter, EveryFormatOfOnePictureGivesItsBgraPixels)
{
    const cv::Mat picture = detailed({64, 48});
    cv::Mat fromYuv;
    // The reference for the YUV formats is the I420 data converted back, not the picture itself,
    // because sharing colour samples between pixels loses detail. The JPEG case decodes its own
    // bytes for the same reason.
    cv::cvtColor(i420Of(picture), fromYuv, cv::COLOR_YUV2BGRA_I420);
    Bytes jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", picture, jpeg));
    struct Case {
        CameraPixelFormat format;
        Bytes bytes;
        cv::Mat expected;
    };
    using F = CameraPixelFormat;
    // Formats with an unused fourth byte carry 7 in it but must come out with alpha 255, while
    // those with real alpha carry 200 and must keep it. This tells a converter that copies the
    // byte from one that fills it.
    const Case cases[] = {
        {F::I420, yuvBytes(F::I420, picture), fromYuv},
        {F::NV12, yuvBytes(F::NV12, picture), fromYuv},
        {F::YUY2, yuvBytes(F::YUY2, picture), fromYuv},
        {F::BGRx, packedBytes(picture, {0, 1, 2, 3}), withAlpha(picture)},
        {F::BGRA, packedBytes(picture, {0, 1, 2, 3}, 200), withAlpha(picture, 200)},
        {F::RGBx, packedBytes(picture, {2, 1, 0, 3}), withAlpha(picture)},
        {F::RGBA, packedBytes(picture, {2, 1, 0, 3}, 200), withAlpha(picture, 200)},
        {F::xRGB, packedBytes(picture, {3, 2, 1, 0}), withAlpha(picture)},
        {F::xBGR, packedBytes(picture, {3, 0, 1, 2}), withAlpha(picture)},
        {F::BGR, packedBytes(picture, {0, 1, 2}), withAlpha(picture)},
        {F::RGB, packedBytes(picture, {2, 1, 0}), withAlpha(picture)},
        {F::MJPEG, jpeg, withAlpha(cv::imdecode(jpeg, cv::IMREAD_COLOR))},
    };
    // One converter serves every case, so anything it keeps from one format must not disturb the
    // next.
    CameraFrameConverter converter;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.format));
        cv::Mat bgra;
        std::string error;
        ASSERT_TRUE(converter.toBgra(frameOf(c.format, picture.size(), c.bytes), FrameTurn::none,
                                     bgra, error))
            << error;
        EXPECT_EQ(largestDifference(bgra, c.expected), 0.0);
    }
}

TEST(CameraFrameConverter, PaddedRowsAndGStreamersLayoutGiveThePictureOfTightOnes)
{
    // 22 pixels wide: I420's colour rows of 11 bytes are padded to 12 in GStreamer's layout.
    const cv::Mat picture = detailed({22, 6});
    const int w = 22, h = 6;
    cv::Mat tight;
    CameraFrameConverter converter;
    std::string error;
    // The tightly packed frame is the reference for both padded layouts below. Its bytes are a
    // temporary, which lives until the end of this full expression and so through the conversion.
    ASSERT_TRUE(converter.toBgra(
        frameOf(CameraPixelFormat::I420, {w, h}, yuvBytes(CameraPixelFormat::I420, picture)),
        FrameTurn::none, tight, error));

    // GStreamer's default layout: luma rows of 24 bytes, colour rows of 12.
    const Bytes packed = yuvBytes(CameraPixelFormat::I420, picture);
    // 24 * 6 + 2 * 12 * 3 = 216 bytes, against 198 without padding. The padding is zero, so a
    // converter that took it for samples would give a visibly different picture.
    Bytes gstreamer(24 * h + 2 * 12 * (h / 2), 0);
    for (int row = 0; row < h; ++row)
        std::memcpy(&gstreamer[std::size_t(24 * row)], &packed[std::size_t(w * row)], w);
    // U starts at 24 * 6 = 144 and V at 144 + 36 = 180. Each row is copied by itself, because the
    // packed rows are 11 bytes apart and the padded ones 12.
    for (int plane = 0; plane < 2; ++plane) {
        for (int row = 0; row < h / 2; ++row)
            std::memcpy(&gstreamer[std::size_t(24 * h + plane * 12 * (h / 2) + 12 * row)],
                        &packed[std::size_t(w * h + plane * (w / 2) * (h / 2) + (w / 2) * row)],
                        w / 2);
    }
    // A stated stride of 32: the colour rows at half of it, right after the luma rows.
    Bytes stated(32 * h + 2 * 16 * (h / 2), 0);
    for (int row = 0; row < h; ++row)
        std::memcpy(&stated[std::size_t(32 * row)], &packed[std::size_t(w * row)], w);
    // The same copy with colour rows 16 apart: U starts at 32 * 6 = 192 and V at 192 + 48 = 240.
    for (int plane = 0; plane < 2; ++plane) {
        for (int row = 0; row < h / 2; ++row)
            std::memcpy(&stated[std::size_t(32 * h + plane * 16 * (h / 2) + 16 * row)],
                        &packed[std::size_t(w * h + plane * (w / 2) * (h / 2) + (w / 2) * row)],
                        w / 2);
    }
    // The first buffer gives no stride, so its padding has to be recognised from the byte count
    // alone; the second states 32.
    for (const auto &[bytes, stride] : {std::pair{gstreamer, 0}, std::pair{stated, 32}}) {
        SCOPED_TRACE(stride);
        cv::Mat bgra;
        ASSERT_TRUE(converter.toBgra(frameOf(CameraPixelFormat::I420, {w, h}, bytes, stride),
                                     FrameTurn::none, bgra, error));
        EXPECT_EQ(largestDifference(bgra, tight), 0.0);
    }
}

TEST(CameraFrame, OneBufferSplitsIntoThePlanesGStreamerAndV4l2LayOut)
{
    struct Case {
        const char *what;
        CameraPixelFormat format;
        cv::Size size;
        std::size_t bytes;
        int stride;
        std::size_t offsets[3]; // of the planes; the last is 0 where the format has fewer
        int strides[3];
    };
    using F = CameraPixelFormat;
    // In the first case the colour rows of 682 are padded to 684, so V starts at 982080 + 684 *
    // 360 = 1228320. The 22x6 case has 198 bytes where the padded layout needs 216, so the rows
    // are taken as tight and V starts at 132 + 33 = 165.
    const Case cases[] = {
        // Sizes as GStreamer's test source sent them through PipeWire.
        {"I420 1364x720, colour rows padded",
         F::I420,
         {1364, 720},
         1474560,
         0,
         {0, 982080, 1228320},
         {1364, 684, 684}},
        {"NV12 1280x720", F::NV12, {1280, 720}, 1382400, 0, {0, 921600, 0}, {1280, 1280, 0}},
        {"YUY2 1280x720", F::YUY2, {1280, 720}, 1843200, 0, {0, 0, 0}, {2560, 0, 0}},
        {"RGB 10x2, rows padded to 32", F::RGB, {10, 2}, 64, 0, {0, 0, 0}, {32, 0, 0}},
        {"I420 22x6 without padding, where GStreamer's would not fit",
         F::I420,
         {22, 6},
         198,
         0,
         {0, 132, 165},
         {22, 11, 11}},
        {"I420 640x480 with a stated stride",
         F::I420,
         {640, 480},
         704 * 480 * 3 / 2,
         704,
         {0, 704 * 480, 704 * 480 + 352 * 240},
         {704, 352, 352}},
    };
    // Large enough for the biggest case, 1843200 bytes. Its contents do not matter, since the test
    // compares only addresses and strides.
    const Bytes memory(2000000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<CameraFrame> frame =
            CameraFrame::inOneBuffer(c.format, c.size, memory.data(), c.bytes, c.stride);
        ASSERT_TRUE(frame.has_value());
        // Goes only as far as the format has planes; the zeros that fill up the other entries are
        // not compared.
        for (int i = 0; i < CameraFrame::planeCount(c.format); ++i) {
            EXPECT_EQ(std::size_t(frame->planes[std::size_t(i)].data - memory.data()),
                      c.offsets[i]);
            EXPECT_EQ(frame->planes[std::size_t(i)].stride, c.strides[i]);
        }
        // Half the bytes are no frame of that size.
        EXPECT_FALSE(
            CameraFrame::inOneBuffer(c.format, c.size, memory.data(), c.bytes / 2, c.stride)
                .has_value());
    }
}

TEST(CameraFrameConverter, TurnsTheFrameAsItsSensorRotationSays)
{
    // libcamera's Rotation: the scene appears turned clockwise by it; the turn undoes that.
    EXPECT_EQ(uprightTurnForSensorRotation(0), FrameTurn::none);
    EXPECT_EQ(uprightTurnForSensorRotation(90), FrameTurn::quarterCounterClockwise);
    EXPECT_EQ(uprightTurnForSensorRotation(180), FrameTurn::half);
    EXPECT_EQ(uprightTurnForSensorRotation(270), FrameTurn::quarterClockwise);
    // An angle that is not a whole number of quarter turns leaves the frame as it is.
    EXPECT_EQ(uprightTurnForSensorRotation(45), FrameTurn::none);

    const cv::Mat picture = detailed({16, 10});
    const Bytes bytes = packedBytes(picture, {0, 1, 2, 3});
    const struct {
        FrameTurn turn;
        int code;
    } cases[] = {{FrameTurn::quarterCounterClockwise, cv::ROTATE_90_COUNTERCLOCKWISE},
                 {FrameTurn::half, cv::ROTATE_180},
                 {FrameTurn::quarterClockwise, cv::ROTATE_90_CLOCKWISE}};
    CameraFrameConverter converter;
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.turn));
        cv::Mat bgra, expected;
        std::string error;
        ASSERT_TRUE(converter.toBgra(frameOf(CameraPixelFormat::BGRx, picture.size(), bytes),
                                     c.turn, bgra, error));
        // Turning after the conversion must equal what the converter does in one call. A quarter
        // turn makes the 16x10 picture 10x16, and the comparison also fails if the size was not
        // swapped.
        cv::rotate(withAlpha(picture), expected, c.code);
        EXPECT_EQ(largestDifference(bgra, expected), 0.0);
    }
}

TEST(CameraFrameConverter, ReusesItsOutputBufferFromFrameToFrame)
{
    const cv::Mat picture = detailed({64, 48});
    const Bytes yuy2 = yuvBytes(CameraPixelFormat::YUY2, picture);
    CameraFrameConverter converter;
    cv::Mat bgra;
    std::string error;
    ASSERT_TRUE(converter.toBgra(frameOf(CameraPixelFormat::YUY2, picture.size(), yuy2),
                                 FrameTurn::none, bgra, error));
    // Taken after the first conversion, which has to allocate. From then on the address must stay
    // the same, so that a running camera does not cost a new buffer for each frame.
    const uchar *buffer = bgra.data;
    // Both turns keep the size at 64x48; a quarter turn would need a 48x64 picture and is left
    // out.
    for (FrameTurn turn : {FrameTurn::none, FrameTurn::half}) {
        ASSERT_TRUE(converter.toBgra(frameOf(CameraPixelFormat::YUY2, picture.size(), yuy2), turn,
                                     bgra, error));
        EXPECT_EQ(bgra.data, buffer);
    }
}

TEST(CameraFrameConverter, YuvOfAnotherStandardTakesItsOwnMatrix)
{
    // A solid colour's Y, U, V by each standard's definition, against the R, G, B it stands for.
    struct Case {
        const char *what;
        YuvWeights::Matrix matrix;
        double kr, kb;
        bool fullRange;
    };
    const Case cases[] = {
        {"BT.601 limited", YuvWeights::Matrix::bt601, 0.299, 0.114, false},
        {"BT.601 full", YuvWeights::Matrix::bt601, 0.299, 0.114, true},
        {"BT.709 limited", YuvWeights::Matrix::bt709, 0.2126, 0.0722, false},
        {"BT.709 full", YuvWeights::Matrix::bt709, 0.2126, 0.0722, true},
    };
    const double r = 200, g = 90, b = 40;
    CameraFrameConverter converter;
    for (const Case &c : cases) {
        for (CameraPixelFormat format :
             {CameraPixelFormat::I420, CameraPixelFormat::NV12, CameraPixelFormat::YUY2}) {
            SCOPED_TRACE(std::string(c.what) + " format " + std::to_string(int(format)));
            // For BT.601, y is 59.8 + 52.83 + 4.56 = 117.19, pb about -43.56 and pr about 59.07.
            // In limited range that becomes Y = 117, U = 90 and V = 180; in full range the values
            // are only rounded and the colours shifted by 128.
            const double y = c.kr * r + (1 - c.kr - c.kb) * g + c.kb * b;
            const double pb = (b - y) / (2 * (1 - c.kb)), pr = (r - y) / (2 * (1 - c.kr));
            const double luma = c.fullRange ? y : 16 + y * 219 / 255;
            const double chroma = c.fullRange ? 1.0 : 224.0 / 255;
            const auto Y = std::uint8_t(std::lround(luma));
            const auto U = std::uint8_t(std::lround(128 + pb * chroma));
            const auto V = std::uint8_t(std::lround(128 + pr * chroma));
            // Rows of 8 luma and 4 colour samples are already multiples of four, so the tight
            // bytes built below need no padding.
            const cv::Size size(8, 4);
            Bytes bytes;
            if (format == CameraPixelFormat::YUY2) {
                for (int i = 0; i < size.area() / 2; ++i)
                    bytes.insert(bytes.end(), {Y, U, Y, V});
            } else {
                bytes.assign(std::size_t(size.area()), Y);
                // The 32 luma samples are followed by 8 of each colour: NV12 appends them in
                // pairs, while for I420 the loop adds only the U plane and the V plane follows
                // after it.
                for (int i = 0; i < size.area() / 4; ++i) {
                    if (format == CameraPixelFormat::NV12)
                        bytes.insert(bytes.end(), {U, V});
                    else
                        bytes.insert(bytes.begin() + size.area() + i, U);
                }
                if (format == CameraPixelFormat::I420)
                    bytes.insert(bytes.end(), std::size_t(size.area() / 4), V);
            }
            CameraFrame frame = frameOf(format, size, bytes);
            // The bytes alone do not tell the standard or the range, so both are set on the frame
            // before it is converted.
            frame.matrix = c.matrix;
            frame.fullRange = c.fullRange;
            cv::Mat bgra;
            std::string error;
            ASSERT_TRUE(converter.toBgra(frame, FrameTurn::none, bgra, error)) << error;
            const cv::Vec4b pixel = bgra.at<cv::Vec4b>(3, 5);
            // Within the rounding of the 8-bit samples and of the conversions.
            EXPECT_NEAR(pixel[0], b, 3);
            EXPECT_NEAR(pixel[1], g, 3);
            EXPECT_NEAR(pixel[2], r, 3);
            EXPECT_EQ(pixel[3], 255);
        }
    }
}

TEST(CameraFrameConverter, FramesThatCannotBeConvertedFailWithAReason)
{
    const Bytes few(100, 0);
    const Bytes text{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'};
    struct Case {
        const char *what;
        CameraFrame frame;
    };
    // These frames are filled in by hand, because splitting a buffer already refuses one that is
    // too small, and the converter's own checks would not be reached. Rows of 128 bytes for 48
    // lines need 6144 bytes, and only 100 are given.
    CameraFrame tooSmall;
    tooSmall.format = CameraPixelFormat::YUY2;
    tooSmall.size = {64, 48};
    tooSmall.planes[0] = {few.data(), few.size(), 128};
    CameraFrame odd;
    odd.format = CameraPixelFormat::I420;
    odd.size = {5, 4};
    const Bytes oddBytes(64, 0);
    // The planes are large enough even with the colour size rounded up to 3x2, and they lie within
    // the 64 bytes, so the odd width is what must be refused.
    odd.planes = {CameraFrame::Plane{oddBytes.data(), 20, 5},
                  {oddBytes.data() + 20, 6, 3},
                  {oddBytes.data() + 26, 6, 3}};
    CameraFrame notJpeg;
    notJpeg.format = CameraPixelFormat::MJPEG;
    notJpeg.size = {64, 48};
    notJpeg.planes[0] = {text.data(), text.size(), 0};
    const Case cases[] = {
        {"planes too small for the size", tooSmall},
        {"an odd width in 4:2:0", odd},
        {"a JPEG frame that is no JPEG", notJpeg},
    };
    CameraFrameConverter converter;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat bgra;
        std::string error;
        // A bad frame is reported by the return value and a text, not by an exception, and the
        // same converter goes on to the next one.
        EXPECT_FALSE(converter.toBgra(c.frame, FrameTurn::none, bgra, error));
        EXPECT_FALSE(error.empty());
    }
}
