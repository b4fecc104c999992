#pragma once

#include <opencv2/core/types.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "mediaio/yuv_weights.h"

// The pixel formats camera frames come in, as far as they are converted here. The names are the
// usual video format names: the order of the bytes in memory (BGRx: blue, green, red, unused).
enum class CameraPixelFormat {
    I420, // 4:2:0, three planes: Y, then U and V at half the width and height
    NV12, // 4:2:0, two planes: Y, then U and V interleaved at half the width and height
    YUY2, // 4:2:2, one plane: Y0 U Y1 V for each two pixels
    // One plane of four bytes a pixel; x: unused, A: alpha.
    BGRx,
    BGRA,
    RGBx,
    RGBA,
    xRGB,
    xBGR,
    // One plane of three bytes a pixel.
    BGR,
    RGB,
    MJPEG, // each frame a JPEG picture
};

// The turn that makes a camera's frames upright, in the frame as seen on a screen.
enum class FrameTurn { none, quarterCounterClockwise, half, quarterClockwise };

// The turn that makes the frames of a sensor mounted with `degrees` of rotation upright, where
// the rotation is what libcamera's Rotation property (and V4L2's sensor rotation control) state:
// the sensor turned counter-clockwise by that much, seen from behind it towards the scene, so
// that its pictures show the scene turned clockwise by that much. Both documents say to
// compensate with a turn of the same angle counter-clockwise, as seen on the screen: 90 gives a
// quarter turn counter-clockwise, 270 a quarter turn clockwise. Other angles (none given,
// nonsense) give no turn.
constexpr FrameTurn uprightTurnForSensorRotation(int degrees)
{
    switch (degrees) {
    case 90:
        return FrameTurn::quarterCounterClockwise;
    case 180:
        return FrameTurn::half;
    case 270:
        return FrameTurn::quarterClockwise;
    default:
        return FrameTurn::none;
    }
}

// One frame as a camera delivers it: a view of memory the camera owns, `size` pixels in
// `format` in up to three planes (I420: Y, U, V; NV12: Y and the interleaved U-V plane; the
// packed formats and JPEG: one).
struct CameraFrame {
    struct Plane {
        const std::uint8_t *data = nullptr;
        std::size_t bytes = 0; // what the plane holds; for a JPEG its compressed size
        int stride = 0;        // bytes from one row of the plane to the next
    };

    CameraPixelFormat format = CameraPixelFormat::YUY2;
    cv::Size size;
    std::array<Plane, 3> planes{};
    // How the Y, U, V formats' values become B, G, R: BT.601 in limited range, as cameras send
    // them, unless the camera's format says otherwise.
    YuvWeights::Matrix matrix = YuvWeights::Matrix::bt601;
    bool fullRange = false;

    // How many planes frames of `format` have.
    static int planeCount(CameraPixelFormat format);

    // The frame of `size` in `format` whose planes lie one after the other in the `bytes` at
    // `data`, with `stride` bytes from one row of the first plane to the next. A stride of 0
    // means the rows are laid out as GStreamer lays them out by default (rows of 4-byte
    // multiples, I420's colour rows too, and an even number of luma rows); a stated one is taken
    // the V4L2 way for the colour planes (half the luma stride for I420, the same for NV12, right
    // after the luma rows). None when the bytes are too few for such a frame.
    static std::optional<CameraFrame> inOneBuffer(CameraPixelFormat format, cv::Size size,
                                                  const std::uint8_t *data, std::size_t bytes,
                                                  int stride);

    // The stride rows of `plane` have by default (GStreamer's layout, see inOneBuffer()).
    static int defaultStride(CameraPixelFormat format, int plane, int width);

    // Whether each plane holds its rows (the JPEG plane: any bytes at all).
    bool fits() const;
};
