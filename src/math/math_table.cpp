#include "math_table.hpp"

namespace corvanth::math {

namespace {

// Coverage format 1: glyphCount, then the glyph ids in increasing order.
std::optional<std::uint32_t> glyph_array_index(const FontTable& coverage, std::uint32_t glyph) {
    const std::size_t count = coverage.u16(2);
    if (!coverage.has(4, 2 * count)) return std::nullopt;
    std::size_t lo = 0, hi = count;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::uint16_t g = coverage.u16(4 + 2 * mid);
        if (g < glyph)
            lo = mid + 1;
        else if (g > glyph)
            hi = mid;
        else
            return std::uint32_t(mid);
    }
    return std::nullopt;
}

// Coverage format 2: rangeCount, then (start, end, startCoverageIndex) records
// in increasing order.
std::optional<std::uint32_t> range_index(const FontTable& coverage, std::uint32_t glyph) {
    const std::size_t count = coverage.u16(2);
    if (!coverage.has(4, 6 * count)) return std::nullopt;
    std::size_t lo = 0, hi = count;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::size_t at = 4 + 6 * mid;
        const std::uint16_t start = coverage.u16(at), end = coverage.u16(at + 2);
        if (glyph < start)
            hi = mid;
        else if (glyph > end)
            lo = mid + 1;
        else
            return std::uint32_t(coverage.u16(at + 4)) + (glyph - start);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> coverage_index(const FontTable& coverage, std::uint32_t glyph) {
    if (glyph > 0xFFFF) return std::nullopt;
    switch (coverage.u16(0)) {
        case 1: return glyph_array_index(coverage, glyph);
        case 2: return range_index(coverage, glyph);
        default: return std::nullopt;
    }
}

FontTable sub_table(const FontTable& parent, std::size_t at) {
    const std::uint16_t offset = parent.u16(at);
    return offset == 0 ? FontTable() : parent.from(offset);
}

MathKern::MathKern(FontTable kern) : kern_(kern), count_(kern.u16(0)) {
    // heightCount, heightCount MathValueRecords, heightCount + 1 more.
    present_ = kern_.has(2, 4 * (2 * std::size_t(count_) + 1));
    if (!present_) count_ = 0;
}

float MathKern::at(float at_height, float scale) const {
    if (!present_) return 0;
    // The rule is "the first i", so the heights are walked in table order
    // rather than searched: the result is the same for sorted heights and
    // still defined for unsorted ones. Tables hold a handful of heights.
    std::size_t i = 0;
    while (i < count_ && !(at_height < float(height(i)) * scale)) ++i;
    return float(value(i)) * scale;
}

GlyphVariants::GlyphVariants(FontTable construction)
    : construction_(construction), count_(construction.u16(2)) {
    // glyphAssemblyOffset, variantCount, then (glyph, advanceMeasurement).
    if (!construction_.has(4, 4 * std::size_t(count_))) count_ = 0;
}

MathTable::MathTable(FontTable math)
    : math_(math),
      constants_(sub_table(math, 4)),
      glyph_info_(sub_table(math, 6)),
      variants_(sub_table(math, 8)),
      has_constants_(math.u16(4) != 0) {}

std::optional<std::int16_t> MathTable::italic_correction(std::uint32_t glyph) const {
    // MathItalicsCorrectionInfo: coverage offset, count, MathValueRecords.
    const FontTable info = sub_table(glyph_info_, 0);
    const std::size_t count = info.u16(2);
    if (!info.has(4, 4 * count)) return std::nullopt;
    const auto index = coverage_index(sub_table(info, 0), glyph);
    if (!index || *index >= count) return std::nullopt;
    return info.i16(4 + 4 * std::size_t(*index));
}

MathKern MathTable::kern(std::uint32_t glyph, int corner) const {
    if (corner < 0 || corner > 3) return MathKern();
    // MathKernInfo: coverage offset, count, records of four MathKern offsets.
    const FontTable info = sub_table(glyph_info_, 6);
    const std::size_t count = info.u16(2);
    if (!info.has(4, 8 * count)) return MathKern();
    const auto index = coverage_index(sub_table(info, 0), glyph);
    if (!index || *index >= count) return MathKern();
    const std::size_t record = 4 + 8 * std::size_t(*index);
    const FontTable kern = sub_table(info, record + 2 * std::size_t(corner));
    return kern.size() > 0 ? MathKern(kern) : MathKern();
}

GlyphAssembly::GlyphAssembly(FontTable assembly) : assembly_(assembly), count_(assembly.u16(4)) {
    // italicsCorrection (a MathValueRecord), partCount, then 10-byte records.
    if (!assembly_.has(6, 10 * std::size_t(count_))) count_ = 0;
}

AssemblyPartRecord GlyphAssembly::part(std::size_t i) const {
    const std::size_t at = 6 + 10 * i;
    return {assembly_.u16(at), assembly_.u16(at + 2), assembly_.u16(at + 4), assembly_.u16(at + 6),
            (assembly_.u16(at + 8) & 1u) != 0};
}

GlyphConstruction MathTable::construction(std::uint32_t glyph, StretchAxis axis) const {
    // MathVariants: minConnectorOverlap, vertical and horizontal coverage
    // offsets, the two counts, then the vertical construction offsets and
    // after them the horizontal ones.
    const bool vertical = axis == StretchAxis::Vertical;
    const std::size_t vertical_count = variants_.u16(6);
    const std::size_t count = vertical ? vertical_count : variants_.u16(8);
    const std::size_t first = 10 + (vertical ? 0 : 2 * vertical_count);
    if (!variants_.has(first, 2 * count)) return {};
    const auto index = coverage_index(sub_table(variants_, vertical ? 2 : 4), glyph);
    if (!index || *index >= count) return {};
    const FontTable construction = sub_table(variants_, first + 2 * std::size_t(*index));
    if (construction.size() == 0) return {};
    // glyphAssemblyOffset (null: none), then the variants.
    const FontTable assembly = sub_table(construction, 0);
    return {GlyphVariants(construction),
            assembly.size() > 0 ? GlyphAssembly(assembly) : GlyphAssembly()};
}

}  // namespace corvanth::math
