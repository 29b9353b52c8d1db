// \substack: rows stacked and centred, for limits of several lines.
#include <utility>

#include "extension_constructions.hpp"

namespace corvanth::math {

// With no rows the result is an empty layout; returning here also keeps rows.size() - 1 below from
// wrapping around to a huge count.
Layout make_substack(const EngineFaces& faces, std::vector<Layout>&& rows, float size) {
    if (rows.empty()) return Layout{};
    const MathConstants k = faces.math->constants(size);
    const float gap = k.lower_limit_gap_min;
    // total is the stack's full extent: every row's height plus depth, plus one
    // lower_limit_gap_min between each pair of neighbouring rows.
    float wide = 0, total = gap * float(rows.size() - 1);
    for (const Layout& row : rows) {
        wide = max_metric(wide, row.width);
        total += row.height + row.depth;
    }
    Layout out;
    out.width = wide;
    // The stack is centred on the math axis. For example, two rows of height 6 and depth 2 with
    // gap 3 and axis 2.5 give total 19, height 12 and depth 7.
    out.height = k.axis_height + total / 2;
    out.depth = max_metric(0.0f, total / 2 - k.axis_height);
    // y grows downward here and starts at the stack's top edge; each row's baseline sits at y +
    // height, so the example above puts baselines at -6 and 5.
    float y = -k.axis_height - total / 2;
    for (Layout& row : rows) {
        const float height = row.height, depth = row.depth, x = (wide - row.width) / 2;
        place(out.draws, std::move(row), x, y + height);
        y += height + depth + gap;
    }
    return out;
}

}  // namespace corvanth::math
