// Exact nearest-colour lookup in a palette: squared RGB distance, the lowest
// palette index on a tie.
#pragma once

#include <cstdint>
#include <vector>

#include "neuquant.hpp"

namespace corvanth::codec {

inline int squared_distance(const Rgb& a, const Rgb& b) {
    const int dr = int(a.r) - b.r, dg = int(a.g) - b.g, db = int(a.b) - b.b;
    return dr * dr + dg * dg + db * db;
}

// The palette sorted by green: a search walks out from the query's green in
// both directions and stops each way once the green difference alone
// exceeds the best distance found.
class NearestColour {
public:
    // At most 256 entries.
    explicit NearestColour(const std::vector<Rgb>& palette);

    std::uint8_t operator()(const Rgb& colour) const;

private:
    struct Entry {
        Rgb colour;
        std::uint8_t index;
    };
    std::vector<Entry> entries_;
};

}  // namespace corvanth::codec
