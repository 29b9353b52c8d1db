#include "png_plain.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "few_colours.hpp"
#include "png_chunks.hpp"
#include "png_filter.hpp"
#include "zlib_stream.hpp"

namespace corvanth::codec {

namespace {

constexpr std::size_t kMaxIdatLength = std::size_t(1) << 30;

// Rows of an image with few colours repeat the same few pixel values, which
// deflate finds as they are; filtering turns them into differences that no
// longer repeat (a colormapped field compresses about a third smaller, and
// twice as fast, unfiltered). Such images are left unfiltered; others get the
// adaptive choice per row (no fixed filter).
std::optional<PngFilter> fixed_filter_for(const FrameView& image) {
    if (has_palette_colours(image.pixels, std::size_t(image.width) * image.height))
        return PngFilter::None;
    return std::nullopt;
}

// The rows with their filter bytes, filtered one after another.
Bytes filter_rows_serially(const std::uint8_t* pixels, std::size_t row_len, std::size_t height,
                           std::optional<PngFilter> fixed) {
    Bytes filtered(height * (row_len + 1));
    const Bytes zero_row(row_len, 0);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* cur = pixels + y * row_len;
        const std::uint8_t* prev = y == 0 ? zero_row.data() : cur - row_len;
        std::uint8_t* slot = filtered.data() + y * (row_len + 1);
        PngFilter used;
        if (fixed) {
            used = *fixed;
            apply_filter(used, cur, prev, slot + 1, row_len);
        } else {
            used = choose_filter(cur, prev, slot + 1, row_len);
        }
        slot[0] = static_cast<std::uint8_t>(used);
    }
    return filtered;
}

// The deflate window: matches reach back at least two filtered rows (the
// rows above hold most of what repeats in an image), and at least 8 KiB.
// Searching further costs time in proportion and gains little.
int window_bits_for(std::size_t row_len) {
    const std::size_t two_rows = 2 * (row_len + 1);
    int bits = 13;
    while (bits < kMaxWindowBits && (std::size_t(1) << bits) < two_rows) ++bits;
    return bits;
}

}  // namespace

Result<Bytes> encode_png_plain(const FrameView& image) {
    if (image.width > kMaxPngWidth)
        return make_error("image row of " + std::to_string(image.width) + " px overflows");
    const std::size_t row_len = std::size_t(image.width) * 4;
    if (Status s = check_frame_len(image.length, row_len, image.width, image.height, std::nullopt);
        !s)
        return make_error(s.error());

    Bytes filtered =
        filter_rows_serially(image.pixels, row_len, image.height, fixed_filter_for(image));
    // One piece ended by the final block: a plain zlib stream.
    std::vector<DeflatePiece> pieces;
    pieces.push_back(
        deflate_piece(filtered.data(), filtered.size(), true, window_bits_for(row_len)));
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
