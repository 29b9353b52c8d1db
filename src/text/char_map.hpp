// A face's character map read straight from its cmap table: a character is
// present when the first Unicode subtable, in table order, that maps it gives
// a glyph. (HarfBuzz's own lookup picks one "best" subtable instead.)
#pragma once

#include <hb.h>

#include <cstdint>
#include <vector>

#include "font_table.hpp"
#include "hb_face.hpp"

namespace corvanth {

class CharMap {
public:
    // The face's cmap is read while this object lives; the face must outlive it.
    explicit CharMap(hb_face_t* face);

    // The glyph the first Unicode subtable that maps c gives, or 0.
    std::uint32_t glyph_for(char32_t c) const;
    bool has(char32_t c) const {
        if (c < 128) return (ascii_[c >> 6] >> (c & 63)) & 1;
        return glyph_for(c) != 0;
    }

private:
    HbTable cmap_;
    std::vector<FontTable> unicode_subtables_;  // in table order
    // Which ASCII characters the face has, looked up once: most labels are
    // ASCII, and a subtable search per character is most of their check.
    std::uint64_t ascii_[2] = {0, 0};
};

// The glyph one cmap subtable gives for c (formats 0, 4, 6, 10, 12 and 13;
// 0 for any other format or an unmapped character).
std::uint32_t subtable_glyph(const FontTable& subtable, char32_t c);

}  // namespace corvanth
