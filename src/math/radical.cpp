// Radicals: the sign sized to the radicand, the rule over it, an optional index.
#include <utility>

#include "constructions.hpp"
#include "stretchy_glyph.hpp"

namespace corvanth::math {

Layout make_radical(const EngineFaces& faces, Layout&& radicand, std::optional<Layout> index,
                    float size) {
    const MathConstants k = faces.math->constants(size);
    const float gap = k.radical_vertical_gap;
    const float thickness = k.radical_rule_thickness;

    const MathFont* face = faces.math.get();
    std::uint32_t glyph = face->glyph(U'\u221A');
    if (glyph == 0 && faces.secondary && faces.secondary->glyph(U'\u221A') != 0) {
        face = faces.secondary.get();
        glyph = face->glyph(U'\u221A');
    }
    // Grown to reach the radicand's bottom: a size variant, or an assembly
    // where the largest variant falls short.
    const Stretchy sign = make_stretchy(*face, U'\u221A', glyph, StretchAxis::Vertical, size,
                                        thickness + gap + radicand.height + radicand.depth);
    const float advance = sign.advance;
    const GlyphBounds bounds = sign.ink;

    const float top = thickness + gap + radicand.height;  // the rule's top above the baseline
    const float x_shift =
        index ? max_metric(0.0f, index->width + k.radical_kern_before_degree +
                                     k.radical_kern_after_degree)
              : 0.0f;

    Layout out;
    out.width = x_shift + advance + radicand.width;
    out.height = k.radical_extra_ascender + top;
    out.depth = max_metric(radicand.depth, (bounds.ymax - bounds.ymin) - top);
    // A single sign is a path even when it is the nominal glyph: its top
    // must meet the rule exactly. An assembled one is its run of parts,
    // placed as exactly, so every backend draws it as it draws other
    // assembled glyphs (the raster without double cover at the joints).
    const float sign_y = bounds.ymax - top;
    out.draws.push_back(sign.assembled() ? stretchy_draw(sign, size, x_shift, sign_y)
                                         : fill_draw(face->outline(sign.glyph.glyph, x_shift, sign_y, size)));
    const float rule_left = x_shift + advance;
    out.draws.push_back(
        fill_draw(rect_path(rule_left, -top, rule_left + radicand.width, -(gap + radicand.height))));
    place(out.draws, std::move(radicand), rule_left, 0);
    if (index) {
        const float x = max_metric(
            0.0f, x_shift - max_metric(0.0f, k.radical_kern_after_degree) - index->width);
        const float y = -(index->depth + top * k.radical_degree_bottom_raise);
        // The raised index belongs to the box, as in TeX's root: labels set
        // by their measured boxes must not overlap a tall index.
        out.height = max_metric(out.height, index->height - y);
        out.depth = max_metric(out.depth, y + index->depth);
        place(out.draws, std::move(*index), x, y);
    }
    return out;
}

}  // namespace corvanth::math
