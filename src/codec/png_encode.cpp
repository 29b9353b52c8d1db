/*
 * Checks that the width fits and that each buffer holds exactly width * 4 * height bytes, then
 * assembles files in memory. A still image is filtered and compressed into pieces, its pixels may
 * then be released, and the zlib stream is appended straight into an IDAT whose length is known
 * beforehand. An animation compresses each frame to its own zlib stream in parallel, then writes
 * them as IDAT and fdAT chunks after acTL and per-frame fcTL.
 */
#include "png_encode.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "background_release.hpp"
#include "checked_size.hpp"
#include "crc32.hpp"
#include "parallel.hpp"
#include "png_chunks.hpp"
#include "zlib_stream.hpp"

namespace corvanth::codec {

namespace {

Status check_width(std::uint32_t width) {
    // 0x3FFFFFFF * 4 = 0xFFFFFFFC, the largest row length that fits 32 bits.
    if (width > kMaxPngWidth)
        return make_error("image row of " + std::to_string(width) + " px overflows");
    return ok_status();
}

std::size_t row_length(std::uint32_t width) { return std::size_t(width) * 4; }

Status check_image(std::size_t length, std::uint32_t width, std::uint32_t height) {
    if (Status s = check_width(width); !s) return s;
    return check_frame_len(length, row_length(width), width, height, std::nullopt);
}

// Filters and compresses piece by piece, then writes the file; `release`
// drops the pixels once every piece is compressed, before the file is built.
template <typename Release>
Bytes write_png(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, double dpi,
                Release&& release) {
    std::vector<DeflatePiece> pieces = filtered_pieces(pixels, row_length(width), height);
    // Runs once every piece exists, since building the pieces reads the pixels.
    release();

    // Needed before the data because the IDAT length field precedes it; the 128 spare bytes cover
    // the 78 of signature, IHDR, pHYs, IDAT framing and IEND.
    const std::size_t z_length = zlib_length(pieces);
    Bytes out;
    out.reserve(z_length + 128);
    write_signature(out);
    write_ihdr(out, width, height);
    write_phys(out, pixels_per_metre(dpi));
    // IDAT written in place: the stream goes straight into the file.
    append_u32(out, static_cast<std::uint32_t>(z_length));
    const std::size_t type_at = out.size();
    out.insert(out.end(), {'I', 'D', 'A', 'T'});
    append_zlib(out, std::move(pieces));
    // Covers the bytes from the type to the end of the stream, before the CRC itself is appended.
    append_u32(out, crc32(out.data() + type_at, out.size() - type_at));
    write_iend(out);
    return out;
}

}  // namespace

Status check_frame_len(std::size_t length, std::size_t row_len, std::uint32_t width,
                       std::uint32_t height, std::optional<std::size_t> frame_index) {
    // Holds no value on overflow; the message then shows row_len x height instead of a product.
    const std::optional<std::size_t> expected = checked_mul(row_len, height);
    if (expected && length == *expected) return ok_status();
    const std::string label =
        frame_index ? "frame " + std::to_string(*frame_index) : std::string("pixel buffer");
    const std::string expected_text =
        expected ? std::to_string(*expected)
                 : std::to_string(row_len) + " x " + std::to_string(height);
    return make_error(label + " is " + std::to_string(length) + " bytes, expected " +
                      expected_text + " for " + std::to_string(width) + " x " +
                      std::to_string(height));
}

Result<Bytes> encode_png(const FrameView& image, double dpi) {
    if (Status s = check_image(image.length, image.width, image.height); !s)
        return make_error(s.error());
    return write_png(image.pixels, image.width, image.height, dpi, [] {});
}

Result<Bytes> encode_png(Bytes&& pixels, std::uint32_t width, std::uint32_t height, double dpi) {
    if (Status s = check_image(pixels.size(), width, height); !s) return make_error(s.error());
    // A local owner lets the release lambda empty the raster partway through encoding.
    Bytes owned = std::move(pixels);
    try {
        return write_png(owned.data(), width, height, dpi, [&] { Bytes().swap(owned); });
    } catch (const parallel::Cancelled&) {
        // If release already ran, owned is empty here; otherwise the raster goes to
        // release_in_background before the cancellation propagates.
        release_in_background(std::move(owned));
        throw;
    }
}

Result<Bytes> encode_apng(const std::vector<FrameView>& frames, double dpi,
                          std::uint16_t delay_num, std::uint16_t delay_den, bool infinite) {
    if (frames.empty()) return make_error("animation needs at least one frame");
    const std::uint32_t w = frames[0].width, h = frames[0].height;
    for (std::size_t k = 1; k < frames.size(); ++k) {
        if (frames[k].width != w || frames[k].height != h)
            return make_error("every animation frame must be " + std::to_string(w) + " x " +
                              std::to_string(h) + " px, got " + std::to_string(frames[k].width) +
                              " x " + std::to_string(frames[k].height) + " at frame " +
                              std::to_string(k));
    }
    const std::uint32_t ppm = pixels_per_metre(dpi);
    // One width check serves every frame, since all of them share the first frame's size.
    if (Status s = check_width(w); !s) return make_error(s.error());
    const std::size_t row_len = row_length(w);
    for (std::size_t k = 0; k < frames.size(); ++k)
        if (Status s = check_frame_len(frames[k].length, row_len, w, h, k); !s)
            return make_error(s.error());

    std::vector<Bytes> streams(frames.size());
    parallel::for_each_index(frames.size(), [&](std::size_t k) {
        streams[k] = frame_zlib(frames[k].pixels, row_len, h);
    });

    // 128 covers the signature, IHDR, pHYs, acTL and IEND (86 bytes); 64 per frame covers an fcTL
    // (38) plus IDAT or fdAT framing (12 or 16).
    std::size_t total = 128 + 64 * frames.size();
    for (const auto& z : streams) total += z.size();
    Bytes out;
    out.reserve(total);
    write_signature(out);
    write_ihdr(out, w, h);
    write_phys(out, ppm);
    write_actl(out, static_cast<std::uint32_t>(frames.size()), infinite ? 0 : 1);
    // Frame 0 goes in a plain IDAT, which carries no sequence number, so viewers without APNG
    // support show it as the still image.
    write_fctl(out, 0, w, h, delay_num, delay_den);
    write_chunk(out, "IDAT", streams[0]);
    Bytes fdat;
    for (std::size_t k = 1; k < frames.size(); ++k) {
        // fcTL and fdAT share one gapless sequence: frame k's fcTL is 2k − 1 and its fdAT is 2k,
        // so frame 2 gets 3 and 4.
        write_fctl(out, static_cast<std::uint32_t>(2 * k - 1), w, h, delay_num, delay_den);
        fdat.clear();
        append_u32(fdat, static_cast<std::uint32_t>(2 * k));
        fdat.insert(fdat.end(), streams[k].begin(), streams[k].end());
        write_chunk(out, "fdAT", fdat);
    }
    write_iend(out);
    return out;
}

void unpremultiply_rgba(std::uint8_t* pixels, std::size_t length) {
    constexpr std::size_t kPixelsPerTask = 1 << 16;
    const std::size_t count = length / 4;
    // Ceiling division: 100000 pixels make 2 tasks, the second covering pixels 65536 to 99999.
    const std::size_t tasks = (count + kPixelsPerTask - 1) / kPixelsPerTask;
    parallel::for_each_index(tasks, [&](std::size_t task) {
        const std::size_t end = std::min(count, (task + 1) * kPixelsPerTask);
        for (std::size_t i = task * kPixelsPerTask; i < end; ++i) {
            std::uint8_t* p = pixels + 4 * i;
            if (p[3] == 255) continue;
            const double f = p[3] / 255.0;
            for (int ch = 0; ch < 3; ++ch) {
                // Colour 64 at alpha 128 gives 64 / 0.502 + 0.5 = 128.0, stored as 128; with alpha
                // 0 and colour 0, 0 / 0 is NaN and the negated test stores 0.
                const double v = p[ch] / f + 0.5;
                p[ch] = !(v > 0.0) ? 0 : v >= 255.0 ? 255 : static_cast<std::uint8_t>(v);
            }
        }
    });
}

}  // namespace corvanth::codec
