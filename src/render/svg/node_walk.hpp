// A depth-first walk over a node list with an explicit stack, so that groups
// nested to any depth cannot exhaust the thread's stack.
#pragma once

#include <variant>
#include <vector>

#include "scene.hpp"

namespace corvanth::svg {

// Calls visitor.leaf(node) for every node that is not a group, and
// visitor.enter(group) / visitor.leave(group) around a group's children, in
// document order; a group whose enter() returns false is passed over whole.
template <typename Visitor>
void walk_nodes(const std::vector<Node>& nodes, Visitor& visitor) {
    struct Frame {
        const Node* next;
        const Node* end;
        const Group* group;  // null for the top level
    };
    std::vector<Frame> stack;
    stack.push_back({nodes.data(), nodes.data() + nodes.size(), nullptr});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.end) {
            const Group* finished = frame.group;
            stack.pop_back();
            if (finished) visitor.leave(*finished);
            continue;
        }
        const Node& node = *frame.next++;
        if (const auto* group = std::get_if<Group>(&node)) {
            if (!visitor.enter(*group)) continue;
            stack.push_back({group->children.data(),
                             group->children.data() + group->children.size(), group});
        } else {
            visitor.leaf(node);
        }
    }
}

}  // namespace corvanth::svg
