/*
 * Grows one character's glyph along an axis toward a target length and says how to draw the
 * result. `make_stretchy` asks the face to stretch the nominal glyph, which yields either one
 * glyph or an assembly of parts at offsets; `unstretched` keeps the nominal glyph at its natural
 * size. Both record ink bounds and advance, measuring an assembly as the union of its parts.
 * `stretchy_draw` then turns the value into an assembled glyph run, a single-glyph run or a filled
 * outline. A `Stretchy` keeps a pointer to its face, so the face must outlive it.
 */
#include "stretchy_glyph.hpp"

#include <utility>
#include <vector>

#include "glyph_boxes.hpp"
#include "utf8.hpp"

namespace corvanth::math {

namespace {

// Where a part's origin stands from the glyph's origin, y down.
Point part_origin(const Stretchy& s, const StretchedGlyph::Part& part) {
    // Vertical offsets count upward while points here grow downward, hence the negation.
    if (s.axis == StretchAxis::Vertical) return {0.0, -double(part.offset)};
    return {double(part.offset), 0.0};
}

// The ink and widest advance of an assembly: an assembly repeats a handful
// of distinct glyphs, each measured once.
void measure_assembly(Stretchy& s, float size) {
    struct Measured {
        std::uint32_t glyph;
        GlyphBounds ink;
        float advance;
    };
    // Looked up by linear search; `m` is fetched anew for each part, so a `push_back` that
    // reallocates `seen` never leaves it dangling.
    std::vector<Measured> seen;
    bool first = true;
    for (const StretchedGlyph::Part& part : s.glyph.parts) {
        const Measured* m = nullptr;
        for (const Measured& known : seen)
            if (known.glyph == part.glyph) m = &known;
        if (m == nullptr) {
            seen.push_back({part.glyph, s.face->bounds(part.glyph, size), s.face->advance(part.glyph, size)});
            m = &seen.back();
        }
        const Point at = part_origin(s, part);
        // y up, as the bounds are.
        const GlyphBounds ink{m->ink.xmin + float(at.x), m->ink.ymin - float(at.y),
                              m->ink.xmax + float(at.x), m->ink.ymax - float(at.y)};
        // The first part seeds the ink box; each later part only widens it.
        if (first) {
            s.ink = ink;
        } else {
            s.ink = {min_metric(s.ink.xmin, ink.xmin), min_metric(s.ink.ymin, ink.ymin),
                     max_metric(s.ink.xmax, ink.xmax), max_metric(s.ink.ymax, ink.ymax)};
        }
        first = false;
        if (s.axis == StretchAxis::Vertical) s.advance = max_metric(s.advance, m->advance);
    }
    // A horizontal assembly's advance is its stretched length; a vertical one takes its widest
    // part's advance.
    if (s.axis == StretchAxis::Horizontal) s.advance = s.glyph.length;
}

GlyphRun assembled_run(const Stretchy& s, float size) {
    GlyphRun run;
    append_utf8(run.text, s.character);
    run.font = s.face->font();
    run.size = size;
    run.assembled = true;
    const std::size_t n = s.glyph.parts.size();
    run.glyphs.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const StretchedGlyph::Part& part = s.glyph.parts[i];
        const Point at = part_origin(s, part);
        // The pen stays put along a vertical stack and moves on to the next
        // part along a horizontal one; after the last part it has moved by
        // the glyph's advance.
        float advance = 0;
        if (i + 1 == n) {
            // The last part takes what remains, so the pen ends at the advance: parts at 0, 12 and
            // 30 with advance 40 give 12, 18 and 10.
            advance = s.advance - float(at.x);
        } else if (s.axis == StretchAxis::Horizontal) {
            advance = s.glyph.parts[i + 1].offset - part.offset;
        }
        run.glyphs.push_back(PositionedGlyph{std::uint16_t(part.glyph), float(at.x), float(at.y),
                                             advance, 0});
    }
    return run;
}

}  // namespace

Stretchy unstretched(const MathFont& face, char32_t c, std::uint32_t nominal, float size) {
    Stretchy s;
    s.face = &face;
    s.character = c;
    s.nominal = nominal;
    s.glyph.glyph = nominal;
    s.ink = face.bounds(nominal, size);
    s.advance = face.advance(nominal, size);
    return s;
}

Stretchy make_stretchy(const MathFont& face, char32_t c, std::uint32_t nominal, StretchAxis axis,
                       float size, float target) {
    Stretchy s;
    s.face = &face;
    s.character = c;
    s.nominal = nominal;
    s.axis = axis;
    // Whether this is one variant or an assembly decides how ink and advance are measured.
    s.glyph = face.stretch(nominal, axis, size, target);
    if (s.assembled()) {
        measure_assembly(s, size);
    } else {
        s.ink = face.bounds(s.glyph.glyph, size);
        s.advance = face.advance(s.glyph.glyph, size);
    }
    return s;
}

float Stretchy::italic(float size) const {
    // An assembly carries its own italic correction; a single glyph's comes from the face.
    return assembled() ? glyph.italic : face->italic(glyph.glyph, size);
}

Draw stretchy_draw(const Stretchy& s, float size, float dx, float dy) {
    // Assemblies draw as a run of parts, a nominal glyph as a one-glyph run tied to its character,
    // and any other variant as a filled outline.
    if (s.assembled()) return Draw{Draw::Glyphs{assembled_run(s, size), dx, dy}, std::nullopt};
    if (s.nominal_drawn()) {
        return Draw{Draw::Glyphs{single_glyph_run(*s.face, s.glyph.glyph, s.advance, size, s.character),
                                 dx, dy},
                    std::nullopt};
    }
    return fill_draw(s.face->outline(s.glyph.glyph, dx, dy, size));
}

}  // namespace corvanth::math
