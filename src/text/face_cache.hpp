// Parsed faces kept for reuse: shaping a label costs a hash lookup instead of
// opening the face, building its layout tables and its shaping plan again.
// HarfBuzz faces and fonts may be used by many threads at once once built.
#pragma once

#include <cstddef>
#include <memory>

#include "char_map.hpp"
#include "hb_face.hpp"
#include "scene.hpp"

namespace corvanth {

struct ParsedFace {
    FontData source;  // keeps the bytes the face reads alive
    HbFace face;
    HbFont font;      // at the face's own scale: positions come in font units
    bool usable = false;
    std::uint16_t units_per_em = 0;
    std::unique_ptr<CharMap> char_map;  // only when usable
};

// The parsed face of these font bytes and face index. Process-wide, at most
// 64 faces, emptied whole when a 65th arrives; a caller's handle stays valid
// after that.
std::shared_ptr<const ParsedFace> parsed_face(const FontData& font);

std::size_t parsed_face_cache_size();

}  // namespace corvanth
