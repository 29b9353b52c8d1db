/*
 * Turns a label string into one laid-out box and then into scene nodes. build_layout splits the
 * text at unescaped dollar signs with split_segments. Plain segments are shaped with the body face
 * chosen by the set's bold and italic flags. Math segments are parsed by an Engine over their
 * decoded code points, and several boxes are joined left to right in an Hbuild row. add_math and
 * measure_math read the font set once through call_fonts, and add_math offsets every draw by the
 * label's origin; unknown_commands repeats the math parse only to gather each engine's
 * unknown_commands list.
 */
#include "entry.hpp"

#include <utility>

#include "faces.hpp"
#include "parser.hpp"
#include "shaping.hpp"
#include "utf8.hpp"
#include "vmetrics.hpp"

namespace corvanth::math {

namespace {

// Reserves one slot per byte, which is never fewer than the number of code points a UTF-8 string
// holds.
std::u32string decode(std::string_view text) {
    std::u32string chars;
    chars.reserve(text.size());
    for_each_utf8_char(text, [&](const Utf8Char& c) { chars.push_back(c.code_point); });
    return chars;
}

const FontData& plain_face(const MathFontSet& set) {
    // Picks among the four body faces by italic + 2 * bold, the same order EngineFaces::body uses:
    // bold upright is index 2, bold italic 3.
    return set.body_fonts[std::size_t(set.italic) + 2 * std::size_t(set.bold)];
}

}  // namespace

// Each unescaped dollar closes the current segment and opens one of the other kind. So "a$x$b"
// gives plain "a", math "x", plain "b"; "$$" gives three empty segments; and "a$x" leaves the math
// open to the end. Empty segments are kept here and dropped by the callers.
std::vector<Segment> split_segments(std::string_view text) {
    std::vector<Segment> segments;
    Segment current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only a backslash directly before a dollar is consumed: "\$" becomes a literal "$" in
        // whichever segment is open and does not switch modes.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '$') {
            current.text.push_back('$');
            ++i;
        } else if (c == '$') {
            const bool was_math = current.is_math;
            segments.push_back(std::move(current));
            current = Segment{!was_math, {}};
        } else {
            // A backslash before anything else stays, and the next character
            // is read on its own (it may itself escape a dollar).
            current.text.push_back(c);
        }
    }
    // The last segment is pushed even when empty, so a label ending in "$" ends with an empty math
    // segment.
    segments.push_back(std::move(current));
    return segments;
}

Layout shaped_text_layout(const FontData& face, const std::vector<FontData>& fallbacks, float size,
                          std::string_view text) {
    Layout box;
    box.width = -0.0f;
    for (GlyphRun& run : shape_with_fallback(face, fallbacks, size, text)) {
        for (const PositionedGlyph& glyph : run.glyphs) box.width += glyph.advance;
        const VMetrics metrics = font_vmetrics(run.font, size);
        // The box is as tall and as deep as the largest ascent and descent among the fonts the
        // runs used, so a fallback font can enlarge it.
        box.height = max_metric(box.height, metrics.ascent);
        box.depth = max_metric(box.depth, metrics.descent);
        // Glyph draws carry no colour of their own, so add_math gives them the call's colour.
        box.draws.push_back(Draw{Draw::Glyphs{std::move(run), 0, 0}, std::nullopt});
    }
    return box;
}

Layout build_layout(const MathFontSet& set, std::string_view text, float size) {
    const EngineFaces faces = open_faces(set);
    // Without a usable math face, or without any dollar sign, the whole text is plain and
    // backslashes are shaped as written.
    if (!faces.math->usable() || text.find('$') == std::string_view::npos)
        return shaped_text_layout(plain_face(set), set.fallbacks, size, text);
    std::vector<Layout> boxes;
    for (const Segment& segment : split_segments(text)) {
        // Empty segments, such as those around "$$", add no box.
        if (segment.text.empty()) continue;
        if (segment.is_math) {
            Engine engine(faces, decode(segment.text));
            boxes.push_back(engine.parse_all(size));
        } else {
            boxes.push_back(shaped_text_layout(plain_face(set), set.fallbacks, size, segment.text));
        }
    }
    // A lone box is returned as it is. Otherwise the boxes are joined left to right in an Hbuild
    // row, and this includes the case where every segment was empty.
    if (boxes.size() == 1) return std::move(boxes.front());
    Hbuild row;
    for (Layout& box : boxes) row.add(std::move(box));
    return std::move(row).finish();
}

std::vector<std::string> unknown_commands(const MathFontSet& set, std::string_view text, float size) {
    std::vector<std::string> names;
    const EngineFaces faces = open_faces(set);
    // Same early exit as build_layout, so names are reported only for math that build_layout would
    // parse.
    if (!faces.math->usable() || text.find('$') == std::string_view::npos) return names;
    for (const Segment& segment : split_segments(text)) {
        if (!segment.is_math || segment.text.empty()) continue;
        Engine engine(faces, decode(segment.text));
        // The layout is discarded; the parse is what fills the engine's unknown_commands list,
        // which is read right after.
        engine.parse_all(size);
        const auto& found = engine.unknown_commands();
        names.insert(names.end(), found.begin(), found.end());
    }
    return names;
}

// The math font set is read once per call (inside math_fonts): reading it
// again for the math face could mix the two sets within one label when
// another thread switches the set in between.
MathFontSet call_fonts(std::string_view font) { return math_fonts(body_faces(), font); }

void add_math(Scene& scene, double x, double y, std::string_view text, float size, Color color,
              std::string_view font) {
    // The origin is narrowed to float once, so glyph positions and translated paths add their
    // offsets with the same float precision.
    const float x32 = float(x), y32 = float(y);
    Layout box = build_layout(call_fonts(font), text, size);
    for (Draw& draw : box.draws) {
        // A colour set on the draw itself, for instance by \color in the math, overrides the
        // call's colour.
        const Color node_color = draw.color.value_or(color);
        if (auto* glyphs = std::get_if<Draw::Glyphs>(&draw.shape)) {
            TextNode node;
            node.x = double(x32 + glyphs->dx);
            node.y = double(y32 + glyphs->dy);
            node.color = node_color;
            node.runs.push_back(std::move(glyphs->run));
            push_node(scene, std::move(node));
        } else if (auto* fill = std::get_if<Draw::Fill>(&draw.shape)) {
            PathNode node;
            node.path = translate_path(std::move(fill->path), x32, y32);
            node.fill = node_color;
            push_node(scene, std::move(node));
        } else {
            // A draw that is neither glyphs nor a fill is taken as a stroke; std::get throws if
            // the variant holds anything else.
            auto& stroke = std::get<Draw::Stroke>(draw.shape);
            PathNode node;
            node.path = translate_path(std::move(stroke.path), x32, y32);
            node.stroke = Stroke{double(stroke.width), node_color, std::nullopt, LineCap::Round,
                                 LineJoin::Round};
            push_node(scene, std::move(node));
        }
    }
}

// Uses the same build_layout path as add_math, so the width, ascent and depth reported match what
// add_math draws.
MathExtent measure_math(std::string_view text, float size, std::string_view font) {
    const Layout box = build_layout(call_fonts(font), text, size);
    return {box.width, box.height, box.depth};
}

}  // namespace corvanth::math
