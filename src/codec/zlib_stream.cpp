// libdeflate does the raw deflate; the split, the joinable ends, the
// framing and the checksum combination are ours. zlib is kept for the
// checksums and as the compressor of last resort.
#include "zlib_stream.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "deflate_blocks.hpp"
#include "parallel.hpp"
#include "png_filter.hpp"

namespace corvanth::codec {

namespace {

constexpr int kLevel = 6;
constexpr int kMemLevel = 8;

// Owns a deflate stream so that every exit path ends it.
class Deflater {
public:
    explicit Deflater(int window_bits) {
        // A negative window size asks for raw deflate: no zlib header or trailer.
        if (deflateInit2(&stream_, kLevel, Z_DEFLATED, -window_bits, kMemLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflate stream could not be created");
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    z_stream* operator->() { return &stream_; }
    z_stream* get() { return &stream_; }

private:
    z_stream stream_{};
};

// Input is fed in steps zlib's 32-bit counters can hold.
constexpr std::size_t kMaxStep = 1u << 30;

// zlib's deflate with a sync flush (or the final block when `last`).
Bytes zlib_deflate(const std::uint8_t* data, std::size_t length, bool last, int window_bits) {
    Bytes compressed;
    Deflater z(window_bits);
    compressed.resize(length + length / 64 + 128);
    std::size_t consumed = 0, produced = 0;
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        if (produced == compressed.size()) compressed.resize(compressed.size() * 2);
        const std::size_t in_step = std::min(kMaxStep, length - consumed);
        const std::size_t out_step = std::min(kMaxStep, compressed.size() - produced);
        z->next_in = const_cast<Bytef*>(data + consumed);
        z->avail_in = static_cast<uInt>(in_step);
        z->next_out = compressed.data() + produced;
        z->avail_out = static_cast<uInt>(out_step);
        const bool final_input = consumed + in_step == length;
        const int status = deflate(z.get(), final_input ? flush : Z_NO_FLUSH);
        consumed += in_step - z->avail_in;
        produced += out_step - z->avail_out;
        if (status == Z_STREAM_END) break;
        if (status != Z_OK && status != Z_BUF_ERROR)
            throw std::runtime_error("deflate failed");
        // A sync flush is complete once deflate leaves output space unused.
        if (!last && final_input && consumed == length && z->avail_out > 0) break;
    }
    compressed.resize(produced);
    // The output room was sized for incompressible input; a whole raster's
    // pieces keep only what they hold.
    compressed.shrink_to_fit();
    return compressed;
}

struct CompressorRelease {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One level-6 compressor per thread, made on first use: its tables are
// large enough that making one per piece would show.
libdeflate_compressor* thread_compressor() {
    thread_local std::unique_ptr<libdeflate_compressor, CompressorRelease> compressor(
        libdeflate_alloc_compressor(kLevel));
    return compressor.get();
}

// libdeflate's level 6: a complete stream, made joinable when not last.
// Nothing when it cannot be had (no compressor, or an end that does not walk).
std::optional<Bytes> libdeflate_deflate(const std::uint8_t* data, std::size_t length, bool last) {
    libdeflate_compressor* compressor = thread_compressor();
    if (compressor == nullptr) return std::nullopt;
    Bytes compressed(libdeflate_deflate_compress_bound(compressor, length));
    const std::size_t produced =
        libdeflate_deflate_compress(compressor, data, length, compressed.data(), compressed.size());
    if (produced == 0) return std::nullopt;
    compressed.resize(produced);
    if (!last && !end_with_sync_flush(compressed)) return std::nullopt;
    compressed.shrink_to_fit();
    return compressed;
}

}  // namespace

DeflatePiece deflate_piece(const std::uint8_t* data, std::size_t length, bool last,
                           int window_bits) {
    DeflatePiece piece;
    piece.length = length;
    piece.adler = static_cast<std::uint32_t>(adler32_z(1, data, length));
    if (std::optional<Bytes> compressed = libdeflate_deflate(data, length, last)) {
        piece.compressed = std::move(*compressed);
    } else {
        piece.compressed = zlib_deflate(data, length, last, window_bits);
    }
    return piece;
}

std::vector<DeflatePiece> deflate_pieces(const std::uint8_t* data, std::size_t length) {
    const std::size_t count =
        length == 0 ? 1 : (length + kDeflatePieceSize - 1) / kDeflatePieceSize;
    std::vector<DeflatePiece> pieces(count);
    parallel::for_each_index(count, [&](std::size_t i) {
        const std::size_t begin = i * kDeflatePieceSize;
        const std::size_t n = std::min(kDeflatePieceSize, length - begin);
        pieces[i] = deflate_piece(data + begin, n, i + 1 == count);
    });
    return pieces;
}

std::size_t zlib_length(const std::vector<DeflatePiece>& pieces) {
    std::size_t total = 6;  // two header bytes, four of Adler-32
    for (const auto& piece : pieces) total += piece.compressed.size();
    return total;
}

void append_zlib(Bytes& out, std::vector<DeflatePiece>&& pieces) {
    out.reserve(out.size() + zlib_length(pieces));
    out.push_back(0x78);
    out.push_back(0x9C);
    uLong adler = 1;
    for (auto& piece : pieces) {
        adler = adler32_combine64(adler, piece.adler, static_cast<z_off64_t>(piece.length));
        out.insert(out.end(), piece.compressed.begin(), piece.compressed.end());
        Bytes().swap(piece.compressed);
    }
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(adler >> shift));
}

Bytes deflate_parallel(const std::uint8_t* data, std::size_t length) {
    Bytes out;
    append_zlib(out, deflate_pieces(data, length));
    return out;
}

std::vector<DeflatePiece> filtered_pieces(const std::uint8_t* pixels, std::size_t row_len,
                                          std::size_t height) {
    const std::vector<PngFilter> types = choose_filters(pixels, row_len, height);
    const std::size_t length = height * (row_len + 1);
    const std::size_t count =
        length == 0 ? 1 : (length + kDeflatePieceSize - 1) / kDeflatePieceSize;
    std::vector<DeflatePiece> pieces(count);
    parallel::for_each_index(count, [&](std::size_t i) {
        const std::size_t begin = i * kDeflatePieceSize;
        const std::size_t n = std::min(kDeflatePieceSize, length - begin);
        Bytes filtered(n);
        filtered_range(pixels, row_len, types, begin, begin + n, filtered.data());
        pieces[i] = deflate_piece(filtered.data(), n, i + 1 == count);
    });
    return pieces;
}

Bytes frame_zlib(const std::uint8_t* pixels, std::size_t row_len, std::size_t height) {
    Bytes out;
    append_zlib(out, filtered_pieces(pixels, row_len, height));
    return out;
}

}  // namespace corvanth::codec
