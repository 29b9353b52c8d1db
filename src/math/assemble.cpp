/*
 * Builds horizontal math boxes. assemble first turns Bin atoms that lack an operand into Ord, then
 * sets the items side by side from a pen, adding spacing from class_spacing between consecutive
 * non-space items. attach_scripts either stacks the scripts as limits above and below the nucleus,
 * or raises and lowers them at its right using the math face's constants and math kerning. Both
 * consume the boxes they receive and return a box whose draws are relative to its baseline origin,
 * with y down.
 */
#include "assemble.hpp"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace corvanth::math {

namespace {

bool leaves_bin_without_left_operand(AtomClass c) {
    return c == AtomClass::Op || c == AtomClass::Bin || c == AtomClass::Rel ||
           c == AtomClass::Open || c == AtomClass::Punct;
}

bool leaves_bin_without_right_operand(AtomClass c) {
    return c == AtomClass::Rel || c == AtomClass::Close || c == AtomClass::Punct;
}

// A binary operator with nothing to operate on is an ordinary atom.
void demote_lonely_binaries(std::vector<Item>& items) {
    std::optional<AtomClass> previous;  // nearest earlier non-space item, as revised
    for (std::size_t i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        if (item.is_space) continue;
        if (item.atom_class == AtomClass::Bin) {
            std::optional<AtomClass> next;
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                if (!items[j].is_space) {
                    next = items[j].atom_class;
                    break;
                }
            }
            // A Bin becomes Ord at either end of the list, after an Op, Bin, Rel, Open or Punct,
            // or before a Rel, Close or Punct; e.g. a Bin first in the list becomes Ord.
            if (!previous || leaves_bin_without_left_operand(*previous) || !next ||
                leaves_bin_without_right_operand(*next))
                item.atom_class = AtomClass::Ord;
        }
        // previous holds the revised class, so of two adjacent Bins the first can stay Bin while
        // the second sees a Bin before it and becomes Ord.
        previous = item.atom_class;
    }
}

float math_kern(const EngineFaces& faces, const MathGlyphRef& ref, Corner corner, float height) {
    // Glyphs outside the math face have no math kerning, so they contribute 0.
    if (!ref.is_math) return 0;
    return faces.math->math_kern(ref.glyph_id, corner, height, ref.size);
}

// Centres the nucleus and both limits on the widest of the three; e.g. a nucleus 10 wide under an
// upper limit 16 wide is shifted right by 3.
Item limits_layout(Item&& nucleus, std::optional<Layout>& sup, std::optional<Layout>& sub,
                   const MathConstants& k) {
    Layout& n = nucleus.box;
    const float w = n.width, h = n.height, d = n.depth;
    float wide = w;
    if (sup) wide = max_metric(wide, sup->width);
    if (sub) wide = max_metric(wide, sub->width);
    Layout out;
    out.width = wide;
    out.height = h;
    out.depth = d;
    place(out.draws, std::move(n), (wide - w) / 2, 0);
    if (sup) {
        // The upper limit's baseline rises by whichever is larger: the minimum gap from the
        // nucleus's top to the limit's bottom, or the minimum baseline rise.
        const float u = max_metric(h + k.upper_limit_gap_min + sup->depth,
                                   h + k.upper_limit_baseline_rise_min);
        out.height = max_metric(h, u + sup->height);
        const float x = (wide - sup->width) / 2;
        place(out.draws, std::move(*sup), x, -u);
    }
    if (sub) {
        const float v = max_metric(d + k.lower_limit_gap_min + sub->height,
                                   d + k.lower_limit_baseline_drop_min);
        out.depth = max_metric(d, v + sub->depth);
        const float x = (wide - sub->width) / 2;
        place(out.draws, std::move(*sub), x, v);
    }
    return Item{std::move(out), false, kLimitsUnset, nucleus.atom_class};
}

}  // namespace

Layout assemble(std::vector<Item>&& items, float size, int level) {
    // An empty list gives an empty box with zero metrics.
    if (items.empty()) return Layout{};
    demote_lonely_binaries(items);
    Layout out;
    out.first_glyph = items.front().box.first_glyph;
    out.last_glyph = items.back().box.last_glyph;
    // The end glyphs and italic correction come from the outer items, so scripts attached to the
    // result kern against them.
    out.italic = items.back().box.italic;
    float pen = 0;
    std::optional<AtomClass> previous;
    for (Item& item : items) {
        if (item.is_space) {
            // A space breaks the class sequence, so no inter-class spacing is added across it.
            previous.reset();
        } else {
            if (previous) {
                const int entry = class_spacing(*previous, item.atom_class);
                // An entry e adds (|e| + 2)/18 of the size; e.g. e = -2 at size 18 adds 4 at level
                // 0 and nothing in scripts.
                if (entry != 0 && (entry > 0 || level == 0))
                    pen += size * float(std::abs(entry) + 2) / 18.0f;
            }
            previous = item.atom_class;
        }
        out.height = max_metric(out.height, item.box.height);
        out.depth = max_metric(out.depth, item.box.depth);
        const float width = item.box.width;
        place(out.draws, std::move(item.box), pen, 0);
        pen += width;
    }
    out.width = pen;
    return out;
}

Item attach_scripts(const EngineFaces& faces, Item&& nucleus, std::optional<Layout> sup,
                    std::optional<Layout> sub, float size, bool display) {
    // Limits are used when the nucleus asks for them, or when it is an Op that has no preference
    // and the style is display.
    const MathConstants k = faces.math->constants(size);
    const bool limits = nucleus.limits == kLimits ||
                        (nucleus.limits == kLimitsUnset && nucleus.atom_class == AtomClass::Op && display);
    if (limits) return limits_layout(std::move(nucleus), sup, sub, k);

    Layout& n = nucleus.box;
    const float w = n.width, h = n.height, d = n.depth, i = n.italic;
    const MathGlyphRef last = n.last_glyph;
    Layout out;
    out.first_glyph = n.first_glyph;
    out.last_glyph = n.last_glyph;
    out.italic = n.italic;
    out.height = h;
    out.depth = d;

    float u = 0, v = 0;
    if (sup) {
        // The superscript rises by the largest of the standard shift, the nucleus height less the
        // maximum baseline drop, and the rise that keeps its bottom at superscript_bottom_min.
        u = max_metric(max_metric(k.superscript_shift_up, h - k.superscript_baseline_drop_max),
                       k.superscript_bottom_min + sup->depth);
    }
    if (sub) {
        v = max_metric(k.subscript_shift_down, d + k.subscript_baseline_drop_min);
        // Without a superscript, the subscript also drops far enough that its top stays within
        // subscript_top_max.
        if (!sup) v = max_metric(v, sub->height - k.subscript_top_max);
    }
    if (sup && sub) {
        // gap is the space from the subscript's top to the superscript's bottom. When it is too
        // small, the subscript goes down by the shortfall. If the superscript's bottom is then
        // under superscript_bottom_max_with_subscript, both scripts move up by the difference,
        // which keeps the gap unchanged.
        const float gap = (u - sup->depth) - (sub->height - v);
        if (gap < k.sub_superscript_gap_min) {
            v += k.sub_superscript_gap_min - gap;
            const float rise = k.superscript_bottom_max_with_subscript - (u - sup->depth);
            if (rise > 0) {
                u += rise;
                v -= rise;
            }
        }
    }
    float right = 0;
    place(out.draws, std::move(n), 0, 0);
    if (sup) {
        // The superscript follows the italic correction and is kerned by the nucleus's top-right
        // and its own bottom-left math kern at height u; the subscript gets no italic correction.
        const float x = w + i + math_kern(faces, last, Corner::TopRight, u) +
                        math_kern(faces, sup->first_glyph, Corner::BottomLeft, u);
        right = x + sup->width;
        out.height = max_metric(h, u + sup->height);
        place(out.draws, std::move(*sup), x, -u);
    }
    if (sub) {
        const float x = w + math_kern(faces, last, Corner::BottomRight, -v) +
                        math_kern(faces, sub->first_glyph, Corner::TopLeft, -v);
        // The box ends at whichever script reaches farther right, plus space_after_script.
        right = sup ? max_metric(right, x + sub->width) : x + sub->width;
        out.depth = max_metric(d, v + sub->depth);
        place(out.draws, std::move(*sub), x, v);
    }
    out.width = (sup || sub) ? right + k.space_after_script : w;
    return Item{std::move(out), false, kLimitsUnset, nucleus.atom_class};
}

}  // namespace corvanth::math
