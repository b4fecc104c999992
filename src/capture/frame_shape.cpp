/*
 * Works out which frame size to ask of a camera and which part of the delivered frame to use when
 * its orientation differs from the wanted one.
 */
#include "capture/frame_shape.h"

#include "capture/centred_fit.h"

FrameShape frameShapeFor(SessionPreset preset, InterfaceOrientation orientation, bool filmsAnyShape)
{
    const cv::Size landscape = frameSizeFor(preset);
    const cv::Size wanted =
        isPortrait(orientation) ? cv::Size(landscape.height, landscape.width) : landscape;
    return {filmsAnyShape ? wanted : landscape, wanted};
}

cv::Rect frameWindow(cv::Size frame, cv::Size wanted)
{
    const cv::Rect whole({0, 0}, frame);
    if (frame.width == frame.height || wanted.width == wanted.height ||
        (frame.width > frame.height) == (wanted.width > wanted.height))
        return whole;
    // A 1920x1080 frame wanted as 1080x1920 is scaled by 0.5625, giving a 608x1080 window at x
    // 656.
    return centredFit(frame, wanted);
}
