/*
 * Gives the preset's size, with its sides swapped where a shape-free camera meets a portrait
 * interface.
 */
#include "capture/frame_shape.h"

cv::Size askedFrameSize(SessionPreset preset, InterfaceOrientation orientation, bool filmsAnyShape)
{
    const cv::Size landscape = frameSizeFor(preset);
    // A 1920 x 1080 preset becomes 1080 x 1920 here.
    if (filmsAnyShape && isPortrait(orientation))
        return {landscape.height, landscape.width};
    return landscape;
}
