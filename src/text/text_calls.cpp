/*
 * Scene text calls that turn a font kind into its face with font_for_kind and pass it, together
 * with the process-wide fallback faces, to shaping or to vertical metrics.
 */
#include "text_calls.hpp"

#include "font_registry.hpp"
#include "shaping.hpp"

namespace corvanth {

TextNode build_text_node(double x, double y, std::string_view text, float size, Color color,
                         std::string_view font) {
    const FontData primary = font_for_kind(font);
    return TextNode{x, y, color, shape_with_fallback(primary, fallback_faces(), size, text)};
}

float measure_text(std::string_view text, float size, std::string_view font) {
    // What add_text draws: the fallback faces and the bidi runs included.
    float width = -0.0f;
    // The runs' glyph positions continue one another from 0, so adding each run's advances gives
    // the width of the whole node.
    for (const GlyphRun& run : shape_with_fallback(font_for_kind(font), fallback_faces(), size, text))
        width += total_advance(run);
    return width;
}

std::vector<char32_t> undrawable_characters(std::string_view text, std::string_view font) {
    return missing_in_chain(font_for_kind(font), fallback_faces(), text);
}

VMetrics text_vmetrics(float size, std::string_view font) {
    return font_vmetrics(font_for_kind(font), size);
}

}  // namespace corvanth
