// The Python Scene object: a native Scene plus its access flag (any number
// of shared users, or one exclusive user).
#pragma once

#include <Python.h>

#include <atomic>
#include <cstdint>

#include "scene.hpp"

namespace corvanth::py {

struct SceneState {
    Scene scene;
    // 0 free, n > 0 shared users, -1 one exclusive user.
    std::atomic<int> access{0};
};

struct SceneObject {
    PyObject_HEAD
    SceneState* state;
};

// The size of an export of the scene at `scale` device pixels per point,
// for without_interpreter: its elements plus the page's device pixels.
std::uint64_t export_items(const Scene& scene, double scale);

// Created once, on first import; kept for the life of the process.
PyTypeObject* scene_type();
bool is_scene(PyObject* obj);

enum class Access { Shared, Exclusive };

// Holds one access to a scene for its lifetime. A conflict raises
// RuntimeError "Already borrowed" (exclusive wanted) or "Already mutably
// borrowed" (shared wanted while someone draws).
class SceneBorrow {
public:
    SceneBorrow() = default;
    SceneBorrow(const SceneBorrow&) = delete;
    SceneBorrow& operator=(const SceneBorrow&) = delete;
    SceneBorrow(SceneBorrow&& other) noexcept : state_(other.state_), mode_(other.mode_) {
        other.state_ = nullptr;
    }
    ~SceneBorrow() { release(); }

    bool acquire(SceneState& state, Access mode);
    void release();

private:
    SceneState* state_ = nullptr;
    Access mode_ = Access::Shared;
};

}  // namespace corvanth::py
