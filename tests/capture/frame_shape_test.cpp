/*
 * Checks the two steps that fit camera frames to the interface. frameShapeFor chooses the size to
 * ask of the camera and the shape wanted, then frameWindow cuts the middle out of what the camera
 * delivers. A simulated camera sits between the two steps, because a real one may ignore the size
 * it is asked for.
 */
#include "capture/frame_shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What a camera of each kind gives when asked for `asked`.
enum class Camera {
    Rendered,    // films any shape upright: exactly the size asked
    Webcam16x9,  // a sensor offering the preset's landscape sizes
    Webcam4x3,   // a sensor that gives 640 x 480 whatever is asked
    PortraitFile // a portrait clip played as a camera: 1080 x 1920 whatever is asked
};

cv::Size delivered(Camera camera, cv::Size asked)
{
    switch (camera) {
    case Camera::Rendered:
    case Camera::Webcam16x9:
        return asked;
    case Camera::Webcam4x3:
        return {640, 480};
    case Camera::PortraitFile:
        return {1080, 1920};
    }
    // Not reached for the four kinds above; it gives the function a return value on every path.
    return {};
}

TEST(FrameShapeTest, FramesTakeTheInterfacesShapeCutAroundTheirMiddle)
{
    using O = InterfaceOrientation;
    struct Row {
        const char *what;
        Camera camera;
        InterfaceOrientation orientation;
        SessionPreset preset;
        cv::Size asked;    // of the camera
        cv::Rect handedOn; // the window of the camera's frame the engines get
    };
    // A frame is cut only when it lies the other way from the interface. From 1920 x 1080 in
    // portrait, 1080 * 9 / 16 = 607.5 gives a width of 608, starting at (1920 - 608) / 2 = 656.
    // From 640 x 480 the width is 270, starting at 185. The 4:3 frame in landscape already lies
    // the right way and keeps its proportions.
    const std::vector<Row> rows = {
        {"rendered scene, portrait, 3840 x 2160: asked turned, whole",
         Camera::Rendered,
         O::portrait,
         SessionPreset::Hd3840x2160,
         {2160, 3840},
         {0, 0, 2160, 3840}},
        {"rendered scene, portrait, high: asked turned, whole",
         Camera::Rendered,
         O::portrait,
         SessionPreset::High,
         {1080, 1920},
         {0, 0, 1080, 1920}},
        {"rendered scene, upside down: portrait too",
         Camera::Rendered,
         O::portraitUpsideDown,
         SessionPreset::Hd1920x1080,
         {1080, 1920},
         {0, 0, 1080, 1920}},
        {"rendered scene, landscape right: the preset as it is",
         Camera::Rendered,
         O::landscapeRight,
         SessionPreset::High,
         {1920, 1080},
         {0, 0, 1920, 1080}},
        {"webcam, portrait: the middle of its landscape frame",
         Camera::Webcam16x9,
         O::portrait,
         SessionPreset::High,
         {1920, 1080},
         {656, 0, 608, 1080}},
        {"webcam, landscape left, 3840 x 2160: whole",
         Camera::Webcam16x9,
         O::landscapeLeft,
         SessionPreset::Hd3840x2160,
         {3840, 2160},
         {0, 0, 3840, 2160}},
        {"4:3 webcam, portrait: cut to 9:16",
         Camera::Webcam4x3,
         O::portrait,
         SessionPreset::High,
         {1920, 1080},
         {185, 0, 270, 480}},
        {"4:3 webcam, landscape: whole, its own proportions",
         Camera::Webcam4x3,
         O::landscapeRight,
         SessionPreset::High,
         {1920, 1080},
         {0, 0, 640, 480}},
        {"portrait clip, landscape: cut to 16:9",
         Camera::PortraitFile,
         O::landscapeRight,
         SessionPreset::High,
         {1920, 1080},
         {0, 656, 1080, 608}},
        {"portrait clip, portrait: whole",
         Camera::PortraitFile,
         O::portrait,
         SessionPreset::High,
         {1920, 1080},
         {0, 0, 1080, 1920}},
        {"unknown interface: laid out landscape",
         Camera::Rendered,
         O::unknown,
         SessionPreset::Low,
         {640, 360},
         {0, 0, 640, 360}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The last argument tells whether the camera films any shape. Only then is the asked size
        // turned for portrait; the other kinds are asked for the landscape preset and cut
        // afterwards.
        const FrameShape shape =
            frameShapeFor(row.preset, row.orientation, row.camera == Camera::Rendered);
        EXPECT_EQ(shape.asked, row.asked);
        // The camera gets the computed size rather than the row's, so both steps run chained as
        // one.
        EXPECT_EQ(frameWindow(delivered(row.camera, shape.asked), shape.wanted), row.handedOn);
    }
}

TEST(FrameShapeTest, ASquareFramePassesWhole)
{
    const FrameShape portrait =
        frameShapeFor(SessionPreset::High, InterfaceOrientation::portrait, false);
    // A square lies neither way, so it is not narrowed to the 18 x 32 that 9:16 would give.
    EXPECT_EQ(frameWindow({32, 32}, portrait.wanted), cv::Rect(0, 0, 32, 32));
}

} // namespace
