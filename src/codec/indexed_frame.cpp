/*
 * Converts an RGBA8 image to an IndexedFrame. When it has at most kMaxPaletteColors distinct
 * colours, those become the palette exactly, sorted by key; otherwise a palette learnt by
 * neuquant_palette, completed by fill_unused_entries, is used with nearest-colour mapping. Both
 * paths map pixels in blocks of kPixelsPerTask through parallel::for_each_index, each block
 * writing only its own range of indices. Alpha counts toward distinctness but is dropped from
 * palette entries.
 */
#include "indexed_frame.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "nearest_colour.hpp"
#include "palette_fill.hpp"
#include "parallel.hpp"

namespace corvanth::codec {

namespace {

// Pixels per mapping task: frames are converted concurrently already, this
// only splits a single large frame.
constexpr std::size_t kPixelsPerTask = std::size_t(1) << 16;

// A pixel as one number whose order is the (r, g, b, a) order.
std::uint32_t pixel_key(const std::uint8_t* p) {
    // Sorting these keys therefore orders colours by red, then green, blue and alpha.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// An open-addressing set of at most 257 colour keys, each with a value.
class ColourTable {
public:
    // A power of two, so probing wraps with a mask.
    static constexpr std::size_t kSlots = 1024;  // at most a quarter full

    // The slot holding `key`, or the empty slot where it belongs.
    std::size_t find(std::uint32_t key) const {
        // Multiply-shift hash: the top 10 bits of the 32-bit product, 0 to 1023, pick the starting
        // slot.
        std::size_t slot = (key * 2654435761u) >> 22;
        while (used_[slot] && keys_[slot] != key) slot = (slot + 1) & (kSlots - 1);
        return slot;
    }
    bool used(std::size_t slot) const { return used_[slot]; }
    void put(std::size_t slot, std::uint32_t key, std::uint8_t value) {
        used_[slot] = true;
        keys_[slot] = key;
        values_[slot] = value;
    }
    std::uint8_t value(std::size_t slot) const { return values_[slot]; }

private:
    std::array<std::uint32_t, kSlots> keys_{};
    std::array<std::uint8_t, kSlots> values_{};
    std::array<bool, kSlots> used_{};
};

// The distinct colour keys, or nothing once there are more than 256.
std::optional<std::vector<std::uint32_t>> distinct_colours(const std::uint8_t* rgba,
                                                           std::size_t count) {
    ColourTable table;
    std::vector<std::uint32_t> found;
    std::uint32_t last = 0;
    bool have_last = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t key = pixel_key(rgba + 4 * i);
        // Skipping a pixel equal to its predecessor saves a probe on each repeat.
        if (have_last && key == last) continue;  // runs are the common case
        last = key;
        have_last = true;
        const std::size_t slot = table.find(key);
        if (table.used(slot)) continue;
        // A new colour once the palette is full means the image needs quantising.
        if (found.size() == kMaxPaletteColors) return std::nullopt;
        table.put(slot, key, 0);
        found.push_back(key);
    }
    return found;
}

template <typename MapBlock>
void map_in_blocks(std::size_t count, MapBlock&& map_block) {
    // Ceiling division: 150000 pixels give 3 tasks covering [0, 65536), [65536, 131072) and
    // [131072, 150000).
    const std::size_t tasks = (count + kPixelsPerTask - 1) / kPixelsPerTask;
    parallel::for_each_index(tasks, [&](std::size_t task) {
        map_block(task * kPixelsPerTask, std::min(count, (task + 1) * kPixelsPerTask));
    });
}

void index_exactly(const std::uint8_t* rgba, std::vector<std::uint32_t> keys,
                   IndexedFrame& out) {
    // Sorting gives the palette an order that does not depend on where colours first appear.
    std::sort(keys.begin(), keys.end());
    ColourTable table;
    out.palette.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        table.put(table.find(keys[i]), keys[i], static_cast<std::uint8_t>(i));
        out.palette.push_back({static_cast<std::uint8_t>(keys[i] >> 24),
                               static_cast<std::uint8_t>(keys[i] >> 16),
                               static_cast<std::uint8_t>(keys[i] >> 8)});
    }
    map_in_blocks(out.indices.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            out.indices[i] = table.value(table.find(pixel_key(rgba + 4 * i)));
    });
}

// Remembers recent answers: anti-aliased plots repeat a few colours a lot.
class NearestCache {
public:
    explicit NearestCache(const NearestColour& search) : search_(search) {}

    std::uint8_t operator()(const std::uint8_t* p) {
        const std::uint32_t rgb = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        // The top 12 bits of the product pick one of 4096 slots; a colliding colour simply
        // overwrites the slot.
        const std::size_t slot = (rgb * 2654435761u) >> (32 - kBits);
        // Bit 24 marks a filled slot.
        if (keys_[slot] == (rgb | kFilled)) return values_[slot];
        const std::uint8_t index = search_({p[0], p[1], p[2]});
        keys_[slot] = rgb | kFilled;
        values_[slot] = index;
        return index;
    }

private:
    static constexpr int kBits = 12;
    static constexpr std::uint32_t kFilled = 1u << 24;
    // Held by reference: the NearestColour must outlive the cache, as it does in index_quantised.
    const NearestColour& search_;
    std::array<std::uint32_t, 1 << kBits> keys_{};
    std::array<std::uint8_t, 1 << kBits> values_{};
};

void index_quantised(const std::uint8_t* rgba, int sample_factor, IndexedFrame& out) {
    const std::size_t count = out.indices.size();
    const auto learnt = neuquant_palette(rgba, count, sample_factor);
    out.palette.assign(learnt.begin(), learnt.end());
    fill_unused_entries(rgba, count, out.palette);
    const NearestColour search(out.palette);
    map_in_blocks(count, [&](std::size_t begin, std::size_t end) {
        // Each block has its own cache, so tasks share only the read-only search.
        NearestCache nearest(search);
        for (std::size_t i = begin; i < end; ++i) out.indices[i] = nearest(rgba + 4 * i);
    });
}

}  // namespace

IndexedFrame index_frame(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                         int sample_factor) {
    IndexedFrame out;
    out.width = width;
    out.height = height;
    const std::size_t count = std::size_t(width) * height;
    out.indices.resize(count);
    if (auto keys = distinct_colours(rgba, count))
        index_exactly(rgba, std::move(*keys), out);
    else
        index_quantised(rgba, sample_factor, out);
    // A zero-sized frame has no colours; one black entry keeps the palette non-empty, as
    // check_frames requires.
    if (out.palette.empty()) out.palette.push_back({0, 0, 0});  // an empty frame
    return out;
}

}  // namespace corvanth::codec
