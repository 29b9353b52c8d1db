/*
 * Wraps FontData bytes as HarfBuzz faces and tables, and validates a face before use.
 */
#include "hb_face.hpp"

namespace corvanth {

HbFace open_face(const FontData& font) {
    const char* data = font.data ? reinterpret_cast<const char*>(font.data->data()) : "";
    // HarfBuzz blob lengths are unsigned. Data larger than that limit, or missing data, becomes an
    // empty blob rather than a truncated one.
    const unsigned length = font.data && font.data->size() <= 0xFFFFFFFFu
                                ? static_cast<unsigned>(font.data->size())
                                : 0;
    hb_blob_t* blob = hb_blob_create_or_fail(data, length, HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    // Creation failure falls back to the empty blob, so hb_face_create always receives a blob.
    if (blob == nullptr) blob = hb_blob_get_empty();
    hb_face_t* face = hb_face_create(blob, font.index);
    hb_blob_destroy(blob);  // the face holds its own reference
    return HbFace(face);
}

HbTable::HbTable(hb_face_t* face, hb_tag_t tag) : blob_(hb_face_reference_table(face, tag)) {
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob_, &length);
    // A missing table gives an empty blob. A null pointer gives size 0, so every read through
    // bytes_ yields 0.
    bytes_ = FontTable(reinterpret_cast<const std::uint8_t*>(data), data ? length : 0);
}

bool face_is_usable(hb_face_t* face) {
    // HarfBuzz reads face 0 of a single font whatever index it is given.
    hb_blob_t* blob = hb_face_reference_blob(face);
    const unsigned faces = hb_face_count(blob);
    hb_blob_destroy(blob);
    if (hb_face_get_index(face) >= faces || hb_face_get_glyph_count(face) == 0) return false;
    HbTable head(face, HB_TAG('h', 'e', 'a', 'd'));
    const std::uint16_t upem = head.bytes().u16(18);
    // Units per em sits at offset 18 of head. Values from 16 to 16384 pass; for example, 1000 is
    // accepted and 8 is rejected.
    return head.bytes().has(18, 2) && upem >= 16 && upem <= 16384;
}

std::uint16_t units_per_em(hb_face_t* face) {
    HbTable head(face, HB_TAG('h', 'e', 'a', 'd'));
    // Returns 0 when head is absent or shorter than 20 bytes.
    return head.bytes().u16(18);
}

}  // namespace corvanth
