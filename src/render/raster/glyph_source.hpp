// A text run's face opened for outlines, and one glyph's outline as a
// rasteriser path at the run's size: what both the direct glyph drawing and
// the glyph cache start from.
#pragma once

#include <hb.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "raster_path.hpp"
#include "scene.hpp"

namespace corvanth::raster {

// The face at its default scale (one unit per font unit) and default
// variation location; HarfBuzz's outlines are never hinted. HarfBuzz fonts
// are safe to read from several threads at once once made.
class GlyphFont {
public:
    // Throws std::runtime_error when the bytes do not open as a face: the
    // shaping that built the run opened them, so only a broken scene gets here.
    explicit GlyphFont(const FontData& font);

    hb_font_t* get() const { return font_.get(); }
    // Points per font unit at `size` points (points used as pixels per em).
    float scale(float size) const { return size / units_per_em_; }

private:
    struct Deleter {
        void operator()(hb_font_t* p) const { hb_font_destroy(p); }
    };
    std::unique_ptr<hb_font_t, Deleter> font_;
    float units_per_em_ = 1000;
};

// The outline of `glyph` with `scale` points per unit, y flipped to point
// down and (origin_x, origin_y) added to every point; absent when the glyph
// has no outline (or a point is not finite).
std::optional<RasterPath> glyph_path(const GlyphFont& font, std::uint16_t glyph, float scale,
                                     float origin_x, float origin_y);

}  // namespace corvanth::raster
