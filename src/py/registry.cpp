/*
 * Builds the Scene method table and the module function table by having each area append its own
 * entries in turn, so the call order sets the entry order. No sentinel is added here.
 */
#include "registry.hpp"

namespace corvanth::py {

std::vector<PyMethodDef> scene_methods() {
    std::vector<PyMethodDef> table;
    add_drawing_methods(table);
    add_text_methods(table);
    add_math_methods(table);
    add_fast_path_methods(table);
    add_export_methods(table);
    add_svg_methods(table);
    add_pdf_methods(table);
    return table;
}

std::vector<PyMethodDef> module_functions() {
    std::vector<PyMethodDef> table;
    add_layout_functions(table);
    add_range_functions(table);
    add_color_functions(table);
    add_text_functions(table);
    add_data_functions(table);
    add_animation_functions(table);
    return table;
}

}  // namespace corvanth::py
