// The colormap registry, colormaps from stops, the RGBA LUT, value-to-colour
// mapping and the colour-vision functions.
#include <optional>
#include <string>

#include "binding.hpp"
#include "color_results.hpp"
#include "cvd.hpp"
#include "interp.hpp"
#include "interpreter.hpp"
#include "lut.hpp"
#include "registry.hpp"
#include "results.hpp"

namespace corvanth::py {

namespace {

// (position, (r, g, b))
bool to_stop(PyObject* obj, ColorStop& out) {
    // A stop is exactly a 2-tuple; check_tuple raises TypeError for any other type or length, and
    // to_rgb then requires a 3-tuple of ints in [0, 255].
    if (!check_tuple(obj, 2)) return false;
    return to_double(PyTuple_GET_ITEM(obj, 0), out.position) &&
           to_rgb(PyTuple_GET_ITEM(obj, 1), out.color);
}

constexpr char kColormapTableDoc[] =
    "colormap_table(name)\n--\n\n"
    "The 256 (r, g, b) entries of a built-in colormap, low end first; a name ending in \"_r\" "
    "gives the table reversed. None for an unknown name.";

// An unknown name gives None, not an exception, so callers must test the result.
PyObject* colormap_table_function(Arguments& in) {
    std::string name;
    if (!in.string(0, name)) return nullptr;
    const auto table = colormap_table(name);
    if (!table) Py_RETURN_NONE;
    return rgb_list(*table);
}

constexpr char kListColormapsDoc[] =
    "list_colormaps(category=None)\n--\n\n"
    "The built-in colormap names in byte order, all of them or those of one category: "
    "\"perceptually_uniform\", \"sequential\", \"diverging\", \"cyclic\" or \"miscellaneous\".";

PyObject* list_colormaps_function(Arguments& in) {
    std::optional<std::string> category;
    // None or an omitted argument leaves category as nullopt, which lists every colormap.
    if (!in.get_optional(0, category, to_string)) return nullptr;
    return string_list(list_colormaps(category ? std::optional<std::string_view>(*category)
                                               : std::nullopt));
}

constexpr char kListPalettesDoc[] =
    "list_palettes()\n--\n\n"
    "The names of the built-in categorical palettes in byte order.";

// Reads no arguments; the result depends only on the built-in palettes.
PyObject* list_palettes_function(Arguments&) { return string_list(list_palettes()); }

constexpr char kCategoricalPaletteDoc[] =
    "categorical_palette(name)\n--\n\n"
    "The (r, g, b) colours of a built-in categorical palette, or None for an unknown name.";

PyObject* categorical_palette_function(Arguments& in) {
    std::string name;
    if (!in.string(0, name)) return nullptr;
    const auto colors = categorical_palette(name);
    if (!colors) Py_RETURN_NONE;
    return rgb_list(*colors);
}

constexpr char kTableFromStopsDoc[] =
    "colormap_table_from_stops(stops, space)\n--\n\n"
    "A 256-entry (r, g, b) table interpolated between (position, (r, g, b)) stops in "
    "\"oklab\", \"lab\", \"linear\" or \"srgb\" (anything else is oklab).";

PyObject* table_from_stops_function(Arguments& in) {
    std::vector<ColorStop> stops;
    std::string space;
    if (!in.get_list(0, stops, to_stop) || !in.string(1, space)) return nullptr;
    // The stops are moved in because the list is not used afterwards; a failure reported by
    // table_from_stops becomes a ValueError carrying its message.
    auto table = table_from_stops(std::move(stops), parse_interpolation_space(space));
    if (!table) return raise_value_error(table.error());
    return rgb_list(*table);
}

constexpr char kRgbaLutDoc[] =
    "colormap_rgba_lut(table, alpha)\n--\n\n"
    "The 1024-byte RGBA lookup table of a 256-entry (r, g, b) table, every entry with the "
    "same alpha (clamped to [0, 1]).";

PyObject* rgba_lut_function(Arguments& in) {
    std::vector<Rgb8> table;
    double alpha = 0.0;
    // Entries are converted like the stops' colours, as 3-tuples of bytes; checking the table's
    // length is left to colormap_rgba_lut, whose error becomes a ValueError.
    if (!in.get_list(0, table, to_rgb) || !in.f64(1, alpha)) return nullptr;
    auto lut = colormap_rgba_lut(table, alpha);
    if (!lut) return raise_value_error(lut.error());
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(lut->data()),
                                     Py_ssize_t(lut->size()));
}

constexpr char kMapColorsDoc[] =
    "map_colors(values, lut, vmin, vmax, norm)\n--\n\n"
    "The (r, g, b, a) LUT entry of each value normalised between vmin and vmax under the norm "
    "(\"linear\", \"log\", \"logit\", \"symlog\" or \"symlog:{threshold}\"); (0, 0, 0, 0) for a "
    "value whose normalised form is not finite.";

PyObject* map_colors_function(Arguments& in) {
    std::vector<double> values;
    Bytes lut;
    double vmin = 0.0, vmax = 0.0;
    std::string norm;
    if (!in.f64_data(0, values) || !in.bytes(1, lut) || !in.f64(2, vmin) || !in.f64(3, vmax) ||
        !in.string(4, norm))
        return nullptr;
    // The size is checked before the loop below reads four bytes, r, g, b and a, for each of the
    // kLutEntries entries of lut.
    const Status lut_size = check_lut_size(lut.size());
    if (!lut_size) return raise_value_error(lut_size.error());

    // The mapping runs detached from the interpreter, with the value count passed as the amount of
    // work, just as export_animation passes its item total; each resulting index selects one slot
    // of colors.
    const std::vector<std::uint16_t> indices = without_interpreter(
        [&] { return map_color_indices(values, vmin, vmax, ScaleFn::parse(norm)); },
        values.size());

    // One tuple per LUT entry (and one for missing values), shared by every
    // result item that uses it: tuples are immutable, and 256 objects
    // instead of one per value is what makes large inputs cheap.
    PyObject* colors[kLutEntries + 1] = {};
    // Drops this function's reference to every tuple built so far; empty slots are nullptr and
    // Py_XDECREF skips them, so this also works after a partial build.
    auto release = [&] {
        for (PyObject* color : colors) Py_XDECREF(color);
    };
    for (std::size_t i = 0; i < kLutEntries; ++i) {
        // Entry i is bytes 4i to 4i + 3 of lut, so entry 2, for example, reads bytes 8, 9, 10 and
        // 11.
        colors[i] = steal_into_tuple({PyLong_FromLong(lut[4 * i]), PyLong_FromLong(lut[4 * i + 1]),
                                      PyLong_FromLong(lut[4 * i + 2]),
                                      PyLong_FromLong(lut[4 * i + 3])});
        if (colors[i] == nullptr) {
            // On nullptr, the tuples already made are released before returning nullptr.
            release();
            return nullptr;
        }
    }
    colors[kMissingColor] = steal_into_tuple(
        {PyLong_FromLong(0), PyLong_FromLong(0), PyLong_FromLong(0), PyLong_FromLong(0)});
    // The result list is made only once the missing-value tuple exists; if either step fails, list
    // stays nullptr and is returned after release().
    PyObject* list = colors[kMissingColor] ? PyList_New(Py_ssize_t(indices.size())) : nullptr;
    if (list != nullptr) {
        // Py_NewRef gives the list its own reference, which PyList_SET_ITEM takes over, so the
        // release() below leaves every used tuple alive through the list.
        for (std::size_t i = 0; i < indices.size(); ++i)
            PyList_SET_ITEM(list, Py_ssize_t(i), Py_NewRef(colors[indices[i]]));
    }
    release();
    return list;
}

constexpr char kSimulateCvdDoc[] =
    "simulate_cvd(rgb, kind)\n--\n\n"
    "The (r, g, b) colour as seen with a full dichromacy: \"protanopia\", \"deuteranopia\" or "
    "\"tritanopia\".";

PyObject* simulate_cvd_function(Arguments& in) {
    Rgb8 rgb{};
    std::string kind_name;
    if (!in.rgb(0, rgb) || !in.string(1, kind_name)) return nullptr;
    // An unrecognised kind name is reported by parse_cvd_kind and raised as a ValueError.
    const auto kind = parse_cvd_kind(kind_name);
    if (!kind) return raise_value_error(kind.error());
    return rgb_tuple(simulate_cvd(rgb, *kind));
}

constexpr char kCvdSafetyRatioDoc[] =
    "cvd_safety_ratio(table, kind)\n--\n\n"
    "How much of a colormap's worst-case distinguishability survives the dichromacy: the "
    "smallest CAM16-UCS distance among up to 16 samples after simulation over before, in "
    "[0, 1]; NaN for an empty table.";

PyObject* cvd_safety_ratio_function(Arguments& in) {
    std::vector<Rgb8> table;
    std::string kind_name;
    if (!in.get_list(0, table, to_rgb) || !in.string(1, kind_name)) return nullptr;
    const auto kind = parse_cvd_kind(kind_name);
    if (!kind) return raise_value_error(kind.error());
    // The ratio comes back as a Python float; the docstring promises NaN rather than an error for
    // an empty table.
    return PyFloat_FromDouble(cvd_safety_ratio(table, *kind));
}

constexpr char kPerceptualUniformityDoc[] =
    "perceptual_uniformity(table)\n--\n\n"
    "The coefficient of variation of a colormap's CAM16-UCS step sizes: 0.0 for perfectly even "
    "steps, larger the more uneven they are.";

PyObject* perceptual_uniformity_function(Arguments& in) {
    std::vector<Rgb8> table;
    if (!in.get_list(0, table, to_rgb)) return nullptr;
    // The table is passed on with no length check here.
    return PyFloat_FromDouble(perceptual_uniformity(table));
}

// Registers Body under name, with Doc serving twice: as the docstring and as the text from which
// the argument signature is parsed.
template <const char* Doc, PyObject* (*Body)(Arguments&)>
void add(std::vector<PyMethodDef>& table, const char* name) {
    table.push_back(method_def(name, module_function<Doc, Body>, Doc));
}

}  // namespace

void add_color_functions(std::vector<PyMethodDef>& table) {
    // The colour-space conversions are added first, so their entries come before these in the
    // method table.
    add_color_space_functions(table);
    add<kColormapTableDoc, colormap_table_function>(table, "colormap_table");
    add<kListColormapsDoc, list_colormaps_function>(table, "list_colormaps");
    add<kListPalettesDoc, list_palettes_function>(table, "list_palettes");
    add<kCategoricalPaletteDoc, categorical_palette_function>(table, "categorical_palette");
    add<kTableFromStopsDoc, table_from_stops_function>(table, "colormap_table_from_stops");
    add<kRgbaLutDoc, rgba_lut_function>(table, "colormap_rgba_lut");
    add<kMapColorsDoc, map_colors_function>(table, "map_colors");
    add<kSimulateCvdDoc, simulate_cvd_function>(table, "simulate_cvd");
    add<kCvdSafetyRatioDoc, cvd_safety_ratio_function>(table, "cvd_safety_ratio");
    add<kPerceptualUniformityDoc, perceptual_uniformity_function>(table, "perceptual_uniformity");
}

}  // namespace corvanth::py
