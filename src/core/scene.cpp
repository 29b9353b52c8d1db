/*
 * Builds and takes down the scene tree. push_node appends to the innermost open group on the
 * stack, and end_group pops that group and pushes it as one node into its parent or the top level,
 * so a group joins the tree only once it is closed. dismantle and scene_items walk nested groups
 * with an explicit worklist instead of recursion, and the destructor dismantles the top level and
 * every group still open.
 */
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
    // Each popped group's children are moved onto the worklist before the group dies empty, so
    // destroying any node never recurses.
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

std::uint64_t scene_items(const std::vector<Node>& nodes) {
    std::uint64_t total = 0;
    // Saturating add: total = UINT64_MAX - 3 plus n = 5 gives 5 > 3, so total sticks at UINT64_MAX
    // instead of wrapping.
    auto add = [&](std::uint64_t n) { total = n > UINT64_MAX - total ? UINT64_MAX : total + n; };
    std::vector<const std::vector<Node>*> pending{&nodes};
    while (!pending.empty()) {
        const std::vector<Node>& level = *pending.back();
        pending.pop_back();
        // Every node counts as one item; a group's children are counted when their level is
        // popped.
        add(level.size());
        for (const Node& node : level) {
            if (const auto* path = std::get_if<PathNode>(&node)) {
                add(path->path.size());
            } else if (const auto* text = std::get_if<TextNode>(&node)) {
                for (const GlyphRun& run : text->runs) add(run.glyphs.size());
            } else if (const auto* image = std::get_if<ImageNode>(&node)) {
                add(std::uint64_t(image->image.width) * image->image.height);
            } else if (const auto* markers = std::get_if<MarkersNode>(&node)) {
                add(markers->points.size());
            } else if (const auto* group = std::get_if<Group>(&node)) {
                pending.push_back(&group->children);
            }
        }
    }
    return total;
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
