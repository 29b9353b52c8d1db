// Large operators and stretchy delimiters: a glyph or one of its size
// variants, its ink centred on the math axis; and the groups delimiters enclose.
#include <algorithm>
#include <utility>

#include "constructions.hpp"
#include "glyph_boxes.hpp"
#include "stretchy_glyph.hpp"

namespace corvanth::math {

namespace {

struct FaceGlyph {
    const MathFont* face;
    std::uint32_t glyph;
};

// The math face, else the secondary math face, else .notdef of the math face.
FaceGlyph find_math_glyph(const EngineFaces& faces, char32_t c) {
    if (const std::uint32_t glyph = faces.math->glyph(c); glyph != 0) return {faces.math.get(), glyph};
    if (faces.secondary) {
        if (const std::uint32_t glyph = faces.secondary->glyph(c); glyph != 0)
            return {faces.secondary.get(), glyph};
    }
    return {faces.math.get(), 0};
}

struct Centred {
    Layout box;
    bool nominal;  // the character's own glyph was drawn
};

// The glyph with its ink centred on the axis: a glyph run when it is the
// nominal glyph or an assembly, its outline when it is a size variant.
Centred centred_glyph(const Stretchy& s, float size, float axis) {
    const float dy = (s.ink.ymin + s.ink.ymax) / 2 - axis;
    Centred out{Layout{}, s.nominal_drawn()};
    Layout& box = out.box;
    box.width = s.advance;
    box.italic = s.italic(size);
    box.height = max_metric(0.0f, s.ink.ymax - dy);
    box.depth = max_metric(0.0f, dy - s.ink.ymin);
    box.draws.push_back(stretchy_draw(s, size, 0, dy));
    return out;
}

}  // namespace

Layout op_glyph(const EngineFaces& faces, char32_t op, float size, bool display) {
    const MathConstants k = faces.math->constants(size);
    const FaceGlyph found = find_math_glyph(faces, op);
    const Stretchy s = display ? make_stretchy(*found.face, op, found.glyph, StretchAxis::Vertical,
                                               size, k.display_operator_min_height)
                               : unstretched(*found.face, op, found.glyph, size);
    Centred centred = centred_glyph(s, size, k.axis_height);
    Layout& box = centred.box;
    const bool is_math = centred.nominal && found.face == faces.math.get();
    const MathGlyphRef ref{is_math, std::uint16_t(found.glyph), size};
    box.first_glyph = ref;
    box.last_glyph = ref;
    return std::move(box);
}

Layout stretchy_delim(const EngineFaces& faces, char32_t delimiter, float size, float axis,
                      float target) {
    const FaceGlyph found = find_math_glyph(faces, delimiter);
    const Stretchy s =
        make_stretchy(*found.face, delimiter, found.glyph, StretchAxis::Vertical, size, target);
    Layout box = centred_glyph(s, size, axis).box;
    box.italic = 0;
    // Delimiters take no math kerning.
    const MathGlyphRef ref{false, std::uint16_t(found.glyph), size};
    box.first_glyph = ref;
    box.last_glyph = ref;
    return box;
}

Layout make_delim(const EngineFaces& faces, Layout&& content, std::optional<char32_t> left,
                  std::optional<char32_t> right, float size) {
    const float axis = faces.math->constants(size).axis_height;
    const float target =
        2 * max_metric(max_metric(content.height - axis, content.depth + axis), 0.0f);
    return make_delim_to(faces, std::move(content), left, right, size, target);
}

Layout make_delim_to(const EngineFaces& faces, Layout&& content, std::optional<char32_t> left,
                     std::optional<char32_t> right, float size, float target) {
    const float axis = faces.math->constants(size).axis_height;
    Layout out;
    float pen = 0;
    if (left) {
        Layout l = stretchy_delim(faces, *left, size, axis, target);
        out.height = max_metric(0.0f, l.height);
        out.depth = max_metric(0.0f, l.depth);
        out.first_glyph = l.first_glyph;
        pen = l.width + 0.05f * size;
        place(out.draws, std::move(l), 0, 0);
    } else {
        out.first_glyph = content.first_glyph;
    }
    out.height = max_metric(out.height, content.height);
    out.depth = max_metric(out.depth, content.depth);
    out.last_glyph = content.last_glyph;
    out.italic = content.italic;
    const float content_width = content.width;
    place(out.draws, std::move(content), pen, 0);
    pen += content_width;
    if (right) {
        pen += 0.05f * size;
        Layout r = stretchy_delim(faces, *right, size, axis, target);
        out.height = max_metric(out.height, r.height);
        out.depth = max_metric(out.depth, r.depth);
        out.last_glyph = r.last_glyph;
        out.italic = 0;
        const float width = r.width;
        place(out.draws, std::move(r), pen, 0);
        pen += width;
    }
    out.width = pen;
    return out;
}

}  // namespace corvanth::math
