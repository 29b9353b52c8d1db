#include "stroker.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "dash_window.hpp"
#include "flatten.hpp"
#include "parallel.hpp"

namespace corvanth::raster {

namespace {

// A dash walk looks at cancellation once per this many dashes, as the other
// long loops of an export do.
constexpr std::size_t kStepsBetweenLooks = 1 << 16;

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
bool same(Point a, Point b) { return a.x == b.x && a.y == b.y; }

// One segment with its direction and its left offset (the direction turned
// a quarter towards +y, scaled to the half width).
struct Seg {
    Point a, b, d, n;
    double len = 0;
};

Seg make_seg(Point a, Point b, double h) {
    Seg s;
    s.a = a;
    s.b = b;
    const Point v = b - a;
    s.len = std::sqrt(v.x * v.x + v.y * v.y);
    s.d = v * (1.0 / s.len);
    s.n = Point{-s.d.y, s.d.x} * h;
    return s;
}

// The joint between segments s1 and s2 at s1.b. On its inner side the two
// offset lines cross; where that crossing lies well within both segments the
// sides are cut there and the inner side needs no join at all, so the
// outline of a smooth curve never overlaps itself and its edge pixels are
// exact. Otherwise the inner side goes through the joint's point, the
// segments' outlines overlap there and nonzero winding unites them.
struct Joint {
    bool inner_left = false;  // turning towards the left offset
    bool cut = false;
    Point inner;              // the crossing, when cut
};

Joint joint_of(const Seg& s1, const Seg& s2, double h) {
    Joint j;
    const double c = cross(s1.d, s2.d), one_plus = 1.0 + dot(s1.d, s2.d);
    j.inner_left = c > 0.0;
    // The part cut off lies within h * max(1, tan(turn / 2)) of the joint
    // along each segment; cut where that leaves the other end's cut clear.
    const double shortest = std::min(s1.len, s2.len);
    const double room = 0.25 * shortest * shortest;
    if (c != 0.0 && h * h <= room && h * h * (2.0 - one_plus) <= room * one_plus) {
        j.cut = true;
        const Point o = (s1.n + s2.n) * (j.inner_left ? 1.0 : -1.0);
        j.inner = s1.b + o * (1.0 / one_plus);
    }
    return j;
}

// The few outline points of a join's side (at most three: a miter has its
// tip between the two offsets), emitted as edges forwards or backwards.
// Kept small: a trace is made at every joint of a dense line.
struct Trace {
    Point pts[3];
    int n = 0;

    void push(Point p) { pts[n++] = p; }
};

class SegmentStroker {
public:
    SegmentStroker(const StrokeContext& ctx, const Polyline& line) : ctx_(ctx), line_(line) {
        h_ = ctx.half_width;
        segments_ = line.segments();
    }

    // Each segment is also the neighbour of the next two strokes: the last
    // few made are kept.
    bool segment(std::size_t i, Seg& out) const {
        for (int k = 0; k < 4; ++k)
            if (memo_index_[k] == i) {
                out = memo_[k];
                return true;
            }
        const Point a = line_.at(i), b = line_.at(i + 1 == line_.count ? 0 : i + 1);
        if (same(a, b)) return false;
        out = make_seg(a, b, h_);
        memo_index_[memo_next_] = i;
        memo_[memo_next_] = out;
        memo_next_ = (memo_next_ + 1) & 3;
        return true;
    }

    bool previous(std::size_t i, Seg& out) const {
        for (std::size_t k = 1; k < segments_; ++k) {
            if (!line_.closed && k > i) return false;
            const std::size_t j = (i + segments_ - k) % segments_;
            if (segment(j, out)) return true;
        }
        return false;
    }

    bool next(std::size_t i, Seg& out) const {
        for (std::size_t k = 1; k < segments_; ++k) {
            if (!line_.closed && i + k >= segments_) return false;
            const std::size_t j = (i + k) % segments_;
            if (segment(j, out)) return true;
        }
        return false;
    }

    void stroke(std::size_t i) const {
        const Point a = line_.at(i), b = line_.at(i + 1 == line_.count ? 0 : i + 1);
        if (same(a, b) || !ctx_.reaches(a, b)) return;
        Seg s;
        segment(i, s);
        Seg before, after;
        const bool has_before = previous(i, before), has_after = next(i, after);
        Point ls = s.a + s.n, rs = s.a - s.n, le = s.b + s.n, re = s.b - s.n;
        // Caps and joins lie within the reach of their point: where that
        // point is out of reach of the rows drawn (a band crossed by a long
        // segment), they add nothing there and are not built.
        if (has_before) {
            const Joint j = joint_of(before, s, h_);
            if (j.cut) (j.inner_left ? ls : rs) = j.inner;
        } else if (ctx_.reaches(s.a, s.a)) {
            start_cap(s);
        }
        Joint end;
        if (has_after) {
            end = joint_of(s, after, h_);
            if (end.cut) (end.inner_left ? le : re) = end.inner;
        } else if (ctx_.reaches(s.b, s.b)) {
            end_cap(s);
        }
        ctx_.line(rs, re);
        ctx_.line(le, ls);
        if (has_after && ctx_.reaches(s.b, s.b)) join(s, after, end);
    }

private:
    // Right-side traces run forwards, left-side traces backwards.
    void emit(const Trace& tr, bool backwards) const {
        for (int k = 0; k + 1 < tr.n; ++k) {
            if (backwards)
                ctx_.line(tr.pts[k + 1], tr.pts[k]);
            else
                ctx_.line(tr.pts[k], tr.pts[k + 1]);
        }
    }

    // From `from` (the centre plus v0) to `to` (plus v1) round the centre,
    // turning positively (towards +y from +x) when `sign` is positive, by
    // at most half a turn, in equal pieces no longer than the arc step. The
    // pieces' number is a power of two found by halving the angle, so an
    // arc comes out the same traced either way and needs no trigonometry.
    void round_path(Point c, Point from, Point v0, Point to, Point v1, double sign,
                    bool backwards) const {
        auto put = [&](Point p, Point q) { backwards ? ctx_.line(q, p) : ctx_.line(p, q); };
        const double r2 = dot(v0, v0);
        double cs = r2 > 0.0 ? std::clamp(dot(v0, v1) / r2, -1.0, 1.0) : 1.0;
        double sn = std::sqrt(std::max(0.0, 1.0 - cs * cs));
        int pieces = 1;
        while (cs < ctx_.arc_cos && pieces < 256) {
            const double half_cos = std::sqrt(0.5 * (1.0 + cs));
            sn = std::sqrt(std::max(0.0, 0.5 * (1.0 - cs)));
            cs = half_cos;
            pieces *= 2;
        }
        if (sign < 0.0) sn = -sn;
        Point v = v0, prev = from;
        for (int k = 1; k < pieces; ++k) {
            v = Point{v.x * cs - v.y * sn, v.x * sn + v.y * cs};
            put(prev, c + v);
            prev = c + v;
        }
        put(prev, to);
    }

    void join(const Seg& s, const Seg& t, const Joint& j) const {
        const Point b = s.b;
        // The outer side: left when turning right, traced backwards.
        const bool outer_left = !j.inner_left;
        const Point o1 = outer_left ? s.n : s.n * -1.0, o2 = outer_left ? t.n : t.n * -1.0;
        Trace outer;
        outer.push(b + o1);
        if (ctx_.join == LineJoin::Round) {
            round_path(b, b + o1, o1, b + o2, o2, outer_left ? -1.0 : 1.0, outer_left);
        } else {
            const double one_plus = 1.0 + dot(s.d, t.d);
            if (ctx_.join == LineJoin::Miter && one_plus > 0.0 &&
                2.0 <= double(kMiterLimit) * kMiterLimit * one_plus)
                outer.push(b + (o1 + o2) * (1.0 / one_plus));
            outer.push(b + o2);
            emit(outer, outer_left);
        }
        if (!j.cut) {
            const Point i1 = outer_left ? s.n * -1.0 : s.n, i2 = outer_left ? t.n * -1.0 : t.n;
            Trace inner;
            inner.push(b + i1);
            inner.push(b);
            inner.push(b + i2);
            emit(inner, !outer_left);
        }
    }

    // Caps run from the left offset round the end to the right at the
    // start, and from the right to the left at the end.
    void cap(Point p, Point back, Point from, Point to) const {
        switch (ctx_.cap) {
            case LineCap::Butt: ctx_.line(from, to); break;
            case LineCap::Square: {
                const Point e = back * h_;
                ctx_.line(from, from + e);
                ctx_.line(from + e, to + e);
                ctx_.line(to + e, to);
                break;
            }
            case LineCap::Round: {
                // Half round from the one side through `back` to the other.
                const Point v0 = from - p;
                round_path(p, from, v0, to, v0 * -1.0, cross(v0, back) >= 0.0 ? 1.0 : -1.0, false);
                break;
            }
        }
    }
    void start_cap(const Seg& s) const { cap(s.a, s.d * -1.0, s.a + s.n, s.a - s.n); }
    void end_cap(const Seg& s) const { cap(s.b, s.d, s.b - s.n, s.b + s.n); }

    const StrokeContext& ctx_;
    const Polyline& line_;
    double h_ = 0.5;
    std::size_t segments_ = 0;
    mutable std::size_t memo_index_[4] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
    mutable Seg memo_[4];
    mutable int memo_next_ = 0;
};

// A round dot, or a square along `d` (zero-length dashes), at p.
void dot_at(const StrokeContext& ctx, Point p, LineCap cap, Point d) {
    const double h = ctx.half_width;
    if (!ctx.reaches(p, p)) return;
    if (cap == LineCap::Round) {
        const int pieces = std::max(4, static_cast<int>(std::ceil(2 * std::numbers::pi / ctx.arc_step)));
        Point prev{p.x + h, p.y};
        for (int k = 1; k <= pieces; ++k) {
            const double a = 2 * std::numbers::pi * k / pieces;
            const Point q = k == pieces ? Point{p.x + h, p.y}
                                        : Point{p.x + h * std::cos(a), p.y + h * std::sin(a)};
            ctx.line(prev, q);
            prev = q;
        }
    } else if (cap == LineCap::Square) {
        const Point u = d * h, v = Point{-d.y, d.x} * h;
        const Point c[4] = {p - u - v, p + u - v, p + u + v, p - u + v};
        for (int k = 0; k < 4; ++k) ctx.line(c[k], c[(k + 1) % 4]);
    }
}

bool all_same(const Polyline& line) {
    const Point first = line.at(0);
    for (std::size_t i = 1; i < line.count; ++i)
        if (!same(line.at(i), first)) return false;
    return true;
}

// A whole polyline: its segments, or the dot of a degenerate one.
void stroke_polyline(const StrokeContext& ctx, const Polyline& line) {
    if (line.count == 0) return;
    if (all_same(line)) {
        if ((line.count >= 2 || line.closed) && ctx.cap == LineCap::Round)
            dot_at(ctx, line.at(0), LineCap::Round, {1, 0});
        return;
    }
    stroke_segments(ctx, line, 0, line.segments());
}

// A dash pattern whose period is below a hundredth of a device pixel in
// every direction shows no dashes, only an even grey; walking it would cost
// a step per dash (a period of 1e-30 never ends). Such a stroke is drawn
// solid, as PDF readers draw it.
bool finer_than_any_pixel(const std::vector<double>& dash, const Affine& t) {
    double period = 0.0;
    for (const double v : dash) period += v;
    return period * t.max_stretch() < 0.01;
}

// Dashes along a polyline, from phase 0 of the pattern. On a closed
// polyline whose dash is on at both ends the last piece runs on into the
// first, as one piece with a join where the path closes.
class Dasher {
public:
    Dasher(const StrokeContext& ctx, const std::vector<double>& dash) : ctx_(ctx), dash_(dash) {
        for (double v : dash) period_ += v;
        for (std::size_t i = 1; i < dash.size(); i += 2) max_gap_ = std::max(max_gap_, dash[i]);
    }

    void run(const Polyline& line) {
        index_ = 0;
        remain_ = dash_[0];
        on_ = true;
        piece_.clear();
        first_.clear();
        hold_first_ = line.closed;
        Point last_d{1, 0};
        bool started = false;
        const std::size_t segments = line.segments();
        for (std::size_t i = 0; i < segments; ++i) {
            const Point a = line.at(i), b = line.at(i + 1 == line.count ? 0 : i + 1);
            if (same(a, b)) continue;
            const Seg s = make_seg(a, b, 1.0);
            last_d = s.d;
            if (!started) {
                started = true;
                if (on_) piece_.push_back(a);
            }
            walk(s);
        }
        if (!started) {
            stroke_polyline(ctx_, line);
            return;
        }
        hold_first_ = false;
        if (on_ && !piece_.empty()) {
            for (const Point& p : first_) add(p);
            first_.clear();
            flush(last_d);
        }
        if (!first_.empty()) {
            piece_ = std::move(first_);
            first_.clear();
            flush(last_d);
        }
    }

private:
    void walk(const Seg& whole) {
        Seg s = whole;
        double pos = 0.0;
        DashWindow window = dash_window(ctx_, s.a, s.d, period_, max_gap_);
        for (std::size_t steps = 1;; ++steps) {
            if (window.known) {
                if (leap(s, pos, window)) {
                    rebase(s, pos);
                    window = dash_window(ctx_, s.a, s.d, period_, max_gap_);
                }
            } else if (s.len - pos > 64 * period_ && !near(s, pos)) {
                skip(s, pos);
                rebase(s, pos);
            }
            if (!(s.len - pos > remain_)) break;
            if (steps % kStepsBetweenLooks == 0) parallel::throw_if_cancelled();
            pos += remain_;
            const Point p = s.a + s.d * pos;
            if (on_) {
                add(p);
                flush(s.d);
            } else {
                piece_.clear();
                piece_.push_back(p);
            }
            index_ = (index_ + 1) % dash_.size();
            remain_ = dash_[index_];
            on_ = !on_;
        }
        remain_ -= s.len - pos;
        if (on_) add(s.b);
    }

    // Moves `pos` on by whole periods, which leaves the pattern's state as it
    // is, where that changes nothing in the region: in a gap, over dashes
    // that lie wholly outside the window (so no dash is cut, and no cap
    // made); inside a dash that began on this segment, when the caps close
    // the gaps, over dashes that draw there as one piece with it (the piece
    // is not flushed; it ends with the dash it is in, before the segment's
    // last period, so every dash it takes in lies wholly on this segment,
    // caps within its own). A dash that began on an earlier segment, or is
    // held to be joined where a closed path closes, has no cap at its start,
    // so it takes no others in. The segment's last period is always walked:
    // its dash may turn a corner. True when `pos` moved.
    bool leap(const Seg& s, double& pos, const DashWindow& window) const {
        const double last = s.len - period_;
        double target = pos;
        if (!on_) {
            if (window.empty || pos > window.hi)
                target = last;
            else if (pos < window.lo)
                target = std::min(window.lo, last);
        } else if (window.gaps_close && piece_.size() == 1 && !hold_first_) {
            target = std::min(window.hi, last);
        }
        const double periods = std::floor((target - pos) / period_);
        if (!(periods >= 2.0)) return false;
        pos += (periods - 1.0) * period_;
        return true;
    }

    // Whether the stroke along the next 64 periods from `pos` can reach the region.
    bool near(const Seg& s, double pos) const {
        const Point p = s.a + s.d * pos;
        const Point q = s.a + s.d * std::min(s.len, pos + 64 * period_);
        return ctx_.reaches_region(p, q);
    }

    // Steps over whole periods out of reach in one jump, up to one period
    // before the segment can first reach the region (or its end): the
    // pattern's state is the same after whole periods, and the piece cut
    // there is cut out of reach. One jump, not a step per period, so a long
    // segment far outside costs nothing however fine its pattern.
    void skip(const Seg& s, double& pos) {
        const double entry = ctx_.region_entry(s.a, s.d, pos, s.len);
        const double periods = std::floor((entry - pos) / period_) - 1.0;
        if (!(periods >= 1.0)) return;
        const double jump = periods * period_;
        if (on_) {
            add(s.a + s.d * pos);
            flush_now(s.d);
            piece_.push_back(s.a + s.d * (pos + jump));
        }
        pos += jump;
    }

    // Moves the segment's start to `pos` and `pos` to 0. Far along a long
    // segment (1e18 units from its start) a dash is below the spacing of
    // doubles there, and stepping by it would leave the position where it
    // is; measured from a start next to the part that shows, every step
    // counts. The new start is the old one moved along the line, so only
    // the phase of dashes far out of sight can move by a rounding.
    static void rebase(Seg& s, double& pos) {
        if (pos == 0.0) return;
        s.a = s.a + s.d * pos;
        s.len = std::max(0.0, s.len - pos);
        pos = 0.0;
    }

    void add(Point p) {
        if (piece_.empty() || !same(piece_.back(), p)) piece_.push_back(p);
    }

    void flush(Point d) {
        if (hold_first_) {
            hold_first_ = false;
            if (piece_.size() >= 2) {
                first_ = std::move(piece_);
                piece_.clear();
                return;
            }
        }
        flush_now(d);
    }

    void flush_now(Point d) {
        if (piece_.size() == 1)
            dot_at(ctx_, piece_[0], ctx_.cap, d);
        else if (piece_.size() > 1)
            stroke_polyline(ctx_, Polyline{nullptr, piece_.data(), piece_.size(), false});
        piece_.clear();
    }

    const StrokeContext& ctx_;
    const std::vector<double>& dash_;
    double period_ = 0.0;
    double max_gap_ = 0.0;
    std::size_t index_ = 0;
    double remain_ = 0.0;
    bool on_ = true;
    bool hold_first_ = false;
    std::vector<Point> piece_, first_;
};

}  // namespace

bool StrokeContext::reaches(Point a, Point b) const {
    const double ya = t.b * a.x + t.d * a.y + t.f, yb = t.b * b.x + t.d * b.y + t.f;
    const double top = std::min(ya, yb) - reach, bottom = std::max(ya, yb) + reach;
    return bottom > region_top && top < region_bottom;
}

bool StrokeContext::reaches_region(Point a, Point b) const {
    if (!reaches(a, b)) return false;
    const double xa = t.a * a.x + t.c * a.y + t.e, xb = t.a * b.x + t.c * b.y + t.e;
    const double left = std::min(xa, xb) - reach, right = std::max(xa, xb) + reach;
    return right > region_left && left < region_right;
}

double StrokeContext::region_entry(Point a, Point d, double from, double to) const {
    // The device point at u is p + v * u; clip [from, to] to the region
    // widened by the reach on every side (one slab per axis).
    const Point p = t.apply(a);
    const Point v{t.a * d.x + t.c * d.y, t.b * d.x + t.d * d.y};
    double lo = from, hi = to;
    const auto slab = [&](double start, double step, double min, double max) {
        if (step == 0.0) {
            if (!(start >= min && start <= max)) hi = -1.0;
            return;
        }
        double u0 = (min - start) / step, u1 = (max - start) / step;
        if (u0 > u1) std::swap(u0, u1);
        lo = std::max(lo, u0);
        hi = std::min(hi, u1);
    };
    slab(p.x, v.x, region_left - reach, region_right + reach);
    slab(p.y, v.y, region_top - reach, region_bottom + reach);
    return lo <= hi ? lo : to;
}

double stroke_cull_reach(const RasterStroke& stroke, const Affine& t) {
    double factor = 2.0;
    if (stroke.join == LineJoin::Miter) factor = std::max(factor, double(kMiterLimit));
    return 0.5 * double(stroke.width) * t.max_stretch() * factor + 2.0;
}

StrokeContext stroke_context(CoverageAccumulator& acc, const RasterStroke& stroke,
                             const Affine& t) {
    StrokeContext ctx;
    ctx.acc = &acc;
    ctx.t = t;
    ctx.half_width = 0.5 * double(stroke.width);
    ctx.cap = stroke.cap;
    ctx.join = stroke.join;
    const double stretch = t.max_stretch();
    const double radius = ctx.half_width * stretch;  // device px
    ctx.arc_step = radius <= kFlattenTolerance
                       ? std::numbers::pi / 2
                       : std::clamp(2.0 * std::acos(1.0 - kFlattenTolerance / radius), 0.02,
                                    std::numbers::pi / 2);
    ctx.arc_cos = std::cos(ctx.arc_step);
    ctx.user_tolerance = stretch > 0.0 ? kFlattenTolerance / stretch : kFlattenTolerance;
    ctx.reach = stroke_cull_reach(stroke, t);
    ctx.region_top = 0.0;
    ctx.region_bottom = acc.height();
    ctx.region_right = acc.width();
    return ctx;
}

void stroke_segments(const StrokeContext& ctx, const Polyline& line, std::size_t first,
                     std::size_t last) {
    const SegmentStroker stroker(ctx, line);
    for (std::size_t i = first; i < last; ++i) stroker.stroke(i);
}

void stroke_segment_list(const StrokeContext& ctx, const Polyline& line,
                         const std::uint32_t* indices, std::size_t count, std::uint32_t offset) {
    const SegmentStroker stroker(ctx, line);
    for (std::size_t k = 0; k < count; ++k) stroker.stroke(indices[k] - offset);
}

bool lines_only(const RasterPath& path, const PathLayout::Subpath& s) {
    for (std::uint32_t v = s.move + 1; v < s.end; ++v)
        if (path.verbs[v] != Verb::Line) return false;
    return true;
}

Polyline subpath_polyline(const RasterPath& path, const PathLayout& layout,
                          const PathLayout::Subpath& s, const StrokeContext& ctx,
                          std::vector<Point>& scratch) {
    const std::uint32_t first = layout.verb_point[s.move];
    if (lines_only(path, s))
        return Polyline{path.points.data() + first, nullptr, std::size_t(s.end - s.move), s.closed};
    scratch.clear();
    auto at = [&](std::uint32_t k) { return Point{path.points[k].x, path.points[k].y}; };
    scratch.push_back(at(first));
    for (std::uint32_t v = s.move + 1; v < s.end; ++v) {
        const std::uint32_t k = layout.verb_point[v];
        const Point p0 = scratch.back();
        Point c1, c2, p3;
        switch (path.verbs[v]) {
            case Verb::Line: scratch.push_back(at(k)); continue;
            case Verb::Quad:
                p3 = at(k + 1);
                quad_as_cubic(p0, at(k), p3, c1, c2);
                break;
            default:
                c1 = at(k);
                c2 = at(k + 1);
                p3 = at(k + 2);
                break;
        }
        // Parts whose control polygon is out of reach become chords.
        flatten_cubic(
            p0, c1, c2, p3, ctx.user_tolerance,
            [&](Point a, Point b, Point c, Point d) {
                return ctx.reaches(a, b) || ctx.reaches(c, d) || ctx.reaches(a, d);
            },
            [&](Point p) { scratch.push_back(p); });
    }
    return Polyline{nullptr, scratch.data(), scratch.size(), s.closed};
}

void add_stroke(CoverageAccumulator& acc, const RasterPath& path, const PathLayout& layout,
                const RasterStroke& stroke, const Affine& t) {
    const StrokeContext ctx = stroke_context(acc, stroke, t);
    std::vector<Point> scratch;
    std::optional<Dasher> dasher;
    if (stroke.dash && !finer_than_any_pixel(*stroke.dash, t)) dasher.emplace(ctx, *stroke.dash);
    for (const PathLayout::Subpath& s : layout.subpaths) {
        const Polyline line = subpath_polyline(path, layout, s, ctx, scratch);
        if (dasher)
            dasher->run(line);
        else
            stroke_polyline(ctx, line);
    }
}

}  // namespace corvanth::raster

namespace corvanth::raster {

void add_stroke_listed(CoverageAccumulator& acc, const RasterPath& path, const PathLayout& layout,
                       const RasterStroke& stroke, const Affine& t,
                       const std::vector<std::uint32_t>& verbs) {
    const StrokeContext ctx = stroke_context(acc, stroke, t);
    std::vector<Point> scratch;
    std::uint32_t current = UINT32_MAX;
    bool whole = false, closing = false;
    Polyline line;
    // The closing segment comes last, as when the whole path is stroked.
    std::vector<std::uint32_t> pending;  // segment verbs of the current subpath
    std::uint32_t offset = 0;              // verb of segment 0
    auto finish = [&] {
        if (!whole) stroke_segment_list(ctx, line, pending.data(), pending.size(), offset);
        pending.clear();
        if (closing && !whole) stroke_segments(ctx, line, line.count - 1, line.count);
        closing = false;
    };
    for (const std::uint32_t v : verbs) {
        const std::uint32_t index = layout.verb_subpath[v];
        if (index == UINT32_MAX) continue;
        if (index != current) {
            finish();
            current = index;
            const PathLayout::Subpath& sub = layout.subpaths[index];
            line = subpath_polyline(path, layout, sub, ctx, scratch);
            offset = sub.move + 1;
            whole = !lines_only(path, sub) || line.count < 2 || all_same(line);
            if (whole) stroke_polyline(ctx, line);
        }
        if (whole) continue;
        const PathLayout::Subpath& sub = layout.subpaths[index];
        if (v == sub.move)
            closing = sub.closed;
        else
            pending.push_back(v);
    }
    finish();
}

}  // namespace corvanth::raster
