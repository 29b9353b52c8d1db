// What makes two glyph masks the same: the face, the glyph, the size, the
// linear part of the device transform and the glyph origin's sub-pixel
// phase. Origins are quantised to quarter pixels on each axis, so a glyph
// drawn from its mask stands at most 1/8 px from its exact position in x and
// in y, and one glyph needs at most 16 masks per size and transform.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace corvanth::raster {

constexpr int kGlyphPhases = 4;  // per axis

// A device position split into a whole pixel and a phase in quarter pixels.
struct QuantisedPoint {
    std::int32_t x = 0, y = 0;  // the whole pixel
    std::uint8_t phase_x = 0, phase_y = 0;  // 0 .. kGlyphPhases - 1
};

// Glyph origins farther out than this are never drawn from masks (no page
// reaches them; the exact drawing culls them).
constexpr double kMaxQuantisedCoordinate = 1 << 30;

// The nearest quarter pixel to (x, y); absent when not finite or too far out.
inline std::optional<QuantisedPoint> quantise_origin(double x, double y) {
    if (!(std::fabs(x) < kMaxQuantisedCoordinate && std::fabs(y) < kMaxQuantisedCoordinate))
        return std::nullopt;
    const auto qx = static_cast<std::int64_t>(std::floor(x * kGlyphPhases + 0.5));
    const auto qy = static_cast<std::int64_t>(std::floor(y * kGlyphPhases + 0.5));
    // Floor division: phases stay non-negative left of and above the page.
    auto whole = [](std::int64_t q) {
        return q >= 0 ? q / kGlyphPhases : -((-q + kGlyphPhases - 1) / kGlyphPhases);
    };
    QuantisedPoint out;
    const std::int64_t ix = whole(qx), iy = whole(qy);
    out.x = static_cast<std::int32_t>(ix);
    out.y = static_cast<std::int32_t>(iy);
    out.phase_x = static_cast<std::uint8_t>(qx - ix * kGlyphPhases);
    out.phase_y = static_cast<std::uint8_t>(qy - iy * kGlyphPhases);
    return out;
}

struct GlyphKey {
    std::uint32_t face = 0;  // the face's slot in the glyph cache
    std::uint16_t glyph = 0;
    std::uint8_t phase_x = 0, phase_y = 0;
    float size = 0;
    float a = 0, b = 0, c = 0, d = 0;  // the rasteriser transform's linear part

    // Compared bit for bit: keys hold no NaN (such glyphs are never cached),
    // and -0 and +0 may as well make two masks.
    friend bool operator==(const GlyphKey& l, const GlyphKey& r) {
        return l.face == r.face && l.glyph == r.glyph && l.phase_x == r.phase_x &&
               l.phase_y == r.phase_y && bits(l.size) == bits(r.size) && bits(l.a) == bits(r.a) &&
               bits(l.b) == bits(r.b) && bits(l.c) == bits(r.c) && bits(l.d) == bits(r.d);
    }
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        std::uint64_t h = (std::uint64_t(k.face) << 32) ^ (std::uint64_t(k.glyph) << 16) ^
                          (std::uint64_t(k.phase_x) << 8) ^ k.phase_y;
        for (const float v : {k.size, k.a, k.b, k.c, k.d}) {
            h ^= GlyphKey::bits(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
            h *= 0xFF51AFD7ED558CCDull;
        }
        return static_cast<std::size_t>(h ^ (h >> 33));
    }
};

}  // namespace corvanth::raster
