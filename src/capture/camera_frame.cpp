#include "capture/camera_frame.h"

namespace {

constexpr int roundUp(int value, int multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Bytes a row of `plane` carries in pixels (without padding).
std::size_t rowBytes(CameraPixelFormat format, int plane, int width)
{
    const auto w = std::size_t(width);
    switch (format) {
    case CameraPixelFormat::I420:
        return plane == 0 ? w : (w + 1) / 2;
    case CameraPixelFormat::NV12:
        return plane == 0 ? w : (w + 1) / 2 * 2;
    case CameraPixelFormat::YUY2:
        return (w + 1) / 2 * 4;
    case CameraPixelFormat::BGR:
    case CameraPixelFormat::RGB:
        return 3 * w;
    case CameraPixelFormat::MJPEG:
        return 0;
    default:
        return 4 * w;
    }
}

// The rows of `plane` of a frame `height` rows high.
int planeRows(CameraPixelFormat format, int plane, int height)
{
    const bool subsampled =
        plane > 0 && (format == CameraPixelFormat::I420 || format == CameraPixelFormat::NV12);
    return subsampled ? (height + 1) / 2 : height;
}

} // namespace

int CameraFrame::planeCount(CameraPixelFormat format)
{
    switch (format) {
    case CameraPixelFormat::I420:
        return 3;
    case CameraPixelFormat::NV12:
        return 2;
    default:
        return 1;
    }
}

int CameraFrame::defaultStride(CameraPixelFormat format, int plane, int width)
{
    if (format == CameraPixelFormat::I420 && plane > 0)
        return roundUp(roundUp(width, 2) / 2, 4);
    return roundUp(int(rowBytes(format, plane, width)), 4);
}

bool CameraFrame::fits() const
{
    if (size.width <= 0 || size.height <= 0)
        return false;
    const int count = planeCount(format);
    for (int i = 0; i < count; ++i) {
        const Plane &plane = planes[std::size_t(i)];
        if (!plane.data)
            return false;
        if (format == CameraPixelFormat::MJPEG)
            return plane.bytes > 0;
        const std::size_t row = rowBytes(format, i, size.width);
        const int rows = planeRows(format, i, size.height);
        if (plane.stride < 0 || std::size_t(plane.stride) < row ||
            plane.bytes < std::size_t(plane.stride) * std::size_t(rows - 1) + row)
            return false;
    }
    return true;
}

std::optional<CameraFrame> CameraFrame::inOneBuffer(CameraPixelFormat format, cv::Size size,
                                                    const std::uint8_t *data, std::size_t bytes,
                                                    int stride)
{
    CameraFrame frame;
    frame.format = format;
    frame.size = size;
    if (format == CameraPixelFormat::MJPEG) {
        frame.planes[0] = {data, bytes, 0};
        return frame.fits() ? std::optional(frame) : std::nullopt;
    }
    // Rows of `lumaStride` bytes, the colour planes of 4:2:0 after `lumaRows` rows with
    // `colourStride` (I420) bytes a row.
    const auto laidOut = [&](int lumaStride, int lumaRows, int colourStride) {
        std::size_t offset = 0;
        for (int i = 0; i < planeCount(format); ++i) {
            const int planeStride =
                i > 0 && format == CameraPixelFormat::I420 ? colourStride : lumaStride;
            if (offset > bytes)
                return false;
            frame.planes[std::size_t(i)] = {data + offset, bytes - offset, planeStride};
            const int rows = i == 0 ? lumaRows : planeRows(format, i, size.height);
            offset += std::size_t(planeStride) * std::size_t(rows);
        }
        if (!frame.fits())
            return false;
        // Each plane's view ends where the next begins.
        for (std::size_t i = 0; i + 1 < std::size_t(planeCount(format)); ++i)
            frame.planes[i].bytes = std::size_t(frame.planes[i + 1].data - frame.planes[i].data);
        return true;
    };
    if (stride > 0) // V4L2: the colour rows right after the luma rows, I420's at half stride
        return laidOut(stride, size.height, stride / 2) ? std::optional(frame) : std::nullopt;
    // GStreamer pads 4:2:0 pictures to an even number of luma rows. A buffer too small for its
    // layout may still hold rows without any padding.
    if (laidOut(defaultStride(format, 0, size.width), roundUp(size.height, 2),
                defaultStride(format, 1, size.width)) ||
        laidOut(int(rowBytes(format, 0, size.width)), size.height,
                int(rowBytes(format, 1, size.width))))
        return frame;
    return std::nullopt;
}
