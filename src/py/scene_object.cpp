/*
 * Implements the Python Scene type and the access rule its methods share. scene_new matches width
 * and height against the kSceneDoc signature, creates a SceneState and hands its ownership to the
 * new object, and scene_dealloc deletes it. SceneBorrow arbitrates access through the state's
 * atomic counter: an exclusive borrow moves it from 0 to -1, a shared borrow raises it by one
 * while it is not negative, and release undoes whichever it took. export_items sizes an export for
 * without_interpreter. The type object is built once and cached by scene_type, which is_scene
 * compares against.
 */
#include "scene_object.hpp"

#include <cmath>
#include <mutex>
#include <new>
#include <vector>

#include "arguments.hpp"
#include "errors.hpp"
#include "registry.hpp"

namespace corvanth::py {

// Adds the scene's items to its device pixel count at scale. Example: a 100 x 50 point page at
// scale 200/72 ≈ 2.778 gives 100·2.778 · 50·2.778 ≈ 38,580 pixels, plus scene_items(nodes). A
// scale that is NaN, infinite, zero or negative counts as 1.0.
std::uint64_t export_items(const Scene& scene, double scale) {
    if (!(std::isfinite(scale) && scale > 0.0)) scale = 1.0;
    const double pixels = scene.width * scale * scene.height * scale;
    const std::uint64_t items = scene_items(scene.nodes);
    // Every comparison with NaN is false, so NaN, infinity and anything from 1e18 up saturate
    // here; this also keeps the conversion below within uint64 range.
    if (!(pixels < 1e18)) return UINT64_MAX;  // also NaN
    // A negative product, from one negative dimension, counts as no pixels.
    const std::uint64_t page = pixels > 0.0 ? std::uint64_t(pixels) : 0;
    // A saturating add: a sum that would wrap yields UINT64_MAX instead.
    return page > UINT64_MAX - items ? UINT64_MAX : items + page;
}

// Any borrow already held is released first, so reusing one SceneBorrow never holds two accesses
// at once.
bool SceneBorrow::acquire(SceneState& state, Access mode) {
    release();
    if (mode == Access::Exclusive) {
        int expected = 0;
        // An exclusive borrow succeeds only from 0, the free state. Both shared users and another
        // exclusive user make it fail.
        if (!state.access.compare_exchange_strong(expected, -1, std::memory_order_acquire)) {
            PyErr_SetString(PyExc_RuntimeError, "Already borrowed");
            return false;
        }
    } else {
        // A relaxed first read is enough: each failed compare_exchange_weak reloads current, and
        // the sign is rechecked before every retry.
        int current = state.access.load(std::memory_order_relaxed);
        do {
            if (current < 0) {
                PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
                return false;
            }
        } while (!state.access.compare_exchange_weak(current, current + 1,
                                                     std::memory_order_acquire));
    }
    // These are set only after success, so a failed acquire leaves the object holding nothing and
    // release does nothing.
    state_ = &state;
    mode_ = mode;
    return true;
}

void SceneBorrow::release() {
    if (state_ == nullptr) return;
    // An exclusive holder is the only user, so storing 0 frees the scene. A shared holder removes
    // only its own count. The release ordering pairs with the acquire in acquire().
    if (mode_ == Access::Exclusive) {
        state_->access.store(0, std::memory_order_release);
    } else {
        state_->access.fetch_sub(1, std::memory_order_release);
    }
    // Clearing state_ makes a second release, including the one in the destructor, a no-op.
    state_ = nullptr;
}

namespace {

constexpr char kSceneDoc[] =
    "Scene(width, height)\n--\n\n"
    "A retained vector drawing of width x height points, origin top-left, y down.";

// The signature is parsed once, into a function-local static. Width and height are stored as
// given, with no range check here.
PyObject* scene_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const Signature sig = Signature::parse(kSceneDoc);
        Matched matched;
        if (!match_arguments(sig, args, kwargs, matched)) return nullptr;
        Arguments in(sig, std::move(matched));
        double width = 0, height = 0;
        if (!in.f64(0, width) || !in.f64(1, height)) return nullptr;

        // The state is created before the object. If tp_alloc fails, the unique_ptr still owns the
        // state and deletes it.
        auto state = std::make_unique<SceneState>();
        state->scene.width = width;
        state->scene.height = height;
        auto* self = reinterpret_cast<SceneObject*>(type->tp_alloc(type, 0));
        if (self == nullptr) return nullptr;
        // From here the object owns the state; scene_dealloc deletes it.
        self->state = state.release();
        return reinterpret_cast<PyObject*>(self);
    });
}

void scene_dealloc(PyObject* obj) {
    auto* self = reinterpret_cast<SceneObject*>(obj);
    PyTypeObject* type = Py_TYPE(obj);
    delete self->state;
    self->state = nullptr;
    type->tp_free(obj);
    // An instance of a type made by PyType_FromSpec holds a reference to its type. That reference
    // is dropped last, after tp_free no longer needs the type.
    Py_DECREF(type);
}

PyTypeObject* create_scene_type() {
    // The vector is static because the type keeps pointing at its data. create_scene_type runs
    // only once through scene_type, so the null sentinel is appended once.
    static std::vector<PyMethodDef> methods = scene_methods();
    methods.push_back({nullptr, nullptr, 0, nullptr});
    PyType_Slot slots[] = {
        {Py_tp_new, reinterpret_cast<void*>(scene_new)},
        {Py_tp_dealloc, reinterpret_cast<void*>(scene_dealloc)},
        {Py_tp_doc, const_cast<char*>(kSceneDoc)},
        {Py_tp_methods, methods.data()},
        {0, nullptr},
    };
    PyType_Spec type_spec = {"_corvanth_core.Scene", sizeof(SceneObject), 0, Py_TPFLAGS_DEFAULT, slots};
    return reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&type_spec));
}

}  // namespace

// The static is initialised on the first call only. If creation returned null, every later call
// also returns null.
PyTypeObject* scene_type() {
    // First called from the module's exec step, attached to the interpreter.
    static PyTypeObject* type = create_scene_type();
    return type;
}

bool is_scene(PyObject* obj) {
    PyTypeObject* type = scene_type();
    // Py_IS_TYPE compares the exact type, so instances of a subtype are not counted.
    return type != nullptr && Py_IS_TYPE(obj, type);
}

}  // namespace corvanth::py
