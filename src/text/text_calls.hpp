// The work behind the Scene's text methods: each selects its face with
// font_for_kind and uses the process-wide fallback face list.
#pragma once

#include <string_view>
#include <vector>

#include "scene.hpp"
#include "vmetrics.hpp"

namespace corvanth {

// A text node at baseline origin (x, y): the text shaped across the selected
// face and the fallback faces.
TextNode build_text_node(double x, double y, std::string_view text, float size, Color color,
                         std::string_view font);

// The advance width of what build_text_node draws (the fallback faces and the
// runs of either direction included); -0.0 for "".
float measure_text(std::string_view text, float size, std::string_view font);

// Characters that neither the selected face nor any fallback face can draw.
std::vector<char32_t> undrawable_characters(std::string_view text, std::string_view font);

VMetrics text_vmetrics(float size, std::string_view font);

}  // namespace corvanth
