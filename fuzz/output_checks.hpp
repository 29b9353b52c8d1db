// Cheap validity checks of the three export formats, run on every output a
// fuzz target makes: a check that fails aborts with what it found, which
// libFuzzer reports as a crash with the input that made it.
#pragma once

#include <string_view>

#include "bytes.hpp"

namespace corvanth::fuzz {

// Aborts with `what` when `ok` is false.
void require(bool ok, std::string_view what);

// The signature, every chunk's CRC, IHDR first and IEND last, and the image
// data inflating to exactly one filter byte plus one row of pixels per row.
void check_png(const Bytes& png);

// Well-formed XML: one root element, tags nested and closed, attributes
// quoted and not repeated, only defined entities, and no character XML 1.0
// cannot carry.
void check_svg(std::string_view svg);

// The cross-reference table: startxref points at it, and every in-use
// entry at the "N 0 obj" it names; every stream's /Length is its length.
void check_pdf(const Bytes& pdf);

}  // namespace corvanth::fuzz
