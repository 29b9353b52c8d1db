#include "registry.hpp"

namespace corvanth::py {

std::vector<PyMethodDef> scene_methods() {
    std::vector<PyMethodDef> table;
    add_drawing_methods(table);
    add_export_methods(table);
    return table;
}

std::vector<PyMethodDef> module_functions() {
    std::vector<PyMethodDef> table;
    return table;
}

}  // namespace corvanth::py
