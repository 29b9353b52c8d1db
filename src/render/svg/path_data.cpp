#include "path_data.hpp"

#include <variant>

#include "svg_number.hpp"

namespace corvanth::svg {

namespace {

void append_point(std::string& out, Point p) {
    append_f3(out, p.x);
    out += ' ';
    append_f3(out, p.y);
    out += ' ';
}

struct ElementWriter {
    std::string& out;
    void operator()(const MoveTo& e) const { out += 'M'; append_point(out, e.p); }
    void operator()(const LineTo& e) const { out += 'L'; append_point(out, e.p); }
    void operator()(const QuadTo& e) const {
        out += 'Q';
        append_point(out, e.c);
        append_point(out, e.p);
    }
    void operator()(const CubicTo& e) const {
        out += 'C';
        append_point(out, e.c1);
        append_point(out, e.c2);
        append_point(out, e.p);
    }
    void operator()(const Close&) const { out += "Z "; }
};

}  // namespace

void append_path_data(std::string& out, const PathData& path) {
    const ElementWriter writer{out};
    for (const PathElement& element : path) std::visit(writer, element);
    if (!path.empty()) out.pop_back();  // every element ends with a space
}

std::string path_data(const PathData& path) {
    std::string out;
    out.reserve(path.size() * 20);
    append_path_data(out, path);
    return out;
}

}  // namespace corvanth::svg
