#include "capture/camera_mode.h"

#include <algorithm>
#include <tuple>

namespace {

bool within(cv::Size size, cv::Size limit)
{
    return size.width <= limit.width && size.height <= limit.height;
}

// The rate `mode` is asked for when `asked` is wanted (see chooseCameraMode()).
double rateFor(const OfferedCameraMode &mode, double asked)
{
    if (!mode.rates.empty()) {
        double above = 0.0;
        for (double r : mode.rates) {
            if (r >= asked - 0.01 && (above == 0.0 || r < above))
                above = r;
        }
        return above > 0.0 ? above : mode.highestRate();
    }
    if (mode.maxRate <= 0.0)
        return 0.0;
    return asked > 0.0 ? std::clamp(asked, mode.minRate, mode.maxRate) : mode.maxRate;
}

// The sizes worth asking `mode` for: its own, or for a range the asked size and the largest
// within kLargestChosenFrame and the largest of all.
std::vector<cv::Size> candidateSizes(const OfferedCameraMode &mode, cv::Size asked)
{
    if (mode.minSize == mode.maxSize)
        return {mode.maxSize};
    std::vector<cv::Size> sizes;
    if (mode.offers(asked))
        sizes.push_back(asked);
    const cv::Size limited(std::min(mode.maxSize.width, kLargestChosenFrame.width),
                           std::min(mode.maxSize.height, kLargestChosenFrame.height));
    if (mode.offers(limited))
        sizes.push_back(limited);
    sizes.push_back(mode.maxSize);
    return sizes;
}

} // namespace

bool OfferedCameraMode::offers(cv::Size size) const
{
    return size.width >= minSize.width && size.height >= minSize.height && within(size, maxSize);
}

double OfferedCameraMode::highestRate() const
{
    if (!rates.empty())
        return *std::max_element(rates.begin(), rates.end());
    return maxRate;
}

std::optional<CameraMode> chooseCameraMode(const std::vector<OfferedCameraMode> &offered,
                                           cv::Size size, double rate)
{
    const double fluid = rate > 0.0 ? std::min(kFluidRate, rate) : kFluidRate;
    std::optional<CameraMode> best;
    // Smaller is better: the tier (asked size, large enough and fluid, any other), the size
    // (larger first), reaching the asked rate, the rate (higher first), the format.
    using Rank = std::tuple<int, long long, bool, double, int>;
    Rank bestRank;
    for (const OfferedCameraMode &mode : offered) {
        const double modeRate = rateFor(mode, rate);
        const double highest = mode.highestRate();
        const bool isFluid = highest <= 0.0 || highest >= fluid - 0.01;
        const bool reaches = modeRate <= 0.0 || rate <= 0.0 || modeRate >= rate - 0.01;
        for (const cv::Size candidate : candidateSizes(mode, size)) {
            if (candidate.width <= 0 || candidate.height <= 0)
                continue;
            const int tier = candidate == size                                   ? 0
                             : within(candidate, kLargestChosenFrame) && isFluid ? 1
                                                                                 : 2;
            const Rank rank{tier, -static_cast<long long>(candidate.area()), !reaches, -modeRate,
                            static_cast<int>(mode.format)};
            if (!best || rank < bestRank) {
                best = CameraMode{mode.format, candidate, modeRate};
                bestRank = rank;
            }
        }
    }
    return best;
}
