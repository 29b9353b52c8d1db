// Module functions of the animated export: a list of scenes to an animated
// GIF or PNG. They hold a reference and shared access to every scene, and
// run detached from the interpreter for the whole render and encode.
#include <utility>
#include <vector>

#include "animation.hpp"
#include "binding.hpp"
#include "interpreter.hpp"
#include "registry.hpp"

namespace corvanth::py {

namespace {

// A strong reference to one Scene object of the list, so that nothing the
// list's owner does can free the scene while it is being read.
class SceneRef {
public:
    SceneRef() = default;
    explicit SceneRef(PyObject* obj) : obj_(Py_NewRef(obj)) {}
    SceneRef(SceneRef&& other) noexcept : obj_(other.obj_) { other.obj_ = nullptr; }
    SceneRef& operator=(SceneRef&& other) noexcept {
        std::swap(obj_, other.obj_);
        return *this;
    }
    ~SceneRef() { Py_XDECREF(obj_); }

    SceneState& state() const { return *reinterpret_cast<SceneObject*>(obj_)->state; }

private:
    PyObject* obj_ = nullptr;
};

bool to_scene_ref(PyObject* obj, SceneRef& out) {
    if (!is_scene(obj)) {
        PyErr_Format(PyExc_TypeError, "expected Scene, got %s", Py_TYPE(obj)->tp_name);
        return false;
    }
    out = SceneRef(obj);
    return true;
}

// Shared access to every scene in list order, and the native scenes to read.
// Fails with the access error of the first scene that is being drawn on.
bool borrow_all(const std::vector<SceneRef>& refs, std::vector<SceneBorrow>& borrows,
                std::vector<const Scene*>& scenes) {
    borrows = std::vector<SceneBorrow>(refs.size());
    for (std::size_t k = 0; k < refs.size(); ++k) {
        if (!borrows[k].acquire(refs[k].state(), Access::Shared)) return false;
        scenes.push_back(&refs[k].state().scene);
    }
    return true;
}

PyObject* bytes_object(const Bytes& bytes) {
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<Py_ssize_t>(bytes.size()));
}

// The tail both calls share: refuse an empty list, borrow, export detached.
template <typename Export>
PyObject* export_animation(const std::vector<SceneRef>& refs, double scale,
                           Export&& export_frames) {
    if (refs.empty()) return raise_value_error("animation needs at least one frame");
    std::vector<SceneBorrow> borrows;
    std::vector<const Scene*> scenes;
    if (!borrow_all(refs, borrows, scenes)) return nullptr;
    std::uint64_t items = 0;
    for (const Scene* scene : scenes) {
        const std::uint64_t frame = export_items(*scene, scale);
        items = frame > UINT64_MAX - items ? UINT64_MAX : items + frame;
    }
    Result<Bytes> file = without_interpreter([&] { return export_frames(scenes); }, items);
    if (!file) return raise_value_error(file.error());
    return bytes_object(*file);
}

constexpr char kScenesToGifDoc[] =
    "scenes_to_gif(scenes, scale, delay_cs, infinite=True)\n--\n\n"
    "Render every Scene of the list at scale device pixels per point and return an animated "
    "GIF: one frame per scene, each shown for delay_cs hundredths of a second, looping forever "
    "when infinite, else played once. Frames with at most 256 colours keep them exactly; others "
    "are quantised to 256.";

PyObject* scenes_to_gif(Arguments& in) {
    std::vector<SceneRef> refs;
    double scale = 0.0;
    std::uint16_t delay_cs = 0;
    bool infinite = true;
    if (!in.get_list(0, refs, to_scene_ref) || !in.f64(1, scale) || !in.u16(2, delay_cs) ||
        !in.boolean(3, infinite))
        return nullptr;
    return export_animation(refs, scale, [&](const std::vector<const Scene*>& scenes) {
        return raster::render_gif(scenes, scale, delay_cs, infinite);
    });
}

constexpr char kScenesToApngDoc[] =
    "scenes_to_apng(scenes, dpi, delay_num, delay_den, infinite=True)\n--\n\n"
    "Render every Scene of the list at dpi (72 when not finite or not positive) and return an "
    "animated PNG: one full-colour frame per scene, each shown for delay_num / delay_den "
    "seconds, looping forever when infinite, else played once.";

PyObject* scenes_to_apng(Arguments& in) {
    std::vector<SceneRef> refs;
    double dpi = 0.0;
    std::uint16_t delay_num = 0, delay_den = 0;
    bool infinite = true;
    if (!in.get_list(0, refs, to_scene_ref) || !in.f64(1, dpi) || !in.u16(2, delay_num) ||
        !in.u16(3, delay_den) || !in.boolean(4, infinite))
        return nullptr;
    return export_animation(refs, dpi / 72.0, [&](const std::vector<const Scene*>& scenes) {
        return raster::render_apng(scenes, dpi, delay_num, delay_den, infinite);
    });
}

}  // namespace

void add_animation_functions(std::vector<PyMethodDef>& table) {
    table.push_back(method_def("scenes_to_gif", module_function<kScenesToGifDoc, scenes_to_gif>,
                               kScenesToGifDoc));
    table.push_back(method_def("scenes_to_apng",
                               module_function<kScenesToApngDoc, scenes_to_apng>,
                               kScenesToApngDoc));
}

}  // namespace corvanth::py
