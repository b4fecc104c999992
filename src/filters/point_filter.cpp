/*
 * Runs one point operation alone over the requested region.
 */
#include "filters/point_filter.h"

#include "filters/point_pipeline.h"

// Runs on the processing thread.
void PointFilter::processRegion(const cv::Mat &src, const cv::Rect &srcRegion, cv::Size inputSize,
                                const cv::Rect &outputRegion, cv::Mat &dst)
{
    (void)inputSize;
    dst.create(outputRegion.size(), CV_8UC4);
    // src starts at srcRegion's corner: output x 100 with source x 90 reads from column 10.
    PointPipeline({operation()}).run(src(outputRegion - srcRegion.tl()), dst);
}
