/*
 * Turns a font's bytes into an embedded PDF font. open reads the face and builds a HarfBuzz font
 * scaled to its units per em. use_glyph records each drawn glyph with its width and asks
 * GlyphCodes for a code. write subsets the face to the recorded glyphs and emits the font file,
 * descriptor, CID font with /W and CIDToGIDMap, ToUnicode CMap and Type 0 font. The recorded glyph
 * set is the shared state: the subset and the subset tag are both computed from it, so write and
 * subset_tag belong after the last use_glyph.
 */
#include "pdf_font.hpp"

#include <hb-ot.h>
#include <hb-subset.h>

#include <cstdint>
#include <vector>

#include "font_table.hpp"
#include "pdf_number.hpp"
#include "pdf_string.hpp"
#include "pdf_to_unicode.hpp"

namespace corvanth::pdf {

namespace {

// Deleter that destroys the subset input on every return path of subset_font.
struct SubsetInputRelease {
    void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};

// Tables a PDF font program does not use, dropped so that neither they nor
// the glyphs they would pull into the subset (ligatures, alternates, math
// variants) are embedded.
constexpr hb_tag_t kDroppedTables[] = {
    HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
    HB_TAG('M', 'A', 'T', 'H'), HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'),
    HB_TAG('k', 'e', 'r', 'n'), HB_TAG('C', 'O', 'L', 'R'), HB_TAG('C', 'P', 'A', 'L'),
    HB_TAG('S', 'V', 'G', ' '), HB_TAG('s', 'b', 'i', 'x'), HB_TAG('C', 'B', 'D', 'T'),
    HB_TAG('C', 'B', 'L', 'C'), HB_TAG('E', 'B', 'D', 'T'), HB_TAG('E', 'B', 'L', 'C'),
    HB_TAG('m', 'o', 'r', 'x'), HB_TAG('D', 'S', 'I', 'G'), HB_TAG('V', 'O', 'R', 'G'),
};

// Converts font units to thousandths of an em; with 2048 units per em an advance of 1024 becomes
// 500.
double font_units(double value, double upem) { return value * 1000.0 / upem; }

void append_units(std::string& out, double value) { append_real(out, static_cast<float>(value)); }

// The PostScript name (name ID 6) reduced to the characters a font name may
// hold; "Font" when there is none.
std::string postscript_name(hb_face_t* face) {
    // length goes in as the buffer's capacity and comes back as the length written; the loop below
    // also stops at the first NUL.
    char buffer[128];
    unsigned length = sizeof buffer;
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length,
                        buffer);
    std::string name;
    // Every other character is dropped, so a name of "My Font!" comes out as "MyFont".
    for (unsigned i = 0; i < length && buffer[i] != '\0'; ++i) {
        const char ch = buffer[i];
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
            ch == '-' || ch == '_' || ch == '.')
            name += ch;
    }
    return name.empty() ? std::string("Font") : name;
}

// Returns the subset face's bytes; ok is false on every early return and ends true only when
// subsetting gave a non-empty result.
Bytes subset_font(hb_face_t* face, const std::vector<std::uint16_t>& glyphs, bool& ok) {
    ok = false;
    std::unique_ptr<hb_subset_input_t, SubsetInputRelease> input(hb_subset_input_create_or_fail());
    if (!input) return {};
    hb_set_t* glyph_set = hb_subset_input_glyph_set(input.get());
    hb_set_add(glyph_set, 0);  // .notdef, which every font program must hold
    for (const std::uint16_t g : glyphs) hb_set_add(glyph_set, g);
    hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const hb_tag_t tag : kDroppedTables) hb_set_add(dropped, tag);
    // Kept glyph ids let the content stream's codes be the glyph ids of the
    // shaped runs (Identity-H, identity CID-to-glyph map).
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS |
                                               HB_SUBSET_FLAGS_NO_HINTING |
                                               HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    hb_face_t* subset = hb_subset_or_fail(face, input.get());
    if (!subset) return {};
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    Bytes bytes(reinterpret_cast<const std::uint8_t*>(data),
                reinterpret_cast<const std::uint8_t*>(data) + (data ? length : 0));
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    ok = !bytes.empty();
    return bytes;
}

}  // namespace

std::optional<EmbeddedFont> EmbeddedFont::open(const FontData& font) {
    HbFace face = open_face(font);
    if (!face_is_usable(face.get())) return std::nullopt;
    EmbeddedFont embedded;
    embedded.font_ = font;
    embedded.upem_ = units_per_em(face.get());
    embedded.cff_ = HbTable(face.get(), HB_TAG('C', 'F', 'F', ' ')).present() ||
                    HbTable(face.get(), HB_TAG('C', 'F', 'F', '2')).present();
    // A TrueType font's codes go through its CID-to-glyph map, so a code
    // may show any glyph; a CFF font's codes are its glyph ids.
    embedded.codes_ = GlyphCodes(hb_face_get_glyph_count(face.get()), !embedded.cff_);
    hb_font_t* hb_font = hb_font_create(face.get());
    // Scaling the font to its units per em makes HarfBuzz advances come out in font units, which
    // font_units then maps to thousandths of an em.
    hb_font_set_scale(hb_font, static_cast<int>(embedded.upem_), static_cast<int>(embedded.upem_));
    // The face's ownership moves to a shared_ptr with hb_face_destroy as deleter, so copies of
    // EmbeddedFont share one face and one HarfBuzz font.
    embedded.face_ = std::shared_ptr<hb_face_t>(face.release(), hb_face_destroy);
    embedded.hb_font_ = std::shared_ptr<hb_font_t>(hb_font, hb_font_destroy);
    return embedded;
}

EmbeddedFont::Glyph& EmbeddedFont::glyph(std::uint16_t id) {
    // The width is computed once, on the glyph's first use; later calls reuse it.
    auto [it, inserted] = glyphs_.try_emplace(id);
    if (inserted)
        it->second.width = font_units(hb_font_get_glyph_h_advance(hb_font_.get(), id), upem_);
    return it->second;
}

std::optional<std::uint16_t> EmbeddedFont::use_glyph(std::uint16_t id, std::string_view text) {
    // Recording the glyph before asking for a code means it is embedded and has a width even when
    // nullopt comes back.
    glyph(id);
    return codes_.code(id, text);
}

std::uint32_t EmbeddedFont::nominal_glyph(char32_t c) const {
    hb_codepoint_t id = 0;
    // A character the font cannot map yields glyph 0.
    return hb_font_get_nominal_glyph(hb_font_.get(), c, &id) ? id : 0;
}

double EmbeddedFont::width(std::uint16_t id) { return glyph(id).width; }

std::string EmbeddedFont::subset_tag(std::uint32_t salt) const {
    std::uint64_t hash = 1469598103934665603ull ^ salt;  // FNV-1a
    // Both bytes of each recorded glyph id are mixed in ascending id order, so the same glyph set
    // and salt always give the same tag.
    for (const auto& [id, g] : glyphs_) {
        hash = (hash ^ id) * 1099511628211ull;
        hash = (hash ^ (id >> 8)) * 1099511628211ull;
    }
    std::string tag;
    // Six base-26 digits of the hash, each an uppercase letter from A to Z.
    for (int i = 0; i < 6; ++i) {
        tag += char('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

Status EmbeddedFont::write(ObjectTable& objects, std::uint32_t number,
                           std::string_view tag) const {
    hb_face_t* face = face_.get();
    // Glyph ids come out of the map ascending; subset_font adds .notdef itself.
    std::vector<std::uint16_t> ids;
    ids.reserve(glyphs_.size());
    for (const auto& [id, g] : glyphs_) ids.push_back(id);
    bool ok = false;
    const Bytes program = subset_font(face, ids, ok);
    // Returns before any object is added, so a failed font adds nothing to the table.
    if (!ok) return make_error("font subsetting failed");

    std::string base_name = "/";
    base_name += tag;
    base_name += '+';
    append_name(base_name, postscript_name(face));

    std::string entries;
    // A CFF-flavoured font is embedded as an OpenType program; a TrueType one records its program
    // length as /Length1.
    if (cff_) {
        entries = " /Subtype /OpenType";
    } else {
        entries = " /Length1 ";
        append_uint(entries, program.size());
    }
    const std::uint32_t file = objects.add_stream(entries, program.data(), program.size());

    const HbTable head(face, HB_TAG('h', 'e', 'a', 'd'));
    const HbTable hhea(face, HB_TAG('h', 'h', 'e', 'a'));
    const HbTable os2(face, HB_TAG('O', 'S', '/', '2'));
    const HbTable post(face, HB_TAG('p', 'o', 's', 't'));
    const double ascent = hhea.bytes().i16(4), descent = hhea.bytes().i16(6);
    // sCapHeight exists from OS/2 version 2 on.
    const double cap_height =
        os2.bytes().u16(0) >= 2 && os2.bytes().has(88, 2) ? os2.bytes().i16(88) : ascent;
    // The four bytes are read as a signed 16.16 fixed-point number, so 0xFFF40000 gives -12.
    const double italic_angle = static_cast<std::int32_t>(post.bytes().u32(4)) / 65536.0;

    std::string descriptor = "<</Type /FontDescriptor /FontName ";
    descriptor += base_name;
    descriptor += " /Flags 4 /FontBBox [";
    // Four consecutive signed 16-bit values of head, each scaled to thousandths of an em.
    for (int k = 0; k < 4; ++k) {
        if (k > 0) descriptor += ' ';
        append_units(descriptor, font_units(head.bytes().i16(36 + 2 * k), upem_));
    }
    descriptor += "] /ItalicAngle ";
    append_units(descriptor, italic_angle);
    descriptor += " /Ascent ";
    append_units(descriptor, font_units(ascent, upem_));
    descriptor += " /Descent ";
    append_units(descriptor, font_units(descent, upem_));
    descriptor += " /CapHeight ";
    append_units(descriptor, font_units(cap_height, upem_));
    descriptor += " /StemV 80 ";
    descriptor += cff_ ? "/FontFile3 " : "/FontFile2 ";
    append_ref(descriptor, file);
    descriptor += ">>";
    const std::uint32_t descriptor_number = objects.add(descriptor);

    // Widths of runs of consecutive codes: "first [w1 w2 ...]".
    std::string widths = "[";
    // 0x10000 is a sentinel above every 16-bit code, so the first code always opens a run; codes
    // 3, 4 and 7 give "[3 [w3 w4] 7 [w7]]".
    std::uint32_t previous = 0x10000;
    for (const auto& [code, use] : codes_.uses()) {
        if (code != previous + 1) {
            // Closes the previous run's array before writing a new start code.
            if (previous != 0x10000) widths += "] ";
            append_uint(widths, code);
            widths += " [";
        } else {
            widths += ' ';
        }
        append_units(widths, glyphs_.at(use.glyph).width);
        previous = code;
    }
    if (previous != 0x10000) widths += ']';
    widths += ']';

    std::string cid_font = "<</Type /Font /Subtype ";
    cid_font += cff_ ? "/CIDFontType0" : "/CIDFontType2";
    cid_font += " /BaseFont ";
    cid_font += base_name;
    cid_font += " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>"
                " /FontDescriptor ";
    append_ref(cid_font, descriptor_number);
    cid_font += " /W ";
    cid_font += widths;
    // Identity holds when no further code was handed out, so each code equals its glyph id and no
    // map stream is needed; a CFF font gets no map in either case.
    if (!cff_ && codes_.identity()) {
        cid_font += " /CIDToGIDMap /Identity";
    } else if (!cff_) {
        // Two big-endian bytes of glyph id per code, codes without a use
        // showing .notdef.
        Bytes map(2 * (std::size_t(codes_.uses().rbegin()->first) + 1), 0);
        for (const auto& [code, use] : codes_.uses()) {
            map[2 * code] = static_cast<std::uint8_t>(use.glyph >> 8);
            map[2 * code + 1] = static_cast<std::uint8_t>(use.glyph & 0xFF);
        }
        cid_font += " /CIDToGIDMap ";
        append_ref(cid_font, objects.add_stream("", map.data(), map.size()));
    }
    cid_font += ">>";
    const std::uint32_t cid_number = objects.add(cid_font);

    std::vector<std::pair<std::uint16_t, std::string_view>> map;
    for (const auto& [code, use] : codes_.uses())
        if (!use.text.empty()) map.emplace_back(code, use.text);
    const std::string cmap = to_unicode_cmap(map);
    const std::uint32_t cmap_number = objects.add_stream(
        "", reinterpret_cast<const std::uint8_t*>(cmap.data()), cmap.size());

    std::string type0 = "<</Type /Font /Subtype /Type0 /BaseFont ";
    type0 += base_name;
    type0 += " /Encoding /Identity-H /DescendantFonts [";
    append_ref(type0, cid_number);
    type0 += "] /ToUnicode ";
    append_ref(type0, cmap_number);
    type0 += ">>";
    // The Type 0 font fills the caller's object number, while every other object here takes a
    // fresh number from add or add_stream.
    objects.put(number, type0);
    return ok_status();
}

}  // namespace corvanth::pdf
