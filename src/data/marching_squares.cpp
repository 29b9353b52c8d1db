#include "marching_squares.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "parallel.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// One grid row as bit words: bit c of `above` is set when value c is at or
// above the level, bit c of `bad` when it is not finite. Bits past the row's
// end are clear. Most cells of a field are not crossed; these words find the
// few that are 64 cells at a time.
struct RowBits {
    std::vector<std::uint64_t> above, bad;

    // One spare word, so that a cell's right corner is read without a check.
    explicit RowBits(std::size_t w) : above(w / 64 + 2, 0), bad(w / 64 + 2, 0) {}
};

void row_bits(const double* row, std::size_t w, double level, RowBits& bits) {
    constexpr double kMax = std::numeric_limits<double>::max();
    const std::size_t whole = w / 64;
    for (std::size_t word = 0; word < whole; ++word) {
        const double* v = row + 64 * word;
        std::uint64_t above = 0, finite = 0;
#if defined(__SSE2__)
        const __m128d lv = _mm_set1_pd(level), max = _mm_set1_pd(kMax);
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
        for (int j = 0; j < 64; j += 2) {
            const __m128d x = _mm_loadu_pd(v + j);
            above |= std::uint64_t(_mm_movemask_pd(_mm_cmpge_pd(x, lv))) << j;
            finite |= std::uint64_t(_mm_movemask_pd(_mm_cmple_pd(_mm_and_pd(x, magnitude), max)))
                      << j;
        }
#else
        for (int j = 0; j < 64; ++j) {
            above |= std::uint64_t(v[j] >= level) << j;
            finite |= std::uint64_t(std::fabs(v[j]) <= kMax) << j;
        }
#endif
        bits.above[word] = above;
        bits.bad[word] = ~finite;
    }
    std::uint64_t above = 0, bad = 0;
    for (std::size_t c = 64 * whole; c < w; ++c) {
        above |= std::uint64_t(row[c] >= level) << (c % 64);
        bad |= std::uint64_t(!(std::fabs(row[c]) <= kMax)) << (c % 64);
    }
    bits.above[whole] = above;
    bits.bad[whole] = bad;
}

// Bits c of a row's word and of the one after it: the vertices left and
// right of cell c.
std::uint64_t right_neighbours(const std::vector<std::uint64_t>& words, std::size_t word) {
    return (words[word] >> 1) | (words[word + 1] << 63);
}

void band_segments(std::span<const double> v, std::size_t w, std::size_t row_begin,
                   std::size_t row_end, double level, std::vector<IsoSeg>& out) {
    const std::size_t cells = w - 1;
    const std::size_t words = (cells + 63) / 64;
    RowBits top(w), bottom(w);
    row_bits(v.data() + row_begin * w, w, level, top);
    for (std::size_t r = row_begin; r < row_end; ++r) {
        const double* top_row = v.data() + r * w;
        const double* bottom_row = top_row + w;
        row_bits(bottom_row, w, level, bottom);
        for (std::size_t word = 0; word < words; ++word) {
            const std::uint64_t tl = top.above[word], tr = right_neighbours(top.above, word);
            const std::uint64_t bl = bottom.above[word], br = right_neighbours(bottom.above, word);
            const std::uint64_t bad = top.bad[word] | right_neighbours(top.bad, word) |
                                      bottom.bad[word] | right_neighbours(bottom.bad, word);
            // Cells with four finite corners that are not all on one side.
            std::uint64_t crossed = (tl | tr | bl | br) & ~(tl & tr & bl & br) & ~bad;
            if (word + 1 == words && cells % 64 != 0)
                crossed &= (std::uint64_t(1) << (cells % 64)) - 1;
            while (crossed != 0) {
                const int j = std::countr_zero(crossed);
                crossed &= crossed - 1;
                const std::size_t c = 64 * word + std::size_t(j);
                const int kase = int(8 * ((tl >> j) & 1) + 4 * ((tr >> j) & 1) +
                                     2 * ((br >> j) & 1) + ((bl >> j) & 1));
                const double tlv = top_row[c], trv = top_row[c + 1];
                const double brv = bottom_row[c + 1], blv = bottom_row[c];
                const bool saddle = kase == 5 || kase == 10;
                const bool centre_high = saddle && (tlv + trv + brv + blv) / 4.0 >= level;
                add_cell_segments(Cell(c, r, w, tlv, trv, brv, blv, level), kase, centre_high,
                                  out);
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
