// The PNG chunks this system writes: length, type, data, CRC-32 of type and
// data, every integer big-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bytes.hpp"

namespace corvanth::codec {

constexpr std::array<std::uint8_t, 8> kPngSignature = {137, 80, 78, 71, 13, 10, 26, 10};

void append_u32(Bytes& out, std::uint32_t value);
void append_u16(Bytes& out, std::uint16_t value);

// `type` is four ASCII letters.
void write_chunk(Bytes& out, std::string_view type, const std::uint8_t* data, std::size_t length);
void write_chunk(Bytes& out, std::string_view type, const Bytes& data);

void write_signature(Bytes& out);
// Bit depth 8, colour type 6 (RGBA), compression 0, filter 0, no interlace.
void write_ihdr(Bytes& out, std::uint32_t width, std::uint32_t height);
// The same pixels per metre on both axes.
void write_phys(Bytes& out, std::uint32_t ppm);
void write_actl(Bytes& out, std::uint32_t frames, std::uint32_t plays);
// A frame covering the whole canvas: offset 0, dispose none, blend source.
void write_fctl(Bytes& out, std::uint32_t sequence, std::uint32_t width, std::uint32_t height,
                std::uint16_t delay_num, std::uint16_t delay_den);
void write_iend(Bytes& out);

// round(dpi / 0.0254), halves away from zero, saturated to 32 bits unsigned.
std::uint32_t pixels_per_metre(double dpi);

}  // namespace corvanth::codec
