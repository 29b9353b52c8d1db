// Text nodes as SVG text elements: real, selectable text in the embedded
// fonts, placed so that a viewer that shapes the text itself draws the
// glyphs where the other backends draw them.
#pragma once

#include <string>

#include "collect_fonts.hpp"
#include "scene.hpp"

namespace corvanth::svg {

// One text element per run that has glyphs. A run whose glyphs stand one to
// one, in order, for its characters gets a position per character, as the
// viewer gives the i-th position to the i-th character. Any other run (right
// to left, ligatures, clusters of several characters or glyphs) is written
// whole, centred on the middle of its advance, in its own direction with the
// viewer's bidi overridden (by attributes, and by an override character
// around the content for viewers that read no bidi attributes): the viewer
// shapes it with the same font, and the centre is the one anchor that no
// direction moves. Direction controls of the run are left out of the
// content. The parts of a stretched math glyph (an assembled run) are
// written one by one: each part some character of the font draws as that
// character at the part's place, the others as their outlines. A node with
// a position that is not finite writes nothing.
void write_text(std::string& body, const TextNode& node, const FontList& fonts);

}  // namespace corvanth::svg
