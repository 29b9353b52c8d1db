// Gives the palette entries that NeuQuant left unused to the colours it
// serves worst. A plot frame is mostly page colour: the network spends most
// neurons near white and can miss a small saturated marker entirely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "neuquant.hpp"

namespace corvanth::codec {

// `rgba` holds `count` opaque pixels. Pixels are grouped into cells of 8
// levels a channel; an entry is unused when no cell's mean colour has it as
// its nearest. Each unused entry in turn takes the mean colour of the cell
// with the largest pixel count times squared error, until none is left or
// every cell is met exactly.
void fill_unused_entries(const std::uint8_t* rgba, std::size_t count, std::vector<Rgb>& palette);

}  // namespace corvanth::codec
