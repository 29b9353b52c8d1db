/*
 * Encodes bytes as base64 onto the end of a string: the output is sized once from base64_length,
 * then filled four characters per three-byte group, with a final one- or two-byte group padded by
 * '='.
 */
#include "base64.hpp"

namespace corvanth::codec {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

void append_base64(std::string& out, const std::uint8_t* data, std::size_t length) {
    const std::size_t start = out.size();
    out.resize(start + base64_length(length));
    char* dst = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t v = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8 |
                                std::uint32_t(data[i + 2]);
        dst[0] = kAlphabet[v >> 18];
        dst[1] = kAlphabet[(v >> 12) & 63];
        dst[2] = kAlphabet[(v >> 6) & 63];
        dst[3] = kAlphabet[v & 63];
        dst += 4;
    }
    // Example: 5 bytes leave rest 2, giving three characters and one '='; 4 bytes leave rest 1,
    // giving two characters and '=='.
    const std::size_t rest = length - i;
    if (rest == 0) return;
    std::uint32_t v = std::uint32_t(data[i]) << 16;
    if (rest == 2) v |= std::uint32_t(data[i + 1]) << 8;
    dst[0] = kAlphabet[v >> 18];
    dst[1] = kAlphabet[(v >> 12) & 63];
    dst[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    dst[3] = '=';
}

}  // namespace corvanth::codec
