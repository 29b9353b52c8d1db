// \middle: a delimiter inside \left ... \right grown like the pair.
#include "constructions.hpp"
#include "extension_constructions.hpp"

namespace corvanth::math {

std::optional<float> grow_middle_delimiters(const EngineFaces& faces, std::vector<Item>& items,
                                            float size) {
    bool any = false;
    float height = 0, depth = 0;  // of the other items, as their assembled box has them
    for (const Item& item : items) {
        if (item.middle != 0) {
            any = true;
        } else {
            height = max_metric(height, item.box.height);
            depth = max_metric(depth, item.box.depth);
        }
    }
    if (!any) return std::nullopt;
    const float axis = faces.math->constants(size).axis_height;
    const float target = 2 * max_metric(max_metric(height - axis, depth + axis), 0.0f);
    for (Item& item : items)
        if (item.middle != 0) item.box = stretchy_delim(faces, item.middle, size, axis, target);
    return target;
}

}  // namespace corvanth::math
