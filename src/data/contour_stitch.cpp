#include "contour_stitch.hpp"

#include <bit>
#include <limits>

namespace corvanth::data {

namespace {

// A segment end: 2 * segment index + (0 for point 0 on e0, 1 for point 1 on e1).
using End = std::size_t;
constexpr End kNoEnd = std::numeric_limits<End>::max();

// What tracing reads of a segment, in one place: its two points and, for
// each end, the end of the other segment on the same edge (kNoEnd when the
// edge belongs to this segment only). A line walks from cell to cell across
// the grid, so each step is a fresh memory access; one struct per segment
// makes that one cache miss instead of one per array.
struct TraceSeg {
    GridPoint point[2];
    End partner[2];
};

// The segments with their partners. An edge lies between at most two cells
// and each cell crosses it at most once, so an edge has at most two
// segments. In cell order the two segments of an edge are never more than a
// grid row apart, and every edge id met between them lies within 4w + 3 of
// the edge's own: a table indexed by the id's low bits, larger than that
// span, holds each waiting end until its partner comes.
std::vector<TraceSeg> trace_segments(std::span<const IsoSeg> segments, std::uint32_t w) {
    struct Waiting {
        EdgeId edge;
        End end;
    };
    constexpr EdgeId kNoEdge = std::numeric_limits<EdgeId>::max();
    const std::size_t slots = std::bit_ceil(4 * std::size_t(w) + 8);
    std::vector<Waiting> waiting(slots, Waiting{kNoEdge, kNoEnd});
    std::vector<TraceSeg> out(segments.size());
    auto meet = [&](EdgeId edge, End end) {
        out[end / 2].partner[end % 2] = kNoEnd;
        Waiting& slot = waiting[edge & (slots - 1)];
        if (slot.edge == edge) {
            out[end / 2].partner[end % 2] = slot.end;
            out[slot.end / 2].partner[slot.end % 2] = end;
            slot.edge = kNoEdge;
        } else {
            slot = Waiting{edge, end};
        }
    };
    for (std::size_t s = 0; s < segments.size(); ++s) {
        out[s].point[0] = GridPoint{segments[s].x0, segments[s].y0};
        out[s].point[1] = GridPoint{segments[s].x1, segments[s].y1};
        meet(segments[s].e0, 2 * s);
        meet(segments[s].e1, 2 * s + 1);
    }
    return out;
}

class Tracer {
public:
    Tracer(std::span<const IsoSeg> segments, std::uint32_t w)
        : segments_(trace_segments(segments, w)), visited_(segments.size(), false) {}

    bool visited(std::size_t s) const { return visited_[s]; }
    bool edge_is_free(std::size_t s, std::size_t which) const {
        return segments_[s].partner[which] == kNoEnd;
    }

    // Walks from segment s's end `which` until the line comes back to its
    // start edge (closed) or finds no unvisited segment to go on with (open).
    // The only other end on the start edge is the start end's partner, so
    // the line is back when it leaves a segment through that end.
    Polyline trace(std::size_t s, std::size_t which) {
        Polyline line;
        const End back = segments_[s].partner[which];
        line.points.push_back(segments_[s].point[which]);
        for (;;) {
            visited_[s] = true;
            const std::size_t exit = 1 - which;
            if (back != kNoEnd && 2 * s + exit == back) {
                line.closed = true;
                return line;
            }
            line.points.push_back(segments_[s].point[exit]);
            const End next = segments_[s].partner[exit];
            if (next == kNoEnd || visited_[next / 2]) return line;
            s = next / 2;
            which = next % 2;
        }
    }

private:
    std::vector<TraceSeg> segments_;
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
