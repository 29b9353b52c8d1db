// Which face serves each role: the body face of each style resolved against
// the preferred sans-serif families, the math font set, and the glyph-fallback
// face list. Every operation may be called from any thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "scene.hpp"

namespace corvanth {

struct FaceStyle {
    bool bold = false;
    bool italic = false;
};

struct ResolvedFace {
    std::string family;
    std::string postscript_name;
    FontData font;
};

// The faces a math call works with; holds its own references to them.
struct MathFontSet {
    std::array<FontData, 4> body_fonts;  // regular, italic, bold, bold-italic: italic + 2 * bold
    std::vector<FontData> fallbacks;
    FontData symbol_font;
    std::optional<FontData> secondary_math_font;  // STIX Two Math in the "sans" set
    FontData math_face;
    bool bold = false;
    bool italic = false;
    bool stix = false;
};

// "Arial", "Helvetica", "Liberation Sans".
std::vector<std::string> default_sans_serif();

// The face of the first family in the list that the host font database has
// (the style matched within that family), or the built-in Liberation Sans
// face of the style when none is found. Never fails.
ResolvedFace resolve_from_host(const std::vector<std::string>& families, bool bold, bool italic);

// The body face of a style, resolved once against the preferred families and
// cached until they change.
ResolvedFace resolve_body(bool bold, bool italic);

// The four body faces: regular, bold, italic, bold-italic.
std::array<FontData, 4> body_faces();

// The face a text call's `font` argument selects: "math" the math font,
// "body" the regular body face, anything else the body face whose style the
// string names ("bold"; "italic" or "oblique"). Never fails.
FontData font_for_kind(std::string_view font);

// Fira Math in the "sans" set, STIX Two Math in the "stix" set.
FontData math_font();

// Everything a math call lays out with, from one reading of the math font
// set: its math face, the body faces given, and the style `font` names.
MathFontSet math_fonts(const std::array<FontData, 4>& body, std::string_view font);

// The math font current when first asked for, then the host faces of the
// fallback families that exist; built once per process.
const std::vector<FontData>& fallback_faces();

// The preferred families; an empty list restores the default. Empties the
// resolved-face cache.
void set_sans_serif(std::vector<std::string> families);
std::vector<std::string> get_sans_serif();

// "sans" or "stix"; any other name is refused with the message the Python
// layer raises, and the setting is kept.
std::string get_mathtext_fontset();
Status set_mathtext_fontset(std::string_view name);

}  // namespace corvanth
