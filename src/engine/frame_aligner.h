#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include <array>
#include <vector>

// Registers hand-held frames against the first one and warps them onto it.
//
// The shift comes from phase correlation of a reduced luma picture (about 240 pixels wide), then
// is refined at full resolution on four patches around the centre; their four shifts give the
// turn as well, which is used only where it moves the corners by more than a pixel. Patches that
// contradict the others or the coarse shift (a moving light) are left out. A frame that does not
// register (too little agreement between the reduced pictures, a shift beyond what a hand
// shakes: 8 % of the shorter side, at least 48 pixels) is refused. Frames refused several times
// in a row turn the alignment off, and frames are then taken as they come: a scene with too
// little detail to register against, or one whose only detail moves (a light crossing it).
//
// Runs on the camera's delivery thread (one frame at a time); not thread-safe.
class FrameAligner {
public:
    struct Registration {
        bool registered = false;
        // Maps a point of the reference to the same point of the frame (for
        // cv::warpAffine with WARP_INVERSE_MAP).
        cv::Matx23d toFrame = cv::Matx23d(1, 0, 0, 0, 1, 0);
        cv::Point2d shift;   // of the frame's content against the reference, in pixels
        double radians = 0;  // turn of the frame against the reference (0 when not used)
        double response = 0; // agreement of the reduced pictures, 0 to 1
    };

    // `threads` > 1 splits the warp's rows between threads of OpenCV's pool.
    explicit FrameAligner(int threads = 1);

    // Registers `frame` (CV_8UC4): the first frame after reset(), or one of another size, becomes
    // the reference and registers as it is.
    Registration registerFrame(const cv::Mat &frame);
    // `frame` moved onto the reference by `registration` into `out` (reusing its buffer, never
    // `frame` itself), with bicubic interpolation; the edge it does not cover repeats its
    // border.
    void warp(const cv::Mat &frame, const Registration &registration, cv::Mat &out);
    // The part of the reference that every registered frame covers.
    cv::Rect covered() const { return covered_; }
    // False once the scene was found to have too little detail: frames are no longer moved.
    bool enabled() const { return enabled_; }
    void reset();

private:
    // Phase correlation against one fixed picture, whose spectrum is kept.
    class Correlator {
    public:
        // `luma` (CV_32FC1) becomes the picture that shift() measures against.
        void setReference(const cv::Mat &luma);
        // The shift of `luma`'s content (of the reference's size) against the reference, to a
        // fraction of a pixel; `response` is the correlation peak's share, about 1 for the same
        // picture and near 0 for unrelated ones.
        cv::Point2d shift(const cv::Mat &luma, double &response);

    private:
        // The windowed spectrum of `luma` (its mean taken off, so that the window's own shape
        // does not correlate) into `spectrum`.
        void transform(const cv::Mat &luma, cv::Mat &spectrum);

        cv::Mat window_, reference_;
        cv::Mat windowed_, spectrum_, product_, planes_[2], magnitude_, correlation_;
    };

    // A patch's centre and the shift it was found at, in full-resolution pixels.
    struct Found {
        cv::Point2d centre, shift;
    };

    struct Patch {
        cv::Point2d centre; // in the reference, relative to the picture's centre
        cv::Rect area;      // in the reference
        Correlator correlator;
    };

    void takeReference(const cv::Mat &frame);
    void reduce(const cv::Mat &frame, cv::Mat &luma);
    void cover(const Registration &registration);

    const int threads_;
    int factor_ = 1; // reduction of the coarse picture
    cv::Size size_;
    bool hasReference_ = false;
    Correlator coarse_; // of the reduced luma
    std::array<Patch, 4> patches_;
    cv::Rect covered_;
    bool enabled_ = true;
    int refusedInARow_ = 0; // refusals since the last registered frame (or the reference)
    bool anyRegistered_ = false;
    // Reused buffers.
    cv::Mat small_, smallGrey_, current_, patch_, patchGrey_, sheared_;
    std::vector<float> rowShifts_, columnShifts_;
    std::vector<Found> found_; // the patches registerFrame() found, at most one per patch
};
