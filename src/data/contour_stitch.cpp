#include "contour_stitch.hpp"

#include <algorithm>
#include <limits>

namespace corvanth::data {

namespace {

// A segment end: 2 * segment index + (0 for point 0 on e0, 1 for point 1 on e1).
using End = std::size_t;
constexpr End kNoEnd = std::numeric_limits<End>::max();

EdgeId edge_of(const IsoSeg& s, std::size_t which) { return which == 0 ? s.e0 : s.e1; }

GridPoint point_of(const IsoSeg& s, std::size_t which) {
    return which == 0 ? GridPoint{s.x0, s.y0} : GridPoint{s.x1, s.y1};
}

// For every segment end, the end of the other segment on the same edge, or
// kNoEnd when the edge belongs to this segment only. An edge lies between
// at most two cells and each cell crosses it at most once, so an edge has at
// most two segments; sorting the ends by edge puts them side by side.
std::vector<End> partner_ends(std::span<const IsoSeg> segments) {
    struct Keyed {
        EdgeId edge;
        End end;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(2 * segments.size());
    for (std::size_t s = 0; s < segments.size(); ++s) {
        keyed.push_back({segments[s].e0, 2 * s});
        keyed.push_back({segments[s].e1, 2 * s + 1});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.edge != b.edge ? a.edge < b.edge : a.end < b.end;
    });
    std::vector<End> partner(keyed.size(), kNoEnd);
    for (std::size_t i = 0; i + 1 < keyed.size(); ++i) {
        if (keyed[i].edge != keyed[i + 1].edge) continue;
        partner[keyed[i].end] = keyed[i + 1].end;
        partner[keyed[i + 1].end] = keyed[i].end;
        ++i;
    }
    return partner;
}

class Tracer {
public:
    explicit Tracer(std::span<const IsoSeg> segments)
        : segments_(segments),
          partner_(partner_ends(segments)),
          visited_(segments.size(), false) {}

    bool visited(std::size_t s) const { return visited_[s]; }
    bool edge_is_free(std::size_t s, std::size_t which) const {
        return partner_[2 * s + which] == kNoEnd;
    }

    // Walks from segment s's end `which` until the line comes back to its
    // start edge (closed) or finds no unvisited segment to go on with (open).
    Polyline trace(std::size_t s, std::size_t which) {
        Polyline line;
        const EdgeId start = edge_of(segments_[s], which);
        line.points.push_back(point_of(segments_[s], which));
        for (;;) {
            visited_[s] = true;
            const std::size_t exit = 1 - which;
            if (edge_of(segments_[s], exit) == start) {
                line.closed = true;
                return line;
            }
            line.points.push_back(point_of(segments_[s], exit));
            const End next = partner_[2 * s + exit];
            if (next == kNoEnd || visited_[next / 2]) return line;
            s = next / 2;
            which = next % 2;
        }
    }

private:
    std::span<const IsoSeg> segments_;
    std::vector<End> partner_;
    std::vector<bool> visited_;
};

}  // namespace

std::vector<Polyline> stitch_segments(std::span<const IsoSeg> segments) {
    Tracer tracer(segments);
    std::vector<Polyline> lines;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        if (tracer.visited(s)) continue;
        if (tracer.edge_is_free(s, 0))
            lines.push_back(tracer.trace(s, 0));
        else if (tracer.edge_is_free(s, 1))
            lines.push_back(tracer.trace(s, 1));
    }
    for (std::size_t s = 0; s < segments.size(); ++s)
        if (!tracer.visited(s)) lines.push_back(tracer.trace(s, 0));
    return lines;
}

}  // namespace corvanth::data
