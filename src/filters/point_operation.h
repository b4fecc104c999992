#pragma once

#include <opencv2/core/matx.hpp>

#include <array>
#include <cstdint>

// What a per-pixel filter does to one B, G, R, A pixel, in a form that a chain of such filters can
// run in one pass. Three kinds: the same 256-entry table for each of B, G and R; the same
// c' = scale · c + offset for each of them; or a 3 × 3 colour matrix on (B, G, R). The last two
// compute in single precision, clamp to 0..255 and round to the nearest integer (ties to even).
// Alpha always passes unchanged.
class PointOperation {
public:
    enum class Kind { Table, Affine, Matrix };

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
    // Scale and offset are kept within ±2^20, where every result still clamps correctly.
    static PointOperation channelAffine(double scale, double offset);
    // Rows give B', G', R' as weights of B, G, R.
    static PointOperation colourMatrix(const cv::Matx33f &bgr);

    Kind kind() const { return kind_; }
    bool isPerChannel() const { return kind_ != Kind::Matrix; }
    const Table &table() const { return table_; }
    float scale() const { return scale_; }
    float offset() const { return offset_; }
    const cv::Matx33f &matrix() const { return matrix_; }

    // What a per-channel operation makes of channel value `v`.
    std::uint8_t apply(std::uint8_t v) const;
    // This per-channel operation followed by the per-channel `next`: one table that gives the
    // same bytes.
    PointOperation followedBy(const PointOperation &next) const;

    // Nearest integer (ties to even), clamped to 0..255.
    static std::uint8_t roundToByte(double value);

private:
    explicit PointOperation(Kind kind) : kind_(kind) {}
    explicit PointOperation(const Table &table) : kind_(Kind::Table), table_(table) {}

    Kind kind_;
    Table table_{};
    float scale_ = 1.0f, offset_ = 0.0f;
    cv::Matx33f matrix_;
};
