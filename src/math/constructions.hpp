// The structured constructions: fractions and binomials, radicals, large
// operators, stretchy delimiters and the groups they enclose, accents,
// colour and environments. Each takes boxes already laid out by the parser
// and returns one new box. Rules, accents and size variants are paths; a
// character's nominal glyph stays a glyph run, so it stays text.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "box.hpp"
#include "faces.hpp"

namespace corvanth::math {

// rule: true for \frac, false for \binom (which also gets parentheses).
Layout make_fraction(const EngineFaces& faces, Layout&& numerator, Layout&& denominator,
                     float size, bool rule);
// The stack of a fraction without delimiters: a rule of the given thickness,
// or none (and the binomial's gaps) without one.
Layout make_stacked_fraction(const EngineFaces& faces, Layout&& numerator, Layout&& denominator,
                             float size, std::optional<float> rule_thickness);

Layout make_radical(const EngineFaces& faces, Layout&& radicand, std::optional<Layout> index,
                    float size);

Layout op_glyph(const EngineFaces& faces, char32_t op, float size, bool display);

Layout stretchy_delim(const EngineFaces& faces, char32_t delimiter, float size, float axis,
                      float target);

// A missing delimiter draws nothing and adds no gap.
Layout make_delim(const EngineFaces& faces, Layout&& content, std::optional<char32_t> left,
                  std::optional<char32_t> right, float size);
// The same with the delimiters' target height given (\middle sizes the pair
// from the content without its middle delimiters).
Layout make_delim_to(const EngineFaces& faces, Layout&& content, std::optional<char32_t> left,
                     std::optional<char32_t> right, float size, float target);

// name: "hat", "check", "tilde", "acute", "grave", "breve", "bar", "vec",
// "dot", "ddot", "widehat", "widetilde" or "overline".
bool is_accent(std::string_view name);
Layout make_accent(Layout&& base, std::string_view name, float size);

// \textcolor: every draw without a colour takes it. \colorbox: a filled
// rectangle in the colour behind the content.
Layout color_text(Layout&& content, Color color);
Layout color_box(Layout&& content, Color color, float size);

Layout make_environment(const EngineFaces& faces, std::vector<std::vector<Layout>>&& rows,
                        std::string_view name, float size);

}  // namespace corvanth::math
