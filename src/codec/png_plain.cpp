#include "png_plain.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "png_chunks.hpp"
#include "png_filter.hpp"
#include "zlib_stream.hpp"

namespace corvanth::codec {

namespace {

constexpr std::size_t kMaxIdatLength = std::size_t(1) << 30;

// The rows with their filter bytes, filtered one after another.
Bytes filter_rows_serially(const std::uint8_t* pixels, std::size_t row_len, std::size_t height) {
    Bytes filtered(height * (row_len + 1));
    const Bytes zero_row(row_len, 0);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* cur = pixels + y * row_len;
        const std::uint8_t* prev = y == 0 ? zero_row.data() : cur - row_len;
        std::uint8_t* slot = filtered.data() + y * (row_len + 1);
        slot[0] = static_cast<std::uint8_t>(
            choose_filter(cur, prev, slot + 1, row_len));
    }
    return filtered;
}

}  // namespace

Result<Bytes> encode_png_plain(const FrameView& image) {
    if (image.width > kMaxPngWidth)
        return make_error("image row of " + std::to_string(image.width) + " px overflows");
    const std::size_t row_len = std::size_t(image.width) * 4;
    if (Status s = check_frame_len(image.length, row_len, image.width, image.height, std::nullopt);
        !s)
        return make_error(s.error());

    Bytes filtered = filter_rows_serially(image.pixels, row_len, image.height);
    // One piece ended by the final block: a plain zlib stream.
    std::vector<DeflatePiece> pieces;
    pieces.push_back(deflate_piece(filtered.data(), filtered.size(), true));
    Bytes().swap(filtered);

    Bytes z;
    append_zlib(z, std::move(pieces));
    Bytes out;
    out.reserve(z.size() + 64);
    write_signature(out);
    write_ihdr(out, image.width, image.height);
    // A chunk holds less than 2^31 bytes; streams beyond that continue in
    // further IDAT chunks, as the format allows.
    for (std::size_t at = 0; at < z.size(); at += kMaxIdatLength)
        write_chunk(out, "IDAT", z.data() + at, std::min(kMaxIdatLength, z.size() - at));
    write_iend(out);
    return out;
}

}  // namespace corvanth::codec
