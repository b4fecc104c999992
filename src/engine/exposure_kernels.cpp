#include "engine/exposure_kernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace exposure {

// Everything here runs on the camera's delivery thread, or on the OpenCV worker threads that it
// splits rows to.
namespace {

std::atomic<VectorLimit> vectorLimit{VectorLimit::none};

// Rows of one saturation strip: about 32 K pixels, so that the strip's HSV buffer (≈ 96 KB)
// stays in the core's cache between the two colour conversions.
constexpr int kStripPixels = 32 * 1024;

// One element as OpenCV's 8-bit addWeighted(e, 1.0, d, k, 0) gives it: the product and the sum
// are each rounded to float, the sum to the nearest integer (ties to even), then clamped.
inline uchar addScaled(uchar e, uchar d, float k)
{
    const float product = float(d) * k;
    return cv::saturate_cast<uchar>(float(e) + product);
}

// A step's weights as the kernels take them.
struct StepWeights {
    float k;    // the frame's weight, a float as addWeighted takes it
    bool fades; // the old light fades first
    float keep; // then the share of it kept, 1 - fade as a float
};

// An accumulator byte after the fade of one frame: e * keep rounded (ties to even), and at least
// one level lower, so that a fading light always ends at 0.
inline uchar faded(uchar e, float keep)
{
    return e == 0 ? 0 : uchar(std::min(cvRound(float(e) * keep), e - 1));
}

#if CV_SIMD
// The bytes of `x` as four float vectors, in order. Written out without arrays or loops so that
// the compiler keeps every vector in a register.
struct Widened {
    cv::v_float32 v0, v1, v2, v3;
};

inline Widened widen(const cv::v_uint8 &x)
{
    cv::v_uint16 low, high;
    cv::v_expand(x, low, high);
    cv::v_uint32 w0, w1, w2, w3;
    cv::v_expand(low, w0, w1);
    cv::v_expand(high, w2, w3);
    return {
        cv::v_cvt_f32(cv::v_reinterpret_as_s32(w0)), cv::v_cvt_f32(cv::v_reinterpret_as_s32(w1)),
        cv::v_cvt_f32(cv::v_reinterpret_as_s32(w2)), cv::v_cvt_f32(cv::v_reinterpret_as_s32(w3))};
}

// The bytes of four float vectors, rounded to the nearest integer (ties to even, like cvRound)
// and clamped to 0..255.
inline cv::v_uint8 narrow(const Widened &x)
{
    return cv::v_pack_u(cv::v_pack(cv::v_round(x.v0), cv::v_round(x.v1)),
                        cv::v_pack(cv::v_round(x.v2), cv::v_round(x.v3)));
}

// addScaled() on every lane: e + k * max(f - e, 0).
inline cv::v_uint8 addScaled(const cv::v_uint8 &e, const cv::v_uint8 &f, const cv::v_float32 &k)
{
    const Widened base = widen(e);
    const Widened difference = widen(f - e); // saturating: 0 where the frame is darker
    return narrow({base.v0 + difference.v0 * k, base.v1 + difference.v1 * k,
                   base.v2 + difference.v2 * k, base.v3 + difference.v3 * k});
}

// scaled() on every lane: x * k.
inline cv::v_uint8 scaled(const cv::v_uint8 &x, const cv::v_float32 &k)
{
    const Widened w = widen(x);
    return narrow({w.v0 * k, w.v1 * k, w.v2 * k, w.v3 * k});
}
#endif

// Folds pixels [x, pixels) of a run of consecutive B, G, R, A pixels of `frame` into
// `accumulator` and writes their new R, G, B values to `preview` (unless null), one at a time.
// Runs on the camera's delivery thread or on an OpenCV worker thread.
void accumulateTail(uchar *accumulator, const uchar *frame, uchar *preview, int x, int pixels,
                    const StepWeights &w)
{
    for (; x < pixels; ++x) {
        uchar *e = accumulator + 4 * x;
        const uchar *f = frame + 4 * x;
        for (int c = 0; c < 4; ++c) {
            const uchar before = w.fades ? faded(e[c], w.keep) : e[c];
            e[c] = addScaled(before, cv::saturate_cast<uchar>(f[c] - before), w.k);
        }
        if (!preview)
            continue;
        uchar *rgb = preview + 3 * x;
        rgb[0] = e[2];
        rgb[1] = e[1];
        rgb[2] = e[0];
    }
}

// accumulateTail() for a whole run, with OpenCV's universal intrinsics at the compile-time
// target (SSE2 on any x86-64, NEON on ARM).
// Runs on the camera's delivery thread or on an OpenCV worker thread.
void accumulateRun(uchar *accumulator, const uchar *frame, uchar *preview, int pixels,
                   const StepWeights &w)
{
    int x = 0;
#if CV_SIMD
    // One iteration: four vectors of bytes, as many pixels as a vector has lanes.
    constexpr int lanes = cv::v_uint8::nlanes;
    const cv::v_float32 weight = cv::vx_setall_f32(w.k);
    const cv::v_float32 keep = cv::vx_setall_f32(w.keep);
    const cv::v_uint8 one = cv::vx_setall_u8(1);
    for (; x <= pixels - lanes; x += lanes) {
        uchar *e = accumulator + 4 * x;
        const uchar *f = frame + 4 * x;
        cv::v_uint8 e0 = cv::vx_load(e), e1 = cv::vx_load(e + lanes);
        cv::v_uint8 e2 = cv::vx_load(e + 2 * lanes), e3 = cv::vx_load(e + 3 * lanes);
        if (w.fades) { // faded(): the saturating e - 1 is 0 at 0
            e0 = cv::v_min(scaled(e0, keep), e0 - one);
            e1 = cv::v_min(scaled(e1, keep), e1 - one);
            e2 = cv::v_min(scaled(e2, keep), e2 - one);
            e3 = cv::v_min(scaled(e3, keep), e3 - one);
        }
        cv::v_store(e, addScaled(e0, cv::vx_load(f), weight));
        cv::v_store(e + lanes, addScaled(e1, cv::vx_load(f + lanes), weight));
        cv::v_store(e + 2 * lanes, addScaled(e2, cv::vx_load(f + 2 * lanes), weight));
        cv::v_store(e + 3 * lanes, addScaled(e3, cv::vx_load(f + 3 * lanes), weight));
        if (!preview)
            continue;
        // The new pixels are still in the first-level cache: split them into planes and store
        // R, G, B interleaved.
        cv::v_uint8 b, g, r, a;
        cv::v_load_deinterleave(e, b, g, r, a);
        cv::v_store_interleave(preview + 3 * x, r, g, b);
    }
#endif
    accumulateTail(accumulator, frame, preview, x, pixels, w);
}

#if defined(__GNUC__) && defined(__x86_64__)
#define EXPOSURE_AVX2 1
// The same run with 256-bit AVX2 vectors, chosen at run time (the build targets any x86-64, where
// the universal intrinsics are 128-bit SSE2). Only the functions marked for AVX2 contain AVX2
// instructions, so nothing shared with the rest of the program is built for it.

// Eight bytes of the accumulator and the frame, as floats: e + k * max(f - e, 0), rounded; with
// `fades`, e is faded() by `keep` first, in floats too (every value a whole number).
__attribute__((target("avx2"))) inline __m256i addScaled8(const uchar *e, const uchar *f, __m256 k,
                                                          bool fades, __m256 keep)
{
    const __m256i e32 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(e)));
    const __m256i f32 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(f)));
    if (!fades) {
        const __m256i d32 = _mm256_sub_epi32(_mm256_max_epi32(f32, e32), e32);
        const __m256 product = _mm256_mul_ps(_mm256_cvtepi32_ps(d32), k);
        return _mm256_cvtps_epi32(_mm256_add_ps(_mm256_cvtepi32_ps(e32), product));
    }
    const __m256 before = _mm256_cvtepi32_ps(e32);
    const __m256 kept =
        _mm256_round_ps(_mm256_mul_ps(before, keep), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256 faded = _mm256_max_ps(
        _mm256_min_ps(kept, _mm256_sub_ps(before, _mm256_set1_ps(1.0f))), _mm256_setzero_ps());
    const __m256 d =
        _mm256_max_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(f32), faded), _mm256_setzero_ps());
    return _mm256_cvtps_epi32(_mm256_add_ps(faded, _mm256_mul_ps(d, k)));
}

// Runs on the camera's delivery thread or on an OpenCV worker thread.
__attribute__((target("avx2"))) void accumulateRunAvx2(uchar *accumulator, const uchar *frame,
                                                       uchar *preview, int pixels,
                                                       const StepWeights &w)
{
    const __m256 weight = _mm256_set1_ps(w.k);
    const __m256 keep = _mm256_set1_ps(w.keep);
    const bool fades = w.fades;
    // The packs work within 128-bit halves: this puts the four pixel pairs back in order.
    const __m256i pixelOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // B, G, R, A → R, G, B in each half (12 bytes, then 4 zero bytes), then the two halves'
    // 12 bytes side by side.
    const __m256i toRgb = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i joinHalves = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    int x = 0;
    // One iteration: eight pixels, 32 bytes of the accumulator, 24 bytes of the preview.
    for (; x <= pixels - 8; x += 8) {
        uchar *e = accumulator + 4 * x;
        const uchar *f = frame + 4 * x;
        const __m256i low = _mm256_packs_epi32(addScaled8(e, f, weight, fades, keep),
                                               addScaled8(e + 8, f + 8, weight, fades, keep));
        const __m256i high = _mm256_packs_epi32(addScaled8(e + 16, f + 16, weight, fades, keep),
                                                addScaled8(e + 24, f + 24, weight, fades, keep));
        const __m256i pixels8 =
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), pixelOrder);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(e), pixels8);
        if (!preview)
            continue;
        const __m256i rgb =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels8, toRgb), joinHalves);
        uchar *out = preview + 3 * x;
        if (x + 11 <= pixels) {
            // A 32-byte store; its last 8 bytes belong to the next pixels and are rewritten.
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), rgb);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(rgb));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 16),
                             _mm256_extracti128_si256(rgb, 1));
        }
    }
    // Clean upper register halves before SSE code runs again: the compiler does not add this to
    // functions that are AVX2 only by attribute, and without it SSE code after it runs at half
    // speed.
    _mm256_zeroupper();
    accumulateTail(accumulator, frame, preview, x, pixels, w);
}
#endif

// Every result of addScaled() for one weight k, as two tables that the AVX-512 kernel looks
// up: the result of folding frame difference d (at most 255 - e) into accumulator byte e is
// e + even[d] for even e and e + odd[d] for odd e (mod 256). For each d the float sum e + k * d rounds the same way
// for all e of a parity, except where k * d lies within a rounding step of a half: there the
// parity decides exact ties (round half to even), and for a few weights the size of e decides
// near ones. Building the tables checks every (e, d) pair; a weight the tables cannot express
// (a near tie, or a weight above 1 or below 0, whose results clamp) is marked inexact and takes
// the float kernels.
struct StepTable {
    float k = std::numeric_limits<float>::quiet_NaN();
    bool exact = false;
    alignas(64) uchar even[256];
    alignas(64) uchar odd[256];

    // Runs on the camera's delivery thread, when the weight changes.
    void build(float weight)
    {
        k = weight;
        for (int d = 0; d < 256; ++d) {
            even[d] = uchar(addScaled(0, uchar(d), k));
            odd[d] = uchar(addScaled(1, uchar(d), k) - 1);
        }
        exact = true;
        for (int e = 0; e < 256 && exact; ++e) {
            const uchar *offset = e & 1 ? odd : even;
            // The difference is never more than what the byte can still rise.
            for (int d = 0; d <= 255 - e; ++d) {
                if (uchar(e + offset[d]) != addScaled(uchar(e), uchar(d), k)) {
                    exact = false;
                    break;
                }
            }
        }
    }
};

#if defined(__GNUC__) && defined(__x86_64__)
#define EXPOSURE_AVX512 1
// B, G, R, A → R, G, B: the 48 bytes of 16 pixels' preview from their 64.
alignas(64) constexpr std::uint8_t kToRgb[64] = {
    2,  1,  0,  6,  5,  4,  10, 9,  8,  14, 13, 12, 18, 17, 16, 22, 21, 20, 26, 25, 24, 30,
    29, 28, 34, 33, 32, 38, 37, 36, 42, 41, 40, 46, 45, 44, 50, 49, 48, 54, 53, 52, 58, 57,
    56, 62, 61, 60, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0};
constexpr std::uint64_t kRgbBytes = (std::uint64_t(1) << 48) - 1;

// A StepTable in registers, and the step on 16 pixels with it.
struct TableVectors {
    __attribute__((target("avx512f,avx512bw,avx512vbmi"))) explicit TableVectors(
        const StepTable &table)
        : even0(_mm512_load_si512(table.even)), even1(_mm512_load_si512(table.even + 64)),
          even2(_mm512_load_si512(table.even + 128)), even3(_mm512_load_si512(table.even + 192)),
          odd0(_mm512_load_si512(table.odd)), odd1(_mm512_load_si512(table.odd + 64)),
          odd2(_mm512_load_si512(table.odd + 128)), odd3(_mm512_load_si512(table.odd + 192)),
          one(_mm512_set1_epi8(1)), toRgb(_mm512_load_si512(kToRgb))
    {
    }

    // Folds the 16 B, G, R, A pixels of `frame` into the 64 bytes at `accumulator` and writes
    // their new R, G, B values to the 48 bytes at `preview` (unless null).
    __attribute__((target("avx512f,avx512bw,avx512vbmi"))) void fold(uchar *accumulator,
                                                                       __m512i frame,
                                                                       uchar *preview) const
    {
        const __m512i before = _mm512_loadu_si512(accumulator);
        const __m512i d = _mm512_subs_epu8(frame, before);
        // Indexes 0..127 from the first two tables, 128..255 from the other two. Differences
        // of half the range or more are rare once an exposure is under way (a light moving onto
        // a dark part): vectors without any skip the second pair of tables.
        const __mmask64 high = _mm512_movepi8_mask(d);
        __m512i evenOffset = _mm512_permutex2var_epi8(even0, d, even1);
        __m512i oddOffset = _mm512_permutex2var_epi8(odd0, d, odd1);
        if (high) {
            evenOffset = _mm512_mask_blend_epi8(high, evenOffset,
                                                _mm512_permutex2var_epi8(even2, d, even3));
            oddOffset = _mm512_mask_blend_epi8(high, oddOffset,
                                               _mm512_permutex2var_epi8(odd2, d, odd3));
        }
        const __mmask64 odd = _mm512_test_epi8_mask(before, one);
        const __m512i after =
            _mm512_add_epi8(before, _mm512_mask_blend_epi8(odd, evenOffset, oddOffset));
        _mm512_storeu_si512(accumulator, after);
        if (preview)
            _mm512_mask_storeu_epi8(preview, kRgbBytes,
                                    _mm512_maskz_permutexvar_epi8(kRgbBytes, toRgb, after));
    }

    __m512i even0, even1, even2, even3, odd0, odd1, odd2, odd3, one, toRgb;
};

// The run by table look-up, 16 pixels (64 bytes) at a time: four byte permutations find the
// 256-entry offsets, no arithmetic on floats. Needs AVX-512 with its byte permutations (VBMI).
// Runs on the camera's delivery thread or on an OpenCV worker thread.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void
accumulateRunTable(uchar *accumulator, const uchar *frame, uchar *preview, int pixels,
                   const StepTable &table)
{
    const TableVectors vectors(table);
    int x = 0;
    for (; x <= pixels - 16; x += 16) {
        vectors.fold(accumulator + 4 * x, _mm512_loadu_si512(frame + 4 * x),
                     preview ? preview + 3 * x : nullptr);
    }
    accumulateTail(accumulator, frame, preview, x, pixels, {table.k, false, 1.0f});
}

#endif

// (a * b + 2^14) >> 15, as the vector instruction computes it.
inline int mulhrs(int a, int b)
{
    return (a * b + (1 << 14)) >> 15;
}

// One B, G, R value of YuvWeights' sum of luma and colour terms.
inline uchar yuvChannel(int luma, int colour)
{
    const int sum = std::clamp(luma + colour, -32768, 32767);
    return cv::saturate_cast<uchar>(mulhrs(sum, 512));
}

// The B, G, R, A pixels [x, end) of rows of Y, U, V values as YuvWeights says, one at a time.
// Runs on the camera's delivery thread or on an OpenCV worker thread.
void yuvToBgraRun(const uchar *y, const uchar *u, const uchar *v, uchar *bgra, int x, int end,
                  const YuvWeights &w)
{
    for (; x < end; ++x, bgra += 4) {
        const int luma0 = (y[x] - w.yOffset) * 64;
        const int luma = luma0 + mulhrs(luma0, w.yScale);
        const int cb = (u[x / 2] - 128) * 64;
        const int cr = (v[x / 2] - 128) * 64;
        bgra[0] = yuvChannel(luma, cb + cb + mulhrs(cb, w.bu));
        bgra[1] = yuvChannel(luma, mulhrs(cb, w.gu) + mulhrs(cr, w.gv));
        bgra[2] = yuvChannel(luma, cr + mulhrs(cr, w.rv));
        bgra[3] = 255;
    }
}

#ifdef EXPOSURE_AVX2
// The 8 colour values at `plane`, each twice for the two pixels it serves, less 128, in
// YuvWeights' fixed point.
__attribute__((target("avx2"))) inline __m256i colour16(const uchar *plane)
{
    const __m128i values = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(plane));
    return _mm256_slli_epi16(
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(values, values)),
                         _mm256_set1_epi16(128)),
        6);
}

// YuvWeights' arithmetic on 16 Y values and the 8 U and 8 V values under them: 16 B, G, R, A
// pixels, pixels 0..7 into `low`, 8..15 into `high`.
__attribute__((target("avx2"))) inline void yuvToBgra16(const uchar *y, const uchar *u,
                                                        const uchar *v, const YuvWeights &w,
                                                        __m256i &low, __m256i &high)
{
    const __m256i luma0 = _mm256_slli_epi16(
        _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(y))),
            _mm256_set1_epi16(w.yOffset)),
        6);
    const __m256i luma =
        _mm256_add_epi16(luma0, _mm256_mulhrs_epi16(luma0, _mm256_set1_epi16(w.yScale)));
    const __m256i cb = colour16(u);
    const __m256i cr = colour16(v);
    const __m256i terms[3] = {
        _mm256_add_epi16(_mm256_add_epi16(cb, cb),
                         _mm256_mulhrs_epi16(cb, _mm256_set1_epi16(w.bu))),
        _mm256_add_epi16(_mm256_mulhrs_epi16(cb, _mm256_set1_epi16(w.gu)),
                         _mm256_mulhrs_epi16(cr, _mm256_set1_epi16(w.gv))),
        _mm256_add_epi16(cr, _mm256_mulhrs_epi16(cr, _mm256_set1_epi16(w.rv)))};
    __m256i channel[3];
    for (int c = 0; c < 3; ++c) // (sat16(luma + term) + 32) >> 6, which is mulhrs by 512
        channel[c] = _mm256_mulhrs_epi16(_mm256_adds_epi16(luma, terms[c]), _mm256_set1_epi16(512));
    // Packed with unsigned saturation (every value clamped to 0..255), each 128-bit half eight
    // of one channel then eight of another; then each half's two channels byte by byte.
    const __m256i pairs = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0,
                                           8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    const __m256i blueGreen =
        _mm256_shuffle_epi8(_mm256_packus_epi16(channel[0], channel[1]), pairs);
    const __m256i redAlpha =
        _mm256_shuffle_epi8(_mm256_packus_epi16(channel[2], _mm256_set1_epi16(255)), pairs);
    // Pixels 0..3 and 8..11, then 4..7 and 12..15.
    const __m256i first = _mm256_unpacklo_epi16(blueGreen, redAlpha);
    const __m256i second = _mm256_unpackhi_epi16(blueGreen, redAlpha);
    low = _mm256_permute2x128_si256(first, second, 0x20);
    high = _mm256_permute2x128_si256(first, second, 0x31);
}

// One row of Y, U, V planes as B, G, R, A pixels by YuvWeights' arithmetic, into `bgra`.
// Runs on the camera's delivery thread or on an OpenCV worker thread.
__attribute__((target("avx2"))) void yuvToBgraRowAvx2(const uchar *y, const uchar *u,
                                                      const uchar *v, uchar *bgra, int pixels,
                                                      const YuvWeights &weights)
{
    int x = 0;
    for (; x <= pixels - 16; x += 16) {
        __m256i low, high;
        yuvToBgra16(y + x, u + x / 2, v + x / 2, weights, low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(bgra + 4 * x), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(bgra + 4 * x + 32), high);
    }
    _mm256_zeroupper(); // see accumulateRunAvx2()
    yuvToBgraRun(y, u, v, bgra + 4 * x, x, pixels, weights);
}
#endif

#ifdef EXPOSURE_AVX512
#define EXPOSURE_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
// GCC 12's AVX-512 intrinsics pass an uninitialised vector as the unused merge operand of their
// unmasked forms, and inlined into these functions that reads as a maybe-uninitialised use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Where B, G, R, A of 16 pixels come from in two vectors packed lane by lane: the first holds
// B and G, the second R and A, each 128-bit lane eight B (R) bytes then eight G (A) bytes of
// pixels 8k..8k+7. Pixels 0..15 are in lanes 0 and 1, pixels 16..31 in lanes 2 and 3.
struct InterleaveIndexes {
    alignas(64) std::uint8_t low[64];
    alignas(64) std::uint8_t high[64];
    constexpr InterleaveIndexes() : low(), high()
    {
        for (int p = 0; p < 32; ++p) {
            const int lane = p / 8, at = 16 * lane + p % 8;
            std::uint8_t *out = (p < 16 ? low : high) + 4 * (p % 16);
            out[0] = std::uint8_t(at);          // B from the first vector
            out[1] = std::uint8_t(at + 8);      // G
            out[2] = std::uint8_t(64 + at);     // R from the second
            out[3] = std::uint8_t(64 + at + 8); // A
        }
    }
};
constexpr InterleaveIndexes kInterleave;

// Each of 16 colour values twice, for the two pixels it serves.
alignas(64) constexpr std::uint16_t kTwice[32] = {0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,
                                                  5, 6, 6, 7, 7, 8,  8,  9,  9,  10, 10,
                                                  11, 11, 12, 12, 13, 13, 14, 14, 15, 15};

// The 16 colour values at `plane`, each twice for the two pixels it serves, less 128, in
// YuvWeights' fixed point.
EXPOSURE_TARGET_AVX512 inline __m512i colour32(const uchar *plane)
{
    const __m512i values = _mm512_castsi256_si512(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(plane))));
    return _mm512_slli_epi16(
        _mm512_sub_epi16(_mm512_permutexvar_epi16(_mm512_load_si512(kTwice), values),
                         _mm512_set1_epi16(128)),
        6);
}

// One channel of 32 pixels from the luma and colour terms: (sat16(luma + term) + 32) >> 6,
// which is mulhrs by 512.
EXPOSURE_TARGET_AVX512 inline __m512i channel32(__m512i luma, __m512i term)
{
    return _mm512_mulhrs_epi16(_mm512_adds_epi16(luma, term), _mm512_set1_epi16(512));
}

// YuvWeights' arithmetic on 32 Y values and the 16 U and 16 V values under them: the B, G, R, A
// pixels 0..15 into `low`, 16..31 into `high`.
EXPOSURE_TARGET_AVX512 inline void yuvToBgra32(const uchar *y, const uchar *u, const uchar *v,
                                               const YuvWeights &w, __m512i &low, __m512i &high)
{
    const __m512i luma0 = _mm512_slli_epi16(
        _mm512_sub_epi16(
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(y))),
            _mm512_set1_epi16(w.yOffset)),
        6);
    const __m512i luma = _mm512_add_epi16(luma0, _mm512_mulhrs_epi16(luma0, _mm512_set1_epi16(w.yScale)));
    const __m512i cb = colour32(u);
    const __m512i cr = colour32(v);
    const __m512i blue = _mm512_add_epi16(_mm512_add_epi16(cb, cb),
                                          _mm512_mulhrs_epi16(cb, _mm512_set1_epi16(w.bu)));
    const __m512i green = _mm512_add_epi16(_mm512_mulhrs_epi16(cb, _mm512_set1_epi16(w.gu)),
                                           _mm512_mulhrs_epi16(cr, _mm512_set1_epi16(w.gv)));
    const __m512i red = _mm512_add_epi16(cr, _mm512_mulhrs_epi16(cr, _mm512_set1_epi16(w.rv)));
    // Packed with unsigned saturation: every value clamped to 0..255.
    const __m512i blueGreen =
        _mm512_packus_epi16(channel32(luma, blue), channel32(luma, green));
    const __m512i redAlpha = _mm512_packus_epi16(channel32(luma, red), _mm512_set1_epi16(255));
    low = _mm512_permutex2var_epi8(blueGreen, _mm512_load_si512(kInterleave.low), redAlpha);
    high = _mm512_permutex2var_epi8(blueGreen, _mm512_load_si512(kInterleave.high), redAlpha);
}

// accumulateRunTable() on one row of Y, U, V planes instead of a B, G, R, A row.
// Runs on the camera's delivery thread or on an OpenCV worker thread.
EXPOSURE_TARGET_AVX512 void
accumulatePlanarRow(uchar *accumulator, const uchar *y, const uchar *u, const uchar *v,
                    uchar *preview, int pixels, const YuvWeights &weights, const StepTable &table)
{
    const TableVectors vectors(table);
    int x = 0;
    for (; x <= pixels - 32; x += 32) {
        __m512i low, high;
        yuvToBgra32(y + x, u + x / 2, v + x / 2, weights, low, high);
        vectors.fold(accumulator + 4 * x, low, preview ? preview + 3 * x : nullptr);
        vectors.fold(accumulator + 4 * (x + 16), high, preview ? preview + 3 * (x + 16) : nullptr);
    }
    // The last pixels through a small B, G, R, A row of their own.
    uchar rest[4 * 32];
    const int left = pixels - x;
    yuvToBgraRun(y + x, u + x / 2, v + x / 2, rest, 0, left, weights);
    accumulateTail(accumulator + 4 * x, rest, preview ? preview + 3 * x : nullptr, 0, left,
                   {table.k, false, 1.0f});
}
#pragma GCC diagnostic pop
#endif

// Multiplies the S bytes of `pixels` consecutive H, S, V pixels by `s`, rounded and clamped the
// way OpenCV's 8-bit scaled conversion does (float product, cvRound, saturation).
// Runs on the camera's delivery thread or on an OpenCV worker thread.
void scaleSaturation(uchar *hsv, int pixels, float s)
{
    int x = 0;
#if CV_SIMD
    constexpr int lanes = cv::v_uint8::nlanes;
    const cv::v_float32 factor = cv::vx_setall_f32(s);
    for (; x <= pixels - lanes; x += lanes) {
        cv::v_uint8 h, sat, v;
        cv::v_load_deinterleave(hsv + 3 * x, h, sat, v);
        cv::v_store_interleave(hsv + 3 * x, h, scaled(sat, factor), v);
    }
#endif
    for (; x < pixels; ++x)
        hsv[3 * x + 1] = cv::saturate_cast<uchar>(float(hsv[3 * x + 1]) * s);
}

// --- the saturation step in one pass ---
//
// OpenCV's 8-bit HSV conversions, reproduced bit for bit as this version computes them where it
// runs its AVX2 code (checked on every B, G, R colour by the tests):
// - B, G, R → H, S, V is integer arithmetic with two division tables, the same in all its code.
// - H, S, V → B, G, R is float arithmetic. Each row goes in blocks of 32 pixels, with both
//   "1 - s·f" terms as fused multiply-adds and every channel truncated to a byte; the pixels
//   after the last whole block take its scalar code, which fuses only the first term and rounds
//   to the nearest byte. (Its SSE code, where it runs that, has 16-pixel blocks and no fused
//   operations; there the step goes through OpenCV itself.)

// OpenCV's division tables: round(255·2^12 / v) and round(180·2^12 / 6d), 0 at 0.
struct HsvDivisions {
    int saturation[256];
    int hue[256];

    HsvDivisions() : saturation(), hue()
    {
        for (int i = 1; i < 256; ++i) {
            saturation[i] = cvRound((255 << 12) / double(i));
            hue[i] = cvRound((180 << 12) / (6.0 * i));
        }
    }
};
const HsvDivisions kHsvDivisions;

// Pixels of one of OpenCV's AVX2 blocks of H, S, V → B, G, R.
constexpr int kHsvBlock = 32;

// The hue of 8-bit H, S, V in sixths of the circle: 6 / 180 as OpenCV's float.
const float kHueScale = 6.0f / 180;

// Which of the four candidates v, v(1 - s), v(1 - s·f), v(1 - s(1 - f)) each of B, G, R takes,
// by the hue's sector.
constexpr int kFrom[6][3] = {{1, 3, 0}, {1, 0, 2}, {3, 0, 1}, {0, 2, 1}, {0, 1, 3}, {2, 1, 0}};

// Scales the saturation of B, G, R, A pixels [x, end) of a row in place, one at a time, alpha
// set to 255, as OpenCV's scalar code after the last whole block does.
// Runs on the camera's delivery thread or on an OpenCV worker thread.
void saturateTail(uchar *bgra, int x, int end, float factor)
{
    for (; x < end; ++x) {
        uchar *p = bgra + 4 * x;
        const int b = p[0], g = p[1], r = p[2];
        const int value = std::max({b, g, r});
        const int diff = value - std::min({b, g, r});
        const int numerator = value == r ? g - b : value == g ? b - r + 2 * diff : r - g + 4 * diff;
        const int saturation = (diff * kHsvDivisions.saturation[value] + (1 << 11)) >> 12;
        int hue = (numerator * kHsvDivisions.hue[diff] + (1 << 11)) >> 12;
        if (hue < 0)
            hue += 180;

        const uchar scaled = cv::saturate_cast<uchar>(float(saturation) * factor);
        const float s = float(scaled) * (1.0f / 255.0f);
        const float v = float(value) * (1.0f / 255.0f);
        const float h = float(hue) * kHueScale; // below 6: the hue is at most 179
        const int sector = int(h);
        const float f = h - float(sector);
        const float candidates[4] = {v, v * (1.0f - s), v * std::fma(-s, f, 1.0f),
                                     v * (1.0f - s * (1.0f - f))};
        for (int c = 0; c < 3; ++c)
            p[c] = cv::saturate_cast<uchar>(candidates[kFrom[sector][c]] * 255.0f);
        p[3] = 255;
    }
}

#ifdef EXPOSURE_AVX2
// Eight B, G, R, A pixels with their saturation scaled by `factor`, alpha 255, as OpenCV's AVX2
// blocks give them: both multiply-adds fused, every channel truncated.
__attribute__((target("avx2,fma"))) inline __m256i saturate8(__m256i pixels, __m256 factor)
{
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i b = _mm256_and_si256(pixels, byte);
    const __m256i g = _mm256_and_si256(_mm256_srli_epi32(pixels, 8), byte);
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(pixels, 16), byte);
    const __m256i value = _mm256_max_epi32(b, _mm256_max_epi32(g, r));
    const __m256i diff = _mm256_sub_epi32(value, _mm256_min_epi32(b, _mm256_min_epi32(g, r)));

    // H, S, V by the division tables' entries, which a float division rounded to the nearest
    // integer gives exactly (the tests check every one). Where the divisor is 0, so is what
    // the entry multiplies, as with the tables' 0.
    const __m256i half = _mm256_set1_epi32(1 << 11);
    const __m256i saturationDivision =
        _mm256_cvtps_epi32(_mm256_div_ps(_mm256_set1_ps(255 << 12), _mm256_cvtepi32_ps(value)));
    const __m256i hueDivision = _mm256_cvtps_epi32(
        _mm256_div_ps(_mm256_set1_ps((180 << 12) / 6), _mm256_cvtepi32_ps(diff)));
    const __m256i saturation =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(diff, saturationDivision), half), 12);
    const __m256i redMost = _mm256_cmpeq_epi32(value, r);
    const __m256i greenMost = _mm256_cmpeq_epi32(value, g);
    const __m256i fromRed = _mm256_sub_epi32(g, b);
    const __m256i fromGreen = _mm256_add_epi32(_mm256_sub_epi32(b, r), _mm256_slli_epi32(diff, 1));
    const __m256i fromBlue = _mm256_add_epi32(_mm256_sub_epi32(r, g), _mm256_slli_epi32(diff, 2));
    const __m256i numerator =
        _mm256_blendv_epi8(_mm256_blendv_epi8(fromBlue, fromGreen, greenMost), fromRed, redMost);
    __m256i hue =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(numerator, hueDivision), half), 12);
    hue = _mm256_add_epi32(hue, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), hue),
                                                 _mm256_set1_epi32(180)));

    // The scaled saturation, rounded (ties to even) and clamped to a byte, kept as a float.
    const __m256 scaled = _mm256_min_ps(
        _mm256_max_ps(_mm256_round_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(saturation), factor),
                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC),
                      _mm256_setzero_ps()),
        _mm256_set1_ps(255.0f));

    // H, S, V → B, G, R.
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 inverse255 = _mm256_set1_ps(1.0f / 255.0f);
    const __m256 s = _mm256_mul_ps(scaled, inverse255);
    const __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(value), inverse255);
    const __m256 h = _mm256_mul_ps(_mm256_cvtepi32_ps(hue), _mm256_set1_ps(kHueScale));
    const __m256 whole = _mm256_round_ps(h, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256 f = _mm256_sub_ps(h, whole);
    // The four candidates as truncated bytes (never negative, never above 255: each is at most
    // v), packed so that each 128-bit half holds candidate c of its pixel p at byte 4c + p.
    // Written out without arrays or loops, so that every vector stays in a register.
    const __m256 scale = _mm256_set1_ps(255.0f);
    const __m256i level0 = _mm256_cvttps_epi32(_mm256_mul_ps(v, scale));
    const __m256i level1 =
        _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(v, _mm256_sub_ps(one, s)), scale));
    const __m256i level2 =
        _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(v, _mm256_fnmadd_ps(s, f, one)), scale));
    const __m256i level3 = _mm256_cvttps_epi32(_mm256_mul_ps(
        _mm256_mul_ps(v, _mm256_fnmadd_ps(s, _mm256_sub_ps(one, f), one)), scale));
    const __m256i candidates = _mm256_packus_epi16(_mm256_packus_epi32(level0, level1),
                                                   _mm256_packus_epi32(level2, level3));
    // B, G, R take the candidates kFrom names for the sector: a byte shuffle
    // whose indexes are 4·kFrom[sector][channel] + p, alpha zero (0x80), then set to 255.
    const __m256i from = _mm256_setr_epi32(0x80000c04, 0x80080004, 0x8004000c, 0x80040800,
                                           0x800c0400, 0x80000408, 0, 0);
    const __m256i pixel =
        _mm256_setr_epi32(0, 0x010101, 0x020202, 0x030303, 0, 0x010101, 0x020202, 0x030303);
    const __m256i shuffle =
        _mm256_add_epi32(_mm256_permutevar8x32_epi32(from, _mm256_cvttps_epi32(whole)), pixel);
    return _mm256_or_si256(_mm256_shuffle_epi8(candidates, shuffle),
                           _mm256_set1_epi32(int(0xff000000u)));
}

// One row of B, G, R, A pixels, saturation scaled in place, as OpenCV's AVX2 code converts a row.
// Runs on the camera's delivery thread or on an OpenCV worker thread.
__attribute__((target("avx2,fma"))) void saturateRowAvx2(uchar *bgra, int pixels, float factor)
{
    const int blocks = pixels - pixels % kHsvBlock;
    const __m256 k = _mm256_set1_ps(factor);
    int x = 0;
    for (; x < blocks; x += 8) {
        __m256i *at = reinterpret_cast<__m256i *>(bgra + 4 * x);
        _mm256_storeu_si256(at, saturate8(_mm256_loadu_si256(at), k));
    }
    _mm256_zeroupper(); // see accumulateRunAvx2()
    saturateTail(bgra, x, pixels, factor);
}
#endif

#ifdef EXPOSURE_AVX512
// Runs on the camera's delivery thread. The look-up tables for weight `k` when this processor
// runs the table kernels (AVX-512 with byte permutations, not limited) and they hold `k`
// exactly; null otherwise. Rows split to worker threads use these, not tables of their own.
const StepTable *tableFor(float k)
{
    if (vectorLimit.load(std::memory_order_relaxed) != VectorLimit::none ||
        !cv::checkHardwareSupport(CV_CPU_AVX_512BW) ||
        !cv::checkHardwareSupport(CV_CPU_AVX_512VBMI))
        return nullptr;
    // The tables of this thread's last weight; a slider move builds new ones (about 0.1 ms).
    thread_local StepTable table;
    if (!(table.k == k)) // NaN at first
        table.build(k);
    return table.exact ? &table : nullptr;
}
#endif

// Runs on the camera's delivery thread.
// Calls body(rows) for the rows of `rows`, split into `threads` parts run in parallel by
// OpenCV's thread pool (at most cv::getNumThreads() at once); with one thread, on the caller.
template <typename Body> void forRows(int rows, int threads, const Body &body)
{
    if (threads <= 1 || rows < 2) {
        body(cv::Range(0, rows));
        return;
    }
    cv::parallel_for_(cv::Range(0, rows), body, std::min(threads, rows));
}

} // namespace

void limitVectors(VectorLimit limit)
{
    vectorLimit.store(limit, std::memory_order_relaxed);
}

// Runs on the camera's delivery thread.
void fadeReference(cv::Mat &accumulator, double fade)
{
    cv::Mat kept = accumulator * (1.0 - fade);
    cv::min(kept, accumulator - cv::Scalar::all(1), accumulator);
}

// Runs on the camera's delivery thread.
void accumulateReference(cv::Mat &accumulator, const cv::Mat &frame, const Step &step,
                         cv::Mat &preview)
{
    if (step.fade != 0.0)
        fadeReference(accumulator, step.fade);
    cv::Mat difference = frame - accumulator;
    cv::addWeighted(accumulator, 1.0, difference, step.beta, 0.0, accumulator, -1);
    cv::cvtColor(accumulator, preview, cv::COLOR_BGRA2RGB);
}

// Runs on the camera's delivery thread.
void accumulate(cv::Mat &accumulator, const cv::Mat &frame, const Step &step, cv::Mat *preview,
                int threads)
{
    CV_Assert(accumulator.type() == CV_8UC4 && frame.type() == CV_8UC4);
    CV_Assert(accumulator.size() == frame.size());
    CV_Assert(step.fade >= 0.0 && step.fade <= 1.0);
    if (preview)
        preview->create(accumulator.size(), CV_8UC3);
    if (accumulator.empty())
        return;
    // addWeighted takes its weights as floats for 8-bit data, and so does the scaled conversion.
    const StepWeights w{static_cast<float>(step.beta), step.fade != 0.0,
                        static_cast<float>(1.0 - step.fade)};
    const int cols = accumulator.cols;
    const bool continuous =
        accumulator.isContinuous() && frame.isContinuous() && (!preview || preview->isContinuous());
    // The run over `pixels` consecutive pixels from the given row starts.
    std::function<void(uchar *, const uchar *, uchar *, int)> run = [&w](uchar *e, const uchar *f,
                                                                         uchar *p, int pixels) {
        accumulateRun(e, f, p, pixels, w);
    };
#ifdef EXPOSURE_AVX2
    // OpenCV's own switch: cv::setUseOptimized(false) turns the wider paths off here too.
    if (cv::checkHardwareSupport(CV_CPU_AVX2)) {
        run = [&w](uchar *e, const uchar *f, uchar *p, int pixels) {
            accumulateRunAvx2(e, f, p, pixels, w);
        };
    }
#endif
#ifdef EXPOSURE_AVX512
    // The tables hold the plain step only.
    if (const StepTable *table = w.fades ? nullptr : tableFor(w.k)) {
        run = [table](uchar *e, const uchar *f, uchar *p, int pixels) {
            accumulateRunTable(e, f, p, pixels, *table);
        };
    }
#endif
    const auto previewRow = [preview](int y) {
        return preview ? preview->ptr(y) : nullptr;
    };
    forRows(accumulator.rows, threads, [&](const cv::Range &rows) {
        if (continuous) {
            run(accumulator.ptr(rows.start), frame.ptr(rows.start), previewRow(rows.start),
                rows.size() * cols);
            return;
        }
        for (int y = rows.start; y < rows.end; ++y)
            run(accumulator.ptr(y), frame.ptr(y), previewRow(y), cols);
    });
}

// Runs on the camera's delivery thread.
bool accumulatePlanar(cv::Mat &accumulator, const YuvFrame &frame, const Step &step,
                      cv::Mat *preview, int threads)
{
    CV_Assert(accumulator.type() == CV_8UC4 && accumulator.size() == frame.size);
    CV_Assert(step.fade >= 0.0 && step.fade <= 1.0);
    const StepWeights w{static_cast<float>(step.beta), step.fade != 0.0,
                        static_cast<float>(1.0 - step.fade)};
    const auto yRow = [&](int y) {
        return frame.y + std::ptrdiff_t(y) * frame.yStride;
    };
    const auto uRow = [&](int y) {
        return frame.u + std::ptrdiff_t(y / 2) * frame.uStride;
    };
    const auto vRow = [&](int y) {
        return frame.v + std::ptrdiff_t(y / 2) * frame.vStride;
    };
    const auto previewRow = [preview](int y) {
        return preview ? preview->ptr(y) : nullptr;
    };
#ifdef EXPOSURE_AVX512
    if (const StepTable *table = w.fades ? nullptr : tableFor(w.k)) {
        if (preview)
            preview->create(accumulator.size(), CV_8UC3);
        forRows(accumulator.rows, threads, [&](const cv::Range &rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                accumulatePlanarRow(accumulator.ptr(y), yRow(y), uRow(y), vRow(y), previewRow(y),
                                    accumulator.cols, frame.weights, *table);
            }
        });
        return true;
    }
#endif
#ifdef EXPOSURE_AVX2
    // Each row's B, G, R, A pixels pass through a row buffer that stays in the cache, then
    // fold as accumulate() folds them.
    if (cv::checkHardwareSupport(CV_CPU_AVX2)) {
        if (preview)
            preview->create(accumulator.size(), CV_8UC3);
        forRows(accumulator.rows, threads, [&](const cv::Range &rows) {
            cv::AutoBuffer<uchar> bgra(4 * std::size_t(accumulator.cols));
            for (int y = rows.start; y < rows.end; ++y) {
                yuvToBgraRowAvx2(yRow(y), uRow(y), vRow(y), bgra.data(), accumulator.cols,
                                 frame.weights);
                accumulateRunAvx2(accumulator.ptr(y), bgra.data(), previewRow(y), accumulator.cols,
                                  w);
            }
        });
        return true;
    }
#endif
    (void)w;
    (void)threads;
    (void)previewRow;
    return false;
}

// Runs on the camera's delivery thread.
void yuvToBgraReference(const YuvFrame &frame, cv::Mat &bgra)
{
    bgra.create(frame.size, CV_8UC4);
    for (int y = 0; y < frame.size.height; ++y) {
        yuvToBgraRun(frame.y + std::ptrdiff_t(y) * frame.yStride,
                     frame.u + std::ptrdiff_t(y / 2) * frame.uStride,
                     frame.v + std::ptrdiff_t(y / 2) * frame.vStride, bgra.ptr(y), 0,
                     frame.size.width, frame.weights);
    }
}

// Runs on the camera's delivery thread.
cv::Mat saturateReference(const cv::Mat &frame, double saturation)
{
    cv::Mat t;
    cv::cvtColor(frame, t, cv::COLOR_BGRA2RGB);
    cv::cvtColor(t, t, cv::COLOR_RGB2HSV);
    std::vector<cv::Mat> channels;
    cv::split(t, channels);
    cv::Mat s = channels[1] * saturation;
    cv::merge(std::vector<cv::Mat>{channels[0], s, channels[2]}, t);
    cv::Mat out;
    cv::cvtColor(t, out, cv::COLOR_HSV2RGB);
    return out;
}

// Runs on the camera's delivery thread.
void saturate(cv::Mat &frame, double saturation, int threads)
{
    CV_Assert(frame.type() == CV_8UC4);
    if (frame.empty())
        return;
    // The scaled conversion takes its factor as a float for 8-bit data.
    const float s = static_cast<float>(saturation);
#ifdef EXPOSURE_AVX2
    // In one pass where OpenCV converts colours with AVX2: it chooses that code by
    // cv::checkHardwareSupport(), which cv::setUseOptimized(false) turns off.
    if (cv::checkHardwareSupport(CV_CPU_AVX2) && cv::checkHardwareSupport(CV_CPU_FMA3)) {
        forRows(frame.rows, threads, [&](const cv::Range &rows) {
            for (int y = rows.start; y < rows.end; ++y)
                saturateRowAvx2(frame.ptr(y), frame.cols, s);
        });
        return;
    }
#endif
    const int stripRows = std::max(1, kStripPixels / std::max(1, frame.cols));
    forRows(frame.rows, threads, [&](const cv::Range &rows) {
        // Each strip goes B, G, R, A → H, S, V → B, G, R, 255 through one small buffer; OpenCV
        // converts 4-channel pixels directly, and a strip this small runs on this thread.
        cv::Mat buffer(std::min(stripRows, rows.size()), frame.cols, CV_8UC3);
        for (int y = rows.start; y < rows.end; y += stripRows) {
            cv::Mat strip = frame.rowRange(y, std::min(y + stripRows, rows.end));
            cv::Mat hsv = buffer.rowRange(0, strip.rows);
            cv::cvtColor(strip, hsv, cv::COLOR_BGR2HSV);
            scaleSaturation(hsv.ptr(), static_cast<int>(hsv.total()), s);
            cv::cvtColor(hsv, strip, cv::COLOR_HSV2BGR, 4); // writes into the frame
        }
    });
}

} // namespace exposure
