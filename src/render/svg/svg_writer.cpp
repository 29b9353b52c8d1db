#include "svg_writer.hpp"

#include <cmath>
#include <variant>
#include <vector>

#include "node_walk.hpp"
#include "path_data.hpp"
#include "stroke_rules.hpp"
#include "svg_escape.hpp"
#include "svg_image.hpp"
#include "svg_number.hpp"
#include "svg_text.hpp"

namespace corvanth::svg {

namespace {

std::string numbered_id(const char* prefix, std::uint32_t n) {
    std::string id = prefix;
    id += std::to_string(n);
    return id;
}

void append_fill_opacity(std::string& out, Color color) {
    if (color.a == 255) return;
    out += " fill-opacity=\"";
    append_opacity(out, color.a);
    out += '"';
}

// A marker's own colour on its <use>: the fill, or the stroke of open shapes.
// The opacity is written whenever it differs from the one the <use> would
// inherit from its group (which carries the first point's), so an opaque
// point after a translucent first one stays opaque.
void append_point_color(std::string& out, Color color, bool stroke, std::uint8_t inherited) {
    out += stroke ? " stroke=\"" : " fill=\"";
    append_hex_color(out, color);
    out += '"';
    if (color.a == 255 && inherited == 255) return;
    out += stroke ? " stroke-opacity=\"" : " fill-opacity=\"";
    append_opacity(out, color.a);
    out += '"';
}

// stroke, stroke-width, stroke-opacity, linecap, linejoin and (for paths)
// the dash list as stored when a reader can follow it; ` stroke="none"`
// without a stroke. Butt caps and miter joins are SVG's defaults and are
// left out.
void append_stroke(std::string& out, const std::optional<Stroke>& stroke, bool with_dash) {
    // A width that is not a number or negative is no SVG length: readers
    // would fall back to 1, where the raster and the PDF stroke nothing.
    if (!stroke || !(std::isfinite(stroke->width) && stroke->width >= 0.0)) {
        out += " stroke=\"none\"";
        return;
    }
    out += " stroke=\"";
    append_hex_color(out, stroke->color);
    out += "\" stroke-width=\"";
    append_f3(out, stroke->width);
    out += '"';
    if (stroke->color.a != 255) {
        out += " stroke-opacity=\"";
        append_opacity(out, stroke->color.a);
        out += '"';
    }
    switch (stroke->cap) {
        case LineCap::Round: out += " stroke-linecap=\"round\""; break;
        case LineCap::Square: out += " stroke-linecap=\"square\""; break;
        case LineCap::Butt: break;
    }
    switch (stroke->join) {
        case LineJoin::Round: out += " stroke-linejoin=\"round\""; break;
        case LineJoin::Bevel: out += " stroke-linejoin=\"bevel\""; break;
        case LineJoin::Miter: break;
    }
    if (with_dash && stroke->dash && followable_dash(*stroke->dash)) {
        out += " stroke-dasharray=\"";
        for (std::size_t i = 0; i < stroke->dash->size(); ++i) {
            if (i > 0) out += ',';
            append_f3(out, (*stroke->dash)[i]);
        }
        out += '"';
    }
}

// Not-a-number and infinities are not SVG numbers: readers draw a path up
// to the bad vertex or text at x = 0, so such nodes are left out, as the
// raster and PDF backends leave them out.
bool finite_points(const PathData& path) {
    for (const Point& p : path.points())
        if (!(std::isfinite(p.x) && std::isfinite(p.y))) return false;
    return true;
}

bool finite_transform(const Affine& t) {
    for (const double v : {t.a, t.b, t.c, t.d, t.e, t.f})
        if (!std::isfinite(v)) return false;
    return true;
}

bool finite_rectangle(const ImageNode& node) {
    return std::isfinite(node.x0) && std::isfinite(node.y0) && std::isfinite(node.x1) &&
           std::isfinite(node.y1);
}

void write_path(std::string& body, const PathNode& node) {
    if (!finite_points(node.path)) return;
    body += "<path d=\"";
    append_path_data(body, node.path);
    body += "\" fill=\"";
    if (node.fill) {
        append_hex_color(body, *node.fill);
        body += '"';
        append_fill_opacity(body, *node.fill);
    } else {
        body += "none\"";
    }
    if (node.fill_rule == FillRule::EvenOdd) body += " fill-rule=\"evenodd\"";
    append_stroke(body, node.stroke, true);
    body += "/>\n";
}

void write_markers(SvgWriter& writer, const MarkersNode& node) {
    if (node.points.empty() || !finite_points(node.marker)) return;
    const std::string id = numbered_id("m", writer.marker_count++);
    writer.defs += "<path id=\"";
    writer.defs += id;
    writer.defs += "\" d=\"";
    append_path_data(writer.defs, node.marker);
    writer.defs += "\"/>\n";

    std::string& body = writer.body;
    body += "<g";
    if (node.fill) {
        body += " fill=\"";
        append_hex_color(body, *node.fill);
        body += '"';
        append_fill_opacity(body, *node.fill);
    } else {
        body += " fill=\"none\"";
    }
    if (node.fill_rule == FillRule::EvenOdd) body += " fill-rule=\"evenodd\"";
    append_stroke(body, node.stroke, false);
    body += ">\n";

    std::string use = "<use xlink:href=\"#";
    use += id;
    use += "\" x=\"";
    const std::size_t count =
        node.colors ? std::min(node.points.size(), node.colors->size()) : node.points.size();
    // Open shapes with an edge colour have neither a fill nor a stroke that
    // the point colours would paint.
    const bool paints_point_colors = node.colors && (node.colors_stroke || node.fill);
    std::uint8_t inherited = 255;  // the group's opacity of the paint the points colour
    if (node.colors_stroke && node.stroke) inherited = node.stroke->color.a;
    if (!node.colors_stroke && node.fill) inherited = node.fill->a;
    body.reserve(body.size() + count * (use.size() + 40));
    for (std::size_t i = 0; i < count; ++i) {
        body += use;
        append_f3(body, node.points[i].x);
        body += "\" y=\"";
        append_f3(body, node.points[i].y);
        body += '"';
        if (paints_point_colors)
            append_point_color(body, (*node.colors)[i], node.colors_stroke, inherited);
        body += "/>\n";
    }
    body += "</g>\n";
}

bool is_identity(const Affine& t) {
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.e == 0 && t.f == 0;
}

void open_group(SvgWriter& writer, const Group& group) {
    std::string& body = writer.body;
    body += "<g";
    const Affine& t = group.transform;
    if (!is_identity(t)) {
        body += " transform=\"matrix(";
        const double entries[] = {t.a, t.b, t.c, t.d, t.e, t.f};
        for (std::size_t i = 0; i < 6; ++i) {
            if (i > 0) body += ',';
            append_f3(body, entries[i]);
        }
        body += ")\"";
    }
    if (group.opacity < 1.0f) {  // NaN and values of 1 or more are opaque
        body += " opacity=\"";
        append_f3(body, group.opacity);
        body += '"';
    }
    if (group.clip) {
        const std::string id = numbered_id("clip", writer.clip_count++);
        writer.defs += "<clipPath id=\"";
        writer.defs += id;
        writer.defs += "\" clipPathUnits=\"userSpaceOnUse\"><path d=\"";
        append_path_data(writer.defs, group.clip->path);
        writer.defs += '"';
        if (group.clip->fill_rule == FillRule::EvenOdd) writer.defs += " clip-rule=\"evenodd\"";
        writer.defs += "/></clipPath>\n";
        body += " clip-path=\"url(#";
        body += id;
        body += ")\"";
    }
    body += ">\n";
}

// The walk's callbacks: leaves by variant, groups opened and closed around
// their children with the writer's transform composed and restored.
struct NodeWriter {
    SvgWriter& writer;
    std::vector<Affine> saved;

    void leaf(const Node& node) {
        switch (node.index()) {
            case 0: write_path(writer.body, std::get<PathNode>(node)); break;
            case 1: write_text(writer.body, std::get<TextNode>(node), writer.fonts); break;
            case 2:
                if (!finite_rectangle(std::get<ImageNode>(node))) break;
                append_image_element(writer.body, std::get<ImageNode>(node), writer.transform,
                                     writer.dpi);
                break;
            case 3: write_markers(writer, std::get<MarkersNode>(node)); break;
            default: break;
        }
    }
    bool enter(const Group& group) {
        if (!finite_transform(group.transform)) return false;
        open_group(writer, group);
        saved.push_back(writer.transform);
        writer.transform = writer.transform.then_inner(group.transform);
        return true;
    }
    void leave(const Group&) {
        writer.transform = saved.back();
        saved.pop_back();
        writer.body += "</g>\n";
    }
};

}  // namespace

void SvgWriter::render_node(const Node& node) {
    NodeWriter node_writer{*this, {}};
    if (const auto* group = std::get_if<Group>(&node)) {
        if (!node_writer.enter(*group)) return;
        walk_nodes(group->children, node_writer);
        node_writer.leave(*group);
    } else {
        node_writer.leaf(node);
    }
}

}  // namespace corvanth::svg
