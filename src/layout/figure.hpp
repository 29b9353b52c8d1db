// The figure layout's plain data: what the solver is given and the
// rectangles it returns. Units are points, y grows downwards and every
// rectangle is (x, y, w, h) with (x, y) its top-left corner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvanth {

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;

    double x1() const { return x + w; }
    double y1() const { return y + h; }
};

// "Rect(x=5.00, y=5.00, w=190.00, h=90.00)": two digits after the point.
std::string rect_repr(const Rect& rect);

struct AxesLayout {
    Rect cell, plot, title, xlabel, ylabel, x_tick, y_tick, cbar;
};

struct Layout {
    Rect suptitle, legend;
    std::vector<AxesLayout> axes;  // in axes order
};

// The measured band sizes of one axes, in the order the caller's 9-tuple
// lists them.
struct CellSpec {
    double title_h = 0;
    double xlabel_h = 0;
    double ylabel_w = 0;
    double x_tick_h = 0;
    double y_tick_w = 0;
    double cbar_w = 0;
    double cbar_h = 0;          // > 0: a horizontal bar under the x label replaces the vertical one
    double left_reserve_w = 0;  // minimum room left of the plot; the y tick band counts towards it
    double right_reserve_w = 0;
};

// An axes placed explicitly: first row and column, and how many it covers.
struct Span {
    std::uint32_t row = 0, col = 0, rowspan = 0, colspan = 0;
};

struct FigureSpec {
    double width = 0, height = 0;
    std::uint32_t nrows = 0, ncols = 0;
    std::vector<CellSpec> cells;
    double outer_margin = 5.0;
    double hspace = 0;  // gap between rows
    double wspace = 0;  // gap between columns
    double suptitle_h = 0;
    double legend_w = 0;
    std::optional<std::vector<Span>> spans;  // none: one axes per grid position
    std::optional<std::vector<double>> width_ratios, height_ratios;
};

}  // namespace corvanth
