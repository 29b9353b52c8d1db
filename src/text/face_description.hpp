// What the font database records about one face, read from its name and
// OS/2 tables.
#pragma once

#include <hb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvanth {

enum class FontStyle : std::uint8_t { Normal, Italic, Oblique };

struct FaceDescription {
    // Typographic family names (name ID 16), or the family names (ID 1) when
    // there are none; every language, English first, without repeats.
    std::vector<std::string> families;
    std::string postscript_name;  // name ID 6, English preferred; may be empty
    std::uint16_t weight = 400;   // OS/2 usWeightClass
    std::uint16_t width = 5;      // OS/2 usWidthClass, 1 (ultra-condensed) to 9
    FontStyle style = FontStyle::Normal;
};

// Nothing when the face has no family name (it could never be found).
std::optional<FaceDescription> describe_face(hb_face_t* face);

}  // namespace corvanth
