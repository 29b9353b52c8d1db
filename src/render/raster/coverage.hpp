// Anti-aliased coverage of polygons by cell accumulation: every edge leaves
// its signed area and cover in the cells of the rows it crosses, and a prefix
// sum along each row turns them into the winding number integrated over each
// pixel. The work is linear in the cells the edges cross plus the pixels
// swept; edges are never sorted.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "path.hpp"

namespace corvanth::raster {

class CoverageAccumulator {
public:
    // Starts over on a region of `width` x `height` pixels; coordinates given
    // to add_line are relative to its top-left corner.
    void reset(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // One directed edge. Parts above or below the region add nothing, parts
    // left of it add their cover at the left border, parts right of it add
    // nothing visible. Non-finite edges are ignored.
    void add_line(double x0, double y0, double x1, double y1);

    // Until the next reset, the edges added stand for their shape cut to
    // this box (in region coordinates, within the region): the parts of
    // edges above or below it are left out and the parts beside it are
    // moved onto its sides, so the shape covers nothing outside the box and
    // inside it exactly what it covered. Shapes cut to boxes that abut are
    // covered once where they overlapped.
    void cut_to(double left, double top, double right, double bottom);

    // Calls span(y, x, n, coverage) for runs of pixels with per-pixel
    // coverage (bytes, 0..255) and solid(y, x, n, coverage) for runs of one
    // coverage, row by row, top to bottom, and leaves the accumulator empty.
    // Pixels of coverage 0 may or may not be reported.
    template <typename Span, typename Solid>
    void sweep(FillRule rule, Span&& span, Solid&& solid);

private:
    void add_clipped(double x0, double y0, double x1, double y1, float dir);
    void add_row_piece(int row, double xa, double ya, double xb, double yb, float dir);

    int width_ = 0, height_ = 0;
    double cut_left_ = 0, cut_top_ = 0, cut_right_ = 0, cut_bottom_ = 0;  // the region, or cut_to's box
    int stride_ = 0;  // cells per row: width + 2
    int top_ = 0, bottom_ = -1;  // rows touched
    std::vector<float> cells_;
    int left_ = 0, right_ = -1;  // cells touched, in any row
    std::vector<std::uint8_t> line_;      // one row of coverage bytes
};

// The coverage byte of an integrated winding number under a fill rule.
inline std::uint8_t coverage_byte(double winding, FillRule rule) {
    double c = std::fabs(winding);
    if (rule == FillRule::EvenOdd) {
        c = std::fmod(c, 2.0);
        if (c > 1.0) c = 2.0 - c;
    } else if (c > 1.0) {
        c = 1.0;
    }
    return static_cast<std::uint8_t>(c * 255.0 + 0.5);
}

template <typename Span, typename Solid>
void CoverageAccumulator::sweep(FillRule rule, Span&& span, Solid&& solid) {
    if (line_.size() < std::size_t(width_)) line_.resize(std::size_t(width_));
    const int lo = left_, hi = right_;
    for (int y = top_; y <= bottom_ && lo <= hi; ++y) {
        float* row = cells_.data() + std::size_t(y) * stride_;
        // Cells from lo to hi vary; past hi the sum stays what it reached.
        const int last = std::min(hi, width_ - 1);
        double sum = 0.0;
        for (int x = lo; x <= last; ++x) {
            sum += row[x];
            row[x] = 0.0f;
            line_[x] = coverage_byte(sum, rule);
        }
        for (int x = last + 1; x <= hi; ++x) row[x] = 0.0f;
        if (lo <= last) span(y, lo, last + 1 - lo, line_.data() + lo);
        if (last + 1 < width_) {
            const std::uint8_t tail = coverage_byte(sum, rule);
            if (tail) solid(y, last + 1, width_ - last - 1, tail);
        }
    }
    top_ = height_;
    bottom_ = -1;
    left_ = stride_;
    right_ = -1;
}

}  // namespace corvanth::raster
