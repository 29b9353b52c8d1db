// The retained scene: a tree of vector nodes in points, origin top-left,
// y down. Plain data; drawing calls build a node completely, then push it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "affine.hpp"
#include "bytes.hpp"
#include "color.hpp"
#include "image.hpp"
#include "path.hpp"

namespace corvanth {

struct Stroke {
    double width = 1.0;
    Color color;
    std::optional<std::vector<float>> dash;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Round;
};

struct PathNode {
    PathData path;
    std::optional<Color> fill;
    std::optional<Stroke> stroke;
    FillRule fill_rule = FillRule::NonZero;
};

struct ClipPath {
    PathData path;
    FillRule fill_rule = FillRule::NonZero;
};

// Font file bytes (a collection stays whole) and a face index. Two FontData
// with the same buffer are the same font for every backend cache.
struct FontData {
    SharedBytes data;
    std::uint32_t index = 0;
    const void* identity() const { return data.get(); }
};

struct PositionedGlyph {
    std::uint16_t glyph_id = 0;
    float x = 0, y = 0;
    float advance = 0;
    std::uint32_t cluster = 0;  // UTF-8 byte offset into the run's text
};

struct GlyphRun {
    std::vector<PositionedGlyph> glyphs;
    std::string text;
    FontData font;
    float size = 0;
    float origin_x = 0;          // where the run's pen starts; glyph x values include it
    bool right_to_left = false;  // shaped right to left: glyphs stand in reverse order
    // The glyphs are the parts of one stretched math glyph (a tall
    // delimiter, a long arrow) that the text's character stands for: they
    // are drawn where they are placed, but no shaper makes them from the
    // text, so a writer whose reader shapes the text places them one by one.
    bool assembled = false;
};

struct TextNode {
    double x = 0, y = 0;
    Color color;
    std::vector<GlyphRun> runs;
};

struct ImageNode {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // normalised: x0 <= x1, y0 <= y1
    ImageData image;
};

struct MarkersNode {
    PathData marker;  // centred on (0, 0)
    std::vector<Point> points;
    std::optional<Color> fill;
    FillRule fill_rule = FillRule::NonZero;
    std::optional<Stroke> stroke;
    std::optional<std::vector<Color>> colors;  // one per point when present
    // The per-point colours paint the stroke instead of the fill: open shapes
    // ("+", "x") enclose no area, so a fill would show nothing.
    bool colors_stroke = false;
};

struct Group;

// Variant order is the node numbering: 0 Path .. 4 Group.
using Node = std::variant<PathNode, TextNode, ImageNode, MarkersNode, Group>;

struct Group {
    Affine transform;
    std::optional<ClipPath> clip;
    float opacity = 1.0f;
    std::vector<Node> children;
};

struct Scene {
    double width = 0, height = 0;
    std::vector<Node> nodes;
    std::vector<Group> stack;  // open groups, innermost last; not drawn

    Scene() = default;
    Scene(Scene&&) = default;
    Scene& operator=(Scene&&) = default;
    // Takes the tree apart iteratively: groups may nest deeper than the
    // call stack could unwind recursively.
    ~Scene();
};

// Destroys nodes without recursing into nested groups.
void dismantle(std::vector<Node>& nodes);

// A rough size of the drawn tree: path elements, marker points, glyphs and
// image pixels summed over every node (saturating), walked without
// recursion. Cheap next to any export of the scene.
std::uint64_t scene_items(const std::vector<Node>& nodes);

// Appends to the innermost open group, or to the top level.
void push_node(Scene& scene, Node node);

// Closes the innermost open group into its parent; does nothing when none is open.
void end_group(Scene& scene);

}  // namespace corvanth
