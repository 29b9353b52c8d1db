// Readable failure messages for the plain scene types in C++ unit tests.
#pragma once

#include <ostream>

#include "color.hpp"
#include "path.hpp"

namespace corvanth {

inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

}  // namespace corvanth
