#pragma once

#include "platform/image.h"

namespace cv {
class Mat;
}

// An image holding a copy of an 8-bit matrix's pixels: 1 channel is grey, 3 channels are R, G, B
// in memory order, 4 channels are B, G, R, A with the alpha byte ignored. Null for an empty
// matrix or another type.
Image imageFromMat(const cv::Mat &matrix);
