/*
 * Turns a colour standard's red and blue luma weights into the Q15 factors that the kernels
 * multiply by, for limited or full range.
 */
#include "mediaio/yuv_weights.h"

#include <cmath>

YuvWeights YuvWeights::of(Matrix matrix, bool fullRange)
{
    // The standards' red and blue luma weights.
    double kr = 0.299, kb = 0.114;
    switch (matrix) {
    case Matrix::bt601:
        break;
    case Matrix::bt709:
        kr = 0.2126;
        kb = 0.0722;
        break;
    case Matrix::bt2020:
        kr = 0.2627;
        kb = 0.0593;
        break;
    case Matrix::smpte240m:
        kr = 0.212;
        kb = 0.087;
        break;
    case Matrix::fcc:
        kr = 0.30;
        kb = 0.11;
        break;
    }
    const double kg = 1.0 - kr - kb;
    // Limited range: luma 16..235 and chroma 16..240 spread over 0..255.
    const double chroma = fullRange ? 1.0 : 255.0 / 224.0;
    // Q15 in 16 bits holds -1 up to just below 1, hence the whole parts taken off below: limited
    // bt601 red is 1.402 * 255 / 224 = 1.596, stored as 0.596, about 19531.
    const auto q15 = [](double x) { return std::int16_t(std::lround(x * 32768.0)); };
    YuvWeights w;
    w.yOffset = fullRange ? 0 : 16;
    w.yScale = q15((fullRange ? 1.0 : 255.0 / 219.0) - 1.0);
    w.bu = q15(2.0 * (1.0 - kb) * chroma - 2.0);
    w.gu = q15(-2.0 * kb * (1.0 - kb) / kg * chroma);
    w.gv = q15(-2.0 * kr * (1.0 - kr) / kg * chroma);
    w.rv = q15(2.0 * (1.0 - kr) * chroma - 1.0);
    return w;
}
