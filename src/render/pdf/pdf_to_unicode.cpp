/*
 * Builds the text of a ToUnicode CMap. It consists of a fixed header that declares a two-byte code
 * space, the mappings in bfchar blocks, and a fixed trailer.
 */
#include "pdf_to_unicode.hpp"

#include <algorithm>

#include "pdf_number.hpp"
#include "pdf_string.hpp"
#include "utf8.hpp"

namespace corvanth::pdf {

std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    // A code point above 0xFFFF takes a surrogate pair, so it counts as two units.
    for_each_utf8_char(text, [&](const Utf8Char& c) { units += c.code_point < 0x10000 ? 1 : 2; });
    return units;
}

std::string to_unicode_cmap(const std::vector<std::pair<std::uint16_t, std::string_view>>& map) {
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    constexpr std::size_t kBlock = 100;  // the most entries one bfchar block may hold
    constexpr char kHex[] = "0123456789ABCDEF";
    // Entries are split into blocks of at most 100, each headed by its own count: 250 entries give
    // blocks of 100, 100 and 50.
    for (std::size_t start = 0; start < map.size(); start += kBlock) {
        const std::size_t end = std::min(map.size(), start + kBlock);
        append_uint(cmap, end - start);
        cmap += " beginbfchar\n";
        for (std::size_t i = start; i < end; ++i) {
            const std::uint16_t code = map[i].first;
            cmap += '<';
            // The code is written as exactly four hex digits, matching the two-byte <0000> <FFFF>
            // code space.
            cmap += kHex[code >> 12];
            cmap += kHex[(code >> 8) & 15];
            cmap += kHex[(code >> 4) & 15];
            cmap += kHex[code & 15];
            cmap += "> <";
            append_utf16_hex(cmap, map[i].second);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

}  // namespace corvanth::pdf
