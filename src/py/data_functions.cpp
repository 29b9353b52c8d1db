// Module functions of the data reduction helpers: binning, the kernel
// density estimate and contouring. Each converts its arguments, detaches
// from the interpreter for the whole computation, then builds its result.
//
// The binning functions read a float64 buffer in place rather than copying
// it first (a copy of tens of millions of values costs more than counting
// them). The buffer export is held until they return, so its exporter can
// neither free nor resize it; a thread that writes into it meanwhile races
// only with the counts, because the counting checks every bin it computes
// before it counts there (bin_counting.hpp).
#include <algorithm>
#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "binding.hpp"
#include "contour_lines.hpp"
#include "contourf.hpp"
#include "data_results.hpp"
#include "hexbin.hpp"
#include "hist2d.hpp"
#include "histogram.hpp"
#include "interpreter.hpp"
#include "kde.hpp"
#include "registry.hpp"

namespace corvanth::py {

namespace {

// The accepted value of a helper's outcome, or nullptr after raising its
// refusal.
template <typename T>
const T* accepted(const data::Refusable<T>& outcome) {
    // An outcome holds either a Refusal or the value. raise_refusal sets MemoryError for an
    // allocation limit and ValueError otherwise, so a caller that gets nullptr returns nullptr at
    // once.
    if (const auto* refusal = std::get_if<data::Refusal>(&outcome)) {
        raise_refusal(*refusal);
        return nullptr;
    }
    // The pointer refers into outcome itself, so it is valid only while that outcome lives; each
    // caller keeps its outcome as a local until the Python result is built.
    return &std::get<T>(outcome);
}

// Reads four arguments in a row, starting at first, in the order xlo, xhi, ylo, yhi. The && stops
// at the first that fails, leaving its exception set and the later fields of box unchanged.
bool get_box(Arguments& in, std::size_t first, data::BinBox& box) {
    return in.f64(first, box.xlo) && in.f64(first + 1, box.xhi) && in.f64(first + 2, box.ylo) &&
           in.f64(first + 3, box.yhi);
}

constexpr char kHistogramDoc[] =
    "histogram(values, bins, range=None, density=False)\n--\n\n"
    "Count the finite values into max(bins, 1) equal bins over range (lo, hi), by default the "
    "values' own finite range. Returns (edges, counts); the last bin is closed. With density "
    "the counts are divided by bin width times the number counted.";

PyObject* histogram(Arguments& in) {
    F64View values;
    std::uint32_t bins = 0;
    std::optional<std::array<double, 2>> range;
    bool density = false;
    // Each reader sets a Python exception when it fails, so the first bad argument ends the call
    // without raising a second error.
    if (!in.f64_view(0, values) || !in.u32(1, bins) ||
        !in.get_optional(2, range, to_float_tuple<2>) || !in.boolean(3, density))
        return nullptr;
    std::optional<data::ValueRange> bounds;
    // The pair is passed on as given. Any check that lo is below hi is left to data::histogram,
    // whose refusal comes back through accepted.
    if (range) bounds = data::ValueRange{(*range)[0], (*range)[1]};
    // The lambda captures values by reference. The view holds the buffer export until this
    // function returns, so the span stays valid for the whole detached computation.
    const auto outcome = without_interpreter(
        [&] { return data::histogram(values.values(), bins, bounds, density); },
        values.values().size());
    const auto* hist = accepted(outcome);
    if (hist == nullptr) return nullptr;
    // hist stays valid here because outcome is still in scope; edges come before counts, as the
    // docstring says.
    return steal_into_tuple({float_list(hist->edges), count_list(hist->counts)});
}

constexpr char kHist2dDoc[] =
    "hist2d(xs, ys, nx, ny, xlo, xhi, ylo, yhi)\n--\n\n"
    "Count the points (xs[i], ys[i]) into nx x ny equal bins over the closed box; returns the "
    "flat list of counts, index iy * nx + ix.";

// This function does not compare the lengths of xs and ys; that is left to data::hist2d. Only the
// size of xs is passed as the amount of work.
PyObject* hist2d(Arguments& in) {
    F64View xs, ys;
    std::uint32_t nx = 0, ny = 0;
    data::BinBox box;
    if (!in.f64_view(0, xs) || !in.f64_view(1, ys) || !in.u32(2, nx) || !in.u32(3, ny) ||
        !get_box(in, 4, box))
        return nullptr;
    const auto outcome = without_interpreter(
        [&] { return data::hist2d(xs.values(), ys.values(), nx, ny, box); },
        xs.values().size());
    const auto* counts = accepted(outcome);
    return counts ? count_list(*counts) : nullptr;
}

constexpr char kHexbinDoc[] =
    "hexbin(xs, ys, gridsize, xlo, xhi, ylo, yhi)\n--\n\n"
    "Count the points by nearest hexagon centre on two interleaved lattices. Returns (cells, "
    "sx, sy): every centre as (x, y, count), lattice A then lattice B, and the lattice steps.";

PyObject* hexbin(Arguments& in) {
    F64View xs, ys;
    std::uint32_t gridsize = 0;
    data::BinBox box;
    // The box starts at argument 3, one place earlier than in hist2d, because a single gridsize
    // takes the place of nx and ny.
    if (!in.f64_view(0, xs) || !in.f64_view(1, ys) || !in.u32(2, gridsize) ||
        !get_box(in, 3, box))
        return nullptr;
    const auto outcome = without_interpreter(
        [&] { return data::hexbin(xs.values(), ys.values(), gridsize, box); },
        xs.values().size());
    const auto* bins = accepted(outcome);
    if (bins == nullptr) return nullptr;
    return steal_into_tuple(
        {hex_cell_list(bins->cells), PyFloat_FromDouble(bins->sx), PyFloat_FromDouble(bins->sy)});
}

constexpr char kGaussianKdeDoc[] =
    "gaussian_kde(samples, grid, bandwidth)\n--\n\n"
    "Gaussian kernel density of the samples at each grid point. A bandwidth that is not "
    "greater than 0 selects Scott's rule.";

// samples and grid are copied into vectors instead of being viewed. The work passed is their
// product: each grid point sums over every sample, so 1,000 samples on 500 points give 500,000.
PyObject* gaussian_kde(Arguments& in) {
    std::vector<double> samples, grid;
    double bandwidth = 0.0;
    if (!in.f64_data(0, samples) || !in.f64_data(1, grid) || !in.f64(2, bandwidth))
        return nullptr;
    // data::gaussian_kde returns a plain vector, not a Refusable, so the only error left after
    // conversion is one that float_list sets.
    const std::vector<double> density =
        without_interpreter([&] { return data::gaussian_kde(samples, grid, bandwidth); },
                            items_product({samples.size(), grid.size()}));
    return float_list(density);
}

constexpr char kContourLinesDoc[] =
    "contour_lines(values, w, h, levels)\n--\n\n"
    "Contour lines of the w x h row-major grid at each level, in grid coordinates. Returns a "
    "list of (level_index, closed, points); per level, open lines come before closed ones.";

PyObject* contour_lines(Arguments& in) {
    std::vector<double> values, levels;
    std::uint32_t w = 0, h = 0;
    // w and h are not checked against values.size() here; that is left to data::contour_lines.
    if (!in.f64_data(0, values) || !in.u32(1, w) || !in.u32(2, h) || !in.f64_data(3, levels))
        return nullptr;
    const auto outcome =
        without_interpreter([&] { return data::contour_lines(values, w, h, levels); },
                            items_product({values.size(), levels.size()}));
    const auto* lines = accepted(outcome);
    if (lines == nullptr) return nullptr;
    // Per line a tuple and a list, and the outer list.
    DeferredTracking tracking(2 * lines->size() + 1);
    // Contour points lie on grid edges, so one coordinate of each point is a whole number below
    // max(w, h). For a 300 x 200 grid, the floats 0 to 299 are made once and then shared.
    WholeNumberFloats whole_numbers(std::max(w, h));
    // PyList_New fills every slot with NULL. The loop fills each slot before the list is returned,
    // or the list is dropped.
    PyObject* result = tracking.hold(PyList_New(Py_ssize_t(lines->size())));
    if (result == nullptr) return nullptr;
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const data::ContourLine& line = (*lines)[i];
        PyObject* item = tracking.hold(steal_into_tuple(
            {PyLong_FromSize_t(line.level_index), PyBool_FromLong(line.line.closed),
             tracking.hold(point_list(line.line.points, whole_numbers))}));
        // Dropping result also frees the items already stored. The slots not yet filled are still
        // NULL, and list deallocation skips them.
        if (item == nullptr) {
            Py_DECREF(result);
            return tracking.finish(nullptr);
        }
        // PyList_SET_ITEM takes over the reference to item without releasing anything, which is
        // right only because slot i is still NULL.
        PyList_SET_ITEM(result, Py_ssize_t(i), item);
    }
    return tracking.finish(result);
}

constexpr char kContourfImageDoc[] =
    "contourf_image(values, w, h, edges, band_lut, upsample)\n--\n\n"
    "Filled contours of the w x h row-major grid as RGBA pixels: the grid upsampled "
    "bilinearly by max(upsample, 1), each pixel coloured from band_lut (4 bytes per band) by "
    "the band between edges its value falls in; the top row shows the last data row. Returns "
    "(rgba, width, height).";

PyObject* contourf_image(Arguments& in) {
    std::vector<double> values, edges;
    std::uint32_t w = 0, h = 0, upsample = 0;
    Bytes band_lut;
    if (!in.f64_data(0, values) || !in.u32(1, w) || !in.u32(2, h) || !in.f64_data(3, edges) ||
        !in.bytes(4, band_lut) || !in.u32(5, upsample))
        return nullptr;
    // The work is counted as grid values times upsample squared, with 0 counted as 1. For example,
    // 100 x 100 values with upsample 4 give 160,000.
    const auto outcome = without_interpreter(
        [&] { return data::contourf_image(values, w, h, edges, band_lut, upsample); },
        items_product({values.size(), std::max(upsample, 1u), std::max(upsample, 1u)}));
    const auto* image = accepted(outcome);
    if (image == nullptr) return nullptr;
    // The pixels are copied into a new bytes object. The width and height come from image rather
    // than w and h, because the grid was upsampled.
    return steal_into_tuple(
        {PyBytes_FromStringAndSize(reinterpret_cast<const char*>(image->rgba.data()),
                                   Py_ssize_t(image->rgba.size())),
         PyLong_FromSize_t(image->width), PyLong_FromSize_t(image->height)});
}

}  // namespace

void add_data_functions(std::vector<PyMethodDef>& table) {
    // Each docstring starts with "name(args)\n--\n\n", the form CPython reads as a function's text
    // signature. The same string is also given to module_function.
    table.push_back(
        method_def("histogram", module_function<kHistogramDoc, histogram>, kHistogramDoc));
    table.push_back(method_def("hist2d", module_function<kHist2dDoc, hist2d>, kHist2dDoc));
    table.push_back(method_def("hexbin", module_function<kHexbinDoc, hexbin>, kHexbinDoc));
    table.push_back(method_def("gaussian_kde", module_function<kGaussianKdeDoc, gaussian_kde>,
                               kGaussianKdeDoc));
    table.push_back(method_def("contour_lines",
                               module_function<kContourLinesDoc, contour_lines>,
                               kContourLinesDoc));
    table.push_back(method_def("contourf_image",
                               module_function<kContourfImageDoc, contourf_image>,
                               kContourfImageDoc));
}

}  // namespace corvanth::py
