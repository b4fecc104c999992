#pragma once

#include <vector>

#include <opencv2/core/mat.hpp>

class FusableFilter;

// Runs a straight chain of fusable filters on one picture, giving the same bytes as the filters
// run one by one, with less work: neutral filters are skipped; only the part of each
// intermediate picture that the chain's output needs is computed (a crop at the end shrinks
// what the filters before it compute, through a zoom too); neighbouring per-pixel filters run
// in one pass; a crop is a view, not a copy; the picture goes through in bands of rows that
// stay in the cache from one filter to the next, and the bands run on OpenCV's threads.
class FusedChain {
public:
    // Runs on the processing thread. Freezes every filter's parameters and returns the chain's
    // output for `frame`: a view into `frame` or into a buffer of this object, valid until the
    // next run. Throws cv::Exception when a filter cannot process the picture.
    cv::Mat run(const std::vector<FusableFilter *> &filters, const cv::Mat &frame);

private:
    cv::Mat output_; // processing thread only: memory of the output, kept from picture to picture
};
