/*
 * Picks a conversion by channel count, so colour pixels reach the image in B, G, R order.
 */
#include "engine/image_from_mat.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

Image imageFromMat(const cv::Mat &matrix)
{
    if (matrix.empty() || matrix.depth() != CV_8U)
        return {};
    cv::Mat pixels;
    switch (matrix.channels()) {
    case 1:
        // Assignment would share the caller's buffer; the cvtColor cases already fill a new one.
        matrix.copyTo(pixels);
        break;
    case 3:
        cv::cvtColor(matrix, pixels, cv::COLOR_RGB2BGR);
        break;
    case 4:
        cv::cvtColor(matrix, pixels, cv::COLOR_BGRA2BGR);
        break;
    default:
        return {};
    }
    return Image(std::move(pixels));
}
