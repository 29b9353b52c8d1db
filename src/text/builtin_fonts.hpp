// The seven font files carried inside the module. Each is copied out of the
// module image into shared bytes the first time it is needed, once per
// process; later uses share those bytes.
#pragma once

#include <cstdint>
#include <span>

#include "bytes.hpp"
#include "scene.hpp"

namespace corvanth {

enum class BuiltinFont : std::uint8_t {
    LiberationSansRegular,
    LiberationSansBold,
    LiberationSansItalic,
    LiberationSansBoldItalic,
    StixTwoMath,
    FiraMath,
    MathSymbols,  // the DejaVu Sans subset
};
constexpr std::size_t kBuiltinFontCount = 7;

// The file as embedded in the module image.
std::span<const std::uint8_t> builtin_font_file(BuiltinFont font);

// The shared copy, made on first use (safe against concurrent first use).
const SharedBytes& builtin_font_bytes(BuiltinFont font);

// Face 0 of the shared copy.
FontData builtin_font(BuiltinFont font);

FontData fira_math_font();
FontData stix_math_font();
FontData math_symbol_font();

// The Liberation Sans face of a style, and the PostScript name the module
// stores and reports for it ("LiberationSans-Regular" and so on; the Regular
// file itself says "LiberationSans").
BuiltinFont liberation_sans_face(bool bold, bool italic);
const char* liberation_sans_postscript_name(bool bold, bool italic);

}  // namespace corvanth
