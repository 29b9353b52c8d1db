#include "scene.hpp"

namespace corvanth {

void push_node(Scene& scene, Node node) {
    if (scene.stack.empty()) {
        scene.nodes.push_back(std::move(node));
    } else {
        scene.stack.back().children.push_back(std::move(node));
    }
}

void end_group(Scene& scene) {
    if (scene.stack.empty()) return;
    Group group = std::move(scene.stack.back());
    scene.stack.pop_back();
    push_node(scene, Node(std::move(group)));
}

}  // namespace corvanth
