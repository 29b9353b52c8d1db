/*
 * Indexes a RasterPath so that each verb knows its first point and its subpath. A single pass
 * keeps a running point count and the index of the open subpath. A close ends the open subpath, so
 * verbs that follow a close before the next move have no subpath. UINT32_MAX marks "no subpath" in
 * verb_subpath.
 */
#include "path_layout.hpp"

namespace corvanth::raster {

PathLayout layout_of(const RasterPath& path) {
    PathLayout layout;
    const std::size_t n = path.verbs.size();
    layout.verb_point.resize(n);
    layout.verb_subpath.resize(n);
    std::uint32_t point = 0;
    std::uint32_t current = UINT32_MAX;
    for (std::size_t v = 0; v < n; ++v) {
        const Verb verb = path.verbs[v];
        if (verb == Verb::Move) {
            current = static_cast<std::uint32_t>(layout.subpaths.size());
            layout.subpaths.push_back({static_cast<std::uint32_t>(v),
                                       static_cast<std::uint32_t>(v + 1), point, false});
        } else if (verb == Verb::Close) {
            if (current != UINT32_MAX) layout.subpaths[current].closed = true;
        } else if (current != UINT32_MAX) {
            // Each segment verb pushes the subpath's end one past itself.
            layout.subpaths[current].end = static_cast<std::uint32_t>(v + 1);
        }
        layout.verb_point[v] = point;
        layout.verb_subpath[v] = verb == Verb::Close ? UINT32_MAX : current;
        // A close adds no points, so its verb_point equals the next verb's first point.
        point += static_cast<std::uint32_t>(verb_point_count(verb));
        if (current != UINT32_MAX && verb != Verb::Close)
            layout.subpaths[current].last_point = point - 1;
        if (verb == Verb::Close) current = UINT32_MAX;
    }
    return layout;
}

}  // namespace corvanth::raster
