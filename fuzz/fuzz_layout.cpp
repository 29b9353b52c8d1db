// The figure layout and the tick placer with arbitrary numbers: grids,
// spans and ratios of any shape, and intervals of any width.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "figure.hpp"
#include "fuzz_input.hpp"
#include "output_checks.hpp"
#include "solve.hpp"
#include "ticks.hpp"

using namespace corvanth;
using fuzz::FuzzInput;
using fuzz::require;

namespace {

// A size in points: mostly a figure's, sometimes any number.
double length(FuzzInput& in) { return in.byte() < 200 ? in.byte() * 2.0 : in.number(); }

// A grid index: mostly inside a small grid, sometimes any 32-bit value.
std::uint32_t index(FuzzInput& in) { return in.byte() < 240 ? in.byte() % 6 : in.u32(); }

std::optional<std::vector<double>> ratios(FuzzInput& in) {
    if (!in.flag()) return std::nullopt;
    std::vector<double> out(in.below(8));
    for (double& r : out) r = in.byte() < 200 ? in.byte() / 16.0 : in.number();
    return out;
}

void layout(FuzzInput& in) {
    FigureSpec figure;
    figure.width = length(in);
    figure.height = length(in);
    figure.nrows = std::uint32_t(in.below(7));
    figure.ncols = std::uint32_t(in.below(7));
    figure.cells.resize(in.below(figure.nrows * figure.ncols + 3));
    for (CellSpec& cell : figure.cells) {
        double* fields[] = {&cell.title_h,  &cell.xlabel_h, &cell.ylabel_w,
                            &cell.x_tick_h, &cell.y_tick_w, &cell.cbar_w,
                            &cell.cbar_h,   &cell.left_reserve_w, &cell.right_reserve_w};
        for (double* field : fields) *field = in.byte() < 128 ? 0.0 : length(in) / 8.0;
    }
    figure.outer_margin = length(in) / 16.0;
    figure.hspace = length(in) / 16.0;
    figure.wspace = length(in) / 16.0;
    figure.suptitle_h = in.flag() ? length(in) / 8.0 : 0.0;
    figure.legend_w = in.flag() ? length(in) / 4.0 : 0.0;
    if (in.flag()) {
        figure.spans.emplace(in.below(8));
        for (Span& span : *figure.spans) span = Span{index(in), index(in), index(in), index(in)};
    }
    figure.width_ratios = ratios(in);
    figure.height_ratios = ratios(in);
    const Result<Layout> result = solve_layout(figure);
    if (!result) return;
    // One axes per span, else one per grid position (an empty grid is 1 x 1).
    const std::size_t expected =
        figure.spans ? figure.spans->size()
                     : std::size_t(std::max(figure.nrows, 1u)) * std::max(figure.ncols, 1u);
    require(result->axes.size() == expected, "axes count");
    for (const AxesLayout& axes : result->axes)
        for (const Rect& rect : {axes.cell, axes.plot, axes.title, axes.xlabel, axes.ylabel,
                                 axes.x_tick, axes.y_tick, axes.cbar})
            require(!rect_repr(rect).empty(), "rect repr");
}

void ticks(FuzzInput& in) {
    const double vmin = in.flag() ? in.byte() - 100.0 : in.number();
    const double vmax = in.flag() ? vmin + in.byte() / 8.0 : in.number();
    // Up to a few thousand ticks: an enormous count is refused by the size
    // guard only past memory the fuzzer does not have.
    const auto max_ticks = std::uint32_t(in.byte() < 240 ? in.byte() % 16 : in.below(5000));
    (void)nice_step(vmax - vmin, double(max_ticks));
    const Result<std::vector<Tick>> result = nice_ticks(vmin, vmax, max_ticks);
    if (!result) return;
    for (std::size_t i = 0; i < result->size(); ++i) {
        require(!(*result)[i].label.empty(), "tick without a label");
        if (i > 0) require(!((*result)[i].value < (*result)[i - 1].value), "ticks out of order");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzInput in(bytes, size);
    if (in.flag())
        layout(in);
    else
        ticks(in);
    return 0;
}
