// Vector paths: an ordered list of elements. Nothing is validated on entry;
// each backend decides what to do with non-finite coordinates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <variant>
#include <vector>

#include "huge_pages.hpp"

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

// The element kinds in the same numbering, one byte each.
enum class PathVerb : std::uint8_t { MoveTo = 0, LineTo = 1, QuadTo = 2, CubicTo = 3, Close = 4 };

// The points a verb carries: its control points, then its end point.
constexpr std::size_t verb_points(PathVerb verb) {
    switch (verb) {
        case PathVerb::MoveTo:
        case PathVerb::LineTo: return 1;
        case PathVerb::QuadTo: return 2;
        case PathVerb::CubicTo: return 3;
        case PathVerb::Close: break;
    }
    return 0;
}

// A path held as two flat arrays, one verb byte per element and the points
// of all elements in order: a million-point line takes 17 bytes per
// element instead of the 56 of a list of variants. Reading it element by
// element yields `PathElement` values; hot loops walk verbs() and points().
class PathData {
public:
    PathData() = default;
    PathData(std::initializer_list<PathElement> elements) {
        for (const PathElement& e : elements) push_back(e);
    }

    void move_to(Point p) { add(PathVerb::MoveTo, p); }
    void line_to(Point p) { add(PathVerb::LineTo, p); }
    void quad_to(Point c, Point p) {
        verbs_.push_back(PathVerb::QuadTo);
        points_.push_back(c);
        points_.push_back(p);
    }
    void cubic_to(Point c1, Point c2, Point p) {
        verbs_.push_back(PathVerb::CubicTo);
        points_.push_back(c1);
        points_.push_back(c2);
        points_.push_back(p);
    }
    void close() { verbs_.push_back(PathVerb::Close); }

    // Points joined by lines: the first is a MoveTo when it starts a
    // subpath, a LineTo continuing the current one otherwise.
    void append_polyline(std::span<const Point> points, bool starts_subpath) {
        if (points.empty()) return;
        const std::size_t first_line = starts_subpath ? 1 : 0;
        if (starts_subpath) verbs_.push_back(PathVerb::MoveTo);
        verbs_.insert(verbs_.end(), points.size() - first_line, PathVerb::LineTo);
        points_.insert(points_.end(), points.begin(), points.end());
    }

    void push_back(const PathElement& element) {
        std::visit([this](const auto& e) { append(e); }, element);
    }

    // Room for `elements` elements of one point each (lines and polygons).
    void reserve(std::size_t elements) { reserve(elements, elements); }
    // A long path's arrays are asked to fault in as huge pages.
    void reserve(std::size_t elements, std::size_t points) {
        verbs_.reserve(elements);
        points_.reserve(points);
        advise_huge_pages(verbs_.data(), verbs_.capacity() * sizeof(PathVerb));
        advise_huge_pages(points_.data(), points_.capacity() * sizeof(Point));
    }
    // Returns unused room when less than half of it is used.
    void release_spare_room() {
        if (verbs_.capacity() / 2 > verbs_.size()) verbs_.shrink_to_fit();
        if (points_.capacity() / 2 > points_.size()) points_.shrink_to_fit();
    }

    // Moves every point, control points included, in place.
    void translate(double dx, double dy) {
        for (Point& p : points_) p = Point{p.x + dx, p.y + dy};
    }

    std::size_t size() const { return verbs_.size(); }
    bool empty() const { return verbs_.empty(); }
    const std::vector<PathVerb>& verbs() const { return verbs_; }
    const std::vector<Point>& points() const { return points_; }

    // Element by element, in order. Each element is built on the fly, so
    // the iterator yields values, not references.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = PathElement;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PathElement;

        const_iterator(const PathVerb* verb, const Point* point) : verb_(verb), point_(point) {}
        PathElement operator*() const { return element_at(*verb_, point_); }
        const_iterator& operator++() {
            point_ += verb_points(*verb_);
            ++verb_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.verb_ == b.verb_;
        }

    private:
        const PathVerb* verb_;
        const Point* point_;
    };
    const_iterator begin() const { return {verbs_.data(), points_.data()}; }
    const_iterator end() const { return {verbs_.data() + verbs_.size(), nullptr}; }

    // Element i; walks the verbs before it, so it is meant for tests and
    // short paths, not for loops over long ones.
    PathElement operator[](std::size_t i) const {
        std::size_t first = 0;
        for (std::size_t k = 0; k < i; ++k) first += verb_points(verbs_[k]);
        return element_at(verbs_[i], points_.data() + first);
    }
    PathElement front() const { return (*this)[0]; }
    PathElement back() const { return (*this)[size() - 1]; }

    friend bool operator==(const PathData&, const PathData&) = default;

private:
    static PathElement element_at(PathVerb verb, const Point* p) {
        switch (verb) {
            case PathVerb::MoveTo: return MoveTo{p[0]};
            case PathVerb::LineTo: return LineTo{p[0]};
            case PathVerb::QuadTo: return QuadTo{p[0], p[1]};
            case PathVerb::CubicTo: return CubicTo{p[0], p[1], p[2]};
            case PathVerb::Close: break;
        }
        return Close{};
    }

    void add(PathVerb verb, Point p) {
        verbs_.push_back(verb);
        points_.push_back(p);
    }
    void append(const MoveTo& e) { move_to(e.p); }
    void append(const LineTo& e) { line_to(e.p); }
    void append(const QuadTo& e) { quad_to(e.c, e.p); }
    void append(const CubicTo& e) { cubic_to(e.c1, e.c2, e.p); }
    void append(const Close&) { close(); }

    std::vector<PathVerb> verbs_;
    std::vector<Point> points_;
};

enum class LineCap : std::uint8_t { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : std::uint8_t { Miter = 0, Round = 1, Bevel = 2 };
enum class FillRule : std::uint8_t { NonZero = 0, EvenOdd = 1 };

}  // namespace corvanth
