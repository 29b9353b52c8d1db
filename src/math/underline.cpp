// \underline: a rule below the box.
#include <utility>

#include "extension_constructions.hpp"

namespace corvanth::math {

Layout make_underline(const EngineFaces& faces, Layout&& base, float size) {
    const MathConstants k = faces.math->constants(size);
    // The rule's top edge lies the underbar gap below the base's lowest ink, measured with y
    // growing downward as in the other constructions.
    const float top = base.depth + k.underbar_vertical_gap;
    const float bottom = top + k.underbar_rule_thickness;
    Layout out;
    out.width = base.width;
    out.height = base.height;
    // The depth extends past the rule's bottom edge by the extra descender, so the rule never
    // touches what follows below.
    out.depth = bottom + k.underbar_extra_descender;
    const float width = base.width;
    // The base keeps its origin and the rule spans its full width.
    place(out.draws, std::move(base), 0, 0);
    out.draws.push_back(fill_draw(rect_path(0, top, width, bottom)));
    return out;
}

}  // namespace corvanth::math
