/*
 * Builds the SVG text of a scene. Fonts are collected first so that the writer, given the list,
 * can name families while it renders nodes; then the header, the optional definitions and the body
 * are joined.
 */
#include "export_svg.hpp"

#include "collect_fonts.hpp"
#include "svg_number.hpp"
#include "svg_writer.hpp"

namespace corvanth::svg {

std::string scene_to_svg(const Scene& scene, double dpi) {
    std::string css;
    FontList fonts;
    collect_fonts(scene.nodes, fonts, css);

    SvgWriter writer;
    writer.dpi = dpi;
    writer.fonts = std::move(fonts);
    for (const Node& node : scene.nodes) writer.render_node(node);

    std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"";
    append_shortest(header, scene.width);
    header += "pt\" height=\"";
    append_shortest(header, scene.height);
    header += "pt\" viewBox=\"0 0 ";
    append_shortest(header, scene.width);
    header += ' ';
    append_shortest(header, scene.height);
    header += "\">\n";

    // A <defs> element is written only when there is font CSS or writer definitions, so a scene
    // with neither gets none.
    const bool has_defs = !css.empty() || !writer.defs.empty();
    std::string document;
    // The fixed tags added around the parts total under 64 bytes, so reserving the parts' sum plus
    // 64 lets every join run without reallocation.
    document.reserve(header.size() + css.size() + writer.defs.size() + writer.body.size() + 64);
    document += header;
    if (has_defs) {
        document += "<defs>";
        if (!css.empty()) {
            document += "<style>\n";
            document += css;
            document += "</style>";
        }
        document += writer.defs;
        document += "</defs>\n";
    }
    document += writer.body;
    document += "</svg>\n";
    return document;
}

}  // namespace corvanth::svg
