#include "engine/frame_aligner.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/stack_kernels.h"

namespace {

// Width of the reduced picture the coarse shift is measured on.
constexpr int kReducedWidth = 240;
// Side of the full-resolution patches that refine the shift and give the turn.
constexpr int kPatchSide = 128;
// Least agreement (the phase correlation's normalised peak) of the reduced pictures for a
// frame to register, and of a patch for it to count. Noise against noise stays well below.
constexpr double kLeastResponse = 0.1;
constexpr double kLeastPatchResponse = 0.1;
// Patches whose shifts the fit leaves further apart than this are not used (pixels).
constexpr double kMostResidual = 1.5;
// A turn is used where it moves the picture's corners by more than this (pixels).
constexpr double kLeastTurnAtCorner = 1.0;
// Refused frames in a row, before any registered, that show the scene lacks detail.
constexpr int kGiveUpAfter = 5;
// The farthest a frame may lie from the reference: a hand's shake over a stack, as a share of
// the picture's shorter side, and at least so many pixels. Beyond it a frame is refused: what
// moves that far is no shake but a light crossing a dark scene (registering on it would cut the
// picture down to the little that every frame covers).
constexpr double kMostShiftShare = 0.08;
constexpr double kLeastMostShift = 48.0;

// Runs on the camera's delivery thread.
void greyOf(const cv::Mat &bgra, cv::Mat &grey, cv::Mat &luma)
{
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
    grey.convertTo(luma, CV_32F);
}

} // namespace

// Runs on the camera's delivery thread.
void FrameAligner::Correlator::transform(const cv::Mat &luma, cv::Mat &spectrum)
{
    cv::subtract(luma, cv::mean(luma), windowed_);
    cv::multiply(windowed_, window_, windowed_);
    cv::dft(windowed_, spectrum, cv::DFT_COMPLEX_OUTPUT);
}

// Runs on the camera's delivery thread.
void FrameAligner::Correlator::setReference(const cv::Mat &luma)
{
    cv::createHanningWindow(window_, luma.size(), CV_32F);
    transform(luma, reference_);
}

// Runs on the camera's delivery thread.
cv::Point2d FrameAligner::Correlator::shift(const cv::Mat &luma, double &response)
{
    transform(luma, spectrum_);
    // The cross-power spectrum, whitened: only the phase, which holds the shift, is kept.
    cv::mulSpectrums(spectrum_, reference_, product_, 0, /*conjB=*/true);
    cv::split(product_, planes_);
    cv::magnitude(planes_[0], planes_[1], magnitude_);
    magnitude_ += 1e-6f; // no division by zero where the pictures have no energy
    cv::divide(planes_[0], magnitude_, planes_[0]);
    cv::divide(planes_[1], magnitude_, planes_[1]);
    cv::merge(planes_, 2, product_);
    cv::idft(product_, correlation_, cv::DFT_REAL_OUTPUT | cv::DFT_SCALE);
    cv::Point peak;
    cv::minMaxLoc(correlation_, nullptr, nullptr, nullptr, &peak);
    // The surface wraps around. The response is the sum of the 3 x 3 values around the peak.
    const int w = correlation_.cols, h = correlation_.rows;
    const auto at = [&](int dx, int dy) {
        return double(correlation_.at<float>((peak.y + dy + h) % h, (peak.x + dx + w) % w));
    };
    response = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            response += at(dx, dy);
    }
    // The fraction of a pixel: the centroid of the 5 x 5 values around the peak (the window
    // spreads the peak over them; a smaller or a fitted neighbourhood is biased towards whole
    // pixels).
    double sum = 0, sx = 0, sy = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const double v = at(dx, dy);
            sum += v;
            sx += dx * v;
            sy += dy * v;
        }
    }
    cv::Point2d found(peak.x > w / 2 ? peak.x - w : peak.x, peak.y > h / 2 ? peak.y - h : peak.y);
    if (sum > 0)
        found += cv::Point2d(sx / sum, sy / sum);
    return found;
}

FrameAligner::FrameAligner(int threads) : threads_(std::max(threads, 1))
{
}

void FrameAligner::reset()
{
    size_ = {};
    hasReference_ = false;
    enabled_ = true;
    refusedInARow_ = 0;
    anyRegistered_ = false;
}

// Runs on the camera's delivery thread.
void FrameAligner::reduce(const cv::Mat &frame, cv::Mat &luma)
{
    const cv::Size reduced(std::max(frame.cols / factor_, 1), std::max(frame.rows / factor_, 1));
    cv::resize(frame, small_, reduced, 0, 0, cv::INTER_AREA);
    greyOf(small_, smallGrey_, luma);
}

// Runs on the camera's delivery thread.
void FrameAligner::takeReference(const cv::Mat &frame)
{
    size_ = frame.size();
    factor_ = std::max(1, int(std::lround(double(frame.cols) / kReducedWidth)));
    reduce(frame, current_);
    coarse_.setReference(current_);
    hasReference_ = true;
    const int side = std::min({kPatchSide, frame.cols / 3, frame.rows / 3});
    const cv::Point2d centre(frame.cols / 2.0, frame.rows / 2.0);
    int i = 0;
    for (const double fy : {0.25, 0.75}) {
        for (const double fx : {0.25, 0.75}) {
            Patch &patch = patches_[i++];
            const cv::Point corner(int(frame.cols * fx) - side / 2,
                                   int(frame.rows * fy) - side / 2);
            patch.area = cv::Rect(corner, cv::Size(side, side));
            patch.centre = cv::Point2d(corner.x + side / 2.0, corner.y + side / 2.0) - centre;
            greyOf(frame(patch.area), patchGrey_, patch_);
            patch.correlator.setReference(patch_);
        }
    }
    covered_ = cv::Rect(cv::Point(), size_);
    enabled_ = true;
    refusedInARow_ = 0;
    anyRegistered_ = false;
}

// Runs on the camera's delivery thread.
FrameAligner::Registration FrameAligner::registerFrame(const cv::Mat &frame)
{
    CV_Assert(frame.type() == CV_8UC4);
    Registration result;
    if (!hasReference_ || frame.size() != size_) {
        takeReference(frame);
        result.registered = true;
        result.response = 1.0;
        return result;
    }
    if (!enabled_) {
        result.registered = true;
        return result;
    }
    const auto refuse = [&]() {
        if (++refusedInARow_ >= kGiveUpAfter) {
            enabled_ = false;
            if (anyRegistered_)
                qInfo() << "alignment off: frames stopped registering (what they agree on moves:"
                           " a light crossing a dark scene)";
            else
                qInfo() << "alignment off: the scene has too little detail to register frames on";
        }
        result.registered = false;
        return result;
    };

    // Coarse: the reduced pictures.
    reduce(frame, current_);
    const cv::Point2d coarse = coarse_.shift(current_, result.response) * double(factor_);
    const double mostShift =
        std::max(kLeastMostShift, kMostShiftShare * std::min(size_.width, size_.height));
    if (!(result.response >= kLeastResponse) || std::abs(coarse.x) > mostShift ||
        std::abs(coarse.y) > mostShift)
        return refuse();

    // Fine: the patches at full resolution, each looked for where the coarse shift puts it.
    const cv::Point offset(int(std::lround(coarse.x)), int(std::lround(coarse.y)));
    std::vector<Found> &found = found_;
    found.clear();
    for (Patch &patch : patches_) {
        const cv::Rect area = patch.area + offset;
        if ((area & cv::Rect(cv::Point(), size_)) != area)
            continue;
        greyOf(frame(area), patchGrey_, patch_);
        double response = 0;
        const cv::Point2d rest = patch.correlator.shift(patch_, response);
        if (response >= kLeastPatchResponse && std::abs(rest.x) < area.width / 4.0 &&
            std::abs(rest.y) < area.height / 4.0)
            found.push_back({patch.centre, cv::Point2d(offset) + rest});
    }

    // The shift and turn that fit the patches best (least squares, small turns). Patches that
    // the fit leaves apart are dropped, worst first; when two are left that still disagree, or
    // the fit's shift strays from the coarse one (a moving light filled a patch), the coarse
    // shift stands.
    cv::Point2d shift = coarse;
    double turn = 0;
    while (!found.empty()) {
        shift = {};
        for (const Found &f : found)
            shift += f.shift;
        shift *= 1.0 / double(found.size());
        turn = 0;
        if (found.size() >= 3) {
            double cross = 0, norm = 0;
            for (const Found &f : found) {
                const cv::Point2d d = f.shift - shift;
                cross += f.centre.x * d.y - f.centre.y * d.x;
                norm += f.centre.dot(f.centre);
            }
            turn = norm > 0 ? cross / norm : 0;
        }
        std::size_t worst = 0;
        double worstResidual = -1;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const cv::Point2d model =
                shift + turn * cv::Point2d(-found[i].centre.y, found[i].centre.x);
            const double residual = cv::norm(found[i].shift - model);
            if (residual > worstResidual) {
                worstResidual = residual;
                worst = i;
            }
        }
        if (worstResidual <= kMostResidual)
            break;
        if (found.size() <= 2)
            found.clear();
        else
            found.erase(found.begin() + std::ptrdiff_t(worst));
    }
    if (found.empty() || cv::norm(shift - coarse) > std::max(2.0, double(factor_))) {
        shift = coarse;
        turn = 0;
    }
    const double halfDiagonal = std::hypot(size_.width, size_.height) / 2.0;
    if (std::abs(turn) * halfDiagonal <= kLeastTurnAtCorner)
        turn = 0;

    result.registered = true;
    result.shift = shift;
    result.radians = turn;
    const double c = std::cos(turn), s = std::sin(turn);
    const cv::Point2d centre(size_.width / 2.0, size_.height / 2.0);
    // p_frame = centre + R (p - centre) + shift
    result.toFrame = cv::Matx23d(c, -s, centre.x + shift.x - (c * centre.x - s * centre.y), s, c,
                                 centre.y + shift.y - (s * centre.x + c * centre.y));
    anyRegistered_ = true;
    refusedInARow_ = 0;
    cover(result);
    return result;
}

// Runs on the camera's delivery thread.
void FrameAligner::cover(const Registration &registration)
{
    // The frame's corner pixels, taken back into the reference.
    cv::Matx33d forward(registration.toFrame(0, 0), registration.toFrame(0, 1),
                        registration.toFrame(0, 2), registration.toFrame(1, 0),
                        registration.toFrame(1, 1), registration.toFrame(1, 2), 0, 0, 1);
    const cv::Matx33d back = forward.inv();
    const auto corner = [&](double x, double y) {
        const cv::Vec3d p = back * cv::Vec3d(x, y, 1);
        return cv::Point2d(p[0], p[1]);
    };
    const double right = size_.width - 1, bottom = size_.height - 1;
    const cv::Point2d tl = corner(0, 0), tr = corner(right, 0);
    const cv::Point2d bl = corner(0, bottom), br = corner(right, bottom);
    const int left = int(std::ceil(std::max(tl.x, bl.x) - 1e-9));
    const int top = int(std::ceil(std::max(tl.y, tr.y) - 1e-9));
    const int last = int(std::floor(std::min(tr.x, br.x) + 1e-9));
    const int lowest = int(std::floor(std::min(bl.y, br.y) + 1e-9));
    cv::Rect inside(left, top, std::max(last + 1 - left, 0), std::max(lowest + 1 - top, 0));
    // The shears of a turn read their intermediate pictures up to two pixels further out.
    if (registration.radians != 0 && inside.width > 4 && inside.height > 4)
        inside = cv::Rect(inside.x + 2, inside.y + 2, inside.width - 4, inside.height - 4);
    covered_ &= inside;
}

// Runs on the camera's delivery thread.
void FrameAligner::warp(const cv::Mat &frame, const Registration &registration, cv::Mat &out)
{
    // out(p) = frame(centre + R (p - centre) + shift), by one-dimensional bicubic passes, which
    // keep the fine detail that bilinear interpolation loses at half-pixel shifts, at a fraction
    // of a two-dimensional bicubic warp's cost. A shift: along the rows, then the columns. A
    // turn by theta: three shears, R = X(a) Y(b) X(a) with a = -tan(theta / 2), b = sin(theta),
    // the shift folded into the first two.
    const cv::Point2d t = registration.shift;
    const cv::Point2d c(frame.cols / 2.0, frame.rows / 2.0);
    rowShifts_.resize(std::size_t(frame.rows));
    columnShifts_.resize(std::size_t(frame.cols));
    if (registration.radians == 0) {
        std::fill(rowShifts_.begin(), rowShifts_.end(), float(t.x));
        std::fill(columnShifts_.begin(), columnShifts_.end(), float(t.y));
        stacking::shiftRows(frame, rowShifts_, sheared_, threads_);
        stacking::shiftColumns(sheared_, columnShifts_, out, threads_);
        return;
    }
    const double a = -std::tan(registration.radians / 2), b = std::sin(registration.radians);
    for (int y = 0; y < frame.rows; ++y)
        rowShifts_[std::size_t(y)] = float(a * (y - c.y) + t.x - a * t.y);
    for (int x = 0; x < frame.cols; ++x)
        columnShifts_[std::size_t(x)] = float(b * (x - c.x) + t.y);
    stacking::shiftRows(frame, rowShifts_, out, threads_);
    stacking::shiftColumns(out, columnShifts_, sheared_, threads_);
    for (int y = 0; y < frame.rows; ++y)
        rowShifts_[std::size_t(y)] = float(a * (y - c.y));
    stacking::shiftRows(sheared_, rowShifts_, out, threads_);
}
