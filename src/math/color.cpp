// \textcolor and \colorbox.
#include <utility>

#include "constructions.hpp"

namespace corvanth::math {

Layout color_text(Layout&& content, Color color) {
    // An inner colour was set first and wins.
    for (Draw& draw : content.draws)
        if (!draw.color) draw.color = color;
    return std::move(content);
}

Layout color_box(Layout&& content, Color color, float size) {
    const float pad = 0.1f * size;
    Draw background = fill_draw(
        rect_path(-pad, -content.height - pad, content.width + pad, content.depth + pad));
    background.color = color;
    content.draws.insert(content.draws.begin(), std::move(background));
    return std::move(content);
}

}  // namespace corvanth::math
