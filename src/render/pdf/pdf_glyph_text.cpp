#include "pdf_glyph_text.hpp"

#include <algorithm>

#include "pdf_to_unicode.hpp"
#include "utf8.hpp"

namespace corvanth::pdf {

namespace {

// Where each glyph's share of a cluster's text begins (byte offsets, the
// first 0), or nothing when the glyphs cannot share it out. Every glyph
// after the first must be the font's own glyph for a character, in order;
// each glyph then stands for its character and those that follow it up to
// the next glyph's (a precomposed glyph stands for a base and its marks).
template <typename GlyphAt>
std::vector<std::size_t> cluster_cuts(std::string_view cluster, std::size_t count,
                                      GlyphAt glyph_at,
                                      const std::function<std::uint32_t(char32_t)>& nominal) {
    if (cluster.empty()) return {};
    std::vector<std::size_t> cuts{0};
    std::size_t offset = decode_utf8_at(cluster, 0).length;
    for (std::size_t k = 1; k < count; ++k) {
        for (;;) {
            if (offset >= cluster.size()) return {};
            const Utf8Char c = decode_utf8_at(cluster, offset);
            offset += c.length;
            if (nominal(c.code_point) == glyph_at(k)) {
                cuts.push_back(c.offset);
                break;
            }
        }
    }
    return cuts;
}

// Extractors drop a glyph drawn again where the same glyph was just drawn
// (the usual way of faking bold): a run that draws one so needs its text
// as replacement text.
bool repeats_a_glyph_in_place(std::span<const GlyphPlacement> glyphs) {
    double pen = 0.0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const double x = pen + glyphs[i].x_offset;
        pen += glyphs[i].x_advance;
        if (i + 1 < glyphs.size() && glyphs[i + 1].glyph == glyphs[i].glyph &&
            pen + glyphs[i + 1].x_offset == x && glyphs[i + 1].y_offset == glyphs[i].y_offset)
            return true;
    }
    return false;
}

}  // namespace

GlyphTexts glyph_texts(std::string_view text, std::span<const GlyphPlacement> glyphs,
                       const std::function<std::uint32_t(char32_t)>& nominal_glyph) {
    GlyphTexts out;
    out.texts.resize(glyphs.size());
    if (glyphs.empty()) return out;
    // Shapers give a right-to-left run with its clusters descending.
    const bool right_to_left = glyphs.front().text_begin > glyphs.back().text_begin;
    out.needs_replacement = repeats_a_glyph_in_place(glyphs);

    // Glyph indices in logical order (by cluster, then within a cluster in
    // reading order), so that each cluster is one stretch.
    std::vector<std::size_t> order(glyphs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = right_to_left ? order.size() - 1 - i : i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return glyphs[a].text_begin < glyphs[b].text_begin;
    });

    for (std::size_t start = 0; start < order.size();) {
        const std::uint32_t begin = glyphs[order[start]].text_begin;
        std::size_t stop = start;
        while (stop < order.size() && glyphs[order[stop]].text_begin == begin) ++stop;
        const std::size_t end =
            stop < order.size() ? glyphs[order[stop]].text_begin : text.size();
        const std::string_view cluster =
            begin < end && end <= text.size() ? text.substr(begin, end - begin)
                                              : std::string_view();
        const std::size_t count = stop - start;
        const std::vector<std::size_t> cuts = cluster_cuts(
            cluster, count, [&](std::size_t k) { return glyphs[order[start + k]].glyph; },
            nominal_glyph);
        if (cuts.empty()) {
            // The glyphs cannot share out the text: the first carries it all.
            if (count > 1 || cluster.empty()) out.needs_replacement = true;
            if (utf16_length(cluster) <= kLongestUnicodeEntry)
                out.texts[order[start]] = cluster;
            else
                out.needs_replacement = true;
        } else {
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t to = k + 1 < count ? cuts[k + 1] : cluster.size();
                const std::string_view piece = cluster.substr(cuts[k], to - cuts[k]);
                if (utf16_length(piece) <= kLongestUnicodeEntry)
                    out.texts[order[start + k]] = piece;
                else
                    out.needs_replacement = true;
            }
        }
        for (std::size_t k = start; k < stop; ++k)
            if (glyphs[order[k]].glyph == 0) out.needs_replacement = true;
        start = stop;
    }
    return out;
}

}  // namespace corvanth::pdf
