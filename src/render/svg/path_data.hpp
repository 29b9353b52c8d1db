// The "d" attribute of a path: one command letter per element, every number
// in F3, elements separated by single spaces.
#pragma once

#include <string>

#include "path.hpp"

namespace corvanth::svg {

// "M{x} {y}", "L{x} {y}", "Q{cx} {cy} {x} {y}", "C{c1x} {c1y} {c2x} {c2y} {x} {y}"
// and "Z", joined by spaces; empty for an empty path.
std::string path_data(const PathData& path);
void append_path_data(std::string& out, const PathData& path);

}  // namespace corvanth::svg
