#pragma once

#include <cstdint>

// How 8-bit Y, U, V values of a colour standard become B, G, R, in 16-bit fixed point with six
// fraction bits, so that vector kernels do it 32 pixels at a time and every kernel agrees bit
// for bit. With mulhrs(a, b) = (a * b + 2^14) >> 15 (an arithmetic shift) and sat16() clamping
// to -32768..32767:
//   y = (Y - yOffset) * 64,               yv = y + mulhrs(y, yScale)
//   u = (U - 128) * 64,  v = (V - 128) * 64
//   b = u + u + mulhrs(u, bu),  g = mulhrs(u, gu) + mulhrs(v, gv),  r = v + mulhrs(v, rv)
//   B = clamp(mulhrs(sat16(yv + b), 512), 0, 255), G and R alike from g and r.
// The coefficients are the standard's factors less their whole part (luma scale − 1, blue −
// 2, red − 1) in Q15; the results are within one level of exact arithmetic.
struct YuvWeights {
    std::int16_t yOffset = 16;
    std::int16_t yScale = 0;
    std::int16_t bu = 0;
    std::int16_t gu = 0;
    std::int16_t gv = 0;
    std::int16_t rv = 0;

    enum class Matrix { bt601, bt709, bt2020, smpte240m, fcc };
    // The weights of a standard's matrix, in limited (16..235, chroma 16..240) or full range.
    static YuvWeights of(Matrix matrix, bool fullRange);
};
