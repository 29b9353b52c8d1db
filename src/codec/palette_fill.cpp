/*
 * Buckets pixels into 32768 cells of 5 bits a channel and maps each occupied cell's mean to its
 * nearest entry to learn which entries are used. It then hands each unused slot to the cell with
 * the largest count times error, lowering every cell's error after each pick.
 */
#include "palette_fill.hpp"

#include <algorithm>

#include "nearest_colour.hpp"

namespace corvanth::codec {

namespace {

constexpr int kCellBits = 5;  // per channel
constexpr std::size_t kCells = std::size_t(1) << (3 * kCellBits);

struct CellSum {
    std::uint64_t count = 0, r = 0, g = 0, b = 0;
};

struct Cell {
    Rgb mean;
    std::uint64_t count;
    int error;  // squared distance of the mean to its nearest entry
};

std::size_t cell_of(const std::uint8_t* p) {
    constexpr int drop = 8 - kCellBits;
    // Packs the top 5 bits of each channel as r << 10 | g << 5 | b: pixel (255, 0, 8) gives 31 <<
    // 10 | 0 | 1 = 31745.
    return std::size_t(p[0] >> drop) << (2 * kCellBits) | std::size_t(p[1] >> drop) << kCellBits |
           std::size_t(p[2] >> drop);
}

std::uint8_t mean_of(std::uint64_t sum, std::uint64_t count) {
    // Rounds to nearest; it is called only for occupied cells, so count is never 0: sum 5, count 2
    // gives (5 + 1) / 2 = 3.
    return static_cast<std::uint8_t>((sum + count / 2) / count);
}

std::vector<Cell> occupied_cells(const std::uint8_t* rgba, std::size_t count) {
    std::vector<CellSum> sums(kCells);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = rgba + 4 * i;
        CellSum& s = sums[cell_of(p)];
        ++s.count;
        s.r += p[0];
        s.g += p[1];
        s.b += p[2];
    }
    std::vector<Cell> cells;
    for (const CellSum& s : sums)
        if (s.count != 0)
            cells.push_back({{mean_of(s.r, s.count), mean_of(s.g, s.count), mean_of(s.b, s.count)},
                             s.count, 0});
    return cells;
}

}  // namespace

void fill_unused_entries(const std::uint8_t* rgba, std::size_t count, std::vector<Rgb>& palette) {
    if (palette.empty()) return;
    std::vector<Cell> cells = occupied_cells(rgba, count);
    std::vector<bool> used(palette.size(), false);
    const NearestColour nearest(palette);
    for (Cell& cell : cells) {
        const std::uint8_t index = nearest(cell.mean);
        used[index] = true;
        cell.error = squared_distance(cell.mean, palette[index]);
    }
    for (std::size_t slot = 0; slot < palette.size(); ++slot) {
        if (used[slot]) continue;
        const auto worst = std::max_element(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.count * std::uint64_t(a.error) < b.count * std::uint64_t(b.error);
        });
        // No cells, or a worst cell that is already exact, means every cell is met exactly; the
        // remaining unused entries keep their colours.
        if (worst == cells.end() || worst->error == 0) return;
        palette[slot] = worst->mean;
        for (Cell& cell : cells)
            cell.error = std::min(cell.error, squared_distance(cell.mean, palette[slot]));
    }
}

}  // namespace corvanth::codec
