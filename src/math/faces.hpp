// The parsed faces one math call works with: the math face (whose constants
// rule every layout), the secondary math face, the four body faces, the
// symbol face, and the style flags of the call's `font` argument.
#pragma once

#include <array>
#include <memory>

#include "font_registry.hpp"
#include "math_font.hpp"

namespace corvanth::math {

struct EngineFaces {
    std::shared_ptr<const MathFont> math;
    std::shared_ptr<const MathFont> secondary;  // null when the set has none
    std::array<std::shared_ptr<const MathFont>, 4> body;  // italic + 2 * bold
    std::shared_ptr<const MathFont> symbol;
    bool bold = false;
    bool italic = false;
    bool stix = false;
};

// The parsed face of font bytes. Parsed faces are kept in a small
// process-wide cache that holds the bytes alive, so a buffer's address
// cannot be reused by another font while its entry exists.
std::shared_ptr<const MathFont> shared_math_font(const FontData& font);

EngineFaces open_faces(const MathFontSet& set);

}  // namespace corvanth::math
