#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A still picture: 8-bit pixels (grey, B-G-R or B-G-R-A, OpenCV's order) with an orientation
// that says how the stored pixels are turned to be seen upright, and a scale (pixels per point).
// Copies share pixels; nothing here changes pixels in place.
class Image {
public:
    // How the stored pixels are shown. The numbers are the EXIF orientation codes.
    enum class Orientation {
        Up = 1,
        UpMirrored = 2,
        Down = 3,
        DownMirrored = 4,
        LeftMirrored = 5,
        Right = 6, // shown turned 90 degrees clockwise
        RightMirrored = 7,
        Left = 8, // shown turned 90 degrees counter-clockwise
    };

    Image() = default;
    // `pixels` must be 8-bit with 1, 3 (B, G, R) or 4 (B, G, R, A) channels; it is not copied.
    explicit Image(cv::Mat pixels, Orientation orientation = Orientation::Up, double scale = 1.0);

    bool isNull() const { return pixels_.empty(); }
    const cv::Mat &pixels() const { return pixels_; }
    Orientation orientation() const { return orientation_; }
    double scale() const { return scale_; }

    // Size as seen: width and height swapped for the four turned orientations.
    cv::Size size() const;

    // The pixels turned upright (a new matrix unless the orientation is Up).
    cv::Mat uprightPixels() const;

    // The same pixels shown with another orientation.
    Image withOrientation(Orientation orientation) const;

    // What a reduced picture must still fill, whichever way it is turned: `cover` a box (its
    // shorter side keeps the box's longer side: a tile, cut at the edges) or `fit` in it whole
    // with every pixel of the box that its fitted picture takes (a page).
    enum class Fill { cover, fit };

    // The picture shrunk so that it still fills `atLeast` as `fill` says; itself when it is that
    // small already. Never enlarges.
    Image reduced(cv::Size atLeast, Fill fill = Fill::cover) const;

    // The shorter side a picture stored at `stored` needs to fill `box` as `fill` says,
    // whichever way it is turned; at least 1.
    static int shortSideToFill(cv::Size stored, cv::Size box, Fill fill);

    // Encoding and decoding live with the media files: mediaio/image_file.h.

private:
    cv::Mat pixels_;
    Orientation orientation_ = Orientation::Up;
    double scale_ = 1.0;
};
