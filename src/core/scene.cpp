#include "scene.hpp"

namespace corvanth {

void push_node(Scene& scene, Node node) {
    if (scene.stack.empty()) {
        scene.nodes.push_back(std::move(node));
    } else {
        scene.stack.back().children.push_back(std::move(node));
    }
}

void dismantle(std::vector<Node>& nodes) {
    std::vector<Node> pending = std::move(nodes);
    nodes.clear();
    while (!pending.empty()) {
        Node node = std::move(pending.back());
        pending.pop_back();
        if (auto* group = std::get_if<Group>(&node)) {
            for (Node& child : group->children) pending.push_back(std::move(child));
            group->children.clear();
        }
    }
}

Scene::~Scene() {
    dismantle(nodes);
    for (Group& group : stack) dismantle(group.children);
}

void end_group(Scene& scene) {
    if (scene.stack.empty()) return;
    Group group = std::move(scene.stack.back());
    scene.stack.pop_back();
    push_node(scene, Node(std::move(group)));
}

}  // namespace corvanth
