/*
 * Writes path elements as SVG path data: each verb's letter, then its points as F3 pairs, every
 * item followed by a space that the end trims.
 */
#include "path_data.hpp"

#include "svg_number.hpp"

namespace corvanth::svg {

namespace {

void append_point(std::string& out, Point p) {
    append_f3(out, p.x);
    out += ' ';
    append_f3(out, p.y);
    out += ' ';
}

constexpr char verb_letter(PathVerb verb) {
    switch (verb) {
        case PathVerb::MoveTo: return 'M';
        case PathVerb::LineTo: return 'L';
        case PathVerb::QuadTo: return 'Q';
        case PathVerb::CubicTo: return 'C';
        case PathVerb::Close: break;
    }
    return 'Z';
}

}  // namespace

void append_path_data(std::string& out, const PathData& path) {
    const Point* p = path.points().data();
    for (const PathVerb verb : path.verbs()) {
        out += verb_letter(verb);
        // Close takes no points, so its letter gets the trailing space itself and keeps the
        // one-space separator.
        if (verb == PathVerb::Close) out += ' ';
        for (std::size_t k = 0; k < verb_points(verb); ++k) append_point(out, *p++);
    }
    // Trims the final space; an empty path appended nothing, so nothing is removed.
    if (!path.empty()) out.pop_back();  // every element ends with a space
}

std::string path_data(const PathData& path) {
    std::string out;
    out.reserve(path.size() * 20);
    append_path_data(out, path);
    return out;
}

}  // namespace corvanth::svg
