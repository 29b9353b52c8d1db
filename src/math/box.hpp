// The math engine's boxes: a finished box (`Layout`) with its metrics and the
// drawing instructions relative to its own origin (left end of the baseline,
// y down), an entry of a math list (`Item`), and the moves that set one box
// inside another. Boxes are moved, never copied: placing a box takes its
// draws over.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "color.hpp"
#include "nan_minmax.hpp"
#include "path.hpp"
#include "scene.hpp"
#include "tables.hpp"

namespace corvanth::math {

// The glyph at one end of a box; is_math says it belongs to the math face,
// so its math kerning applies.
struct MathGlyphRef {
    bool is_math = false;
    std::uint16_t glyph_id = 0;
    float size = 0;
};

// One drawing instruction in box coordinates; without a colour it takes the
// colour of the call.
struct Draw {
    struct Glyphs {
        GlyphRun run;
        float dx = 0, dy = 0;  // the run's origin in the box
    };
    struct Fill {
        PathData path;
    };
    struct Stroke {
        PathData path;
        float width = 0;
    };
    std::variant<Glyphs, Fill, Stroke> shape;
    std::optional<Color> color;
};

struct Layout {
    MathGlyphRef first_glyph, last_glyph;
    std::vector<Draw> draws;  // painting order
    float width = 0, height = 0, depth = 0;
    float italic = 0;
};

struct Item {
    Layout box;
    bool is_space = false;
    std::uint8_t limits = kLimitsUnset;
    AtomClass atom_class = AtomClass::Ord;
    // A \middle delimiter: its character, so the \left ... \right around it
    // can grow it; 0 for every other item.
    char32_t middle = 0;
};

// Maximum and minimum of metrics that ignore a NaN operand (exact: a float
// goes through double and back unchanged).
inline float max_metric(float a, float b) { return float(nan_tolerant_max(a, b)); }
inline float min_metric(float a, float b) { return float(nan_tolerant_min(a, b)); }

// Moves the box's draws into `into`, shifted by (dx, dy); the box is consumed.
void place(std::vector<Draw>& into, Layout&& box, float dx, float dy);

PathData translate_path(PathData path, double dx, double dy);
PathData rect_path(double x0, double y0, double x1, double y1);
// An open polyline through the points, stroked at `width`.
Draw stroke_poly(std::span<const Point> points, float width);

inline Draw fill_draw(PathData path) { return Draw{Draw::Fill{std::move(path)}, std::nullopt}; }

// Boxes set side by side from a pen that starts at 0.
class Hbuild {
public:
    // Sets the box at the pen and advances the pen by its width.
    void add(Layout&& box);
    void advance(float amount) { pen_ += amount; }
    float pen() const { return pen_; }
    Layout finish() &&;

private:
    Layout out_;
    float pen_ = 0;
    bool empty_ = true;
};

}  // namespace corvanth::math
