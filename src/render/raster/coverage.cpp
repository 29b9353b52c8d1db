#include "coverage.hpp"

#include <utility>

namespace corvanth::raster {

void CoverageAccumulator::reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    cut_left_ = cut_top_ = 0;
    cut_right_ = width_;
    cut_bottom_ = height_;
    stride_ = width_ + 2;
    // The cells are all zero between uses (the sweep clears what it reads),
    // so a buffer grown for another size is still clean.
    const std::size_t cells = std::size_t(stride_) * std::size_t(height_);
    if (top_ <= bottom_)  // left unswept (an exception in between): start clean
        std::fill(cells_.begin(), cells_.end(), 0.0f);
    if (cells_.size() < cells) cells_.resize(cells, 0.0f);
    // Rows are clean between uses too; only new rows need setting.
    top_ = height_;
    bottom_ = -1;
    left_ = stride_;
    right_ = -1;
}

void CoverageAccumulator::cut_to(double left, double top, double right, double bottom) {
    // NaN bounds keep the region's side.
    cut_left_ = std::clamp(std::isnan(left) ? 0.0 : left, 0.0, double(width_));
    cut_right_ = std::clamp(std::isnan(right) ? double(width_) : right, 0.0, double(width_));
    cut_top_ = std::clamp(std::isnan(top) ? 0.0 : top, 0.0, double(height_));
    cut_bottom_ = std::clamp(std::isnan(bottom) ? double(height_) : bottom, 0.0, double(height_));
}

void CoverageAccumulator::add_line(double x0, double y0, double x1, double y1) {
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)))
        return;
    if (y0 == y1) return;
    float dir = 1.0f;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -1.0f;
    }
    // The rows and columns kept: the region's, or the cut box's.
    const double T = cut_top_, B = cut_bottom_, L = cut_left_, R = cut_right_;
    if (!(L < R)) return;
    if (y1 <= T || y0 >= B) return;
    // Right of the region nothing is visible; right of a cut box's side
    // that lies inside the region, the part goes onto that side, where its
    // cover ends the shape.
    const bool keep_right = R < double(width_);
    // Clip to the rows, both ends computed from the original line.
    const double slope = (x1 - x0) / (y1 - y0);
    double cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
    if (y0 < T) {
        cx0 = x0 + (T - y0) * slope;
        cy0 = T;
    }
    if (y1 > B) {
        cx1 = x0 + (B - y0) * slope;
        cy1 = B;
    }
    if (cx0 >= R && cx1 >= R) {
        if (keep_right) add_clipped(R, cy0, R, cy1, dir);
        return;
    }
    if (cx0 >= L && cx1 >= L && cx0 <= R && cx1 <= R) {
        add_clipped(cx0, cy0, cx1, cy1, dir);
        return;
    }
    // Split where the edge crosses the left and right sides: the part on
    // the left adds its cover at the left side, the part on the right at
    // the right side or nothing.
    double ys[4] = {cy0, cy0, cy0, cy1};
    int n = 1;
    const double dx = cx1 - cx0, dy = cy1 - cy0;
    for (double border : {L, R}) {
        if ((cx0 < border) != (cx1 < border) && dx != 0.0) {
            const double y = cy0 + (border - cx0) * dy / dx;
            if (y > cy0 && y < cy1) ys[n++] = y;
        }
    }
    if (n == 3 && ys[2] < ys[1]) std::swap(ys[1], ys[2]);
    ys[n] = cy1;
    for (int i = 0; i < n; ++i) {
        const double ya = ys[i], yb = ys[i + 1];
        if (!(yb > ya)) continue;
        const double xm = cx0 + ((ya + yb) * 0.5 - cy0) * (dx / dy);
        if (xm >= R) {
            if (keep_right) add_clipped(R, ya, R, yb, dir);
            continue;
        }
        if (xm <= L) {
            add_clipped(L, ya, L, yb, dir);
            continue;
        }
        const double xa = std::clamp(cx0 + (ya - cy0) * (dx / dy), L, R);
        const double xb = std::clamp(cx0 + (yb - cy0) * (dx / dy), L, R);
        add_clipped(xa, ya, xb, yb, dir);
    }
}

// y0 < y1 within the rows, x0 and x1 within [0, width].
void CoverageAccumulator::add_clipped(double x0, double y0, double x1, double y1, float dir) {
    const int r0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int r1 = std::min(height_ - 1, static_cast<int>(std::ceil(y1)) - 1);
    if (r0 > r1) return;
    top_ = std::min(top_, r0);
    bottom_ = std::max(bottom_, r1);
    // The columns the sweep must visit, for all rows at once: dense data
    // spreads over the whole width anyway, and a small shape's columns are
    // few.
    left_ = std::min(left_, static_cast<int>(std::min(x0, x1)));
    right_ = std::max(right_, std::min(static_cast<int>(std::max(x0, x1)) + 1, width_ + 1));
    float* row = cells_.data() + std::size_t(r0) * stride_;
    const int column = static_cast<int>(std::min(x0, x1));
    if (std::max(x0, x1) <= double(column + 1)) {
        // Within one cell column throughout (vertical and steep edges, the
        // bulk of dense data): every row splits its share of dy between the
        // column and the next by where the row's piece is on average, with
        // no branch per row.
        const double dxdy = (x1 - x0) / (y1 - y0);
        const double x0c = x0 - column;
        for (int r = r0; r <= r1; ++r, row += stride_) {
            const double ya = std::max(y0, double(r)), yb = std::min(y1, double(r + 1));
            const float d = static_cast<float>(yb - ya) * dir;
            const float xm = static_cast<float>(x0c + ((ya + yb) * 0.5 - y0) * dxdy);
            row[column] += d - d * xm;
            row[column + 1] += d * xm;
        }
        return;
    }
    const double dxdy = (x1 - x0) / (y1 - y0);
    // The first and last rows are partial; the rows between are crossed
    // whole, with a cover of exactly dir.
    auto piece = [&](float* cells, int r, double xa, double ya, double xb, double yb, float d) {
        const double lo = xa < xb ? xa : xb, hi = xa < xb ? xb : xa;
        const int c = static_cast<int>(lo);
        if (hi <= double(c + 1)) {  // within one column: steep edges, dense data
            const float xm = static_cast<float>((xa + xb) * 0.5 - c);
            cells[c] += d - d * xm;
            cells[c + 1] += d * xm;
        } else {
            add_row_piece(r, xa, ya, xb, yb, dir);
        }
    };
    if (r0 == r1) {
        piece(row, r0, x0, y0, x1, y1, static_cast<float>(y1 - y0) * dir);
        return;
    }
    double xa = x0 + (double(r0 + 1) - y0) * dxdy;
    piece(row, r0, x0, y0, xa, double(r0 + 1), static_cast<float>(double(r0 + 1) - y0) * dir);
    row += stride_;
    for (int r = r0 + 1; r < r1; ++r, row += stride_) {
        const double xb = xa + dxdy;
        piece(row, r, xa, double(r), xb, double(r + 1), dir);
        xa = xb;
    }
    piece(row, r1, xa, double(r1), x1, y1, static_cast<float>(y1 - double(r1)) * dir);
}

void CoverageAccumulator::add_row_piece(int row, double xa, double ya, double xb, double yb,
                                        float dir) {
    const float d = static_cast<float>(yb - ya) * dir;
    float* cells = cells_.data() + std::size_t(row) * stride_;
    if (xa > xb) std::swap(xa, xb);
    const int c0 = static_cast<int>(xa);
    const int c1 = static_cast<int>(xb);
    if (c0 == c1 || xb == double(c0 + 1)) {
        const float xm = static_cast<float>((xa + xb) * 0.5 - c0);
        cells[c0] += d * (1.0f - xm);
        cells[c0 + 1] += d * xm;
        return;
    }
    // Across several columns: each takes the share of dy of its x extent.
    const double per_x = double(d) / (xb - xa);
    {
        const double extent = double(c0 + 1) - xa;
        const float share = static_cast<float>(extent * per_x);
        const float xm = static_cast<float>((xa - c0 + 1.0) * 0.5);
        cells[c0] += share * (1.0f - xm);
        cells[c0 + 1] += share * xm;
    }
    const float half = static_cast<float>(per_x * 0.5);
    for (int c = c0 + 1; c < c1; ++c) {
        cells[c] += half;
        cells[c + 1] += half;
    }
    const double extent = xb - c1;
    if (extent > 0.0) {
        const float share = static_cast<float>(extent * per_x);
        const float xm = static_cast<float>(extent * 0.5);
        cells[c1] += share * (1.0f - xm);
        cells[c1 + 1] += share * xm;
    }
}

}  // namespace corvanth::raster
