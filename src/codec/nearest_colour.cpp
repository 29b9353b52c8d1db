/*
 * Keeps the palette as entries sorted by green, each with its palette index, and answers a query
 * by scanning up and down from the first entry whose green is not below the query's.
 */
#include "nearest_colour.hpp"

#include <algorithm>

namespace corvanth::codec {

NearestColour::NearestColour(const std::vector<Rgb>& palette) {
    for (std::size_t i = 0; i < palette.size(); ++i)
        entries_.push_back({palette[i], static_cast<std::uint8_t>(i)});
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.colour.g < b.colour.g; });
}

std::uint8_t NearestColour::operator()(const Rgb& c) const {
    const auto start =
        std::lower_bound(entries_.begin(), entries_.end(), c.g,
                         [](const Entry& e, std::uint8_t g) { return e.colour.g < g; });
    int best_d = 1 << 30;
    std::uint8_t best = 0;
    auto consider = [&](const Entry& e) {
        const int dg = int(e.colour.g) - c.g;
        // Entries further along this walk only differ more in green, so the walk stops here; the
        // strict > still examines an entry whose green gap alone equals the best, so a lower index
        // can win that tie.
        if (dg * dg > best_d) return false;
        const int d = squared_distance(e.colour, c);
        // Lowest palette index on a tie, whichever side it is met from.
        if (d < best_d || (d == best_d && e.index < best)) {
            best_d = d;
            best = e.index;
        }
        return true;
    };
    for (auto up = start; up != entries_.end() && consider(*up); ++up) {
    }
    for (auto down = start; down != entries_.begin() && consider(*(down - 1)); --down) {
    }
    return best;
}

}  // namespace corvanth::codec
