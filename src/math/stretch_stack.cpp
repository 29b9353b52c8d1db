// Horizontal stretchy glyphs stacked with a box: braces over and under a
// box, arrows over it, and arrows as long as their labels. The glyph comes
// from the MATH table's horizontal variants and assembly; the gaps and
// shifts from its stretch-stack constants.
#include <utility>

#include "extension_constructions.hpp"
#include "stretchy_glyph.hpp"

namespace corvanth::math {

namespace {

constexpr char32_t kOverBrace = U'\u23DE';
constexpr char32_t kUnderBrace = U'\u23DF';
constexpr char32_t kRightArrow = U'\u2192';
constexpr char32_t kLeftArrow = U'\u2190';

// Labels of an extensible arrow stand this far (in ems) inside each end,
// as amsmath pads them (5 and 9 mu, here split evenly).
constexpr float kArrowLabelPadding = 7.0f / 18.0f;

// The first math face whose glyph for c grows horizontally; else the glyph
// the other builders draw c with (the math face, else the secondary one).
Stretchy horizontal(const EngineFaces& faces, char32_t c, float size, float target) {
    const MathFont* candidates[] = {faces.math.get(), faces.secondary.get()};
    for (const MathFont* face : candidates) {
        if (face == nullptr) continue;
        const std::uint32_t glyph = face->glyph(c);
        if (glyph != 0 && face->has_construction(glyph, StretchAxis::Horizontal))
            return make_stretchy(*face, c, glyph, StretchAxis::Horizontal, size, target);
    }
    for (const MathFont* face : candidates) {
        if (face == nullptr) continue;
        if (const std::uint32_t glyph = face->glyph(c); glyph != 0)
            return unstretched(*face, c, glyph, size);
    }
    return unstretched(*faces.math, c, 0, size);
}

// The glyph over (or under) the base, both centred on the wider, the
// glyph's ink `gap` away from the base's box.
Layout stack_on_base(Layout&& base, const Stretchy& glyph, bool over, float gap, float size) {
    const float width = max_metric(base.width, glyph.advance);
    Layout out;
    out.width = width;
    out.height = base.height;
    out.depth = base.depth;
    const float glyph_x = (width - glyph.advance) / 2;
    float glyph_y;  // the glyph's origin, y down
    if (over) {
        glyph_y = -(base.height + gap - glyph.ink.ymin);
        out.height = max_metric(out.height, glyph.ink.ymax - glyph_y);
    } else {
        glyph_y = base.depth + gap + glyph.ink.ymax;
        out.depth = max_metric(out.depth, glyph_y - glyph.ink.ymin);
    }
    const float base_x = (width - base.width) / 2;
    place(out.draws, std::move(base), base_x, 0);
    out.draws.push_back(stretchy_draw(glyph, size, glyph_x, glyph_y));
    return out;
}

}  // namespace

Layout make_brace(const EngineFaces& faces, Layout&& base, bool over, float size) {
    const MathConstants k = faces.math->constants(size);
    const Stretchy brace = horizontal(faces, over ? kOverBrace : kUnderBrace, size, base.width);
    // The base is the element below an over-brace and above an under-brace.
    const float gap = over ? k.stretch_stack_gap_below_min : k.stretch_stack_gap_above_min;
    return stack_on_base(std::move(base), brace, over, gap, size);
}

Layout make_over_arrow(const EngineFaces& faces, Layout&& base, bool right, float size) {
    const MathConstants k = faces.math->constants(size);
    const Stretchy arrow = horizontal(faces, right ? kRightArrow : kLeftArrow, size, base.width);
    return stack_on_base(std::move(base), arrow, true, k.stretch_stack_gap_below_min, size);
}

Layout make_labelled_arrow(const EngineFaces& faces, std::optional<Layout> above,
                           std::optional<Layout> below, bool right, float size) {
    const MathConstants k = faces.math->constants(size);
    float label_width = 0;
    if (above) label_width = max_metric(label_width, above->width);
    if (below) label_width = max_metric(label_width, below->width);
    const Stretchy arrow = horizontal(faces, right ? kRightArrow : kLeftArrow, size,
                                      label_width + 2 * kArrowLabelPadding * size);
    Layout out;
    out.width = max_metric(arrow.advance, label_width);
    // The arrow keeps its own height: on the math axis, as a relation is.
    out.height = max_metric(0.0f, arrow.ink.ymax);
    out.depth = max_metric(0.0f, -arrow.ink.ymin);
    out.draws.push_back(stretchy_draw(arrow, size, (out.width - arrow.advance) / 2, 0));
    if (above) {
        const float u = max_metric(k.stretch_stack_top_shift_up,
                                   arrow.ink.ymax + k.stretch_stack_gap_above_min + above->depth);
        out.height = max_metric(out.height, u + above->height);
        const float x = (out.width - above->width) / 2;
        place(out.draws, std::move(*above), x, -u);
    }
    if (below) {
        const float v = max_metric(k.stretch_stack_bottom_shift_down,
                                   k.stretch_stack_gap_below_min + below->height - arrow.ink.ymin);
        out.depth = max_metric(out.depth, v + below->depth);
        const float x = (out.width - below->width) / 2;
        place(out.draws, std::move(*below), x, v);
    }
    return out;
}

}  // namespace corvanth::math
