// The deflate block walker against streams zlib makes (stored, fixed and
// dynamic blocks, several blocks per stream) and libdeflate makes, checked
// by joining the walked stream to another one and inflating with zlib.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <random>

#include "deflate_blocks.hpp"
#include "zlib_stream.hpp"

namespace corvanth::codec {
namespace {

enum class Kind { Random, Constant, Text, Mixed };

// Builds n bytes from a fixed seed, so each size, kind and seed gives the same input every run.
// Random bytes barely compress, Constant repeats one byte, and Text picks among six short words,
// cutting the last word at n.
Bytes sample(Kind kind, std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    const char* words[] = {"alpha ", "beta ", "gamma ", "delta ", "0.125 ", "\n"};
    std::size_t i = 0;
    while (i < n) {
        switch (kind) {
            case Kind::Random: out[i++] = std::uint8_t(rng()); break;
            case Kind::Constant: out[i++] = 7; break;
            case Kind::Text: {
                const char* w = words[rng() % 6];
                for (std::size_t k = 0; w[k] && i < n; ++k) out[i++] = std::uint8_t(w[k]);
                break;
            }
            // Mixed switches every 4096 bytes between random bytes and the repeating pattern i %
            // 13, so a single stream holds both stretches that do not compress and stretches that
            // do.
            case Kind::Mixed: out[i] = (i / 4096) % 2 ? std::uint8_t(rng()) : std::uint8_t(i % 13), ++i; break;
        }
    }
    return out;
}

// A complete raw stream from zlib: strategy and flushes inside the data
// give stored, fixed and dynamic blocks and several blocks per stream.
Bytes zlib_raw(const Bytes& data, int level, int strategy, std::size_t flush_every) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    // Twice the input plus 1024 bytes leaves room even for stored blocks of random data, so one
    // deflate call with Z_FINISH can end the stream.
    Bytes out(data.size() * 2 + 1024);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    std::size_t at = 0;
    // The do-while runs at least once, so empty data still gets a Z_FINISH call and a complete
    // stream holding only an empty final block.
    do {
        const std::size_t step = std::min(flush_every, data.size() - at);
        z.next_in = const_cast<Bytef*>(data.data() + at);
        z.avail_in = static_cast<uInt>(step);
        at += step;
        // Z_FULL_FLUSH after each chunk but the last ends the current block on a byte boundary. A
        // flush_every smaller than the data therefore yields several blocks per stream, while 1 <<
        // 30 gives a single chunk.
        EXPECT_NE(deflate(&z, at == data.size() ? Z_FINISH : Z_FULL_FLUSH), Z_STREAM_ERROR);
    } while (at < data.size());
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes libdeflate_raw(const Bytes& data, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_deflate_compress_bound(c, data.size()));
    out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

// Inflates a raw stream (window bits -15, no header) in one call and returns exactly what it
// produced.
Bytes inflate_all(const Bytes& stream, std::size_t expected) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    // Sixteen spare bytes let surplus output show up as a length mismatch in the caller instead of
    // being cut off at the expected size.
    Bytes out(expected + 16);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u);  // nothing after the final block
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// The walked stream ended like a sync flush, then a second complete stream:
// together they must inflate to both inputs.
void expect_joinable(Bytes stream, const Bytes& data, const std::string& what) {
    const auto extent = walk_deflate_blocks(stream);
    ASSERT_TRUE(extent) << what;
    // The final block ends in the last byte; only zero padding follows it.
    EXPECT_EQ((extent->end_bit + 7) / 8, stream.size()) << what;
    // When the final block ends partway through a byte, the bits above end_bit in that byte must
    // all be zero.
    if (extent->end_bit % 8) {
        EXPECT_EQ(stream.back() >> (extent->end_bit % 8), 0) << what;
    }
    // end_with_sync_flush rewrites stream in place. After it, the stream must end with the empty
    // stored block of a sync flush, whose LEN and NLEN are 00 00 and FF FF.
    ASSERT_TRUE(end_with_sync_flush(stream)) << what;
    ASSERT_GE(stream.size(), 4u);
    EXPECT_EQ(std::memcmp(stream.data() + stream.size() - 4, "\x00\x00\xFF\xFF", 4), 0) << what;
    const Bytes tail = sample(Kind::Text, 999, 5);
    Bytes joined = stream;
    const Bytes second = zlib_raw(tail, 6, Z_DEFAULT_STRATEGY, 1 << 30);
    joined.insert(joined.end(), second.begin(), second.end());
    Bytes both = data;
    both.insert(both.end(), tail.begin(), tail.end());
    // A single inflate has to pass through the first stream without stopping and reach the end of
    // the data only at the second stream's final block.
    EXPECT_EQ(inflate_all(joined, both.size()), both) << what;
}

TEST(DeflateBlocks, WalksZlibStreamsOfEveryBlockKind) {
    // The sizes cover the empty input, one and two bytes, and values on both sides of 65535, the
    // largest length a stored block can hold.
    const std::size_t sizes[] = {0, 1, 2, 17, 300, 4096, 65535, 65536, 100000, 262144};
    const Kind kinds[] = {Kind::Random, Kind::Constant, Kind::Text, Kind::Mixed};
    for (const std::size_t n : sizes) {
        for (const Kind kind : kinds) {
            const Bytes data = sample(kind, n, unsigned(n) + 1);
            const std::string what = "n=" + std::to_string(n) + " kind=" + std::to_string(int(kind));
            // Level 0 gives stored blocks, Z_FIXED gives fixed Huffman blocks, and level 6 with
            // the default strategy gives dynamic ones.
            expect_joinable(zlib_raw(data, 0, Z_DEFAULT_STRATEGY, 1 << 30), data, what + " stored");
            expect_joinable(zlib_raw(data, 6, Z_FIXED, 1 << 30), data, what + " fixed");
            expect_joinable(zlib_raw(data, 6, Z_DEFAULT_STRATEGY, 1 << 30), data, what + " dynamic");
            expect_joinable(zlib_raw(data, 6, Z_DEFAULT_STRATEGY, 5000), data, what + " many blocks");
            expect_joinable(zlib_raw(data, 9, Z_HUFFMAN_ONLY, 7000), data, what + " huffman only");
        }
    }
}

TEST(DeflateBlocks, WalksLibdeflateStreamsAtEveryLevel) {
    // Level 0 is libdeflate's stored-only level and 12 its slowest, most thorough one.
    for (const int level : {0, 1, 6, 12}) {
        for (const std::size_t n : {std::size_t(0), std::size_t(5), std::size_t(70000), kDeflatePieceSize}) {
            for (const Kind kind : {Kind::Random, Kind::Text, Kind::Mixed}) {
                const Bytes data = sample(kind, n, unsigned(n) * 3 + 1);
                expect_joinable(libdeflate_raw(data, level), data,
                                "level " + std::to_string(level) + " n=" + std::to_string(n));
            }
        }
    }
}

TEST(DeflateBlocks, RefusesMalformedAndTruncatedStreams) {
    EXPECT_FALSE(walk_deflate_blocks(Bytes{}));
    EXPECT_FALSE(walk_deflate_blocks(Bytes{0x07}));  // block type 3
    EXPECT_FALSE(walk_deflate_blocks(Bytes{0x01, 0x05, 0x00, 0x00, 0x00}));  // NLEN is not ~LEN
    const Bytes data = sample(Kind::Text, 50000, 9);
    const Bytes whole = libdeflate_raw(data, 6);
    // Cuts at half the stream, one byte short, and after three bytes each leave the final block
    // incomplete.
    for (std::size_t cut : {whole.size() / 2, whole.size() - 1, std::size_t(3)}) {
        Bytes part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(walk_deflate_blocks(part)) << cut;
        Bytes untouched = part;
        // A stream the walker refuses must make end_with_sync_flush fail and leave the bytes as
        // they were.
        EXPECT_FALSE(end_with_sync_flush(untouched));
        EXPECT_EQ(untouched, part);
    }
}

TEST(DeflateBlocks, RandomBytesNeverReadOutOfBounds) {
    std::mt19937 rng(42);
    for (int i = 0; i < 20000; ++i) {
        Bytes junk(rng() % 200);
        for (auto& b : junk) b = std::uint8_t(rng());
        (void)walk_deflate_blocks(junk);
        // Corrupt one bit of a real stream too.
        Bytes stream = libdeflate_raw(sample(Kind::Text, 2000, unsigned(i)), 6);
        // Flips one random bit of a valid stream. Only the absence of crashes or out-of-bounds
        // reads is checked, not the result.
        stream[rng() % stream.size()] ^= std::uint8_t(1u << (rng() % 8));
        (void)walk_deflate_blocks(stream);
    }
}

// deflate_parallel's output is decoded with uncompress, so it must be one complete zlib-wrapped
// stream whatever the length. The sizes include 1 byte and lengths just under, at and just over
// multiples of kDeflatePieceSize.
TEST(DeflateBlocks, PiecesJoinIntoOneStreamForEveryPieceLength) {
    for (const std::size_t n : {std::size_t(1), std::size_t(255), std::size_t(4097), kDeflatePieceSize - 3,
                                kDeflatePieceSize, 2 * kDeflatePieceSize + 1}) {
        for (const Kind kind : {Kind::Random, Kind::Constant, Kind::Mixed}) {
            const Bytes data = sample(kind, n, unsigned(n));
            const Bytes stream = deflate_parallel(data.data(), data.size());
            // The output capacity is exactly the input size, so any extra output would make
            // uncompress fail rather than return Z_OK.
            uLongf length = uLongf(data.size());
            Bytes out(data.size());
            ASSERT_EQ(uncompress(out.data(), &length, stream.data(), uLong(stream.size())), Z_OK) << n;
            out.resize(length);
            EXPECT_EQ(out, data) << n;
        }
    }
}

}  // namespace
}  // namespace corvanth::codec
