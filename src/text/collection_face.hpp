// One face of a font collection (.ttc/.otc) as a standalone font file: the
// formats that cannot choose a face from a collection (CSS @font-face) take
// this instead of the whole collection.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "bytes.hpp"

namespace corvanth {

// Whether the bytes start with a collection header ('ttcf').
bool is_font_collection(std::span<const std::uint8_t> file);

// Face `index` of a collection, written as a single-face font with the
// face's own tables whole (not subset), each 4-byte aligned, and the head
// table's checksum adjustment made right for the new file. Nothing when the
// bytes are not a collection, the index is out of range or a table lies
// outside the file.
std::optional<Bytes> collection_face_file(std::span<const std::uint8_t> file, std::uint32_t index);

}  // namespace corvanth
