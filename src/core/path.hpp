// Vector paths: an ordered list of elements. Nothing is validated on entry;
// each backend decides what to do with non-finite coordinates.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace corvanth {

struct Point {
    double x = 0, y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct MoveTo { Point p; };
struct LineTo { Point p; };
struct QuadTo { Point c, p; };
struct CubicTo { Point c1, c2, p; };
struct Close {};

// Variant order is the element numbering: 0 MoveTo .. 4 Close.
using PathElement = std::variant<MoveTo, LineTo, QuadTo, CubicTo, Close>;
using PathData = std::vector<PathElement>;

enum class LineCap : std::uint8_t { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : std::uint8_t { Miter = 0, Round = 1, Bevel = 2 };
enum class FillRule : std::uint8_t { NonZero = 0, EvenOdd = 1 };

}  // namespace corvanth
