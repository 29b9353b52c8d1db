/*
 * Defines three Python classes, Rect, AxesLayout and Layout, that wrap a solved figure layout as
 * read-only results. Each class is built by PyType_FromSpec the first time its accessor function
 * is called and is kept in a function-local static for the life of the process; add_layout_types
 * puts all three into the module, and new_layout_object is the one entry point used from outside.
 * A Layout object owns a heap-allocated Layout that its dealloc deletes, while Rect and AxesLayout
 * hold their value in place. Every getter builds a new object from a copy: Layout.axes builds
 * AxesLayout objects, whose getters build Rect objects, so no object shares state with another.
 */
#include "layout_objects.hpp"

#include <cstdint>
#include <memory>
#include <string>

#include "errors.hpp"
#include "registry.hpp"
#include "results.hpp"

namespace corvanth::py {

namespace {

struct RectObject {
    PyObject_HEAD
    Rect value;
};

struct AxesLayoutObject {
    PyObject_HEAD
    AxesLayout value;
};

struct LayoutObject {
    PyObject_HEAD
    Layout* value;  // owned; a vector inside, so not stored in place
};

// DISALLOW_INSTANTIATION removes the Python-side constructor, so instances come only from the
// new_* functions here; IMMUTABLETYPE stops attributes being set on the class itself, and the
// getset entries have no setter, so instance attributes are read-only as well.
constexpr unsigned long kResultTypeFlags =
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE;

// Heap-type instances keep a reference to their type.
void plain_dealloc(PyObject* obj) {
    // The type is read before tp_free because obj is gone afterwards, and the reference the
    // instance held on its heap type is released only after the memory is freed.
    PyTypeObject* type = Py_TYPE(obj);
    type->tp_free(obj);
    Py_DECREF(type);
}

// --- Rect ---------------------------------------------------------------

constexpr char kRectDoc[] =
    "A rectangle (x, y, w, h) in points, (x, y) its top-left corner; x1 = x + w, y1 = y + h.";

// closure is the index stored in the getset table below: 0 to 3 are the stored fields, 4 is x1,
// and every other value, which the table uses only for 5, gives y1.
PyObject* rect_get(PyObject* self, void* closure) {
    const Rect& r = reinterpret_cast<RectObject*>(self)->value;
    switch (reinterpret_cast<std::intptr_t>(closure)) {
        case 0: return PyFloat_FromDouble(r.x);
        case 1: return PyFloat_FromDouble(r.y);
        case 2: return PyFloat_FromDouble(r.w);
        case 3: return PyFloat_FromDouble(r.h);
        case 4: return PyFloat_FromDouble(r.x1());
        default: return PyFloat_FromDouble(r.y1());
    }
}

// guarded turns a C++ exception from building the text, such as std::bad_alloc, into a Python
// exception, because no exception may leave a slot called by the interpreter.
PyObject* rect_repr_slot(PyObject* self) {
    return guarded([&]() -> PyObject* {
        const std::string text = rect_repr(reinterpret_cast<RectObject*>(self)->value);
        return PyUnicode_FromStringAndSize(text.data(), Py_ssize_t(text.size()));
    });
}

// The getset table is static because the created type keeps pointing at it; the slot array and
// spec are read only while PyType_FromSpec runs, so they can live on the stack.
PyTypeObject* create_rect_type() {
    static PyGetSetDef getset[] = {
        {"x", rect_get, nullptr, "left edge", reinterpret_cast<void*>(0)},
        {"y", rect_get, nullptr, "top edge", reinterpret_cast<void*>(1)},
        {"w", rect_get, nullptr, "width", reinterpret_cast<void*>(2)},
        {"h", rect_get, nullptr, "height", reinterpret_cast<void*>(3)},
        {"x1", rect_get, nullptr, "right edge, x + w", reinterpret_cast<void*>(4)},
        {"y1", rect_get, nullptr, "bottom edge, y + h", reinterpret_cast<void*>(5)},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    PyType_Slot slots[] = {
        {Py_tp_dealloc, reinterpret_cast<void*>(plain_dealloc)},
        {Py_tp_repr, reinterpret_cast<void*>(rect_repr_slot)},
        {Py_tp_getset, getset},
        {Py_tp_doc, const_cast<char*>(kRectDoc)},
        {0, nullptr},
    };
    PyType_Spec type_spec = {"_corvanth_core.Rect", sizeof(RectObject), 0, kResultTypeFlags, slots};
    return reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&type_spec));
}

// Returns nullptr with an exception set if creating the type failed; because the result is held in
// a static, creation is attempted only on the first call.
PyTypeObject* rect_type() {
    // First called from the module's exec step; kept for the life of the process.
    static PyTypeObject* type = create_rect_type();
    return type;
}

// Copies value into a newly allocated instance; returns nullptr, leaving the exception set, if
// either the type or the allocation failed.
PyObject* new_rect(const Rect& value) {
    PyTypeObject* type = rect_type();
    if (type == nullptr) return nullptr;
    auto* obj = reinterpret_cast<RectObject*>(type->tp_alloc(type, 0));
    if (obj == nullptr) return nullptr;
    obj->value = value;
    return reinterpret_cast<PyObject*>(obj);
}

// --- AxesLayout ---------------------------------------------------------

constexpr char kAxesLayoutDoc[] =
    "The rectangles of one axes: cell, plot, title, xlabel, ylabel, x_tick, y_tick, cbar.";

// Indexed by the closure values of the AxesLayout getset table, so the order here must match the
// order of that table: for example, closure 3 reads AxesLayout::xlabel.
constexpr Rect AxesLayout::* kAxesRects[] = {
    &AxesLayout::cell,   &AxesLayout::plot,   &AxesLayout::title,  &AxesLayout::xlabel,
    &AxesLayout::ylabel, &AxesLayout::x_tick, &AxesLayout::y_tick, &AxesLayout::cbar,
};

// The index is not range-checked; only the closures 0 to 7 from the getset table ever reach this
// function.
PyObject* axes_layout_get(PyObject* self, void* closure) {
    const AxesLayout& axes = reinterpret_cast<AxesLayoutObject*>(self)->value;
    return new_rect(axes.*kAxesRects[reinterpret_cast<std::intptr_t>(closure)]);
}

PyTypeObject* create_axes_layout_type() {
    static PyGetSetDef getset[] = {
        {"cell", axes_layout_get, nullptr, "the grid cell", reinterpret_cast<void*>(0)},
        {"plot", axes_layout_get, nullptr, "the plot area", reinterpret_cast<void*>(1)},
        {"title", axes_layout_get, nullptr, "the title band", reinterpret_cast<void*>(2)},
        {"xlabel", axes_layout_get, nullptr, "the x-axis label band", reinterpret_cast<void*>(3)},
        {"ylabel", axes_layout_get, nullptr, "the y-axis label band", reinterpret_cast<void*>(4)},
        {"x_tick", axes_layout_get, nullptr, "the x tick-label band", reinterpret_cast<void*>(5)},
        {"y_tick", axes_layout_get, nullptr, "the y tick-label band", reinterpret_cast<void*>(6)},
        {"cbar", axes_layout_get, nullptr, "the colour bar", reinterpret_cast<void*>(7)},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    PyType_Slot slots[] = {
        {Py_tp_dealloc, reinterpret_cast<void*>(plain_dealloc)},
        {Py_tp_getset, getset},
        {Py_tp_doc, const_cast<char*>(kAxesLayoutDoc)},
        {0, nullptr},
    };
    PyType_Spec type_spec = {"_corvanth_core.AxesLayout", sizeof(AxesLayoutObject), 0,
                        kResultTypeFlags, slots};
    return reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&type_spec));
}

PyTypeObject* axes_layout_type() {
    static PyTypeObject* type = create_axes_layout_type();
    return type;
}

PyObject* new_axes_layout(const AxesLayout& value) {
    PyTypeObject* type = axes_layout_type();
    if (type == nullptr) return nullptr;
    auto* obj = reinterpret_cast<AxesLayoutObject*>(type->tp_alloc(type, 0));
    if (obj == nullptr) return nullptr;
    obj->value = value;
    return reinterpret_cast<PyObject*>(obj);
}

// --- Layout -------------------------------------------------------------

constexpr char kLayoutDoc[] =
    "A solved figure layout: suptitle and legend rectangles and the axes list.";

// The pointer is set by new_layout_object and cleared only in layout_dealloc, so it is non-null
// for as long as a getter can run.
const Layout& layout_of(PyObject* self) { return *reinterpret_cast<LayoutObject*>(self)->value; }

PyObject* layout_suptitle(PyObject* self, void*) { return new_rect(layout_of(self).suptitle); }

PyObject* layout_legend(PyObject* self, void*) { return new_rect(layout_of(self).legend); }

// Builds a new list on every read; if one AxesLayout fails to build, the partly filled list is
// dropped and nullptr is returned.
PyObject* layout_axes(PyObject* self, void*) {
    const std::vector<AxesLayout>& axes = layout_of(self).axes;
    return build_list(axes.size(), [&](std::size_t i) { return new_axes_layout(axes[i]); });
}

// The owned Layout has to be deleted before plain_dealloc frees the object, since the pointer to
// it is stored inside that object.
void layout_dealloc(PyObject* obj) {
    auto* self = reinterpret_cast<LayoutObject*>(obj);
    delete self->value;
    self->value = nullptr;
    plain_dealloc(obj);
}

PyTypeObject* create_layout_type() {
    static PyGetSetDef getset[] = {
        {"suptitle", layout_suptitle, nullptr, "the suptitle strip", nullptr},
        {"legend", layout_legend, nullptr, "the legend strip", nullptr},
        {"axes", layout_axes, nullptr, "a new list of AxesLayout, in axes order", nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    PyType_Slot slots[] = {
        {Py_tp_dealloc, reinterpret_cast<void*>(layout_dealloc)},
        {Py_tp_getset, getset},
        {Py_tp_doc, const_cast<char*>(kLayoutDoc)},
        {0, nullptr},
    };
    PyType_Spec type_spec = {"_corvanth_core.Layout", sizeof(LayoutObject), 0, kResultTypeFlags,
                        slots};
    return reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&type_spec));
}

PyTypeObject* layout_type() {
    static PyTypeObject* type = create_layout_type();
    return type;
}

// A nullptr type means creating it failed and left its exception set; PyModule_AddObjectRef adds
// its own reference, so the static one stays valid.
bool add_type(PyObject* module, const char* name, PyTypeObject* type) {
    return type != nullptr &&
           PyModule_AddObjectRef(module, name, reinterpret_cast<PyObject*>(type)) == 0;
}

}  // namespace

// The Layout is moved into a unique_ptr before tp_alloc, so that it is freed if the allocation
// fails; ownership passes to the object only once the object exists.
PyObject* new_layout_object(Layout layout) {
    PyTypeObject* type = layout_type();
    if (type == nullptr) return nullptr;
    auto value = std::make_unique<Layout>(std::move(layout));
    auto* obj = reinterpret_cast<LayoutObject*>(type->tp_alloc(type, 0));
    if (obj == nullptr) return nullptr;
    obj->value = value.release();
    return reinterpret_cast<PyObject*>(obj);
}

// The && chain stops at the first type that fails, so any types added before it stay in the
// module.
bool add_layout_types(PyObject* module) {
    return add_type(module, "Rect", rect_type()) &&
           add_type(module, "AxesLayout", axes_layout_type()) &&
           add_type(module, "Layout", layout_type());
}

}  // namespace corvanth::py
