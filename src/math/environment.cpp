// Matrix-like environments: a grid of cells centred on the math axis, with
// the delimiters its name asks for.
#include <algorithm>
#include <utility>

#include "constructions.hpp"

namespace corvanth::math {

namespace {

// How an environment name is drawn. It holds the optional left and right delimiter characters,
// whether cells sit at the left of their column instead of being centred, and whether make_delim
// is called at all.
struct EnvironmentStyle {
    std::optional<char32_t> left, right;
    bool left_aligned = false;
    bool delimited = true;
};

// Only the five matrix names and cases are recognised. cases gets a left brace alone and
// left-aligned cells. Any other name, for example "matrix", gives a bare grid with no delimiter
// call.
EnvironmentStyle style_of(std::string_view name) {
    if (name == "pmatrix") return {U'(', U')'};
    if (name == "bmatrix") return {U'[', U']'};
    if (name == "Bmatrix") return {U'{', U'}'};
    if (name == "vmatrix") return {U'|', U'|'};
    if (name == "Vmatrix") return {U'\u2016', U'\u2016'};
    if (name == "cases") return {U'{', std::nullopt, true};
    return {std::nullopt, std::nullopt, false, false};
}

}  // namespace

Layout make_environment(const EngineFaces& faces, std::vector<std::vector<Layout>>&& rows,
                        std::string_view name, float size) {
    const EnvironmentStyle style = style_of(name);
    Layout grid;
    // With no rows the grid stays an empty box, still wrapped in the style's delimiters.
    if (!rows.empty()) {
        std::size_t cols = 0;
        // The column count is that of the longest row. Shorter rows leave their trailing columns
        // empty, while those columns keep their width.
        for (const auto& row : rows) cols = std::max(cols, row.size());
        std::vector<float> col_width(cols, 0.0f), row_height(rows.size(), 0.0f),
            row_depth(rows.size(), 0.0f);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::size_t j = 0; j < rows[i].size(); ++j) {
                const Layout& cell = rows[i][j];
                col_width[j] = max_metric(col_width[j], cell.width);
                row_height[i] = max_metric(row_height[i], cell.height);
                row_depth[i] = max_metric(row_depth[i], cell.depth);
            }
        }
        // Spacing scales with the size: at size 10 the outer pad is 1.6, columns are 6 apart and
        // rows 3.5.
        const float pad = 0.16f * size, col_gap = 0.6f * size, row_gap = 0.35f * size;
        float total = row_gap * float(rows.size() - 1);
        for (std::size_t i = 0; i < rows.size(); ++i) total += row_height[i] + row_depth[i];
        const float axis = faces.math->constants(size).axis_height;

        // Rows are laid out from the top, with negative y upward, so the stack's vertical centre
        // lands on the math axis. Two rows of height 8 and depth 2 at size 10 with axis 2.5 give
        // total 23.5. That puts the top at -14.25 and the baselines at -6.25 and 7.25, for a
        // height of 14.25 and a depth of 9.25.
        float y = -axis - total / 2;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const float baseline = y + row_height[i];
            float x = pad;
            for (std::size_t j = 0; j < rows[i].size(); ++j) {
                Layout& cell = rows[i][j];
                // Cells are centred in their column unless the style is left-aligned.
                const float cell_x = style.left_aligned ? x : x + (col_width[j] - cell.width) / 2;
                place(grid.draws, std::move(cell), cell_x, baseline);
                x += col_width[j] + col_gap;
            }
            y += row_height[i] + row_depth[i] + row_gap;
        }
        float width = 2 * pad + col_gap * float(cols - 1);  // every row has a cell: cols >= 1
        for (const float w : col_width) width += w;
        grid.width = width;
        grid.height = axis + total / 2;
        // Depth is clamped at zero when the axis lies above half the stack's total height.
        grid.depth = max_metric(0.0f, total / 2 - axis);
    }
    if (!style.delimited) return grid;
    return make_delim(faces, std::move(grid), style.left, style.right, size);
}

}  // namespace corvanth::math
