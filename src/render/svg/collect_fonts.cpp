/*
 * Gathers the fonts a node tree uses. walk_nodes drives FontCollector, whose leaf() passes each
 * text run's font to add(). add() skips fonts that find_font_family already lists and otherwise
 * appends a numbered family and its base64 @font-face rule. The list and the CSS grow together, so
 * the i-th listed font is named by the i-th rule.
 */
#include "collect_fonts.hpp"

#include <optional>

#include "base64.hpp"
#include "collection_face.hpp"
#include "node_walk.hpp"

namespace corvanth::svg {

namespace {

struct FontCollector {
    FontList& fonts;
    std::string& css;

    void add(const FontData& font) {
        if (find_font_family(fonts, font)) return;
        // The number is the list's size before the push, so the first font gets CorvanthFont0 and
        // the second CorvanthFont1.
        std::string family = "CorvanthFont";
        family += std::to_string(fonts.size());
        std::optional<Bytes> face;
        if (font.data && is_font_collection(*font.data))
            face = collection_face_file(*font.data, font.index);
        // A font without data still gets a listed family and a rule, with an empty data URL.
        const Bytes* file = face ? &*face : font.data.get();
        const std::size_t length = file ? file->size() : 0;
        css.reserve(css.size() + codec::base64_length(length) + 128);
        css += "@font-face{font-family:'";
        css += family;
        css += "';src:url(data:font/ttf;base64,";
        if (length > 0) codec::append_base64(css, file->data(), length);
        css += ") format('truetype');}\n";
        fonts.push_back({font.identity(), font.index, std::move(family)});
    }

    void leaf(const Node& node) {
        if (const auto* text = std::get_if<TextNode>(&node))
            for (const GlyphRun& run : text->runs) add(run.font);
    }
    bool enter(const Group&) { return true; }
    void leave(const Group&) {}
};

}  // namespace

void collect_fonts(const std::vector<Node>& nodes, FontList& fonts, std::string& css) {
    FontCollector collector{fonts, css};
    walk_nodes(nodes, collector);
}

const std::string* find_font_family(const FontList& fonts, const FontData& font) {
    for (const EmbeddedFont& listed : fonts)
        if (listed.identity == font.identity() && listed.index == font.index)
            return &listed.family;
    return nullptr;
}

}  // namespace corvanth::svg
