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
void add_export_methods(std::vector<PyMethodDef>& table);

}  // namespace corvanth::py
