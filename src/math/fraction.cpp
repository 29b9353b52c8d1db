// Fractions and binomials: numerator over denominator around the math axis.
#include <utility>

#include "constructions.hpp"

namespace corvanth::math {

// With a rule, the stack uses the font's fraction rule thickness and is returned bare. Without
// one, as for binomials, it is stacked with no rule and wrapped in parentheses through make_delim.
Layout make_fraction(const EngineFaces& faces, Layout&& numerator, Layout&& denominator,
                     float size, bool rule) {
    std::optional<float> thickness;
    if (rule) thickness = faces.math->constants(size).fraction_rule_thickness;
    Layout stack = make_stacked_fraction(faces, std::move(numerator), std::move(denominator), size,
                                         thickness);
    if (rule) return stack;
    return make_delim(faces, std::move(stack), U'(', U')', size);
}

Layout make_stacked_fraction(const EngineFaces& faces, Layout&& numerator, Layout&& denominator,
                             float size, std::optional<float> rule_thickness) {
    const MathConstants k = faces.math->constants(size);
    const float axis = k.axis_height;
    const bool rule = rule_thickness.has_value();
    // Without a rule the gaps fall back to 0.05 of the size (0.5 at size 10), and there is no half
    // thickness to clear.
    float half = 0, gap_num = 0.05f * size, gap_den = 0.05f * size;
    if (rule) {
        half = *rule_thickness / 2;
        gap_num = k.fraction_numerator_gap_min;
        gap_den = k.fraction_denominator_gap_min;
    }
    // u is how far the numerator's baseline sits above the main baseline. It is at least the
    // font's shift, and far enough that the numerator's depth clears the rule's top edge by the
    // numerator gap. v does the same downward for the denominator's height.
    const float u = max_metric(k.fraction_numerator_shift_up,
                               gap_num + half + axis + numerator.depth);
    const float v = max_metric(k.fraction_denominator_shift_down,
                               gap_den + half + denominator.height - axis);
    const float pad = 0.12f * size;
    const float wide = max_metric(numerator.width, denominator.width);

    Layout out;
    out.width = wide + 2 * pad;
    out.height = u + numerator.height;
    out.depth = v + denominator.depth;
    // Both parts are centred over the wider one. A 20-wide numerator over a 12-wide denominator at
    // size 10 puts them at x 1.2 and 5.2 in a 22.4-wide box.
    const float x_num = pad + (wide - numerator.width) / 2;
    const float x_den = pad + (wide - denominator.width) / 2;
    // Negative y is upward, so the numerator goes to -u and the denominator to +v.
    place(out.draws, std::move(numerator), x_num, -u);
    place(out.draws, std::move(denominator), x_den, v);
    if (rule) {
        // As thick as the rule constant, centred on the axis, a quarter of
        // the padding short of each side.
        out.draws.push_back(fill_draw(
            rect_path(0.25f * pad, -axis - half, wide + 2 * pad - 0.25f * pad, half - axis)));
    }
    return out;
}

}  // namespace corvanth::math
