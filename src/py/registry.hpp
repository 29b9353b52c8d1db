// Every Python-visible name, collected from the files that implement them.
// Each area contributes its own table; only working calls are registered.
#pragma once

#include <Python.h>

#include <vector>

namespace corvanth::py {

std::vector<PyMethodDef> scene_methods();     // methods of Scene
std::vector<PyMethodDef> module_functions();  // functions of the module

// One line per area: the tables the files of that area define.
void add_drawing_methods(std::vector<PyMethodDef>& table);
void add_layout_functions(std::vector<PyMethodDef>& table);
void add_range_functions(std::vector<PyMethodDef>& table);

// The result classes of the layout solver, added to the module in its exec step.
bool add_layout_types(PyObject* module);
void add_color_functions(std::vector<PyMethodDef>& table);
void add_text_methods(std::vector<PyMethodDef>& table);
void add_math_methods(std::vector<PyMethodDef>& table);
void add_text_functions(std::vector<PyMethodDef>& table);
void add_data_functions(std::vector<PyMethodDef>& table);
void add_fast_path_methods(std::vector<PyMethodDef>& table);
void add_export_methods(std::vector<PyMethodDef>& table);
void add_svg_methods(std::vector<PyMethodDef>& table);
void add_pdf_methods(std::vector<PyMethodDef>& table);
void add_animation_functions(std::vector<PyMethodDef>& table);

}  // namespace corvanth::py
