// Module functions of the figure layout: solve_layout and nice_ticks.
#include <array>
#include <optional>
#include <vector>

#include "binding.hpp"
#include "layout_objects.hpp"
#include "registry.hpp"
#include "results.hpp"
#include "solve.hpp"
#include "ticks.hpp"

namespace corvanth::py {

namespace {

// A cell: a tuple of exactly 9 numbers, in the field order of CellSpec.
bool to_cell_spec(PyObject* obj, CellSpec& out) {
    // v receives the 9 numbers in tuple order and is copied into out only on success, so a failed
    // conversion leaves out unchanged; the fields are filled by position, so changing the field
    // order of CellSpec changes which number lands where.
    std::array<double, 9> v;
    if (!to_float_tuple<9>(obj, v)) return false;
    out = CellSpec{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
    return true;
}

// A span: a tuple of exactly 4 non-negative integers (row, col, rowspan, colspan).
bool to_span(PyObject* obj, Span& out) {
    // PyTuple_GET_ITEM does no type or bounds check, so the four reads below depend on check_tuple
    // having accepted obj; the && chain stops at the first failing field and leaves the later
    // fields of out unchanged.
    if (!check_tuple(obj, 4)) return false;
    return to_u32(PyTuple_GET_ITEM(obj, 0), out.row) && to_u32(PyTuple_GET_ITEM(obj, 1), out.col) &&
           to_u32(PyTuple_GET_ITEM(obj, 2), out.rowspan) &&
           to_u32(PyTuple_GET_ITEM(obj, 3), out.colspan);
}

// Adapters that give to_list's element converters the (obj, out) shape that get_optional expects.
bool to_span_list(PyObject* obj, std::vector<Span>& out) { return to_list(obj, out, to_span); }

bool to_double_list(PyObject* obj, std::vector<double>& out) {
    return to_list(obj, out, to_double);
}

constexpr char kSolveLayoutDoc[] =
    "solve_layout(width, height, nrows, ncols, cells, outer_margin=5.0, hspace=0.0, wspace=0.0, "
    "suptitle_h=0.0, legend_w=0.0, spans=None, width_ratios=None, height_ratios=None)\n--\n\n"
    "Place every band of a figure in one pass and return a Layout. cells holds one 9-tuple per "
    "axes (title_h, xlabel_h, ylabel_w, x_tick_h, y_tick_w, cbar_w, cbar_h, left_reserve_w, "
    "right_reserve_w); spans, when given, places the axes as (row, col, rowspan, colspan).";

// Each index is the parameter's position in the kSolveLayoutDoc signature; the first reader that
// fails returns nullptr with its exception left set, and solving starts only after every argument
// has been read.
PyObject* solve_layout_function(Arguments& in) {
    FigureSpec figure;
    if (!in.f64(0, figure.width) || !in.f64(1, figure.height) || !in.u32(2, figure.nrows) ||
        !in.u32(3, figure.ncols) || !in.get_list(4, figure.cells, to_cell_spec) ||
        !in.f64(5, figure.outer_margin) || !in.f64(6, figure.hspace) || !in.f64(7, figure.wspace) ||
        !in.f64(8, figure.suptitle_h) || !in.f64(9, figure.legend_w) ||
        !in.get_optional(10, figure.spans, to_span_list) ||
        !in.get_optional(11, figure.width_ratios, to_double_list) ||
        !in.get_optional(12, figure.height_ratios, to_double_list))
        return nullptr;
    Result<Layout> layout = solve_layout(figure);
    // A failed solve is reported as MemoryError, carrying the message from the solver.
    if (!layout) {
        PyErr_SetString(PyExc_MemoryError, layout.error().c_str());
        return nullptr;
    }
    // The Layout is moved into new_layout_object, which keeps it on the heap for the new object;
    // nullptr with an exception comes back if that fails.
    return new_layout_object(std::move(layout).value());
}

// (value, label): a new float and a new str.
PyObject* tick_tuple(const Tick& tick) {
    // steal_into_tuple takes over both new references; if creating either one failed, it drops the
    // other and returns nullptr.
    return steal_into_tuple(
        {PyFloat_FromDouble(tick.value),
         PyUnicode_FromStringAndSize(tick.label.data(), Py_ssize_t(tick.label.size()))});
}

constexpr char kNiceTicksDoc[] =
    "nice_ticks(vmin, vmax, max_ticks=7)\n--\n\n"
    "Tick positions at multiples of a nice step (1, 2, 2.5 or 5 times a power of ten) "
    "covering the interval, as a list of (value, label) in increasing order.";

PyObject* nice_ticks_function(Arguments& in) {
    double vmin = 0, vmax = 0;
    // Starts at 7, the default in the kNiceTicksDoc signature.
    std::uint32_t max_ticks = 7;
    if (!in.f64(0, vmin) || !in.f64(1, vmax) || !in.u32(2, max_ticks)) return nullptr;
    Result<std::vector<Tick>> ticks = nice_ticks(vmin, vmax, max_ticks);
    if (!ticks) {
        PyErr_SetString(PyExc_MemoryError, ticks.error().c_str());
        return nullptr;
    }
    // The ticks come back in the order nice_ticks produced them; a failed tick tuple drops the
    // partly built list.
    return build_list(ticks->size(), [&](std::size_t i) { return tick_tuple((*ticks)[i]); });
}

}  // namespace

// The doc string is passed both as a template argument to module_function and as the method doc,
// so the two stay the same text.
void add_layout_functions(std::vector<PyMethodDef>& table) {
    table.push_back(method_def("solve_layout",
                               module_function<kSolveLayoutDoc, solve_layout_function>,
                               kSolveLayoutDoc));
    table.push_back(method_def("nice_ticks", module_function<kNiceTicksDoc, nice_ticks_function>,
                               kNiceTicksDoc));
}

}  // namespace corvanth::py
