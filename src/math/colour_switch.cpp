// \color: a colour for the rest of the group.
#include <utility>

#include "constructions.hpp"
#include "extension_constructions.hpp"

namespace corvanth::math {

void apply_colour_switches(std::vector<Item>& items, const std::vector<ColourSwitch>& switches) {
    std::size_t next = 0;
    std::optional<Color> current;
    for (std::size_t i = 0; i < items.size(); ++i) {
        while (next < switches.size() && switches[next].first_item <= i)
            current = switches[next++].color;
        if (current) items[i].box = color_text(std::move(items[i].box), *current);
    }
}

}  // namespace corvanth::math
