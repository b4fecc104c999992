/*
 * Converts a camera frame to BGRA and then, if asked, rotates the result. The plane sizes are
 * checked before any pixel is read; after that JPEG goes to the decoder, Y, U, V frames with
 * another matrix or full range go through an explicit affine map, and the rest go to OpenCV calls
 * chosen by format. Planes are wrapped without copying, so the camera's memory must stay valid
 * until toBgra() returns. Scratch pictures are members that each call overwrites.
 */
#include "capture/camera_frame_converter.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

#include "mediaio/image_codec.h"

namespace {

// Plane `index` of `frame` as a matrix of `rows` x `cols` elements of `type`.
cv::Mat planeView(const CameraFrame &frame, int index, int rows, int cols, int type)
{
    const CameraFrame::Plane &plane = frame.planes[std::size_t(index)];
    // cv::Mat takes no pointer to const data, hence the cast. The view neither owns nor copies the
    // bytes, and callers must use it only as a source.
    return cv::Mat(rows, cols, type, const_cast<std::uint8_t *>(plane.data),
                   std::size_t(plane.stride));
}

// Whether an I420 frame's planes lie as OpenCV takes them: each right after the other, rows
// without padding.
bool packedAsOpenCvTakesIt(const CameraFrame &frame)
{
    const int w = frame.size.width, h = frame.size.height;
    const CameraFrame::Plane &y = frame.planes[0], &u = frame.planes[1], &v = frame.planes[2];
    // For 4x2 pixels, U must start 8 bytes after Y and V 2 bytes after U. The halves are exact
    // because convert() has already refused odd sizes.
    return y.stride == w && u.stride == w / 2 && v.stride == w / 2 &&
           u.data == y.data + std::size_t(w) * std::size_t(h) &&
           v.data == u.data + std::size_t(w / 2) * std::size_t(h / 2);
}

// Sets every pixel's fourth byte to 255: the unused byte of the x formats.
void makeOpaque(cv::Mat &bgra)
{
    cv::bitwise_or(bgra, cv::Scalar(0, 0, 0, 255), bgra);
}

} // namespace

bool CameraFrameConverter::toBgra(const CameraFrame &frame, FrameTurn turn, cv::Mat &bgra,
                                  std::string &error)
{
    if (turn == FrameTurn::none)
        return convert(frame, bgra, error);
    // Converting into the scratch picture leaves the caller's bgra untouched on failure. A quarter
    // turn then swaps the sides: 640x480 becomes 480x640.
    if (!convert(frame, unturned_, error))
        return false;
    const int code = turn == FrameTurn::quarterCounterClockwise ? cv::ROTATE_90_COUNTERCLOCKWISE
                     : turn == FrameTurn::quarterClockwise      ? cv::ROTATE_90_CLOCKWISE
                                                                : cv::ROTATE_180;
    cv::rotate(unturned_, bgra, code);
    return true;
}

bool CameraFrameConverter::convert(const CameraFrame &frame, cv::Mat &bgra, std::string &error)
{
    if (!frame.fits()) {
        error = "the frame holds fewer bytes than its size needs";
        return false;
    }
    // JPEG leaves before the parity check, so an odd size is no obstacle, and the frame's matrix
    // and range are not consulted.
    if (frame.format == CameraPixelFormat::MJPEG)
        return imagecodec::decodeJpegBgra(frame.planes[0].data, frame.planes[0].bytes, bgra, error);
    const int w = frame.size.width, h = frame.size.height;
    switch (frame.format) {
    case CameraPixelFormat::I420:
    case CameraPixelFormat::NV12:
    case CameraPixelFormat::YUY2:
        // YUY2 halves its colour only across the width, so 640x481 passes as YUY2 but is refused
        // as NV12 or I420.
        if (w % 2 != 0 || (frame.format != CameraPixelFormat::YUY2 && h % 2 != 0)) {
            error = "a frame of " + std::to_string(w) + "x" + std::to_string(h) +
                    " pixels cannot carry its colour at half resolution";
            return false;
        }
        if (frame.matrix != YuvWeights::Matrix::bt601 || frame.fullRange) {
            convertWithMatrix(frame, bgra);
            return true;
        }
        break;
    default:
        break;
    }
    switch (frame.format) {
    case CameraPixelFormat::I420:
        if (!packedAsOpenCvTakesIt(frame)) {
            // At 640x480 this is 720 rows: 480 of luma, then 76800 bytes of U and as many of V.
            // The colour planes have rows of w / 2 bytes, so they are written through their own
            // headers over the same memory, which relies on create() allocating rows without gaps.
            packed_.create(h * 3 / 2, w, CV_8UC1);
            planeView(frame, 0, h, w, CV_8UC1).copyTo(packed_.rowRange(0, h));
            std::uint8_t *colour = packed_.ptr(h);
            const std::size_t quarter = std::size_t(w / 2) * std::size_t(h / 2);
            cv::Mat u(h / 2, w / 2, CV_8UC1, colour), v(h / 2, w / 2, CV_8UC1, colour + quarter);
            planeView(frame, 1, h / 2, w / 2, CV_8UC1).copyTo(u);
            planeView(frame, 2, h / 2, w / 2, CV_8UC1).copyTo(v);
            cv::cvtColor(packed_, bgra, cv::COLOR_YUV2BGRA_I420);
        } else {
            // One matrix can span all three planes without a copy because the check above proved
            // them adjacent and unpadded.
            cv::cvtColor(
                cv::Mat(h * 3 / 2, w, CV_8UC1, const_cast<std::uint8_t *>(frame.planes[0].data)),
                bgra, cv::COLOR_YUV2BGRA_I420);
        }
        break;
    case CameraPixelFormat::NV12:
        cv::cvtColorTwoPlane(planeView(frame, 0, h, w, CV_8UC1),
                             planeView(frame, 1, h / 2, w / 2, CV_8UC2), bgra,
                             cv::COLOR_YUV2BGRA_NV12);
        break;
    case CameraPixelFormat::YUY2:
        cv::cvtColor(planeView(frame, 0, h, w, CV_8UC2), bgra, cv::COLOR_YUV2BGRA_YUY2);
        break;
    case CameraPixelFormat::BGRx:
        cv::bitwise_or(planeView(frame, 0, h, w, CV_8UC4), cv::Scalar(0, 0, 0, 255), bgra);
        break;
    case CameraPixelFormat::BGRA:
        planeView(frame, 0, h, w, CV_8UC4).copyTo(bgra);
        break;
    case CameraPixelFormat::RGBx:
        cv::cvtColor(planeView(frame, 0, h, w, CV_8UC4), bgra, cv::COLOR_RGBA2BGRA);
        makeOpaque(bgra);
        break;
    case CameraPixelFormat::RGBA:
        cv::cvtColor(planeView(frame, 0, h, w, CV_8UC4), bgra, cv::COLOR_RGBA2BGRA);
        break;
    case CameraPixelFormat::xRGB:
    case CameraPixelFormat::xBGR: {
        // Byte i of the source pixel goes to channel fromTo[2k + 1] of ours.
        static constexpr int kFromXrgb[] = {3, 0, 2, 1, 1, 2, 0, 3};
        // Each pair is a source byte and its target channel. The xBGR bytes x, 30, 20, 10 become
        // 30, 20, 10, x, and makeOpaque() then overwrites the x with 255.
        static constexpr int kFromXbgr[] = {1, 0, 2, 1, 3, 2, 0, 3};
        const cv::Mat source = planeView(frame, 0, h, w, CV_8UC4);
        // mixChannels() does not allocate its output, so the picture must have its size and type
        // beforehand.
        bgra.create(h, w, CV_8UC4);
        cv::mixChannels(&source, 1, &bgra, 1,
                        frame.format == CameraPixelFormat::xRGB ? kFromXrgb : kFromXbgr, 4);
        makeOpaque(bgra);
        break;
    }
    case CameraPixelFormat::BGR:
        cv::cvtColor(planeView(frame, 0, h, w, CV_8UC3), bgra, cv::COLOR_BGR2BGRA);
        break;
    case CameraPixelFormat::RGB:
        cv::cvtColor(planeView(frame, 0, h, w, CV_8UC3), bgra, cv::COLOR_RGB2BGRA);
        break;
    case CameraPixelFormat::MJPEG:
        break; // decoded above
    }
    return true;
}

// Relies on convert() having checked the plane sizes and even dimensions. It brings all three
// components to full resolution, then applies one matrix to each pixel.
void CameraFrameConverter::convertWithMatrix(const CameraFrame &frame, cv::Mat &bgra)
{
    const int w = frame.size.width, h = frame.size.height;
    cv::Mat y;
    switch (frame.format) {
    case CameraPixelFormat::I420:
        y = planeView(frame, 0, h, w, CV_8UC1);
        planeView(frame, 1, h / 2, w / 2, CV_8UC1).copyTo(u_);
        planeView(frame, 2, h / 2, w / 2, CV_8UC1).copyTo(v_);
        break;
    case CameraPixelFormat::NV12: {
        y = planeView(frame, 0, h, w, CV_8UC1);
        const cv::Mat colour = planeView(frame, 1, h / 2, w / 2, CV_8UC2);
        cv::extractChannel(colour, u_, 0);
        cv::extractChannel(colour, v_, 1);
        break;
    }
    default: { // YUY2: Y0 U Y1 V
        cv::extractChannel(planeView(frame, 0, h, w, CV_8UC2), y_, 0);
        y = y_;
        // The same bytes seen as one four-byte element for two pixels: a row of 640 pixels gives
        // 320 elements, with U in channel 1 and V in channel 3.
        const cv::Mat pairs = planeView(frame, 0, h, w / 2, CV_8UC4);
        cv::extractChannel(pairs, u_, 1);
        cv::extractChannel(pairs, v_, 3);
        break;
    }
    }
    // Nearest-neighbour scaling repeats each colour sample, over 2x2 pixels for 4:2:0 and over two
    // pixels of a row for YUY2, whose colour already has full height.
    cv::resize(u_, uFull_, frame.size, 0, 0, cv::INTER_NEAREST);
    cv::resize(v_, vFull_, frame.size, 0, 0, cv::INTER_NEAREST);
    cv::merge(std::vector<cv::Mat>{y, uFull_, vFull_}, yuv_);

    // YuvWeights' factors (see yuv_weights.h) as one affine map from Y, U, V to B, G, R.
    const YuvWeights weights = YuvWeights::of(frame.matrix, frame.fullRange);
    const auto factor = [](std::int16_t q15) {
        return double(q15) / 32768.0;
    };
    // A 16-bit value over 32768 stays below 1, so the larger factors are stored without their
    // whole part, which is added back here: a yScale of 5374 gives about 1.164.
    const double luma = 1.0 + factor(weights.yScale), bu = 2.0 + factor(weights.bu),
                 gu = factor(weights.gu), gv = factor(weights.gv), rv = 1.0 + factor(weights.rv);
    // Moves the offsets into the constant column: B is luma * (Y - yOffset) + bu * (U - 128), so Y
    // at yOffset with U and V at 128 gives black.
    const double lumaOffset = -luma * weights.yOffset;
    const cv::Matx34d map(luma, bu, 0.0, lumaOffset - 128.0 * bu,       // B
                          luma, gu, gv, lumaOffset - 128.0 * (gu + gv), // G
                          luma, 0.0, rv, lumaOffset - 128.0 * rv);      // R
    // The output keeps the 8-bit depth of the input, so results outside 0 to 255 are clamped
    // rather than wrapped.
    cv::transform(yuv_, bgr_, map);
    cv::cvtColor(bgr_, bgra, cv::COLOR_BGR2BGRA);
}
