#include "capture/frame_shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A camera is asked for the preset's size; one that films any shape upright (the synthetic
// scene, a phone camera held upright) for that size turned to the interface's shape. What it then
// gives is kept whole (the still camera's and the video camera's tests hand such frames on).
TEST(FrameShapeTest, CamerasAreAskedForThePresetsSizeTurnedOnlyWhenTheyFilmAnyShape)
{
    using O = InterfaceOrientation;
    struct Row {
        const char *what;
        bool filmsAnyShape;
        InterfaceOrientation orientation;
        SessionPreset preset;
        cv::Size asked;
    };
    const std::vector<Row> rows = {
        {"synthetic scene, portrait, high: turned",
         true,
         O::portrait,
         SessionPreset::High,
         {1080, 1920}},
        {"synthetic scene, upside down: portrait too",
         true,
         O::portraitUpsideDown,
         SessionPreset::Hd1920x1080,
         {1080, 1920}},
        {"synthetic scene, portrait, 3840 x 2160: turned",
         true,
         O::portrait,
         SessionPreset::Hd3840x2160,
         {2160, 3840}},
        {"synthetic scene, landscape left: as the preset",
         true,
         O::landscapeLeft,
         SessionPreset::High,
         {1920, 1080}},
        {"synthetic scene, landscape right: as the preset",
         true,
         O::landscapeRight,
         SessionPreset::Low,
         {640, 360}},
        {"synthetic scene, unknown interface: laid out landscape",
         true,
         O::unknown,
         SessionPreset::Low,
         {640, 360}},
        {"webcam, portrait: its own landscape size, never turned",
         false,
         O::portrait,
         SessionPreset::High,
         {1920, 1080}},
        {"webcam, upside down",
         false,
         O::portraitUpsideDown,
         SessionPreset::Hd3840x2160,
         {3840, 2160}},
        {"webcam, landscape left",
         false,
         O::landscapeLeft,
         SessionPreset::Hd1920x1080,
         {1920, 1080}},
        {"webcam, unknown interface", false, O::unknown, SessionPreset::Photo, {4032, 3024}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(askedFrameSize(row.preset, row.orientation, row.filmsAnyShape), row.asked);
    }
}

} // namespace
