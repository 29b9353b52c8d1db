// The parts of an OpenType MATH table that math layout reads, straight from
// the table bytes. Values are the plain numbers in the table (font units,
// device tables never applied). The bytes may come from any font file, so
// every read is bounds-checked: an offset that is null or points past the
// end gives an empty sub-table, and a record array that does not fit in the
// table counts as absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "font_table.hpp"

namespace corvanth::math {

// The coverage index of a glyph in a Coverage table (format 1: sorted glyph
// array; format 2: sorted glyph ranges), found by binary search; nullopt when
// the glyph is not covered or the format is unknown.
std::optional<std::uint32_t> coverage_index(const FontTable& coverage, std::uint32_t glyph);

// The sub-table at the Offset16 stored at byte `at` of `parent`, counted from
// the start of `parent` and running to the end of the bytes; empty for a null
// offset or one past the end.
FontTable sub_table(const FontTable& parent, std::size_t at);

// One MathKern table: n correction heights and n + 1 kern values.
class MathKern {
public:
    MathKern() = default;
    explicit MathKern(FontTable kern);

    bool present() const { return present_; }
    std::uint16_t height_count() const { return count_; }
    std::int16_t height(std::size_t i) const { return kern_.i16(2 + 4 * i); }
    std::int16_t value(std::size_t i) const { return kern_.i16(2 + 4 * (std::size_t(count_) + i)); }
    // value(i) · scale for the first i with at_height < height(i) · scale,
    // else value(n) · scale; 0 when absent.
    float at(float at_height, float scale) const;

private:
    FontTable kern_;
    std::uint16_t count_ = 0;
    bool present_ = false;
};

// The variant records of one MathGlyphConstruction, small to large.
class GlyphVariants {
public:
    GlyphVariants() = default;
    explicit GlyphVariants(FontTable construction);

    std::uint16_t count() const { return count_; }
    std::uint16_t glyph(std::size_t i) const { return construction_.u16(4 + 4 * i); }
    std::uint16_t advance(std::size_t i) const { return construction_.u16(6 + 4 * i); }

private:
    FontTable construction_;
    std::uint16_t count_ = 0;
};

// The GlyphAssembly of one MathGlyphConstruction: parts in the order they
// are set (bottom to top, or left to right), each a glyph with the lengths
// (font units) of its connectors and of its full advance along the axis.
struct AssemblyPartRecord {
    std::uint16_t glyph = 0;
    std::uint16_t start_connector = 0, end_connector = 0;
    std::uint16_t full_advance = 0;
    bool extender = false;  // partFlags bit 0: may be repeated
};

class GlyphAssembly {
public:
    GlyphAssembly() = default;
    explicit GlyphAssembly(FontTable assembly);

    std::uint16_t count() const { return count_; }
    AssemblyPartRecord part(std::size_t i) const;
    // The italics correction of the assembled glyph (a MathValueRecord).
    std::int16_t italic_correction() const { return assembly_.i16(0); }

private:
    FontTable assembly_;
    std::uint16_t count_ = 0;
};

enum class StretchAxis { Vertical, Horizontal };

// One MathGlyphConstruction: the ready-made variants and the assembly.
struct GlyphConstruction {
    GlyphVariants variants;
    GlyphAssembly assembly;
};

// A view of one MATH table: three offsets are read when it is made, each
// lookup walks only the records it needs.
class MathTable {
public:
    MathTable() = default;
    explicit MathTable(FontTable math);

    bool present() const { return math_.size() > 0; }
    // The MathConstants table exists when its offset is not null; fields past
    // the end of the bytes read as 0.
    bool has_constants() const { return has_constants_; }
    const FontTable& constants() const { return constants_; }

    // The glyph's MathItalicsCorrectionInfo value; nullopt when not covered.
    std::optional<std::int16_t> italic_correction(std::uint32_t glyph) const;
    // The glyph's MathKern at a corner (0 top-right, 1 top-left, 2
    // bottom-right, 3 bottom-left); absent when not covered or null.
    MathKern kern(std::uint32_t glyph, int corner) const;
    // The glyph's construction along an axis; empty when it has none.
    GlyphConstruction construction(std::uint32_t glyph, StretchAxis axis) const;
    // MathVariants minConnectorOverlap (font units).
    std::uint16_t min_connector_overlap() const { return variants_.u16(0); }

private:
    FontTable math_;
    FontTable constants_;
    FontTable glyph_info_;
    FontTable variants_;
    bool has_constants_ = false;
};

}  // namespace corvanth::math
