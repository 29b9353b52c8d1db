// The block structure of a raw deflate stream, walked without producing
// output: where its last block starts and where it ends, to the bit. This is
// what turns a complete stream from a compressor without flush modes into a
// piece that a following piece can continue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "bytes.hpp"

namespace corvanth::codec {

struct DeflateExtent {
    std::size_t last_block_bit = 0;  // the first bit (BFINAL) of the final block's header
    std::size_t end_bit = 0;         // the bit after the final block's end-of-block code
};

// Walks the blocks up to the first final one. Nothing when the stream is
// malformed or ends before its final block does.
std::optional<DeflateExtent> walk_deflate_blocks(std::span<const std::uint8_t> stream);

// Makes a complete raw deflate stream end the way a sync flush does: the
// final block becomes non-final and an empty stored block follows it at its
// exact end bit, so the stream ends byte-aligned and non-final. False (and
// the stream untouched) when the stream does not walk.
bool end_with_sync_flush(Bytes& stream);

}  // namespace corvanth::codec
