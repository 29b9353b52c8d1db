// A face of a font collection cut out as a file of its own: the rules for
// collection headers and table records that lie outside the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "collection_face.hpp"
#include "sfnt_builder.hpp"

namespace corvanth {
namespace {

using test::BigEndian;

// A collection of two faces sharing one table ('shar') and each holding one
// of its own ('own1', 'own2').
Bytes two_face_collection() {
    const std::uint32_t header = 12 + 2 * 4, face = 12 + 2 * 16;
    const std::uint32_t tables = header + 2 * face;
    BigEndian out;
    out.u32(0x74746366).u32(0x00010000).u32(2).u32(header).u32(header + face);
    for (std::uint32_t own : {0u, 1u}) {
        out.u32(0x00010000).u16(2).u16(32).u16(1).u16(0);
        out.u32(test::tag("own1") + own).u32(0).u32(tables + 4 + 4 * own).u32(3);
        out.u32(test::tag("shar")).u32(0).u32(tables).u32(4);
    }
    out.u32(0x11223344).u32(0xAABBCC00).u32(0xDDEEFF00);
    return out.bytes;
}

TEST(CollectionFace, EachFaceGetsItsOwnTablesWhole) {
    const Bytes file = two_face_collection();
    ASSERT_TRUE(is_font_collection(file));
    const std::optional<Bytes> second = collection_face_file(file, 1);
    ASSERT_TRUE(second);
    EXPECT_FALSE(is_font_collection(*second));
    BigEndian expected;
    expected.u32(0x00010000).u16(2).u16(32).u16(1).u16(0);
    expected.u32(test::tag("own2")).u32(0).u32(44).u32(3);
    expected.u32(test::tag("shar")).u32(0).u32(48).u32(4);
    expected.u32(0xDDEEFF00).u32(0x11223344);  // 3 bytes padded to 4, then the shared table
    EXPECT_EQ(*second, expected.bytes);
}

TEST(CollectionFace, NothingForPlainFontsBadIndicesOrTablesOutsideTheFile) {
    const Bytes file = two_face_collection();
    EXPECT_FALSE(collection_face_file(file, 2));
    // Face 1's own table ends one byte before the file does.
    EXPECT_TRUE(collection_face_file(Bytes(file.begin(), file.end() - 1), 1));
    EXPECT_FALSE(collection_face_file(Bytes(file.begin(), file.end() - 2), 1));
    EXPECT_FALSE(collection_face_file(Bytes(file.begin(), file.begin() + 30), 0));
    EXPECT_FALSE(collection_face_file(test::sfnt({}), 0));
    EXPECT_FALSE(is_font_collection(Bytes{0x74, 0x74}));
}

}  // namespace
}  // namespace corvanth
