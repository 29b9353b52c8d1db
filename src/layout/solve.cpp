/*
 * Lays out a figure in one pass. A byte estimate for the tracks and axes rectangles is checked
 * against kLayoutByteLimit before anything is allocated. The page inside the outer margin then
 * loses a suptitle band at the top and a legend band at the right, and the remainder is split into
 * row and column tracks. Each axes gets a cell, either one grid square taken in row-major order or
 * the tracks covered by its span, and place_bands carves its title, tick, label and colour-bar
 * bands out of that cell.
 */
#include "solve.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "fixed_point.hpp"
#include "tracks.hpp"

namespace corvanth {

namespace {

// Grid origin in figure points; the offsets of both track lists are relative to (x0, y0).
struct Grid {
    double x0 = 0, y0 = 0;
    Tracks rows, cols;
};

// Rows r0..r1 and columns c0..c1, inclusive; the gaps between them belong
// to the cell.
Rect cell_rect(const Grid& grid, std::size_t r0, std::size_t r1, std::size_t c0, std::size_t c1) {
    Rect cell;
    cell.x = grid.x0 + grid.cols.offsets[c0];
    // The width runs from the first column's left edge to the last column's right edge, so the
    // gaps between them count; e.g. offsets 0 and 110 with a last size of 100 give 210.
    cell.w = clamp0(grid.cols.offsets[c1] + grid.cols.sizes[c1] - grid.cols.offsets[c0]);
    cell.y = grid.y0 + grid.rows.offsets[r0];
    cell.h = clamp0(grid.rows.offsets[r1] + grid.rows.sizes[r1] - grid.rows.offsets[r0]);
    return cell;
}

// An index past the end of figure.cells falls back to a shared default-constructed spec, so a
// figure may describe fewer cells than it has axes.
const CellSpec& cell_spec(const FigureSpec& figure, std::uint64_t index) {
    static const CellSpec zeros{};
    return index < figure.cells.size() ? figure.cells[index] : zeros;
}

// A span's first track is clamped into the grid; it covers at least one
// track and is cut off at the last.
void span_tracks(std::uint32_t first, std::uint32_t count, std::size_t n, std::size_t& lo,
                 std::size_t& hi) {
    // n is at least 1 at every call, so n - 1 does not wrap, and the sum is taken in 64 bits so
    // first + count cannot overflow; e.g. first 5, count 0, n 3 gives lo 2 and hi 2.
    lo = std::min<std::size_t>(first, n - 1);
    const std::uint64_t last = std::uint64_t(lo) + std::max<std::uint32_t>(count, 1) - 1;
    hi = std::size_t(std::min<std::uint64_t>(last, n - 1));
}

std::string size_error(std::size_t rows, std::size_t cols, std::uint64_t axes, double bytes) {
    return "solve_layout would allocate a " + std::to_string(rows) + " x " +
           std::to_string(cols) + " grid of " + std::to_string(axes) + " axes (" +
           format_fixed(bytes / 1e9, 1) + " GB, limit 4 GB); reduce the grid size";
}

}  // namespace

AxesLayout place_bands(const Rect& cell, const CellSpec& b) {
    AxesLayout out;
    out.cell = cell;
    Rect& plot = out.plot;
    // The plot starts after the y label, the tick band and whatever part of left_reserve_w the
    // tick band does not already cover; e.g. ylabel 10, tick 20 and reserve 30 put it at cell.x +
    // 40.
    plot.x = cell.x + b.ylabel_w + b.y_tick_w + clamp0(b.left_reserve_w - b.y_tick_w);
    plot.y = cell.y + b.title_h;
    // The vertical bar's width is kept free even when a horizontal bar replaces it.
    plot.w = clamp0(cell.x + cell.w - b.cbar_w - b.right_reserve_w - plot.x);
    plot.h = clamp0(cell.h - b.title_h - b.xlabel_h - b.x_tick_h - b.cbar_h);
    out.title = Rect{cell.x, cell.y, cell.w, b.title_h};
    out.x_tick = Rect{plot.x, plot.y + plot.h, plot.w, b.x_tick_h};
    out.xlabel = Rect{plot.x, plot.y + plot.h + b.x_tick_h, plot.w, b.xlabel_h};
    out.ylabel = Rect{cell.x, cell.y, b.ylabel_w, cell.h};
    out.y_tick = Rect{cell.x + b.ylabel_w, plot.y, b.y_tick_w, plot.h};
    // A positive cbar_h selects a horizontal bar under the x label, as wide as the plot; otherwise
    // a vertical bar cbar_w wide spans the cell's full height at its right edge.
    if (b.cbar_h > 0)
        out.cbar = Rect{plot.x, plot.y + plot.h + b.x_tick_h + b.xlabel_h, plot.w, b.cbar_h};
    else
        out.cbar = Rect{cell.x + cell.w - b.cbar_w, cell.y, b.cbar_w, cell.h};
    return out;
}

Result<Layout> solve_layout(const FigureSpec& figure) {
    // Zero rows or columns count as one, so there is always at least one cell and n - 1 below
    // never wraps.
    const std::size_t nrows = std::max<std::uint32_t>(figure.nrows, 1);
    const std::size_t ncols = std::max<std::uint32_t>(figure.ncols, 1);
    const std::uint64_t axes_count =
        figure.spans ? figure.spans->size() : std::uint64_t(nrows) * std::uint64_t(ncols);
    // Estimated in double so that huge counts cannot wrap: sizes and offsets for each track, plus
    // one AxesLayout per axes.
    const double bytes = double(nrows + ncols) * 2 * sizeof(double) +
                         double(axes_count) * sizeof(AxesLayout);
    if (bytes > kLayoutByteLimit) return make_error(size_error(nrows, ncols, axes_count, bytes));

    const double m = figure.outer_margin;
    const double inner_w = clamp0(figure.width - 2 * m);
    const double inner_h = clamp0(figure.height - 2 * m);
    const double grid_w = clamp0(inner_w - figure.legend_w);
    const double grid_h = clamp0(inner_h - figure.suptitle_h);

    Grid grid;
    grid.x0 = m;
    // The grid starts below the suptitle band, and the legend takes the right end of the inner
    // width at the grid's height.
    grid.y0 = m + figure.suptitle_h;
    grid.cols = tracks(ncols, figure.width_ratios, grid_w, figure.wspace);
    grid.rows = tracks(nrows, figure.height_ratios, grid_h, figure.hspace);

    Layout layout;
    layout.suptitle = Rect{m, m, inner_w, figure.suptitle_h};
    layout.legend = Rect{m + inner_w - figure.legend_w, m + figure.suptitle_h, figure.legend_w, grid_h};
    layout.axes.reserve(axes_count);
    if (figure.spans) {
        for (std::size_t k = 0; k < figure.spans->size(); ++k) {
            const Span& span = (*figure.spans)[k];
            std::size_t r0, r1, c0, c1;
            span_tracks(span.row, span.rowspan, nrows, r0, r1);
            span_tracks(span.col, span.colspan, ncols, c0, c1);
            layout.axes.push_back(place_bands(cell_rect(grid, r0, r1, c0, c1), cell_spec(figure, k)));
        }
    } else {
        // Without spans every grid square gets one axes, row by row, with CellSpec index r * ncols
        // + c.
        for (std::size_t r = 0; r < nrows; ++r)
            for (std::size_t c = 0; c < ncols; ++c)
                layout.axes.push_back(
                    place_bands(cell_rect(grid, r, r, c, c), cell_spec(figure, r * ncols + c)));
    }
    return layout;
}

}  // namespace corvanth
