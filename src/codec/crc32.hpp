// CRC-32 of the PNG chunk format: reflected polynomial 0xEDB88320, initial
// value all ones, final complement.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvanth::codec {

// Continues a CRC: pass the previous result as `crc` (0 to start).
std::uint32_t crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc = 0);

}  // namespace corvanth::codec
