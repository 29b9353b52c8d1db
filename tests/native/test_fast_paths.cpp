// Lines and bands mapped from data arrays: runs, simplification, polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fast_paths.hpp"
#include "printers.hpp"

namespace corvanth {
namespace {

// The path as (kind, x, y) triples; Close has no point.
struct Element {
    std::size_t kind;
    double x, y;
    friend bool operator==(const Element&, const Element&) = default;
};
constexpr std::size_t kMove = 0, kLine = 1, kClose = 4;

std::vector<Element> elements(const PathData& path) {
    std::vector<Element> out;
    for (const PathElement& e : path) {
        if (auto* m = std::get_if<MoveTo>(&e)) out.push_back({kMove, m->p.x, m->p.y});
        else if (auto* l = std::get_if<LineTo>(&e)) out.push_back({kLine, l->p.x, l->p.y});
        else out.push_back({e.index(), 0, 0});
    }
    return out;
}

void PrintTo(const Element& e, std::ostream* os) { *os << e.kind << "(" << e.x << "," << e.y << ")"; }

const DeviceMapping kIdentity{};
const StrokeStyle kBlack{Color{0, 0, 0, 255}, 1.0, std::nullopt, "round", "round"};

PathNode line(const std::vector<double>& xs, const std::vector<double>& ys, bool simplify = true,
              double threshold = 0.1, const DeviceMapping& mapping = kIdentity) {
    return build_line_node(xs, ys, mapping, kBlack, LineOptions{simplify, threshold});
}

std::vector<Point> simplified(std::vector<Point> run, double threshold) {
    return simplify_run(run, threshold);
}

using Points = std::vector<Point>;

TEST(Simplify, CollinearEvenlySpacedKeepsTheEnds) {
    EXPECT_EQ(simplified({{0, 0}, {1, 0}, {2, 0}}, 0.1), (Points{{0, 0}, {2, 0}}));
    EXPECT_EQ(simplified({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, 0.1),
              (Points{{0, 0}, {4, 4}}));
}

TEST(Simplify, ThresholdZeroOrBelowKeepsEveryPoint) {
    const Points run{{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(simplified(run, 0.0), run);
    EXPECT_EQ(simplified(run, -1.0), run);
}

TEST(Simplify, RunsOfTwoOrFewerAreUnchanged) {
    EXPECT_EQ(simplified({{0, 0}, {0, 0}}, 0.1), (Points{{0, 0}, {0, 0}}));
    EXPECT_EQ(simplified({{3, 4}}, 0.1), (Points{{3, 4}}));
    EXPECT_EQ(simplified({}, 0.1), Points{});
}

// After (0,0),(1,0) sets the direction along x, the points (2, a) and
// (3, -a) stray a on either side: 2a against the threshold 0.1.
TEST(Simplify, ZigZagBelowTheThresholdReducesToItsEnds) {
    EXPECT_EQ(simplified({{0, 0}, {1, 0}, {2, 0.04}, {3, -0.04}, {4, 0}}, 0.1),
              (Points{{0, 0}, {4, 0}}));
}

TEST(Simplify, ZigZagAboveTheThresholdKeepsItsTurningPoints) {
    // (3, -0.06) brings the sum to 0.12 and emits (2, 0.06); the new
    // direction (1, -0.12) from there leaves (4, 0) about 0.18 off, which
    // emits (3, -0.06).
    EXPECT_EQ(simplified({{0, 0}, {1, 0}, {2, 0.06}, {3, -0.06}, {4, 0}}, 0.1),
              (Points{{0, 0}, {2, 0.06}, {3, -0.06}, {4, 0}}));
}

TEST(Simplify, DeviationExactlyAtTheThresholdDoesNotEmit) {
    // (2, 0.5) is exactly 0.5 off the x axis: not strictly above 0.5.
    EXPECT_EQ(simplified({{0, 0}, {1, 0}, {2, 0.5}, {3, 0}}, 0.5), (Points{{0, 0}, {3, 0}}));
    // 0.75 emits the candidate (1, 0); from there (3, 0) strays 1.2 off
    // the new direction (1, 0.75), which emits (2, 0.75).
    EXPECT_EQ(simplified({{0, 0}, {1, 0}, {2, 0.75}, {3, 0}}, 0.5),
              (Points{{0, 0}, {1, 0}, {2, 0.75}, {3, 0}}));
}

TEST(Simplify, DirectionNeedsLengthStrictlyAboveTheThreshold) {
    // |(0.5, 0)| equals the threshold 0.5: no direction yet, so (0.5, 0) is
    // passed over and (1.5, 1) becomes the candidate that the turn to
    // (3, 0) emits.
    EXPECT_EQ(simplified({{0, 0}, {0.5, 0}, {1.5, 1}, {3, 0}}, 0.5),
              (Points{{0, 0}, {1.5, 1}, {3, 0}}));
    // Slightly longer, (0.5001, 0) sets the direction and is itself emitted.
    EXPECT_EQ(simplified({{0, 0}, {0.5001, 0}, {1.5, 1}, {3, 0}}, 0.5).size(), 4u);
}

TEST(Simplify, DoublingBackBehindTheOriginKeepsTheTurningPoint) {
    EXPECT_EQ(simplified({{0, 0}, {2, 0}, {-1, 0}}, 0.1), (Points{{0, 0}, {2, 0}, {-1, 0}}));
    // A return that stays ahead of the origin is not a doubling back.
    EXPECT_EQ(simplified({{0, 0}, {2, 0}, {1, 0}}, 0.1), (Points{{0, 0}, {1, 0}}));
}

TEST(Simplify, LastPointEqualToTheLastOutputIsNotRepeated) {
    EXPECT_EQ(simplified({{0, 0}, {0.01, 0}, {0, 0}}, 0.1), (Points{{0, 0}}));
    EXPECT_EQ(simplified({{0, 0}, {0.01, 0}, {0, 1e-300}}, 0.1), (Points{{0, 0}, {0, 1e-300}}));
}

TEST(Simplify, CandidateTooCloseToAFreshOriginIsPassedOver) {
    // (2, 0.09) and (3.01, -0.02) stray 0.09 + 0.02 > 0.1 from the x axis:
    // (3, 0) is emitted. (3.01, -0.02) is then within 0.1 of it, so no
    // direction is set and the next point replaces it as the candidate.
    EXPECT_EQ(simplified({{0, 0}, {1, 0}, {2, 0.09}, {3, 0}, {3.01, -0.02}, {4, 0}, {5, 0}}, 0.1),
              (Points{{0, 0}, {3, 0}, {5, 0}}));
}

TEST(Simplify, HugeCoordinatesNeverProduceNonFinitePoints) {
    const Points run{{-1e308, 0}, {1e308, 1e308}, {-1e308, -1e308}, {1e308, 0}, {0, 0}};
    for (const Point& p : simplified(run, 0.1)) EXPECT_TRUE(usable(p));
}

// The simplification transcribed step by step from its statement, with no
// regard for speed: the reference the optimised walk must match exactly.
Points reference_simplify(const Points& p, double x) {
    const std::size_t m = p.size();
    if (m <= 2 || x <= 0) return p;
    Points out{p[0]};
    Point o = p[0], c{}, d{};
    double L = 0, left = 0, right = 0;
    bool has_d = false;
    std::size_t next = 1;  // index of the next point to take
    while (next < m) {
        Point q = p[next++];
        while (!has_d) {
            if (next == m) goto end;  // q is the run's last point
            c = q;
            d = {q.x - o.x, q.y - o.y};
            L = d.x * d.x + d.y * d.y;
            q = p[next++];
            if (!(L <= x * x)) has_d = true;  // else repeat: still too short
        }
        {
            const Point v{q.x - o.x, q.y - o.y};
            const double dot = d.x * v.x + d.y * v.y;
            double perp2 = (v.x * v.x + v.y * v.y) - dot * dot / L;
            if (std::isnan(perp2) || perp2 < 0) perp2 = 0;
            if (d.x * v.y - d.y * v.x >= 0) left = std::max(left, perp2);
            else right = std::max(right, perp2);
            if (dot < 0 || std::sqrt(left) + std::sqrt(right) > x) {
                out.push_back(c);
                o = c;
                left = right = 0;
                const Point e{q.x - c.x, q.y - c.y};
                const double e2 = e.x * e.x + e.y * e.y;
                has_d = e2 > x * x;
                if (has_d) {
                    d = e;
                    L = e2;
                }
            }
            c = q;
        }
    }
end:
    if (!(p[m - 1] == out.back())) out.push_back(p[m - 1]);
    return out;
}

TEST(Simplify, MatchesTheStepByStepReferenceOnRandomRuns) {
    std::mt19937_64 rng(12345);
    std::normal_distribution<double> step(0.0, 1.0);
    std::uniform_int_distribution<int> kind(0, 3);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::size_t m = 3 + trial % 60;
        const double scale = std::pow(10.0, trial % 5 - 2);  // steps of 0.01 .. 100
        Points run;
        Point at{0, 0};
        for (std::size_t i = 0; i < m; ++i) {
            switch (kind(rng)) {
                case 0: break;  // a repeated point
                case 1: at.x += scale; break;  // straight ahead
                default: at = {at.x + scale * step(rng), at.y + scale * step(rng)};
            }
            run.push_back(at);
        }
        for (double x : {0.05, 0.1, 1.0, 7.5, 1e-160, 1e160, double(INFINITY), double(NAN)}) {
            ASSERT_EQ(simplified(run, x), reference_simplify(run, x))
                << "trial " << trial << " threshold " << x;
        }
    }
}

// Long quiet stretches are checked several points at a time; a turning
// point or a step behind the origin at any position inside such a stretch
// must still be kept exactly where the point-by-point rule keeps it.
TEST(Simplify, TurnsAtEveryPositionOfALongQuietStretchMatchTheReference) {
    std::mt19937_64 rng(777);
    std::normal_distribution<double> wobble(0.0, 0.01);
    for (std::size_t turn = 2; turn < 60; ++turn) {
        for (int kind = 0; kind < 3; ++kind) {
            Points run;
            for (std::size_t i = 0; i < 80; ++i) {
                double x = double(i), y = wobble(rng);
                if (i >= turn) {
                    if (kind == 0) y += 0.5 * double(i - turn + 1);  // bends away
                    if (kind == 1) x = double(turn) - 3.0 * double(i - turn + 1);  // doubles back
                    if (kind == 2) y += (i == turn) ? 0.2 : 0.0;  // one spike
                }
                run.push_back({x, y});
            }
            for (double x : {0.1, 0.03, 0.5}) {
                ASSERT_EQ(simplified(run, x), reference_simplify(run, x))
                    << "turn " << turn << " kind " << kind << " threshold " << x;
            }
        }
    }
}

// Deviations whose roots sum to within a hair of the threshold, on either
// side: the walk's shortcuts around the square roots must agree exactly
// with the stated comparison. The two sides' squares a^2 + b^2 reach x^2
// when one deviation is x alone, and half of it when both are x / 2: those
// are the edges of the shortcuts, so both families are probed, as well as
// random splits.
TEST(Simplify, MatchesTheReferenceAtTheThresholdEdge) {
    std::mt19937_64 rng(4242);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::uniform_int_distribution<int> exponent(-16, -6);
    for (int trial = 0; trial < 30000; ++trial) {
        const double x = std::ldexp(share(rng) + 0.5, exponent(rng) + 12);  // 2^-5 .. 2^7
        const double sign = trial % 2 ? 1.0 : -1.0;
        const double nudge = 1.0 + sign * std::pow(10.0, exponent(rng));
        double a = 0, b = 0;
        switch (trial % 3) {
            case 0: a = x * nudge; break;                    // one side alone
            case 1: a = b = x / 2 * nudge; break;            // both sides equal
            default: a = x * share(rng); b = (x - a) * nudge;  // any split
        }
        const double along = std::ldexp(1.0, std::ilogb(x) + 2);  // a power of two above x
        const Points run{{0, 0}, {along, 0}, {2 * along, a}, {3 * along, -b}, {4 * along, 0}};
        ASSERT_EQ(simplified(run, x), reference_simplify(run, x))
            << "trial " << trial << " x " << x << " a " << a << " b " << b;
    }
}

// Long runs cross the blocks in which the line is mapped and simplified;
// each run must come out as the reference makes it.
TEST(LineXform, LongRunsWithGapsMatchTheReferencePerRun) {
    std::mt19937_64 rng(99);
    std::normal_distribution<double> step(0.0, 0.3);
    std::uniform_int_distribution<int> gap(0, 2999);
    std::vector<double> xs, ys;
    double y = 0;
    for (int i = 0; i < 20000; ++i) {
        y += step(rng);
        xs.push_back(i * 0.01);
        ys.push_back(gap(rng) == 0 ? NAN : y);
    }
    xs[1024] = NAN;  // a gap exactly at a block boundary
    for (double threshold : {0.1, 0.5, 0.0}) {
        std::vector<Element> expected;
        Points run;
        auto flush = [&] {
            const Points kept = run.size() > 2 ? reference_simplify(run, threshold) : run;
            for (std::size_t i = 0; i < kept.size(); ++i)
                expected.push_back({i == 0 ? kMove : kLine, kept[i].x, kept[i].y});
            run.clear();
        };
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (std::isnan(xs[i]) || std::isnan(ys[i]))
                flush();
            else
                run.push_back({xs[i], ys[i]});
        }
        flush();
        EXPECT_EQ(elements(line(xs, ys, true, threshold).path), expected) << threshold;
    }
}

// The points reach the line builder a block at a time, mapped in vector code
// for the non-linear scales; the visits and gaps must come in the order and
// with the values of the per-point formula.
TEST(MapPoints, VisitsAndGapsInOrderWithThePerPointValues) {
    std::mt19937_64 rng(8);
    std::uniform_real_distribution<double> value(-0.1, 1.1);
    const std::size_t n = 2600;
    std::vector<double> xs(n), ys(n + 7);
    for (double& v : xs) v = value(rng);
    for (double& v : ys) v = value(rng) * 50.0;
    for (std::size_t i : {511, 512, 1023, 2047, 2599}) xs[i] = NAN;
    const char* scales[] = {"linear", "log", "logit", "symlog:0.25"};
    for (const char* x_scale : scales) {
        for (const char* y_scale : scales) {
            DeviceMapping m{2.5, -1.0, -0.75, 300.0, ScaleFn::parse(x_scale),
                            ScaleFn::parse(y_scale)};
            std::vector<Point> want, got;  // a gap is recorded as a NaN point
            for (std::size_t i = 0; i < n; ++i) {
                const Point p{-1.0 + 2.5 * m.x_scale(xs[i]), 300.0 + -0.75 * m.y_scale(ys[i])};
                want.push_back(std::isfinite(p.x) && std::isfinite(p.y) ? p : Point{NAN, NAN});
            }
            map_points(
                xs, ys, m, [&](Point p) { got.push_back(p); },
                [&] { got.push_back(Point{NAN, NAN}); });
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < n; ++i) {
                if (std::isnan(want[i].x)) {
                    EXPECT_TRUE(std::isnan(got[i].x)) << x_scale << " " << y_scale << " " << i;
                } else {
                    EXPECT_EQ(got[i], want[i]) << x_scale << " " << y_scale << " " << i;
                }
            }
        }
    }
}

TEST(LineXform, LogScaleSplitsAtNonPositiveValues) {
    DeviceMapping mapping;
    mapping.x_scale = ScaleFn::parse("log");
    const PathNode node = line({1, 10, 0, 100, 1000}, {1, 2, 3, 4, 5}, true, 0.1, mapping);
    EXPECT_EQ(elements(node.path), (std::vector<Element>{
                                       {kMove, 0, 1}, {kLine, 1, 2}, {kMove, 2, 4}, {kLine, 3, 5}}));
}

TEST(LineXform, UnusablePointsEndRunsAndLonePointsAreMoves) {
    const double nan = NAN, inf = INFINITY;
    const std::vector<Element> expected{{kMove, 0, 0}, {kLine, 1, 1}, {kMove, 3, 3}};
    EXPECT_EQ(elements(line({0, 1, nan, 3, 4}, {0, 1, 2, 3, inf}).path), expected);
    EXPECT_EQ(elements(line({0, 1, nan, 3, 4}, {0, 1, 2, 3, inf}, false).path), expected);
}

TEST(LineXform, MapsWithAMultiplyThenAnAdd) {
    DeviceMapping mapping;
    mapping.ax = 0.1;
    mapping.bx = -0.3;
    mapping.ay = 2.0;
    mapping.by = 5.0;
    // 0.1 * 3 rounds to 0.30000000000000004, minus 0.3 gives 2^-54; a fused
    // multiply-add would give 2^-55.
    const PathNode node = line({3, 3}, {1, 2}, false, 0.1, mapping);
    EXPECT_EQ(elements(node.path),
              (std::vector<Element>{{kMove, std::ldexp(1.0, -54), 7}, {kLine, std::ldexp(1.0, -54), 9}}));
}

TEST(LineXform, SimplifiesEachRunOnItsOwn) {
    const double nan = NAN;
    const PathNode on = line({0, 1, 2, nan, 10, 11, 12}, {0, 0, 0, 0, 5, 5, 5});
    EXPECT_EQ(elements(on.path), (std::vector<Element>{
                                     {kMove, 0, 0}, {kLine, 2, 0}, {kMove, 10, 5}, {kLine, 12, 5}}));
    const PathNode off = line({0, 1, 2, nan, 10, 11, 12}, {0, 0, 0, 0, 5, 5, 5}, false);
    EXPECT_EQ(off.path.size(), 6u);
    const PathNode zero = line({0, 1, 2}, {0, 0, 0}, true, 0.0);
    EXPECT_EQ(zero.path.size(), 3u);
}

TEST(LineXform, TwoPointRunIsNeverSimplified) {
    EXPECT_EQ(elements(line({0, 0}, {0, 0}).path),
              (std::vector<Element>{{kMove, 0, 0}, {kLine, 0, 0}}));
}

TEST(LineXform, NodeIsAppendedEvenWhenEmpty) {
    const double nan = NAN;
    for (bool simplify : {true, false}) {
        EXPECT_TRUE(line({nan, 1}, {1, nan}, simplify).path.empty());
        EXPECT_TRUE(line({}, {}, simplify).path.empty());
        EXPECT_TRUE(line({1, 2, 3}, {}, simplify).path.empty());
    }
}

TEST(LineXform, ExtraEntriesOfTheLongerArrayAreIgnored) {
    EXPECT_EQ(line({0, 1, 2, 3}, {0, 1}, false).path.size(), 2u);
}

TEST(LineXform, StrokeOnlyWithParsedStyle) {
    StrokeStyle style{Color{1, 2, 3, 4}, 2.5, std::vector<float>{4.0f, 2.0f}, "square", "Miter"};
    const PathNode node = build_line_node(std::vector<double>{0, 1}, std::vector<double>{0, 1},
                                          kIdentity, style, LineOptions{});
    ASSERT_TRUE(node.stroke.has_value());
    EXPECT_FALSE(node.fill.has_value());
    EXPECT_EQ(node.fill_rule, FillRule::NonZero);
    EXPECT_EQ(node.stroke->color, (Color{1, 2, 3, 4}));
    EXPECT_EQ(node.stroke->width, 2.5);
    EXPECT_EQ(node.stroke->cap, LineCap::Square);
    EXPECT_EQ(node.stroke->join, LineJoin::Round);  // case-sensitive
    EXPECT_EQ(node.stroke->dash, (std::vector<float>{4.0f, 2.0f}));

    style.dash = std::vector<float>{4.0f};
    style.cap = "round";
    const PathNode solid = build_line_node(std::vector<double>{0, 1}, std::vector<double>{0, 1},
                                           kIdentity, style, LineOptions{});
    EXPECT_FALSE(solid.stroke->dash.has_value());
    EXPECT_EQ(solid.stroke->cap, LineCap::Round);
}

std::optional<PathNode> band(const std::vector<double>& seq, const std::vector<double>& lo,
                             const std::vector<double>& hi, bool swap = false,
                             const DeviceMapping& mapping = kIdentity) {
    return build_band_node(seq, lo, hi, mapping, Color{9, 8, 7, 255}, swap);
}

TEST(BandXform, TwoSamplesGiveAClosedQuadrilateral) {
    const auto node = band({0, 1}, {0, 2}, {5, 6});
    ASSERT_TRUE(node.has_value());
    EXPECT_EQ(elements(node->path),
              (std::vector<Element>{
                  {kMove, 0, 0}, {kLine, 1, 2}, {kLine, 1, 6}, {kLine, 0, 5}, {kClose, 0, 0}}));
    EXPECT_EQ(node->fill, (Color{9, 8, 7, 255}));
    EXPECT_FALSE(node->stroke.has_value());
    EXPECT_EQ(node->fill_rule, FillRule::NonZero);
}

TEST(BandXform, SwapAxesPutsSeqOnYAndScalesLoHiWithTheXScale) {
    DeviceMapping mapping;
    mapping.x_scale = ScaleFn::parse("log");
    mapping.ay = 10;
    const auto node = band({1, 2}, {10, 100}, {1000, 10000}, true, mapping);
    ASSERT_TRUE(node.has_value());
    EXPECT_EQ(elements(node->path),
              (std::vector<Element>{
                  {kMove, 1, 10}, {kLine, 2, 20}, {kLine, 4, 20}, {kLine, 3, 10}, {kClose, 0, 0}}));
}

TEST(BandXform, UnusablePointsAreLeftOutWithoutSplitting) {
    const double nan = NAN;
    const auto node = band({0, 1, 2}, {0, nan, 0}, {1, 1, 1});
    ASSERT_TRUE(node.has_value());
    EXPECT_EQ(elements(node->path),
              (std::vector<Element>{{kMove, 0, 0},
                                    {kLine, 2, 0},
                                    {kLine, 2, 1},
                                    {kLine, 1, 1},
                                    {kLine, 0, 1},
                                    {kClose, 0, 0}}));
}

TEST(BandXform, NothingBelowThreePolygonPoints) {
    const double nan = NAN;
    EXPECT_FALSE(band({0}, {0}, {1}).has_value());
    EXPECT_FALSE(band({}, {}, {}).has_value());
    EXPECT_FALSE(band({0, 1, 2}, {0, 1}, {}).has_value());
    EXPECT_FALSE(band({nan, nan}, {0, 0}, {1, 1}).has_value());
    EXPECT_FALSE(band({0, 1}, {0, 0}, {nan, nan}).has_value());  // two points
    EXPECT_TRUE(band({0, 1}, {0, 0}, {nan, 1}).has_value());     // three points
}

// A long band crosses the blocks in which its polygon is built; unusable
// samples on either edge, near and at block boundaries, are left out and
// the polygon still runs forward along lo and back along hi.
TEST(BandXform, LongBandsMatchTheForwardThenBackwardPolygon) {
    const double nan = NAN;
    std::vector<double> seq, lo, hi;
    for (int i = 0; i < 3000; ++i) {
        seq.push_back(i);
        lo.push_back(i % 7 == 0 || i == 1023 ? nan : -0.5 * i);
        hi.push_back(i % 11 == 0 || i == 1024 ? nan : 2.0 * i);
    }
    std::vector<Element> expected;
    for (std::size_t i = 0; i < seq.size(); ++i)
        if (!std::isnan(lo[i])) expected.push_back({expected.empty() ? kMove : kLine, seq[i], lo[i]});
    for (std::size_t k = seq.size(); k-- > 0;)
        if (!std::isnan(hi[k])) expected.push_back({kLine, seq[k], hi[k]});
    expected.push_back({kClose, 0, 0});
    const auto node = band(seq, lo, hi);
    ASSERT_TRUE(node.has_value());
    EXPECT_EQ(elements(node->path), expected);
}

}  // namespace
}  // namespace corvanth
