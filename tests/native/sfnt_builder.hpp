// Minimal font files built in memory for tests: a table directory and the
// tables given, big-endian, so each rule can be shown with a face made for it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bytes.hpp"
#include "scene.hpp"

namespace corvanth::test {

// Appends big-endian fields.
struct BigEndian {
    Bytes bytes;
    BigEndian& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    BigEndian& u16(std::uint32_t v) { return u8(std::uint8_t(v >> 8)).u8(std::uint8_t(v)); }
    BigEndian& i16(int v) { return u16(std::uint16_t(std::int16_t(v))); }
    BigEndian& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    BigEndian& zeros(std::size_t n) {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
};

inline std::uint32_t tag(const char (&t)[5]) {
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
           std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint32_t(std::uint8_t(t[3]));
}

// A TrueType font file holding exactly these tables (sorted by tag).
inline Bytes sfnt(const std::map<std::uint32_t, Bytes>& tables) {
    BigEndian out;
    out.u32(0x00010000).u16(std::uint32_t(tables.size())).u16(0).u16(0).u16(0);
    std::uint32_t offset = 12 + 16 * std::uint32_t(tables.size());
    for (const auto& [t, data] : tables) {
        out.u32(t).u32(0).u32(offset).u32(std::uint32_t(data.size()));
        offset += (std::uint32_t(data.size()) + 3) & ~3u;
    }
    for (const auto& [t, data] : tables) {
        out.bytes.insert(out.bytes.end(), data.begin(), data.end());
        out.zeros(((data.size() + 3) & ~std::size_t(3)) - data.size());
    }
    return out.bytes;
}

// head with the given units per em (54 bytes), maxp version 0.5 with 2 glyphs.
inline Bytes head_table(std::uint16_t units_per_em) {
    BigEndian t;
    t.u32(0x00010000).u32(0).u32(0).u32(0x5F0F3CF5).u16(0).u16(units_per_em);
    t.zeros(54 - t.bytes.size());
    return t.bytes;
}
inline Bytes maxp_table() { return BigEndian().u32(0x00005000).u16(2).bytes; }

// The tables every usable test face needs.
inline std::map<std::uint32_t, Bytes> base_tables(std::uint16_t units_per_em = 1000) {
    return {{tag("head"), head_table(units_per_em)}, {tag("maxp"), maxp_table()}};
}

inline FontData font_from(const std::map<std::uint32_t, Bytes>& tables) {
    return FontData{share(sfnt(tables)), 0};
}

// `head` followed by each child; the child's offset from the start of
// `head` is written into the Offset16 at the given byte of `head`.
inline Bytes with_children(Bytes head, const std::vector<std::pair<std::size_t, Bytes>>& children) {
    for (const auto& [field, child] : children) {
        const std::size_t offset = head.size();
        head.at(field) = std::uint8_t(offset >> 8);
        head.at(field + 1) = std::uint8_t(offset);
        head.insert(head.end(), child.begin(), child.end());
    }
    return head;
}

// A Coverage table of format 1 listing `glyphs`.
inline Bytes coverage_glyphs(std::initializer_list<std::uint16_t> glyphs) {
    BigEndian t;
    t.u16(1).u16(std::uint32_t(glyphs.size()));
    for (std::uint16_t g : glyphs) t.u16(g);
    return t.bytes;
}

}  // namespace corvanth::test
