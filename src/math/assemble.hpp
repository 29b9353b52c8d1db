// A math list into one horizontal box with the spacing between atom
// classes, and scripts and limits attached to a nucleus.
#pragma once

#include <optional>
#include <vector>

#include "box.hpp"
#include "faces.hpp"

namespace corvanth::math {

// level: 0 at the top, 1 in scripts, 2 below; negative table entries
// (spaces around binary operators and relations) apply only at level 0.
Layout assemble(std::vector<Item>&& items, float size, int level);

// The nucleus with its superscript and subscript (either may be absent),
// to the right or, for limits, above and below. size is the size of the
// nucleus's list; the constants come from the math face.
Item attach_scripts(const EngineFaces& faces, Item&& nucleus, std::optional<Layout> superscript,
                    std::optional<Layout> subscript, float size, bool display);

}  // namespace corvanth::math
