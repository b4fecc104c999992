/*
 * Checks which capture mode chooseCameraMode picks from the modes a camera offers, for an asked
 * size and rate. Each row of one table holds a set of offers, the request and the expected choice;
 * two small builders write the offers, and a single loop passes the rows to the chooser. The
 * offers are plain values, so no camera is needed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "capture/camera_mode.h"

namespace {

using F = CameraPixelFormat;

// An offer of one exact size: it is both the low and the high end of the size range. The rate
// range stays 0 to 0, so the rates come from the list alone.
OfferedCameraMode fixed(F format, cv::Size size, std::vector<double> rates)
{
    return OfferedCameraMode{format, size, size, std::move(rates), 0.0, 0.0};
}

// An offer of a size range with an empty rate list. Passing 0 for both rates stands for a camera
// that states none, and the mode expected from it has rate 0 too.
OfferedCameraMode ranged(F format, cv::Size low, cv::Size high, double minRate, double maxRate)
{
    return OfferedCameraMode{format, low, high, {}, minRate, maxRate};
}

std::string describe(const std::optional<CameraMode> &mode)
{
    if (!mode)
        return "none";
    // The format appears as its enum number and the rate with six decimals, so 1280x720 at 30 ends
    // in "1280x720 @30.000000".
    return std::to_string(int(mode->format)) + " " + std::to_string(mode->size.width) + "x" +
           std::to_string(mode->size.height) + " @" + std::to_string(mode->rate);
}

} // namespace

TEST(CameraMode, TheAskedSizeElseTheLargestFluidOneWithin4kElseTheLargest)
{
    const cv::Size hd{1920, 1080}, hd720{1280, 720}, vga{640, 480};
    struct Case {
        const char *what;
        std::vector<OfferedCameraMode> offered;
        cv::Size size;
        double rate;
        // Empty when no mode can be chosen, as in the last row, where nothing is offered.
        std::optional<CameraMode> chosen;
    };
    // Several rows put the winner after other candidates, so that taking the first match fails:
    // I420 comes third of four formats, and of the rates 15, 60 and 50 for an asked 30 the
    // expected 50 is last.
    const Case cases[] = {
        {"a camera of 1280x720 only, asked for 1080p",
         {fixed(F::YUY2, hd720, {30})},
         hd,
         30,
         CameraMode{F::YUY2, hd720, 30}},
        {"the asked size in YUY2 at 5/s and in MJPEG at 30/s: the rate decides",
         {fixed(F::YUY2, hd, {5}), fixed(F::MJPEG, hd, {30, 15}), fixed(F::YUY2, hd720, {30})},
         hd,
         30,
         CameraMode{F::MJPEG, hd, 30}},
        {"the asked size at 5/s only: still the asked size",
         {fixed(F::YUY2, hd, {5}), fixed(F::YUY2, hd720, {30})},
         hd,
         30,
         CameraMode{F::YUY2, hd, 5}},
        {"the asked size in several formats at the asked rate: I420 first",
         {fixed(F::MJPEG, hd, {30}), fixed(F::YUY2, hd, {30}), fixed(F::I420, hd, {30}),
          fixed(F::NV12, hd, {30})},
         hd,
         30,
         CameraMode{F::I420, hd, 30}},
        {"a phone sensor's photo size and video sizes: the largest fluid within 4K",
         {fixed(F::NV12, {4032, 3024}, {15}), fixed(F::NV12, {2560, 1440}, {30}),
          fixed(F::NV12, hd720, {60})},
         {3000, 2000},
         30,
         CameraMode{F::NV12, {2560, 1440}, 30}},
        {"4K at 30 is chosen over 1080p when 1080p is not asked",
         {fixed(F::MJPEG, {3840, 2160}, {30}), fixed(F::MJPEG, hd720, {30})},
         {2000, 1000},
         30,
         CameraMode{F::MJPEG, {3840, 2160}, 30}},
        {"nothing fluid: the largest offered",
         {fixed(F::YUY2, {4032, 3024}, {10}), fixed(F::YUY2, vga, {10})},
         hd,
         30,
         CameraMode{F::YUY2, {4032, 3024}, 10}},
        {"a size range without rates (libcamera): the asked size, its own rate",
         {ranged(F::NV12, {320, 240}, {4096, 3072}, 0, 0)},
         hd,
         30,
         CameraMode{F::NV12, hd, 0}},
        {"a size range beyond 4K that lacks the asked size: 4K",
         {ranged(F::NV12, {2000, 1200}, {5000, 4000}, 1, 30)},
         hd,
         30,
         CameraMode{F::NV12, {3840, 2160}, 30}},
        {"a rate range: the asked rate",
         {ranged(F::YUY2, hd, hd, 1, 60)},
         hd,
         25,
         CameraMode{F::YUY2, hd, 25}},
        {"listed rates around the asked one: the lowest above it",
         {fixed(F::YUY2, hd, {15, 60, 50})},
         hd,
         30,
         CameraMode{F::YUY2, hd, 50}},
        {"listed rates all below the asked one: the highest",
         {fixed(F::YUY2, hd, {10, 20})},
         hd,
         30,
         CameraMode{F::YUY2, hd, 20}},
        {"a low asked rate is fluid enough",
         {fixed(F::YUY2, {2560, 1440}, {15})},
         hd,
         15,
         CameraMode{F::YUY2, {2560, 1440}, 15}},
        {"nothing offered", {}, hd, 30, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<CameraMode> chosen = chooseCameraMode(c.offered, c.size, c.rate);
        // A mismatch doesn't end the loop, so one run reports every failing row.
        EXPECT_EQ(chosen, c.chosen) << describe(chosen);
    }
}
