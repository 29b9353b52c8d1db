#include "collect_fonts.hpp"

#include "base64.hpp"
#include "node_walk.hpp"

namespace corvanth::svg {

namespace {

struct FontCollector {
    FontList& fonts;
    std::string& css;

    void add(const FontData& font) {
        if (find_font_family(fonts, font.identity())) return;
        std::string family = "CorvanthFont";
        family += std::to_string(fonts.size());
        const std::size_t length = font.data ? font.data->size() : 0;
        css.reserve(css.size() + codec::base64_length(length) + 128);
        css += "@font-face{font-family:'";
        css += family;
        css += "';src:url(data:font/ttf;base64,";
        if (length > 0) codec::append_base64(css, font.data->data(), length);
        css += ") format('truetype');}\n";
        fonts.push_back({font.identity(), std::move(family)});
    }

    void leaf(const Node& node) {
        if (const auto* text = std::get_if<TextNode>(&node))
            for (const GlyphRun& run : text->runs) add(run.font);
    }
    void enter(const Group&) {}
    void leave(const Group&) {}
};

}  // namespace

void collect_fonts(const std::vector<Node>& nodes, FontList& fonts, std::string& css) {
    FontCollector collector{fonts, css};
    walk_nodes(nodes, collector);
}

const std::string* find_font_family(const FontList& fonts, const void* identity) {
    for (const EmbeddedFont& font : fonts)
        if (font.identity == identity) return &font.family;
    return nullptr;
}

}  // namespace corvanth::svg
