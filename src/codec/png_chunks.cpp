/*
 * Appends PNG pieces to a byte buffer: each chunk writer packs its fields big-endian into a small
 * local buffer and passes it to write_chunk, which frames it with the length in front and a CRC-32
 * over type and data behind.
 */
#include "png_chunks.hpp"

#include <cmath>

#include "crc32.hpp"

namespace corvanth::codec {

void append_u32(Bytes& out, std::uint32_t value) {
    // Most significant byte first: 0x01020304 appends 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

void append_u16(Bytes& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

void write_chunk(Bytes& out, std::string_view type, const std::uint8_t* data, std::size_t length) {
    // A chunk's length field is 32 bits; the writer never gets near it for
    // the headers, and a single IDAT beyond it is outside the format.
    append_u32(out, static_cast<std::uint32_t>(length));
    // out may already hold earlier chunks, so the CRC start is recorded as an offset, past the
    // length field that the CRC must not cover.
    const std::size_t type_at = out.size();
    out.insert(out.end(), type.begin(), type.end());
    // Skipped for IEND, whose data pointer is null.
    if (length > 0) out.insert(out.end(), data, data + length);
    append_u32(out, crc32(out.data() + type_at, type.size() + length));
}

void write_chunk(Bytes& out, std::string_view type, const Bytes& data) {
    write_chunk(out, type, data.data(), data.size());
}

void write_signature(Bytes& out) { out.insert(out.end(), kPngSignature.begin(), kPngSignature.end()); }

void write_ihdr(Bytes& out, std::uint32_t width, std::uint32_t height) {
    Bytes data;
    data.reserve(13);
    append_u32(data, width);
    append_u32(data, height);
    for (std::uint8_t field : {8, 6, 0, 0, 0}) data.push_back(field);
    write_chunk(out, "IHDR", data);
}

void write_phys(Bytes& out, std::uint32_t ppm) {
    // Nine data bytes: the two 32-bit densities and a unit byte.
    Bytes data;
    data.reserve(9);
    append_u32(data, ppm);
    append_u32(data, ppm);
    data.push_back(1);  // unit: metre
    write_chunk(out, "pHYs", data);
}

void write_actl(Bytes& out, std::uint32_t frames, std::uint32_t plays) {
    Bytes data;
    append_u32(data, frames);
    append_u32(data, plays);
    write_chunk(out, "acTL", data);
}

void write_fctl(Bytes& out, std::uint32_t sequence, std::uint32_t width, std::uint32_t height,
                std::uint16_t delay_num, std::uint16_t delay_den) {
    Bytes data;
    data.reserve(26);
    append_u32(data, sequence);
    append_u32(data, width);
    append_u32(data, height);
    append_u32(data, 0);  // x offset
    append_u32(data, 0);  // y offset
    append_u16(data, delay_num);
    append_u16(data, delay_den);
    data.push_back(0);  // dispose: none
    data.push_back(0);  // blend: source
    write_chunk(out, "fcTL", data);
}

void write_iend(Bytes& out) { write_chunk(out, "IEND", nullptr, 0); }

std::uint32_t pixels_per_metre(double dpi) {
    // Inches to metres: 72 dpi is 2834.6 per metre, rounded to 2835.
    const double ppm = std::round(dpi / 0.0254);
    if (!(ppm > 0.0)) return 0;  // NaN and non-positive
    // Checked before the cast, since converting a double beyond the uint32 range is undefined.
    if (ppm >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(ppm);
}

}  // namespace corvanth::codec
