// One zlib stream built from independently compressed pieces: each piece is
// raw deflate at level 6 with its own empty history, ended the way a sync
// flush ends it (or by the final block for the last piece), so the pieces
// concatenate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bytes.hpp"

namespace corvanth::codec {

constexpr std::size_t kDeflatePieceSize = 262144;  // 256 KiB of input per piece

struct DeflatePiece {
    Bytes compressed;
    std::uint32_t adler = 1;  // Adler-32 of the piece's input
    std::size_t length = 0;   // input bytes
};

constexpr int kMaxWindowBits = 15;  // deflate's largest window, 32 KiB

// Raw deflate of one piece at level 6; `last` ends it with the final block.
// libdeflate compresses it; window_bits (9 to 15) bounds the window only
// where zlib has to stand in.
DeflatePiece deflate_piece(const std::uint8_t* data, std::size_t length, bool last,
                           int window_bits = kMaxWindowBits);

// The pieces of `data`, compressed in parallel on the worker pool, in order.
// Empty input still gives one (empty, final) piece, so the stream is valid.
std::vector<DeflatePiece> deflate_pieces(const std::uint8_t* data, std::size_t length);

// Appends the zlib stream of the pieces to `out`: 0x78 0x9C, the pieces'
// bytes in order, the combined Adler-32 (big-endian). Each piece is freed
// once copied, so the stream is never held twice.
void append_zlib(Bytes& out, std::vector<DeflatePiece>&& pieces);

// The zlib stream's length for these pieces.
std::size_t zlib_length(const std::vector<DeflatePiece>& pieces);

// The pieces of `data` compressed and joined into one zlib stream.
Bytes deflate_parallel(const std::uint8_t* data, std::size_t length);

// The pieces of the filtered rows of one RGBA8 image, as deflate_pieces
// would cut and compress the whole filtered stream, but each piece is
// filtered only when it is compressed: memory beyond the image is the pieces
// in flight and the compressed ones.
std::vector<DeflatePiece> filtered_pieces(const std::uint8_t* pixels, std::size_t row_len,
                                          std::size_t height);

// Filters the rows of one RGBA8 image and compresses them into a zlib stream.
Bytes frame_zlib(const std::uint8_t* pixels, std::size_t row_len, std::size_t height);

}  // namespace corvanth::codec
