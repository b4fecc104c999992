/*
 * Takes each frame through cleaning, optional alignment and averaging, and renders the mean on
 * request. addFrame() does the cleaning and alignment without the lock, on buffers the readers do
 * not touch, and holds mutex_ only to update the stack with its covered area and times. The
 * rendering functions take the same mutex, so the picture, its area and its gain belong to the
 * same set of frames.
 */
#include "engine/night_stack.h"

#include <QDebug>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

FrameStacker::Method methodOf(const NightStack::Settings &settings)
{
    return settings.reject ? FrameStacker::Method::clippedMean : FrameStacker::Method::mean;
}

} // namespace

NightStack::NightStack(Settings settings)
    : settings_(std::move(settings)), aligner_(settings_.threads),
      stacker_(methodOf(settings_), settings_.kappa, settings_.threads)
{
    if (settings_.dark.empty())
        return;
    if (settings_.dark.type() == CV_8UC3) {
        cv::cvtColor(settings_.dark, dark_, cv::COLOR_BGR2BGRA);
    } else if (settings_.dark.type() == CV_8UC4) {
        // A cv::Mat copy shares its pixels, so without the clone clearing the alpha below would
        // write into the caller's picture.
        dark_ = settings_.dark.clone();
    } else {
        qWarning() << "cannot use the dark frame: it is no 8-bit colour picture";
        darkFits_ = false;
        return;
    }
    cv::Mat alpha(dark_.size(), CV_8UC1, cv::Scalar(0));
    cv::insertChannel(alpha, dark_, 3);
}

void NightStack::reset()
{
    std::lock_guard lock(mutex_);
    stacker_.reset();
    hotPixels_.reset();
    aligner_.reset();
    covered_ = {};
    frames_ = 0;
    refused_ = 0;
}

// Runs on the camera's delivery thread.
const cv::Mat &NightStack::cleaned(const cv::Mat &frame)
{
    const bool darkHere = !dark_.empty() && darkFits_;
    // Clearing darkFits_ makes darkHere false for later frames, so the mismatch is logged once and
    // not per frame.
    if (darkHere && dark_.size() != frame.size()) {
        qWarning().nospace() << "cannot subtract the dark frame: it is " << dark_.cols << "x"
                             << dark_.rows << ", the frames " << frame.cols << "x" << frame.rows;
        darkFits_ = false;
    }
    // The 8-bit subtraction saturates: a level of 10 less a dark level of 12 gives 0 and does not
    // wrap round.
    if (darkHere && darkFits_)
        cv::subtract(frame, dark_, work_);
    // A learned but empty map has nothing to change, which saves copying the frame.
    const bool nothingToRepair = hotPixels_.learned() && hotPixels_.hotPixels().empty();
    if (!settings_.repairHotPixels || nothingToRepair)
        return darkHere && darkFits_ ? work_ : frame;
    // process() repairs in place, so the caller's frame is copied first unless the subtraction
    // already filled work_.
    if (!(darkHere && darkFits_))
        frame.copyTo(work_);
    hotPixels_.process(work_);
    return work_;
}

// Runs on the camera's delivery thread.
bool NightStack::addFrame(const cv::Mat &frame, double seconds)
{
    if (frame.type() != CV_8UC4 || frame.empty()) {
        qWarning() << "cannot stack a frame: it is no B, G, R, A picture";
        return false;
    }
    try {
        // stacker_ needs no reset here, because its add() restarts by itself on a frame of another
        // size.
        if (frames_ > 0 && frame.size() != stacker_.size()) {
            // Another camera, or another mode of it: the stack starts again from this frame.
            hotPixels_.reset();
            aligner_.reset();
        }
        const cv::Mat &clean = cleaned(frame);
        const cv::Mat *stacked = &clean;
        if (settings_.align) {
            const FrameAligner::Registration registration = aligner_.registerFrame(clean);
            if (!registration.registered) {
                ++refused_;
                return false;
            }
            // An identity registration, such as the reference frame's, skips the warp and its
            // interpolation.
            if (registration.toFrame != cv::Matx23d(1, 0, 0, 0, 1, 0)) {
                aligner_.warp(clean, registration, warped_);
                stacked = &warped_;
            }
        }
        std::lock_guard lock(mutex_);
        // Has to be read before add(), which raises the count and takes on the new size.
        const bool first = stacker_.frames() == 0 || frame.size() != stacker_.size();
        stacker_.add(*stacked);
        covered_ = settings_.align ? aligner_.covered() : cv::Rect(cv::Point(), frame.size());
        if (first)
            firstSeconds_ = seconds;
        lastSeconds_ = seconds;
        frames_ = stacker_.frames();
        return true;
    } catch (const cv::Exception &e) {
        qWarning().noquote() << "cannot stack a frame:" << e.what();
        return false;
    }
}

double NightStack::totalSeconds() const
{
    std::lock_guard lock(mutex_);
    const std::int64_t n = stacker_.frames();
    if (n < 2)
        return 0.0;
    // n frames have n - 1 intervals between them: 10 frames stamped 0 to 9 s give 9 * 10 / 9 = 10
    // s.
    return (lastSeconds_ - firstSeconds_) * double(n) / double(n - 1);
}

void NightStack::renderPreview(cv::Mat &out) const
{
    std::lock_guard lock(mutex_);
    stacker_.render(stacker_.chooseGain(covered_), covered_, CV_8U, 4, out);
}

cv::Mat NightStack::preview(cv::Size atMost) const
{
    cv::Mat picture;
    renderPreview(picture);
    if (picture.empty() || atMost.empty() ||
        (picture.cols <= atMost.width && picture.rows <= atMost.height))
        return picture;
    // The smaller ratio fits both sides: 4000x2000 into 1000x1000 takes min(0.25, 0.5) and gives
    // 1000x500. The lock is already released, so shrinking does not hold up addFrame().
    const double scale =
        std::min(double(atMost.width) / picture.cols, double(atMost.height) / picture.rows);
    cv::Mat shrunk;
    cv::resize(
        picture, shrunk,
        cv::Size(std::max(1, int(picture.cols * scale)), std::max(1, int(picture.rows * scale))), 0,
        0, cv::INTER_AREA);
    return shrunk;
}

NightStack::Picture NightStack::picture(int depth, std::optional<double> gain) const
{
    Picture result;
    std::lock_guard lock(mutex_);
    result.frames = stacker_.frames();
    if (result.frames == 0)
        return result;
    result.area = covered_;
    result.gain = gain ? *gain : stacker_.chooseGain(covered_);
    stacker_.render(result.gain, covered_, depth, 3, result.pixels);
    const std::int64_t n = result.frames;
    // Repeats the sum of totalSeconds() because calling it here would lock mutex_, which is not
    // recursive, a second time on this thread.
    result.seconds = n < 2 ? 0.0 : (lastSeconds_ - firstSeconds_) * double(n) / double(n - 1);
    return result;
}
