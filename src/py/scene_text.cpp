// Scene methods of text: drawing, measuring, missing characters, metrics.
#include <string>
#include <vector>

#include "binding.hpp"
#include "registry.hpp"
#include "results.hpp"
#include "text_calls.hpp"

namespace corvanth::py {

namespace {

// The parameter order fixes the indices read in add_text.
constexpr char kAddTextDoc[] =
    "add_text($self, x, y, text, size, color=(0, 0, 0, 255), font=\"body\")\n--\n\n"
    "Append text with its baseline origin at (x, y), shaped in the face that font selects "
    "(\"body\", \"body-bold\", \"body-italic\", \"body-bolditalic\", \"math\"), with "
    "characters that face lacks drawn from the fallback faces, and runs of either direction "
    "placed in visual order by the Unicode bidirectional algorithm.";

// Takes exclusive access and appends the single node that build_text_node returns. A failed read
// leaves the scene unchanged.
PyObject* add_text(Arguments& in, Scene& scene) {
    double x = 0, y = 0;
    std::string text, font = "body";
    float size = 0;
    Color color{0, 0, 0, 255};
    if (!in.f64(0, x) || !in.f64(1, y) || !in.string(2, text) || !in.f32(3, size) ||
        !in.color(4, color) || !in.string(5, font))
        return nullptr;
    // Shaping, fallback faces and bidi ordering all happen inside build_text_node before the node
    // is appended.
    push_node(scene, build_text_node(x, y, text, size, color, font));
    Py_RETURN_NONE;
}

constexpr char kMeasureTextDoc[] =
    "measure_text($self, text, size, font=\"body\")\n--\n\n"
    "The advance width of text as add_text draws it (fallback faces included).";

// Uses the same shaping path as add_text, so its width matches the drawn text. The scene itself is
// not read.
PyObject* measure_text_method(Arguments& in, Scene&) {
    std::string text, font = "body";
    float size = 0;
    if (!in.string(0, text) || !in.f32(1, size) || !in.string(2, font)) return nullptr;
    return PyFloat_FromDouble(double(measure_text(text, size, font)));
}

constexpr char kMissingGlyphsDoc[] =
    "missing_glyphs($self, text, font=\"body\")\n--\n\n"
    "The characters of text (each once, in order) that neither the face font selects nor any "
    "fallback face can draw; whitespace, control characters and direction controls are never "
    "listed.";

// undrawable_characters already removes duplicates and skips whitespace and control characters.
// This method only turns each code point into a one-character str.
PyObject* missing_glyphs_method(Arguments& in, Scene&) {
    std::string text, font = "body";
    if (!in.string(0, text) || !in.string(1, font)) return nullptr;
    const std::vector<char32_t> missing = undrawable_characters(text, font);
    // Each code point becomes a one-character str through PyUnicode_FromOrdinal, in the order
    // returned.
    return build_list(missing.size(),
                      [&](std::size_t i) { return PyUnicode_FromOrdinal(int(missing[i])); });
}

constexpr char kFontVmetricsDoc[] =
    "font_vmetrics($self, size, font=\"body\")\n--\n\n"
    "(ascent, descent, line_gap) in points of the face font selects; ascent and descent are "
    "both positive.";

PyObject* font_vmetrics_method(Arguments& in, Scene&) {
    float size = 0;
    std::string font = "body";
    if (!in.f32(0, size) || !in.string(1, font)) return nullptr;
    // Per the docstring, both ascent and descent are positive. A caller computing a line box adds
    // them rather than subtracting.
    const VMetrics m = text_vmetrics(size, font);
    return Py_BuildValue("(ddd)", double(m.ascent), double(m.descent), double(m.line_gap));
}

constexpr char kTextDecorationsDoc[] =
    "text_decorations($self, size, font=\"body\")\n--\n\n"
    "(underline_offset, underline_thickness, strikeout_offset, strikeout_thickness) in points; "
    "offsets are from the baseline with y down.";

// Reads the same VMetrics as font_vmetrics but returns its decoration fields. Offsets are y-down,
// so a positive underline offset lies below the baseline.
PyObject* text_decorations_method(Arguments& in, Scene&) {
    float size = 0;
    std::string font = "body";
    if (!in.f32(0, size) || !in.string(1, font)) return nullptr;
    const VMetrics m = text_vmetrics(size, font);
    return Py_BuildValue("(dddd)", double(m.underline_offset), double(m.underline_thickness),
                         double(m.strikeout_offset), double(m.strikeout_thickness));
}

}  // namespace

// add_text is the only exclusive entry here. The four queries are shared, so they can run while an
// export holds the scene.
void add_text_methods(std::vector<PyMethodDef>& table) {
    table.push_back(method_def(
        "add_text", scene_method<kAddTextDoc, Access::Exclusive, add_text>, kAddTextDoc));
    table.push_back(method_def("measure_text",
                               scene_method<kMeasureTextDoc, Access::Shared, measure_text_method>,
                               kMeasureTextDoc));
    table.push_back(method_def("missing_glyphs",
                               scene_method<kMissingGlyphsDoc, Access::Shared, missing_glyphs_method>,
                               kMissingGlyphsDoc));
    table.push_back(method_def("font_vmetrics",
                               scene_method<kFontVmetricsDoc, Access::Shared, font_vmetrics_method>,
                               kFontVmetricsDoc));
    table.push_back(method_def(
        "text_decorations",
        scene_method<kTextDecorationsDoc, Access::Shared, text_decorations_method>,
        kTextDecorationsDoc));
}

}  // namespace corvanth::py
