// Stops to tables, tables to LUTs, values to LUT entries.
#include "interp.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "lut.hpp"

namespace corvanth {

namespace {

// IEEE total order as a signed integer key: flipping the magnitude bits of
// negative numbers makes integer order match, -0.0 before +0.0 and NaNs at
// the ends by their sign bit.
std::int64_t total_order_key(double v) {
    auto bits = std::bit_cast<std::int64_t>(v);
    // In C++20 the shift is arithmetic, so bits >> 63 is all ones for a negative value; shifted
    // right once as unsigned, that mask covers every bit but the sign, so -2.0, whose raw bits
    // exceed those of -1.0, gets the smaller key.
    bits ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
    return bits;
}

Triple to_space(Rgb8 color, InterpolationSpace space) {
    switch (space) {
        case InterpolationSpace::Lab: return srgb_to_lab(color);
        case InterpolationSpace::Linear:
            // Linear-light components are clamped to [0, 1]; Srgb only scales the bytes.
            return {std::clamp(srgb_decode(color[0]), 0.0, 1.0),
                    std::clamp(srgb_decode(color[1]), 0.0, 1.0),
                    std::clamp(srgb_decode(color[2]), 0.0, 1.0)};
        case InterpolationSpace::Srgb:
            return {color[0] / 255.0, color[1] / 255.0, color[2] / 255.0};
        case InterpolationSpace::Oklab: break;
    }
    // Oklab is also the fallback for any value outside the enumerators.
    return srgb_to_oklab(color);
}

Rgb8 from_space(const Triple& c, InterpolationSpace space) {
    switch (space) {
        case InterpolationSpace::Lab: return lab_to_srgb(c);
        case InterpolationSpace::Linear:
            return {quantize_unit(srgb_encode(c[0])), quantize_unit(srgb_encode(c[1])),
                    quantize_unit(srgb_encode(c[2]))};
        case InterpolationSpace::Srgb:
            return {quantize_unit(c[0]), quantize_unit(c[1]), quantize_unit(c[2])};
        case InterpolationSpace::Oklab: break;
    }
    return oklab_to_srgb(c);
}

Triple lerp(const Triple& a, const Triple& b, double w) {
    return {a[0] + w * (b[0] - a[0]), a[1] + w * (b[1] - a[1]), a[2] + w * (b[2] - a[2])};
}

// The colour at t along the sorted stops.
Triple color_at(double t, const std::vector<double>& positions, const std::vector<Triple>& colors) {
    // Positions must be non-empty; table_from_stops guarantees it.
    const std::size_t last = positions.size() - 1;
    if (t <= positions.front()) return colors.front();
    if (t >= positions[last]) return colors[last];
    for (std::size_t j = 1; j <= last; ++j) {
        if (!(t <= positions[j])) continue;
        const double lo = positions[j - 1], hi = positions[j];
        // hi > lo can fail only when lo is a negative NaN sorted to the front, since every earlier
        // check already put t above lo; w = 0 then takes that stop's colour.
        const double w = hi > lo ? (t - lo) / (hi - lo) : 0.0;
        return lerp(colors[j - 1], colors[j], w);
    }
    // Only reachable when NaN positions sort last: nothing at or above t.
    return colors[last];
}

}  // namespace

InterpolationSpace parse_interpolation_space(std::string_view name) {
    if (name == "lab") return InterpolationSpace::Lab;
    if (name == "linear") return InterpolationSpace::Linear;
    if (name == "srgb") return InterpolationSpace::Srgb;
    // Unrecognised names, including the empty string and other letter cases, select Oklab rather
    // than failing.
    return InterpolationSpace::Oklab;
}

Result<ColormapTable> table_from_stops(std::vector<ColorStop> stops, InterpolationSpace space) {
    if (stops.empty()) return make_error("table_from_stops needs at least one stop");
    // Stability lets equal positions form a hard edge: with stops A at 0, B and C both at 0.5 and
    // D at 1, t = 0.5 returns B, and anything just above it interpolates from C to D.
    std::stable_sort(stops.begin(), stops.end(), [](const ColorStop& a, const ColorStop& b) {
        return total_order_key(a.position) < total_order_key(b.position);
    });
    std::vector<double> positions;
    std::vector<Triple> colors;
    positions.reserve(stops.size());
    colors.reserve(stops.size());
    for (const ColorStop& stop : stops) {
        positions.push_back(stop.position);
        colors.push_back(to_space(stop.color, space));
    }
    ColormapTable table;
    for (std::size_t k = 0; k < kColormapEntries; ++k) {
        // k / 255 reaches exactly 0 and 1 at the ends; positions outside [0, 1] are never sampled
        // directly but still shape the entries through interpolation.
        const double t = static_cast<double>(k) / 255.0;
        table[k] = from_space(color_at(t, positions, colors), space);
    }
    return table;
}

Result<Bytes> colormap_rgba_lut(const std::vector<Rgb8>& table, double alpha) {
    if (table.size() != kLutEntries)
        return make_error("colormap_rgba_lut needs exactly 256 entries");
    // One alpha byte serves every entry: 0.5 gives 128, NaN gives 0.
    const std::uint8_t a = quantize_unit(alpha);
    Bytes lut(kLutBytes);
    for (std::size_t i = 0; i < kLutEntries; ++i) {
        // Entry i occupies bytes 4i to 4i + 3 in r, g, b, a order.
        lut[4 * i] = table[i][0];
        lut[4 * i + 1] = table[i][1];
        lut[4 * i + 2] = table[i][2];
        lut[4 * i + 3] = a;
    }
    return lut;
}

}  // namespace corvanth
