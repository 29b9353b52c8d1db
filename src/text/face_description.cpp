/*
 * Builds a FaceDescription from a face's name table and OS/2 table. Family and PostScript names
 * come from names_of, which collects the text of every language for one name ID. The OS/2 fields
 * then set weight, width and style when that table is present.
 */
#include "face_description.hpp"

#include <hb-ot.h>

#include <algorithm>

#include "hb_face.hpp"

namespace corvanth {

namespace {

constexpr hb_ot_name_id_t kFamilyId = HB_OT_NAME_ID_FONT_FAMILY;
constexpr hb_ot_name_id_t kTypographicFamilyId = HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY;
constexpr hb_ot_name_id_t kPostscriptId = HB_OT_NAME_ID_POSTSCRIPT_NAME;

std::string name_text(hb_face_t* face, hb_ot_name_id_t id, hb_language_t language) {
    // The first call only measures. The second writes into a buffer one byte larger to hold the
    // terminating NUL, and capacity comes back as the count written, so the resize drops that NUL.
    unsigned length = hb_ot_name_get_utf8(face, id, language, nullptr, nullptr);
    if (length == 0) return {};
    std::string text(length + 1, '\0');
    unsigned capacity = length + 1;
    hb_ot_name_get_utf8(face, id, language, &capacity, text.data());
    text.resize(capacity);
    return text;
}

bool is_english(hb_language_t language) {
    const char* tag = hb_language_to_string(language);
    // Matches tags such as "en" and "en-…", but not tags like "eng" that only begin with those
    // letters.
    return tag != nullptr && tag[0] == 'e' && tag[1] == 'n' && (tag[2] == '\0' || tag[2] == '-');
}

// Every text of one name ID, English ones first, in table order otherwise.
std::vector<std::string> names_of(hb_face_t* face, hb_ot_name_id_t id) {
    unsigned count = 0;
    const hb_ot_name_entry_t* entries = hb_ot_name_list_names(face, &count);
    std::vector<std::string> english, others;
    for (unsigned i = 0; i < count; ++i) {
        if (entries[i].name_id != id) continue;
        std::string text = name_text(face, id, entries[i].language);
        if (text.empty()) continue;
        (is_english(entries[i].language) ? english : others).push_back(std::move(text));
    }
    std::vector<std::string> names;
    // A text found in both lists appears once, in its English position.
    for (auto* list : {&english, &others})
        for (std::string& text : *list)
            if (std::find(names.begin(), names.end(), text) == names.end())
                names.push_back(std::move(text));
    return names;
}

}  // namespace

std::optional<FaceDescription> describe_face(hb_face_t* face) {
    FaceDescription description;
    description.families = names_of(face, kTypographicFamilyId);
    if (description.families.empty()) description.families = names_of(face, kFamilyId);
    if (description.families.empty()) return std::nullopt;
    auto postscript = names_of(face, kPostscriptId);
    if (!postscript.empty()) description.postscript_name = std::move(postscript.front());

    HbTable os2(face, HB_TAG('O', 'S', '/', '2'));
    if (os2.present()) {
        const FontTable& t = os2.bytes();
        // In OS/2, the version is at 0, usWeightClass at 4, usWidthClass at 6 and fsSelection at
        // 62. A weight of 0, or a width outside 1 to 9, leaves the default in place. Bit 0
        // (italic) wins over bit 9 (oblique), and bit 9 only counts from table version 4 on.
        const std::uint16_t weight = t.u16(4);
        const std::uint16_t width = t.u16(6);
        const std::uint16_t selection = t.u16(62);
        if (weight != 0) description.weight = weight;
        if (width >= 1 && width <= 9) description.width = width;
        if (selection & 0x0001)
            description.style = FontStyle::Italic;
        else if (t.u16(0) >= 4 && (selection & 0x0200))
            description.style = FontStyle::Oblique;
    }
    return description;
}

}  // namespace corvanth
