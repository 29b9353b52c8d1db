// HarfBuzz faces and tables with owners that release them, and the one test
// of whether font bytes hold a usable face.
#pragma once

#include <hb.h>

#include <cstdint>
#include <memory>

#include "font_table.hpp"
#include "scene.hpp"

namespace corvanth {

struct HbFaceRelease {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct HbFontRelease {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
struct HbBufferRelease {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};
using HbFace = std::unique_ptr<hb_face_t, HbFaceRelease>;
using HbFont = std::unique_ptr<hb_font_t, HbFontRelease>;
using HbBuffer = std::unique_ptr<hb_buffer_t, HbBufferRelease>;

// A face over the font's bytes, without copying them: the FontData must
// outlive the face. Never null (HarfBuzz gives an empty face for bad data).
HbFace open_face(const FontData& font);

// One table of a face, held for as long as this object lives.
class HbTable {
public:
    HbTable(hb_face_t* face, hb_tag_t tag);
    ~HbTable() { hb_blob_destroy(blob_); }
    HbTable(const HbTable&) = delete;
    HbTable& operator=(const HbTable&) = delete;

    bool present() const { return bytes_.size() > 0; }
    const FontTable& bytes() const { return bytes_; }

private:
    hb_blob_t* blob_;
    FontTable bytes_;
};

// A face is usable when its index is within the file's face count, and it
// has glyphs and a head table with a units-per-em value in the range the
// format allows (16 to 16384). Only faces over whole font bytes (open_face)
// can be usable.
bool face_is_usable(hb_face_t* face);

// The head table's unitsPerEm of a usable face.
std::uint16_t units_per_em(hb_face_t* face);

}  // namespace corvanth
