/*
 * Looks up a character's glyph by parsing cmap subtables directly. The constructor keeps the
 * Unicode subtables in table order, then fills a 128-bit ASCII presence mask through glyph_for.
 * glyph_for asks each kept subtable in turn through subtable_glyph, which picks a reader by the
 * format word at offset 0; every reader returns 0 for an unmapped character.
 */
#include "char_map.hpp"

namespace corvanth {

namespace {

constexpr hb_tag_t kCmap = HB_TAG('c', 'm', 'a', 'p');

// Unicode subtables: platform 0 with any encoding, platform 3 encoding 1, and
// platform 3 encoding 10 when the subtable is of the segmented-coverage
// (12) or many-to-one (13) format.
bool is_unicode_subtable(std::uint16_t platform, std::uint16_t encoding, std::uint16_t format) {
    if (platform == 0) return true;
    if (platform != 3) return false;
    return encoding == 1 || (encoding == 10 && (format == 12 || format == 13));
}

std::uint32_t format0(const FontTable& t, char32_t c) {
    return c < 256 ? t.u8(6 + c) : 0;
}

std::uint32_t format4(const FontTable& t, char32_t c) {
    if (c > 0xFFFF) return 0;
    // segCountX2 sits at offset 6. The end codes start at 14, followed by a 2-byte pad, then start
    // codes, deltas and range offsets, each array 2*segments bytes long. With segCountX2 = 8 there
    // are 4 segments, starts at 24, deltas at 32 and range offsets at 40.
    const std::size_t segments = t.u16(6) / 2;
    const std::size_t ends = 14, starts = ends + 2 * segments + 2;
    const std::size_t deltas = starts + 2 * segments, range_offsets = deltas + 2 * segments;
    // Binary search for the first segment whose end is >= c.
    std::size_t lo = 0, hi = segments;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (t.u16(ends + 2 * mid) < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == segments) return 0;
    const std::size_t i = lo;
    const std::uint16_t start = t.u16(starts + 2 * i);
    if (c < start) return 0;
    const std::uint16_t delta = t.u16(deltas + 2 * i);
    const std::size_t range_offset_at = range_offsets + 2 * i;
    const std::uint16_t range_offset = t.u16(range_offset_at);
    // The delta is added modulo 65536: c = 0x41 with delta 0xFFE3 gives 0x24.
    if (range_offset == 0) return std::uint16_t(c + delta);
    if (range_offset == 0xFFFF) return 0;  // seen in broken fonts; not a real offset
    // A range offset counts bytes from its own slot in the array, so the glyph index lies that far
    // past range_offset_at, plus two bytes per character past the segment start.
    const std::size_t glyph_at = range_offset_at + range_offset + 2 * (c - start);
    const std::uint16_t glyph = t.u16(glyph_at);
    return glyph == 0 ? 0 : std::uint16_t(glyph + delta);
}

std::uint32_t format6(const FontTable& t, char32_t c) {
    const std::uint32_t first = t.u16(6), count = t.u16(8);
    if (c < first || c - first >= count) return 0;
    return t.u16(10 + 2 * (c - first));
}

std::uint32_t format10(const FontTable& t, char32_t c) {
    const std::uint32_t first = t.u32(12), count = t.u32(16);
    if (c < first || c - first >= count) return 0;
    return t.u16(20 + 2 * std::size_t(c - first));
}

// Formats 12 (consecutive glyphs) and 13 (one glyph per group).
std::uint32_t format12_13(const FontTable& t, char32_t c, bool many_to_one) {
    const std::uint32_t groups = t.u32(12);
    std::size_t lo = 0, hi = groups;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::size_t at = 16 + 12 * mid;
        // A group that runs past the subtable's end is treated as lying above c, so the search
        // narrows to lower groups.
        if (!t.has(at, 12)) {
            hi = mid;
            continue;
        }
        const std::uint32_t start = t.u32(at), end = t.u32(at + 4);
        if (c < start)
            hi = mid;
        else if (c > end)
            lo = mid + 1;
        else
            return many_to_one ? t.u32(at + 8) : t.u32(at + 8) + (c - start);
    }
    return 0;
}

}  // namespace

std::uint32_t subtable_glyph(const FontTable& subtable, char32_t c) {
    switch (subtable.u16(0)) {
        case 0: return format0(subtable, c);
        case 4: return format4(subtable, c);
        case 6: return format6(subtable, c);
        case 10: return format10(subtable, c);
        case 12: return format12_13(subtable, c, false);
        case 13: return format12_13(subtable, c, true);
        default: return 0;
    }
}

// The record count is at offset 2, and each 8-byte record holds platform, encoding and a 32-bit
// subtable offset; a truncated record list ends the scan.
CharMap::CharMap(hb_face_t* face) : cmap_(face, kCmap) {
    const FontTable& cmap = cmap_.bytes();
    const std::size_t count = cmap.u16(2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = 4 + 8 * i;
        if (!cmap.has(record, 8)) break;
        const std::uint32_t offset = cmap.u32(record + 4);
        const FontTable subtable = cmap.from(offset);
        if (is_unicode_subtable(cmap.u16(record), cmap.u16(record + 2), subtable.u16(0)))
            unicode_subtables_.push_back(subtable);
    }
    // Runs after the subtable list is filled, because glyph_for reads that list. Character c sets
    // bit c & 63 of word c >> 6, so 'A' (65) sets bit 1 of the second word.
    for (char32_t c = 0; c < 128; ++c)
        if (glyph_for(c) != 0) ascii_[c >> 6] |= std::uint64_t(1) << (c & 63);
}

std::uint32_t CharMap::glyph_for(char32_t c) const {
    for (const FontTable& subtable : unicode_subtables_)
        if (const std::uint32_t glyph = subtable_glyph(subtable, c)) return glyph;
    return 0;
}

}  // namespace corvanth
