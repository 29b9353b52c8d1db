// The PNG writer's internal rules: CRC-32, Adler-32 combination, filters,
// the piece split of the zlib stream and the APNG chunk sequence.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crc32.hpp"
#include "png_chunks.hpp"
#include "png_encode.hpp"
#include "png_filter.hpp"
#include "zlib_stream.hpp"

namespace corvanth::codec {
namespace {

// Deterministic byte source: a linear congruential step per byte, so the same n and seed always
// give the same bytes and tests can rebuild their inputs.
Bytes pseudo_random(std::size_t n, std::uint32_t seed) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Only the top byte of the state is kept, because the low bits of a power-of-two modulus
        // generator repeat with short periods.
        seed = seed * 1664525u + 1013904223u;
        out[i] = std::uint8_t(seed >> 24);
    }
    return out;
}

// The CRC must match the standard check value for "123456789", chain across any split point, and
// agree with zlib's own crc32.
TEST(Crc32, MatchesPublishedCheckValueAndZlib) {
    const std::string check = "123456789";
    EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()),
              0xCBF43926u);
    const Bytes data = pseudo_random(1000, 7);
    // Splits at 0 and at the full length make one of the two calls cover no bytes, so passing the
    // first part's CRC as the starting value must carry the running CRC through unchanged.
    for (std::size_t split : {0, 3, 8, 17, 999, 1000}) {
        const std::uint32_t whole = crc32(data.data(), data.size());
        EXPECT_EQ(crc32(data.data() + split, data.size() - split, crc32(data.data(), split)), whole);
        EXPECT_EQ(whole, ::crc32(0, data.data(), static_cast<uInt>(data.size())));
    }
}

// IEND is a zero-length chunk: four length bytes, four type bytes and four CRC bytes, with nothing
// between type and CRC.
TEST(Chunks, IendAndPhysBytes) {
    Bytes out;
    write_iend(out);
    EXPECT_EQ(out, (Bytes{0, 0, 0, 0, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82}));
    // Dots per inch divided by 0.0254 m, rounded to nearest: 200 / 0.0254 = 7874.02 gives 7874,
    // and 72 / 0.0254 = 2834.6 gives 2835; values past the 32-bit range saturate and negatives
    // give 0.
    EXPECT_EQ(pixels_per_metre(200.0), 7874u);
    EXPECT_EQ(pixels_per_metre(72.0), 2835u);
    EXPECT_EQ(pixels_per_metre(1e300), 0xFFFFFFFFu);
    EXPECT_EQ(pixels_per_metre(-3.0), 0u);
}

// Filters by the format's definitions, one byte at a time.
std::uint8_t reference_filter(int type, const Bytes& cur, const Bytes& prev, std::size_t i) {
    // Four bytes per pixel, so a is the same channel one pixel left, b the byte above and c the
    // byte above-left; a and c are 0 for the row's first pixel.
    const int a = i >= 4 ? cur[i - 4] : 0, b = prev[i], c = i >= 4 ? prev[i - 4] : 0;
    int predictor = 0;
    switch (type) {
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: {
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                      pc = std::abs(p - c);
            // Paeth prediction breaks ties in the order a, then b, then c, and the final uint8_t
            // cast makes the subtraction wrap modulo 256.
            predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            break;
        }
    }
    return std::uint8_t(cur[i] - predictor);
}

TEST(Filters, EveryTypeMatchesTheDefinition) {
    // Two independent 40-byte rows (ten pixels), prev standing in for the row above.
    const Bytes cur = pseudo_random(40, 1), prev = pseudo_random(40, 2);
    for (int type = 0; type <= 4; ++type) {
        Bytes out(40);
        apply_filter(static_cast<PngFilter>(type), cur.data(), prev.data(), out.data(), 40);
        for (std::size_t i = 0; i < 40; ++i)
            ASSERT_EQ(out[i], reference_filter(type, cur, prev, i)) << type << " at " << i;
    }
}

TEST(Filters, TiesGoToTheLowerType) {
    // A constant row under an identical row: Up costs 0, and so does nothing
    // else but Up (None costs the values), so Up wins; on an all-zero row
    // every filter costs 0 and None wins.
    const Bytes row(16, 9), zero(16, 0);
    // out is only scratch space here; the test checks the returned type.
    Bytes out(16);
    EXPECT_EQ(choose_filter(row.data(), row.data(), out.data(), 16), PngFilter::Up);
    EXPECT_EQ(choose_filter(zero.data(), zero.data(), out.data(), 16), PngFilter::None);
}

// Inflates raw deflate (window bits -15, so no zlib header or trailer) into a 4 MiB buffer, large
// enough for the biggest input these tests build, and returns the input bytes left unread; 0 means
// the final block ends exactly at the end of the bytes.
std::size_t final_blocks_and_check(const Bytes& stream, Bytes& inflated) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    inflated.resize(4 * 1024 * 1024);
    z.next_out = inflated.data();
    z.avail_out = static_cast<uInt>(inflated.size());
    const int status = inflate(&z, Z_FINISH);
    inflated.resize(z.total_out);
    const std::size_t left = z.avail_in;
    inflateEnd(&z);
    EXPECT_EQ(status, Z_STREAM_END);
    return left;
}

// Whether inflating the bytes alone reaches a final block.
bool ends_the_stream(const Bytes& stream) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    // One piece of input plus slack, since a single non-final piece never inflates to more than
    // one piece of data.
    Bytes out(kDeflatePieceSize + 1024);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // Z_SYNC_FLUSH lets inflate stop quietly at the end of the input; only a final block in the
    // bytes makes it report Z_STREAM_END.
    const int status = inflate(&z, Z_SYNC_FLUSH);
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

TEST(Pieces, SplitAt256KiBWithSyncFlushes) {
    // Sizes around the piece boundary: empty, below, exactly one piece, one byte over, and several
    // pieces plus a remainder.
    for (std::size_t n : {std::size_t(0), std::size_t(1000), kDeflatePieceSize - 1,
                          kDeflatePieceSize, kDeflatePieceSize + 1, 3 * kDeflatePieceSize + 5}) {
        const Bytes data = pseudo_random(n, 3);
        const auto pieces = deflate_pieces(data.data(), data.size());
        // Pieces are the ceiling of n over the piece size, and empty input still gives one piece
        // so there is a final block to end the stream.
        const std::size_t expected = n == 0 ? 1 : (n + kDeflatePieceSize - 1) / kDeflatePieceSize;
        ASSERT_EQ(pieces.size(), expected) << n;
        Bytes joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Bytes& c = pieces[i].compressed;
            const bool sync_end = c.size() >= 4 && c[c.size() - 4] == 0 && c[c.size() - 3] == 0 &&
                                  c[c.size() - 2] == 0xFF && c[c.size() - 1] == 0xFF;
            // Every piece but the last ends non-final, as a sync flush does.
            if (i + 1 < pieces.size()) {
                EXPECT_TRUE(sync_end) << n << " piece " << i;
                EXPECT_FALSE(ends_the_stream(c)) << n << " piece " << i;
            }
            joined.insert(joined.end(), c.begin(), c.end());
            // The last piece alone is a complete raw deflate stream.
            Bytes alone;
            if (i + 1 == pieces.size()) {
                EXPECT_EQ(final_blocks_and_check(c, alone), 0u);
            }
        }
        Bytes inflated;
        // All pieces joined must form one stream that ends exactly at its last byte and inflates
        // back to the input.
        EXPECT_EQ(final_blocks_and_check(joined, inflated), 0u);
        EXPECT_EQ(inflated, data);
    }
}

// Filtering piece by piece gives exactly the bytes of filtering the whole
// image first and then cutting the stream: rows narrower and wider than a
// piece, rows split across pieces, the first row's zero neighbour.
struct ImageShape {
    std::size_t width, height;
};

class PieceByPiece : public ::testing::TestWithParam<ImageShape> {};

TEST_P(PieceByPiece, MatchesFilteringTheWholeImage) {
    const auto [width, height] = GetParam();
    // Four bytes per pixel; each filtered row is one type byte longer.
    const std::size_t row_len = width * 4;
    // Bands of gradient rows between noise rows, so the rows choose different filters.
    Bytes pixels = pseudo_random(row_len * height, std::uint32_t(width + height));
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t i = 0; i < row_len; ++i)
            if ((y / 3) % 2 == 0) pixels[y * row_len + i] = std::uint8_t(i / 4 + y);

    // whole holds height rows of row_len + 1 bytes, each led by its filter type byte.
    const Bytes whole = filter_scanlines(pixels.data(), row_len, height);
    const std::vector<PngFilter> types = choose_filters(pixels.data(), row_len, height);
    for (std::size_t y = 0; y < height; ++y)
        ASSERT_EQ(std::uint8_t(types[y]), whole[y * (row_len + 1)]) << "row " << y;
    // Starts at the first type byte, inside row 0, at row 0's last pixel byte (row_len), at row
    // 1's type byte (row_len + 1), inside row 1, and mid-image.
    for (std::size_t begin : {std::size_t(0), std::size_t(1), row_len, row_len + 1,
                              row_len + 3, whole.size() / 2}) {
        // Ends include an empty range, short ranges, one that crosses a whole row, and the image
        // end; ends past the image are clamped.
        for (std::size_t end : {begin, begin + 1, begin + 5, begin + row_len + 7, whole.size()}) {
            end = std::min(end, whole.size());
            // Clamping can put end below begin: for the 1 x 1 image whole has 5 bytes, so begin
            // row_len + 3 = 7 meets an end of 5 and the case is skipped.
            if (end < begin) continue;
            Bytes part(end - begin);
            filtered_range(pixels.data(), row_len, types, begin, end, part.data());
            ASSERT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + begin))
                << begin << ".." << end;
        }
    }
    // Piece-by-piece filtering must yield the same compressed bytes, Adler-32 and input length per
    // piece as deflating the fully filtered image.
    const auto pieces = filtered_pieces(pixels.data(), row_len, height);
    const auto reference = deflate_pieces(whole.data(), whole.size());
    ASSERT_EQ(pieces.size(), reference.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].compressed, reference[i].compressed) << "piece " << i;
        EXPECT_EQ(pieces[i].adler, reference[i].adler) << "piece " << i;
        EXPECT_EQ(pieces[i].length, reference[i].length) << "piece " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PieceByPiece,
                         ::testing::Values(ImageShape{1, 1}, ImageShape{3, 200},
                                           ImageShape{700, 300},      // rows cut by pieces
                                           ImageShape{65536, 1},      // 256 KiB + 1: one row
                                           ImageShape{90000, 3},      // rows wider than a piece
                                           ImageShape{16383, 17}));

TEST(Pieces, FramingCarriesCombinedAdler) {
    // 600000 bytes is more than two pieces, so the trailer must combine the checksums of three
    // pieces.
    const Bytes data = pseudo_random(600000, 5);
    const Bytes z = deflate_parallel(data.data(), data.size());
    ASSERT_GE(z.size(), 6u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0x9C);
    uLongf length = static_cast<uLongf>(data.size());
    Bytes back(data.size());
    EXPECT_EQ(uncompress(back.data(), &length, z.data(), static_cast<uLong>(z.size())), Z_OK);
    EXPECT_EQ(back, data);
    // The zlib trailer is the Adler-32 of the uncompressed data in big-endian order; it must equal
    // one adler32 pass over all the data, started at 1.
    const std::uint32_t adler = std::uint32_t(z[z.size() - 4]) << 24 |
                                std::uint32_t(z[z.size() - 3]) << 16 |
                                std::uint32_t(z[z.size() - 2]) << 8 | z[z.size() - 1];
    EXPECT_EQ(adler, ::adler32(1, data.data(), static_cast<uInt>(data.size())));
}

TEST(FrameLength, Messages) {
    // The expected 32 bytes is 2 x 4 pixels of four bytes; without a frame index the message names
    // the pixel buffer, with one it names the frame.
    EXPECT_TRUE(check_frame_len(32, 8, 2, 4, std::nullopt).ok());
    EXPECT_EQ(check_frame_len(31, 8, 2, 4, std::nullopt).error(),
              "pixel buffer is 31 bytes, expected 32 for 2 x 4");
    EXPECT_EQ(check_frame_len(0, 8, 2, 4, 3).error(), "frame 3 is 0 bytes, expected 32 for 2 x 4");
}

TEST(Encode, RefusesOverlongRowsAndShortBuffers) {
    const Bytes pixels(16, 0);
    // 0x40000000 pixels of four bytes is 2^32 bytes per row; this is refused before the 16-byte
    // buffer is measured against the size.
    EXPECT_EQ(encode_png({pixels.data(), pixels.size(), 0x40000000u, 1}, 72).error(),
              "image row of 1073741824 px overflows");
    EXPECT_EQ(encode_png({pixels.data(), pixels.size(), 2, 3}, 72).error(),
              "pixel buffer is 16 bytes, expected 24 for 2 x 3");
}

struct Chunk {
    std::string type;
    Bytes data;
};

// Walks the chunks after the 8-byte signature: each is a 4-byte big-endian length, 4 type bytes,
// the data and a 4-byte CRC, 12 + n bytes in all.
std::vector<Chunk> read_chunks(const Bytes& file) {
    std::vector<Chunk> out;
    std::size_t pos = 8;
    while (pos + 12 <= file.size()) {
        const std::uint32_t n = std::uint32_t(file[pos]) << 24 | std::uint32_t(file[pos + 1]) << 16 |
                                std::uint32_t(file[pos + 2]) << 8 | file[pos + 3];
        Chunk c{std::string(file.begin() + pos + 4, file.begin() + pos + 8),
                Bytes(file.begin() + pos + 8, file.begin() + pos + 8 + n)};
        const std::uint32_t crc = std::uint32_t(file[pos + 8 + n]) << 24 |
                                  std::uint32_t(file[pos + 9 + n]) << 16 |
                                  std::uint32_t(file[pos + 10 + n]) << 8 | file[pos + 11 + n];
        // zlib's own CRC, over type and data (it needs a non-null pointer).
        EXPECT_EQ(crc, ::crc32(0, file.data() + pos + 4, 4 + n));
        out.push_back(std::move(c));
        pos += 12 + n;
    }
    // The walk must land exactly on the end, so no trailing or truncated bytes pass.
    EXPECT_EQ(pos, file.size());
    return out;
}

// Reads a big-endian 32-bit field at the given offset.
std::uint32_t be32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
           std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST(Apng, ChunkSequenceOfThreeFrames) {
    // Three frames of 3 x 2 pixels, 24 bytes each, with different contents.
    const Bytes a = pseudo_random(4 * 3 * 2, 1), b = pseudo_random(24, 2), c = pseudo_random(24, 3);
    for (bool infinite : {true, false}) {
        const auto file = encode_apng({{a.data(), 24, 3, 2}, {b.data(), 24, 3, 2}, {c.data(), 24, 3, 2}},
                                      72.0, 1, 10, infinite);
        ASSERT_TRUE(file.ok());
        const auto chunks = read_chunks(*file);
        std::vector<std::string> types;
        for (const auto& chunk : chunks) types.push_back(chunk.type);
        // Only the first frame goes in IDAT; each later frame is an fcTL followed by fdAT.
        EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "pHYs", "acTL", "fcTL", "IDAT", "fcTL",
                                                   "fdAT", "fcTL", "fdAT", "IEND"}));
        // acTL holds the frame count and the play count, which is 0 for endless looping and 1
        // otherwise.
        EXPECT_EQ(be32(chunks[2].data, 0), 3u);
        EXPECT_EQ(be32(chunks[2].data, 4), infinite ? 0u : 1u);
        // fcTL and fdAT chunks share one sequence counter, 0 through 4 in file order.
        EXPECT_EQ(be32(chunks[3].data, 0), 0u);
        EXPECT_EQ(be32(chunks[5].data, 0), 1u);
        EXPECT_EQ(be32(chunks[6].data, 0), 2u);
        EXPECT_EQ(be32(chunks[7].data, 0), 3u);
        EXPECT_EQ(be32(chunks[8].data, 0), 4u);
        // fcTL: size, zero offsets, the delay 1/10, dispose none, blend source.
        EXPECT_EQ(chunks[5].data, (Bytes{0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0, 1, 0, 10, 0, 0}));
        // Frame 1's stream inflates to its filtered rows.
        Bytes inflated(2 * 13);
        // Two filtered rows of 1 + 3 * 4 = 13 bytes each.
        uLongf length = static_cast<uLongf>(inflated.size());
        const Bytes& fdat = chunks[6].data;
        // The first four bytes of fdAT data are its sequence number; the zlib stream follows.
        ASSERT_EQ(uncompress(inflated.data(), &length, fdat.data() + 4,
                             static_cast<uLong>(fdat.size() - 4)),
                  Z_OK);
        EXPECT_EQ(length, 26u);
    }
}

TEST(Apng, FrameSizeMismatchNamesTheFrame) {
    const Bytes a(24), narrow(16);
    const auto result = encode_apng({{a.data(), 24, 3, 2}, {a.data(), 24, 3, 2},
                                     {narrow.data(), 16, 2, 2}},
                                    72.0, 1, 10, true);
    // Each frame is checked against the first frame's size, and the message gives the offending
    // frame's index.
    EXPECT_EQ(result.error(), "every animation frame must be 3 x 2 px, got 2 x 2 at frame 2");
    const auto short_frame =
        encode_apng({{a.data(), 24, 3, 2}, {a.data(), 20, 3, 2}}, 72.0, 1, 10, true);
    // A wrong byte count is reported for the frame that has it: 20 bytes against 3 x 2 x 4 = 24.
    EXPECT_EQ(short_frame.error(), "frame 1 is 20 bytes, expected 24 for 3 x 2");
}

}  // namespace
}  // namespace corvanth::codec
