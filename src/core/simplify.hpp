// The polyline simplification of one run of points, fed in pieces so that a
// line of millions of points is simplified as it is mapped, without a
// buffer the size of the run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "deviation_scan.hpp"
#include "path.hpp"

namespace corvanth {

// Points that stray less than the threshold from the current direction are
// dropped. Kept points go to sink(point, starts_subpath). A run's first
// point is kept at once; a run's last point is treated apart, so the final
// point of each piece is held back until the next piece or finish() shows
// whether it ends the run. Runs of one or two points, and a threshold <= 0,
// pass unchanged.
template <typename Sink>
class RunSimplifier {
public:
    RunSimplifier(double threshold, Sink& sink)
        : threshold_(threshold),
          limit2_(threshold * threshold),
          keeps_all_(threshold <= 0.0),
          sink_(sink) {}

    // The next points of the current run.
    void add(std::span<const Point> points) {
        if (points.empty()) return;
        std::size_t first = 0;
        if (count_ == 0) {
            start(points[0]);
            first = 1;
        }
        if (first == points.size()) return;
        if (keeps_all_) {
            for (std::size_t i = first; i < points.size(); ++i) emit(points[i]);
            count_ += points.size() - first;
            return;
        }
        if (count_ >= 2) walk(&held_, 1);  // the held point was not the last
        walk(points.data() + first, points.size() - first - 1);
        held_ = points.back();
        count_ += points.size() - first;
    }

    // Ends the current run; the next add() starts a new one.
    void finish() {
        if (keeps_all_) {
            // every point was passed on as it came
        } else if (count_ == 2) {
            emit(held_);  // a two-point run is never simplified
        } else if (count_ > 2) {
            walk_last(held_);
            // The end rule: the last point, unless it repeats the last kept one.
            if (!(held_ == last_kept_)) emit(held_);
        }
        count_ = 0;
    }

private:
    static Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    static double squared_length(Point v) { return v.x * v.x + v.y * v.y; }

    void start(Point p) {
        count_ = 1;
        starts_subpath_ = true;
        emit(p);
        origin_ = p;
        has_direction_ = false;
        left_ = right_ = 0.0;
    }

    void emit(Point p) {
        sink_(p, starts_subpath_);
        starts_subpath_ = false;
        last_kept_ = p;
    }

    // Emits the candidate as a turning point and restarts from it towards q.
    void keep_candidate(Point q) {
        emit(candidate_);
        origin_ = candidate_;
        left_ = right_ = 0.0;
        const Point next = minus(q, candidate_);
        const double next2 = squared_length(next);
        has_direction_ = next2 > limit2_;
        if (has_direction_) {
            direction_ = next;
            length2_ = next2;
        }
    }

    // Widens the side maxima by q; whether that makes the candidate a
    // turning point (q behind the origin, or the deviations on both sides
    // summing above the threshold).
    bool deviates(Point q, double& left, double& right) const {
        const Point v = minus(q, origin_);
        const double dot = direction_.x * v.x + direction_.y * v.y;
        double perp2 = squared_length(v) - dot * dot / length2_;
        if (!(perp2 > 0.0)) perp2 = 0.0;  // rounding below zero, or NaN from overflow
        if (direction_.x * v.y - direction_.y * v.x >= 0.0)
            left = std::max(left, perp2);
        else
            right = std::max(right, perp2);
        return dot < 0.0 || roots_exceed(left, right);
    }

    bool roots_exceed(double a, double b) const {
        return deviations_exceed(a, b, threshold_, limit2_);
    }

    // Points none of which ends the run.
    void walk(const Point* p, std::size_t n) {
        std::size_t i = 0;
        while (i < n) {
            if (!has_direction_) {
                candidate_ = p[i];
                direction_ = minus(p[i], origin_);
                length2_ = squared_length(direction_);
                // Too short to point anywhere (not strictly above the
                // threshold): the next point tries again.
                has_direction_ = !(length2_ <= limit2_);
                ++i;
                continue;
            }
            // The hot loop: points that keep nothing. Whole chunks are
            // checked at once; a chunk that may hold a turning point is
            // walked point by point. Because the side maxima only grow and
            // the threshold test only turns true as they grow, a chunk whose
            // final maxima pass, with no point behind the origin, holds no
            // turning point.
            double left = left_, right = right_;
            Point candidate = candidate_;
            bool turned = false;
            std::size_t walk_singly_until = i;
            while (i < n) {
                if (i >= walk_singly_until && n - i >= kDeviationChunk) {
                    const QuietChunks quiet =
                        skip_quiet_chunks(p + i, n - i, {origin_, direction_, length2_},
                                          {threshold_, limit2_}, left, right);
                    if (quiet.count > 0) {
                        left = quiet.left;
                        right = quiet.right;
                        i += quiet.count;
                        candidate = p[i - 1];
                    }
                    // The chunk after the quiet ones may turn: point by point.
                    walk_singly_until = i + kDeviationChunk;
                    if (i >= n) break;
                }
                if (deviates(p[i], left, right)) {
                    turned = true;
                    break;
                }
                candidate = p[i];
                ++i;
            }
            left_ = left;
            right_ = right;
            candidate_ = candidate;
            if (!turned) return;
            keep_candidate(p[i]);
            candidate_ = p[i];
            ++i;
        }
    }

    // The run's last point: it never becomes a candidate without a direction.
    void walk_last(Point q) {
        if (!has_direction_) return;
        if (deviates(q, left_, right_)) keep_candidate(q);
    }

    const double threshold_;
    const double limit2_;
    const bool keeps_all_;  // a threshold <= 0 (a NaN one still simplifies)
    Sink& sink_;

    std::size_t count_ = 0;  // points of the current run so far
    bool starts_subpath_ = true;
    Point held_{};       // the latest point, not yet walked
    Point last_kept_{};
    Point origin_{};
    Point candidate_{};
    bool has_direction_ = false;
    Point direction_{};
    double length2_ = 0.0;  // |direction|^2, above limit2 whenever there is one
    double left_ = 0.0, right_ = 0.0;  // largest squared deviation on each side
};

}  // namespace corvanth
