#include "export_pdf.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "nan_minmax.hpp"
#include "pdf_document.hpp"
#include "embedded_size.hpp"
#include "pdf_number.hpp"
#include "pdf_path.hpp"
#include "stroke_rules.hpp"

namespace corvanth::pdf {

namespace {

bool finite_positive(float v) { return std::isfinite(v) && v > 0.0f; }

std::optional<FillStyle> fill_style(const std::optional<Color>& fill, FillRule rule) {
    if (!fill) return std::nullopt;
    return FillStyle{*fill, rule};
}

// The shortest dash period written, in points on the page: 1/7200 inch, a
// pixel at 7200 dpi. A finer pattern shows as no dashes on any device, and
// MuPDF and Ghostscript already draw it solid; poppler instead walks every
// dash (a period of 1e-5 pt along 100 pt keeps pdftoppm busy for 15 s).
constexpr double kFinestDashPeriod = 0.01;

// Whether a dash pattern of this total length, under `transform`, repeats
// more finely than kFinestDashPeriod in every direction on the page.
bool finer_than_any_device(double period, const Affine& transform) {
    return period * transform.max_stretch() < kFinestDashPeriod;
}

// A stroke as the writer takes it. A width that is not finite and above 0
// strokes nothing (readers would draw width 0 as a one-pixel hairline); a
// dash list no reader can follow, or one finer than any device shows,
// strokes solid. Other dash lists are written as stored.
std::optional<StrokeStyle> stroke_style(const std::optional<Stroke>& stroke,
                                        const Affine& transform) {
    if (!stroke) return std::nullopt;
    const auto width = static_cast<float>(stroke->width);
    if (!finite_positive(width)) return std::nullopt;
    StrokeStyle style{stroke->color, width, stroke->cap, stroke->join, {}};
    if (stroke->dash && followable_dash(*stroke->dash)) {
        double total = 0.0;
        for (const float entry : *stroke->dash) total += entry;
        if (!finer_than_any_device(total, transform)) style.dash = *stroke->dash;
    }
    return style;
}

bool is_identity(const Affine& t) {
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.e == 0 && t.f == 0;
}

struct Renderer {
    Document& doc;
    double dpi;
    Affine transform;  // of the enclosing groups; sizes images
    std::map<std::pair<const void*, std::uint32_t>, std::uint32_t> fonts;
    std::vector<GlyphPlacement> placements;

    void path(const PathNode& node) {
        const PathSummary shape = summarize_path(node.path);
        if (!shape.drawable()) return;
        // A fill that encloses no area is not written: readers paint it as a hairline.
        std::optional<FillStyle> fill;
        if (shape.encloses_area) fill = fill_style(node.fill, node.fill_rule);
        doc.draw_path(node.path, fill, stroke_style(node.stroke, transform));
    }

    std::uint32_t font_handle(const FontData& font) {
        const auto key = std::make_pair(font.identity(), font.index);
        if (const auto it = fonts.find(key); it != fonts.end()) return it->second;
        const std::optional<std::uint32_t> handle = doc.add_font(font);
        if (!handle) throw std::runtime_error("invalid font data");
        fonts.emplace(key, *handle);
        return *handle;
    }

    void text(const TextNode& node) {
        const auto x = static_cast<float>(node.x), y = static_cast<float>(node.y);
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        // Runs in several faces (fallback) are separate words to a text
        // extractor, which drops the spaces between them; the node as a
        // whole extracts as the text of its runs.
        std::size_t drawn_runs = 0;
        std::string whole;
        for (const GlyphRun& run : node.runs) {
            whole += run.text;
            if (!run.glyphs.empty()) ++drawn_runs;
        }
        const bool replaced = drawn_runs > 1;
        if (replaced) doc.begin_replacement_text(whole);
        draw_runs(node, x, y);
        if (replaced) doc.end_replacement_text();
    }

    void draw_runs(const TextNode& node, float x, float y) {
        for (const GlyphRun& run : node.runs) {
            if (run.glyphs.empty()) continue;
            const std::uint32_t font = font_handle(run.font);
            const float size = run.size;
            if (!finite_positive(size)) continue;  // no glyph position is defined
            placements.clear();
            const std::size_t length = run.text.size();
            double pen = 0.0;
            bool finite = true;
            for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
                const PositionedGlyph& g = run.glyphs[i];
                std::size_t end = i + 1 < run.glyphs.size() ? run.glyphs[i + 1].cluster : length;
                end = std::min(std::max<std::size_t>(end, g.cluster), length);
                GlyphPlacement p;
                p.glyph = g.glyph_id;
                p.text_begin = g.cluster;
                p.text_end = static_cast<std::uint32_t>(end);
                p.x_advance = double(g.advance) / size;
                p.x_offset = (double(g.x) - pen) / size;
                p.y_offset = -double(g.y) / size;
                finite = finite && std::isfinite(p.x_advance) && std::isfinite(p.x_offset) &&
                         std::isfinite(p.y_offset);
                placements.push_back(p);
                pen += g.advance;
            }
            if (!finite) continue;
            doc.draw_glyphs(x, y, font, size, run.text, placements, node.color);
        }
    }

    void image(const ImageNode& node) {
        const ImageData& source = node.image;
        const double left = nan_tolerant_min(node.x0, node.x1);
        const double right = nan_tolerant_max(node.x0, node.x1);
        const double top = nan_tolerant_min(node.y0, node.y1);
        const double bottom = nan_tolerant_max(node.y0, node.y1);
        const double rw = right - left, rh = bottom - top;
        const auto w = static_cast<float>(rw), h = static_cast<float>(rh);
        const float at[6] = {1, 0, 0, 1, static_cast<float>(left), static_cast<float>(top)};
        if (!finite_positive(w) || !finite_positive(h) || !std::isfinite(at[4]) ||
            !std::isfinite(at[5]))
            return;
        // Pixels that cannot form an image (a zero side, a buffer of another
        // length) are skipped, as the raster backend skips them.
        if (source.width == 0 || source.height == 0 || !source.rgba ||
            source.rgba->size() != std::size_t(source.width) * source.height * 4)
            return;
        std::optional<ImageData> resampled;
        if (const std::optional<PixelSize> size =
                embedded_size(source.width, source.height, rw, rh, transform, dpi);
            size && *size != PixelSize{source.width, source.height})
            resampled = source.resampled_to(size->width, size->height);
        const ImageData& pixels = resampled ? *resampled : source;
        const std::uint32_t handle = doc.add_image(pixels.rgba->data(), pixels.width, pixels.height);
        doc.push_transform(at);
        doc.draw_image(handle, w, h);
        doc.pop();
    }

    void markers(const MarkersNode& node) {
        const PathSummary shape = summarize_path(node.marker);
        if (!shape.drawable()) return;
        const std::optional<StrokeStyle> stroke = stroke_style(node.stroke, transform);
        const auto place = [&](Point p, auto&& draw) {
            const float at[6] = {1, 0, 0, 1, static_cast<float>(p.x), static_cast<float>(p.y)};
            if (!std::isfinite(at[4]) || !std::isfinite(at[5])) return;
            doc.push_transform(at);
            draw();
            doc.pop();
        };
        if (node.colors) {
            // Each point's colour takes the place of the fill, or of the
            // stroke's colour for open shapes (which are never filled).
            const std::size_t count = std::min(node.colors->size(), node.points.size());
            for (std::size_t i = 0; i < count; ++i) {
                const Color own = (*node.colors)[i];
                std::optional<FillStyle> fill;
                std::optional<StrokeStyle> own_stroke = stroke;
                if (!node.colors_stroke && node.fill && shape.encloses_area)
                    fill = FillStyle{own, node.fill_rule};
                if (node.colors_stroke && own_stroke) own_stroke->color = own;
                if (!fill && !own_stroke) continue;
                place(node.points[i], [&] { doc.draw_path(node.marker, fill, own_stroke); });
            }
            return;
        }
        const std::optional<FillStyle> fill =
            fill_style(shape.encloses_area ? node.fill : std::nullopt, node.fill_rule);
        if (!fill && !stroke) return;
        // The form's box holds the shape and its stroke with the widest miter.
        const float margin = 1.0f + (stroke ? 5.0f * stroke->width : 0.0f);
        doc.begin_form({shape.min_x - margin, shape.min_y - margin, shape.max_x + margin,
                        shape.max_y + margin});
        doc.draw_path(node.marker, fill, stroke);
        const std::uint32_t form = doc.end_form();
        for (const Point& p : node.points) place(p, [&] { doc.draw_form(form); });
    }

    // Pushes what the group needs and returns how many items; nullopt when
    // the group draws nothing (a transform no reader can apply, or a
    // negative opacity).
    std::optional<int> enter(const Group& group) {
        if (group.opacity < 0.0f) return std::nullopt;  // hidden, as in the PNG and the SVG
        int pushes = 0;
        if (!is_identity(group.transform)) {
            const Affine& t = group.transform;
            const float m[6] = {static_cast<float>(t.a), static_cast<float>(t.b),
                                static_cast<float>(t.c), static_cast<float>(t.d),
                                static_cast<float>(t.e), static_cast<float>(t.f)};
            // Non-finite or singular: everything inside would be degenerate,
            // and a PDF cannot hold the numbers.
            const double det = double(m[0]) * m[3] - double(m[1]) * m[2];
            for (const float v : m)
                if (!std::isfinite(v)) return std::nullopt;
            if (det == 0.0) return std::nullopt;
            doc.push_transform(m);
            ++pushes;
        }
        if (group.clip && summarize_path(group.clip->path).drawable()) {
            doc.push_clip(group.clip->path, group.clip->fill_rule);
            ++pushes;
        }
        if (group.opacity < 1.0f) {
            doc.push_opacity(group.opacity);
            ++pushes;
        }
        return pushes;
    }

    void leaf(const Node& node) {
        switch (node.index()) {
            case 0: path(std::get<PathNode>(node)); break;
            case 1: text(std::get<TextNode>(node)); break;
            case 2: image(std::get<ImageNode>(node)); break;
            case 3: markers(std::get<MarkersNode>(node)); break;
            default: break;
        }
    }

    // Depth first with an explicit stack, so that groups nested to any depth
    // cannot exhaust the thread's stack.
    void render(const std::vector<Node>& nodes) {
        struct Frame {
            const Node* next;
            const Node* end;
            int pushes;
            Affine saved;
        };
        std::vector<Frame> stack;
        stack.push_back({nodes.data(), nodes.data() + nodes.size(), 0, transform});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.end) {
                for (int k = 0; k < frame.pushes; ++k) doc.pop();
                transform = frame.saved;
                stack.pop_back();
                continue;
            }
            const Node& node = *frame.next++;
            if (const auto* group = std::get_if<Group>(&node)) {
                const std::optional<int> pushes = enter(*group);
                if (!pushes) continue;
                const Affine saved = transform;
                transform = transform.then_inner(group->transform);
                stack.push_back({group->children.data(),
                                 group->children.data() + group->children.size(), *pushes, saved});
            } else {
                leaf(node);
            }
        }
    }
};

}  // namespace

Result<Bytes> scene_to_pdf(const Scene& scene, const PdfOptions& options) {
    const auto width = static_cast<float>(scene.width);
    const auto height = static_cast<float>(scene.height);
    if (!finite_positive(width) || !finite_positive(height))
        return make_error("figure size must be positive, got " + format_decimal(scene.width) +
                          " x " + format_decimal(scene.height) + " pt");

    Document doc(width, height);
    if (options.tagged) doc.set_figure(options.alt ? *options.alt : std::string("figure"));
    Renderer renderer{doc, options.dpi, Affine{}, {}, {}};
    renderer.render(scene.nodes);
    if (options.tagged) doc.set_metadata(options.title, "corvanth", "en");
    Result<Bytes> bytes = doc.finish();
    if (!bytes) return make_error("PDF serialization failed: " + bytes.error());
    return bytes;
}

}  // namespace corvanth::pdf
