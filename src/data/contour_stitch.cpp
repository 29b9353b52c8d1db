#include "contour_stitch.hpp"

#include <algorithm>
#include <bit>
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
// most two segments. In cell order the two segments of an edge are never
// more than a grid row apart, and every edge id met between them lies
// within 4w + 3 of the edge's own: a table indexed by the id's low bits,
// larger than that span, holds each waiting end until its partner comes.
std::vector<End> partner_ends(std::span<const IsoSeg> segments, std::uint32_t w) {
    struct Waiting {
        EdgeId edge;
        End end;
    };
    constexpr EdgeId kNoEdge = std::numeric_limits<EdgeId>::max();
    const std::size_t slots = std::bit_ceil(4 * std::size_t(w) + 8);
    std::vector<Waiting> waiting(slots, Waiting{kNoEdge, kNoEnd});
    std::vector<End> partner(2 * segments.size(), kNoEnd);
    auto meet = [&](EdgeId edge, End end) {
        Waiting& slot = waiting[edge & (slots - 1)];
        if (slot.edge == edge) {
            partner[end] = slot.end;
            partner[slot.end] = end;
            slot.edge = kNoEdge;
        } else {
            slot = Waiting{edge, end};
        }
    };
    for (std::size_t s = 0; s < segments.size(); ++s) {
        meet(segments[s].e0, 2 * s);
        meet(segments[s].e1, 2 * s + 1);
    }
    return partner;
}

class Tracer {
public:
    Tracer(std::span<const IsoSeg> segments, std::uint32_t w)
        : segments_(segments),
          partner_(partner_ends(segments, w)),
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

std::vector<Polyline> stitch_segments(std::span<const IsoSeg> segments, std::uint32_t w) {
    Tracer tracer(segments, w);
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
