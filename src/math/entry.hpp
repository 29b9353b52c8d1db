// Labels that mix plain text and math between dollar signs: splitting,
// laying out the whole label as one box, and turning the box into scene
// nodes. The work behind the Scene's math methods.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "box.hpp"
#include "font_registry.hpp"
#include "scene.hpp"

namespace corvanth::math {

struct Segment {
    bool is_math = false;
    std::string text;
    friend bool operator==(const Segment&, const Segment&) = default;
};

// Plain and math segments alternate, starting with plain; "\$" is a
// literal dollar; other backslashes stay for the math parser.
std::vector<Segment> split_segments(std::string_view text);

// Text shaped across the face and its fallbacks, one glyph-run draw per run.
Layout shaped_text_layout(const FontData& face, const std::vector<FontData>& fallbacks, float size,
                          std::string_view text);

// The whole label as one box. Text without any dollar sign is plain text,
// backslashes included.
Layout build_layout(const MathFontSet& set, std::string_view text, float size);

// The command names of the label's math that are not implemented, in order,
// duplicates kept.
std::vector<std::string> unknown_commands(const MathFontSet& set, std::string_view text, float size);

// The math font set of a call's `font` argument.
MathFontSet call_fonts(std::string_view font);

// add_math: one node per draw, in draw order, appended to the scene.
void add_math(Scene& scene, double x, double y, std::string_view text, float size, Color color,
              std::string_view font);

struct MathExtent {
    float width = 0, ascent = 0, depth = 0;
};
MathExtent measure_math(std::string_view text, float size, std::string_view font);

}  // namespace corvanth::math
