#pragma once

#include <opencv2/core/matx.hpp>

#include <array>
#include <cstdint>

// What a per-pixel filter does to one B, G, R, A pixel, in a form that a chain of such filters can
// run in one pass: either the same 256-entry table for each of B, G and R, or a 3 × 3 colour
// matrix on (B, G, R) whose results are rounded to the nearest integer (ties to even) and
// clamped to 0..255. Alpha always passes unchanged.
class PointOperation {
public:
    // Rec. 709 luminance weights of B, G and R (they add up to 1).
    static constexpr double kLumaB = 0.0721, kLumaG = 0.7154, kLumaR = 0.2125;

    using Table = std::array<std::uint8_t, 256>;

    // `f` maps a channel value 0..255 to a real value; the table holds it rounded and clamped.
    template <typename F> static PointOperation channelTable(F f)
    {
        Table table;
        for (int v = 0; v < 256; ++v)
            table[v] = roundToByte(f(double(v)));
        return PointOperation(table);
    }
    // Rows give B', G', R' as weights of B, G, R.
    static PointOperation colourMatrix(const cv::Matx33f &bgr) { return PointOperation(bgr); }

    bool isTable() const { return isTable_; }
    const Table &table() const { return table_; }
    const cv::Matx33f &matrix() const { return matrix_; }

    // This table followed by the table of `next`: one table that gives the same bytes.
    PointOperation followedBy(const PointOperation &next) const;

    // Nearest integer (ties to even), clamped to 0..255.
    static std::uint8_t roundToByte(double value);

private:
    explicit PointOperation(const Table &table) : isTable_(true), table_(table) {}
    explicit PointOperation(const cv::Matx33f &matrix) : isTable_(false), matrix_(matrix) {}

    bool isTable_;
    Table table_{};
    cv::Matx33f matrix_;
};
