#include "marching_squares.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "parallel.hpp"

namespace corvanth::data {

namespace {

// Rows of cells per task: a band is traced by one task and the bands are
// joined in order, so the segments keep the cell order.
constexpr std::size_t kRowsPerBand = 32;

// Where the level crosses the edge from value a to value b, as a fraction.
double crossing(double level, double a, double b) {
    return b == a ? 0.5 : (level - a) / (b - a);
}

enum Side { Top, Right, Bottom, Left };

class Cell {
public:
    Cell(std::size_t c, std::size_t r, std::size_t w, double tl, double tr, double br, double bl,
         double level)
        : c_(c), r_(r), w_(w), tl_(tl), tr_(tr), br_(br), bl_(bl), level_(level) {}

    // The segment from the crossing on side `from` to the one on side `to`.
    IsoSeg segment(Side from, Side to) const {
        double x0, y0, x1, y1;
        point(from, x0, y0);
        point(to, x1, y1);
        return IsoSeg{x0, y0, x1, y1, edge(from), edge(to)};
    }

private:
    void point(Side side, double& x, double& y) const {
        const double c = double(c_), r = double(r_);
        switch (side) {
            case Top: x = c + crossing(level_, tl_, tr_), y = r; break;
            case Right: x = c + 1.0, y = r + crossing(level_, tr_, br_); break;
            case Bottom: x = c + crossing(level_, bl_, br_), y = r + 1.0; break;
            case Left: x = c, y = r + crossing(level_, tl_, bl_); break;
        }
    }

    EdgeId edge(Side side) const {
        const EdgeId k = EdgeId(r_) * w_ + c_;
        switch (side) {
            case Top: return 2 * k;
            case Right: return 2 * (k + 1) + 1;
            case Bottom: return 2 * (k + w_);
            case Left: return 2 * k + 1;
        }
        return 0;
    }

    std::size_t c_, r_, w_;
    double tl_, tr_, br_, bl_, level_;
};

void add_cell_segments(const Cell& cell, int kase, bool centre_high, std::vector<IsoSeg>& out) {
    switch (kase) {
        case 1: case 14: out.push_back(cell.segment(Bottom, Left)); break;
        case 2: case 13: out.push_back(cell.segment(Right, Bottom)); break;
        case 3: case 12: out.push_back(cell.segment(Right, Left)); break;
        case 4: case 11: out.push_back(cell.segment(Top, Right)); break;
        case 6: case 9: out.push_back(cell.segment(Top, Bottom)); break;
        case 7: case 8: out.push_back(cell.segment(Top, Left)); break;
        case 5: case 10: {
            // Case 5 has TR and BL high, case 10 TL and BR. The high corners
            // join through the centre when it is at or above the level.
            const bool join_tr_bl = (kase == 5) == centre_high;
            if (join_tr_bl) {
                out.push_back(cell.segment(Left, Top));
                out.push_back(cell.segment(Right, Bottom));
            } else {
                out.push_back(cell.segment(Top, Right));
                out.push_back(cell.segment(Bottom, Left));
            }
            break;
        }
        default: break;  // 0 and 15: the level does not cross the cell
    }
}

// Per-vertex flags of one grid row: bit 0 when the value is at or above the
// level, bit 1 when it is not finite. Branch-free, so it vectorises.
void row_flags(const double* row, std::size_t w, double level, std::uint8_t* flags) {
    constexpr double kMax = std::numeric_limits<double>::max();
    for (std::size_t c = 0; c < w; ++c)
        flags[c] = std::uint8_t(row[c] >= level) | std::uint8_t(!(std::fabs(row[c]) <= kMax) << 1);
}

// crossed[c] = 1 when cell c of the row between the two flag rows has four
// finite corners that are not all on one side of the level. Most cells of a
// smooth field are not crossed; this pass finds the few that are without a
// branch per cell.
void crossed_cells(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t cells,
                   std::uint8_t* crossed) {
    for (std::size_t c = 0; c < cells; ++c) {
        const std::uint8_t any = top[c] | top[c + 1] | bottom[c] | bottom[c + 1];
        const std::uint8_t all = top[c] & top[c + 1] & bottom[c] & bottom[c + 1];
        crossed[c] = std::uint8_t(any == 1) & std::uint8_t(all == 0);
    }
}

void band_segments(std::span<const double> v, std::size_t w, std::size_t row_begin,
                   std::size_t row_end, double level, std::vector<IsoSeg>& out) {
    const std::size_t cells = w - 1;
    // Padded to whole 8-byte words so the scan below reads them at once.
    const std::size_t padded = (cells + 7) / 8 * 8;
    std::vector<std::uint8_t> top(w), bottom(w), crossed(padded, 0);
    row_flags(v.data() + row_begin * w, w, level, top.data());
    for (std::size_t r = row_begin; r < row_end; ++r) {
        const double* top_row = v.data() + r * w;
        const double* bottom_row = top_row + w;
        row_flags(bottom_row, w, level, bottom.data());
        crossed_cells(top.data(), bottom.data(), cells, crossed.data());
        for (std::size_t word = 0; word < padded; word += 8) {
            std::uint64_t bits;
            std::memcpy(&bits, crossed.data() + word, 8);
            if (bits == 0) continue;
            for (std::size_t c = word; c < std::min(word + 8, cells); ++c) {
                if (!crossed[c]) continue;
                const double tl = top_row[c], tr = top_row[c + 1];
                const double br = bottom_row[c + 1], bl = bottom_row[c];
                const int kase = 8 * (tl >= level) + 4 * (tr >= level) + 2 * (br >= level) +
                                 (bl >= level);
                const bool saddle = kase == 5 || kase == 10;
                const bool centre_high = saddle && (tl + tr + br + bl) / 4.0 >= level;
                add_cell_segments(Cell(c, r, w, tl, tr, br, bl, level), kase, centre_high, out);
            }
        }
        std::swap(top, bottom);
    }
}

}  // namespace

std::vector<IsoSeg> iso_segments(std::span<const double> values, std::uint32_t w,
                                 std::uint32_t h, double level) {
    const std::size_t cell_rows = h - 1;
    const std::size_t bands = (cell_rows + kRowsPerBand - 1) / kRowsPerBand;
    std::vector<std::vector<IsoSeg>> parts(bands);
    parallel::for_each_index(bands, [&](std::size_t b) {
        const std::size_t begin = b * kRowsPerBand;
        band_segments(values, w, begin, std::min(cell_rows, begin + kRowsPerBand), level,
                      parts[b]);
    });
    std::size_t total = 0;
    for (const auto& part : parts) total += part.size();
    std::vector<IsoSeg> segments;
    segments.reserve(total);
    for (const auto& part : parts) segments.insert(segments.end(), part.begin(), part.end());
    return segments;
}

}  // namespace corvanth::data
