// The raw vertical-metrics rules and the metrics cache, on faces built for
// each rule (values worked out by hand from the tables written here).
#include <gtest/gtest.h>

#include "builtin_fonts.hpp"
#include "sfnt_builder.hpp"
#include "vmetrics.hpp"

namespace corvanth {
namespace {

using test::BigEndian;
using test::tag;

// Writes a 36-byte hhea table: the 4-byte version, then ascender, descender and line gap at bytes
// 4, 6 and 8, with every later field zero.
Bytes hhea(int ascender, int descender, int line_gap) {
    BigEndian t;
    t.u32(0x00010000).i16(ascender).i16(descender).i16(line_gap);
    t.zeros(36 - t.bytes.size());
    return t.bytes;
}

// The OS/2 fields these rules read; `length` pads or cuts the 96-byte table, so fields past it are
// missing from the face.
struct Os2 {
    int version = 4;
    std::uint16_t selection = 0;
    int typo_ascender = 0, typo_descender = 0, typo_gap = 0;
    int win_ascent = 0, win_descent = 0;
    int strikeout_size = 0, strikeout_position = 0;
    std::size_t length = 96;
};

// Field offsets: version at 0, strikeout size and position at 26 and 28, fsSelection at 62, typo
// ascender, descender and gap at 68, 70 and 72, win ascent and descent at 74 and 76.
Bytes os2(const Os2& o) {
    BigEndian t;
    t.u16(o.version).zeros(24);                                  // to byte 26
    t.i16(o.strikeout_size).i16(o.strikeout_position).zeros(32);  // to byte 62
    t.u16(o.selection).u16(0).u16(0);                             // to byte 68
    t.i16(o.typo_ascender).i16(o.typo_descender).i16(o.typo_gap);
    t.u16(o.win_ascent).u16(o.win_descent);
    t.zeros(96 - t.bytes.size());
    // Cutting happens after padding, so a short length drops trailing fields rather than shifting
    // them.
    t.bytes.resize(o.length);
    return t.bytes;
}

// A version 3.0 post table: the italic angle is zero, and the underline position and thickness sit
// at bytes 8 and 10.
Bytes post(int position, int thickness) {
    BigEndian t;
    t.u32(0x00030000).u32(0).i16(position).i16(thickness);
    t.zeros(32 - t.bytes.size());
    return t.bytes;
}

// The base face has 1000 units per em; each test's own tables are merged into it.
RawVMetrics raw_of(const std::map<std::uint32_t, Bytes>& extra) {
    auto tables = test::base_tables(1000);
    tables.insert(extra.begin(), extra.end());
    return read_raw_vmetrics(test::font_from(tables));
}

TEST(RawVMetrics, UseTypoMetricsTakesTheTypoValues) {
    Os2 o;
    // Bit 7 of fsSelection, USE_TYPO_METRICS.
    o.selection = 0x0080;
    o.typo_ascender = 700, o.typo_descender = -300, o.typo_gap = 50;
    o.win_ascent = 900, o.win_descent = 400;
    const RawVMetrics m = raw_of({{tag("hhea"), hhea(800, -250, 10)}, {tag("OS/2"), os2(o)}});
    EXPECT_EQ(m.ascender, 700);
    EXPECT_EQ(m.descender, -300);
    EXPECT_EQ(m.line_gap, 50);
}

TEST(RawVMetrics, UseTypoMetricsNeedsVersion4And64Bytes) {
    Os2 o;
    o.selection = 0x0080;
    o.typo_ascender = 700, o.typo_descender = -300, o.typo_gap = 50;
    // Version 3 with a full table, then version 4 cut to 63 bytes: either one alone disables the
    // typo rule.
    for (const auto& [version, length] : {std::pair{3, std::size_t(96)}, std::pair{4, std::size_t(63)}}) {
        o.version = version;
        o.length = length;
        const RawVMetrics m = raw_of({{tag("hhea"), hhea(800, -250, 10)}, {tag("OS/2"), os2(o)}});
        EXPECT_EQ(m.ascender, 800) << version << " " << length;
        EXPECT_EQ(m.descender, -250);
        EXPECT_EQ(m.line_gap, 10);
    }
}

TEST(RawVMetrics, ZeroHheaValuesFallBackToTypoThenWin) {
    Os2 o;
    o.typo_ascender = 700, o.typo_gap = 40, o.win_ascent = 900, o.win_descent = 400;
    // Ascender from typo; descender: typo is 0, so the negated win descent;
    // line gap: hhea values are 0 and a typo value is non-zero, so typo gap.
    const RawVMetrics m = raw_of({{tag("hhea"), hhea(0, 0, 10)}, {tag("OS/2"), os2(o)}});
    EXPECT_EQ(m.ascender, 700);
    EXPECT_EQ(m.descender, -400);
    EXPECT_EQ(m.line_gap, 40);

    Os2 only_win;
    only_win.typo_gap = 40, only_win.win_ascent = 900, only_win.win_descent = 400;
    // With the typo ascender 0 the ascender falls through to win ascent; the non-zero hhea
    // descender of -200 is kept as it is.
    const RawVMetrics w = raw_of({{tag("hhea"), hhea(0, -200, 10)}, {tag("OS/2"), os2(only_win)}});
    EXPECT_EQ(w.ascender, 900);
    EXPECT_EQ(w.descender, -200);
    EXPECT_EQ(w.line_gap, 0);  // both typo values 0
}

TEST(RawVMetrics, FieldsBeyondAShortOs2ReadAsZero) {
    Os2 o;
    o.typo_ascender = 700, o.win_ascent = 900, o.win_descent = 400;
    // Bytes 68 and 69 survive, so only the typo ascender is read; the descender falls back to win
    // descent at 76, which is also cut off.
    o.length = 70;  // ends inside sTypoDescender's neighbour: typo ascender only
    const RawVMetrics m = raw_of({{tag("hhea"), hhea(0, 0, 0)}, {tag("OS/2"), os2(o)}});
    EXPECT_EQ(m.ascender, 700);
    EXPECT_EQ(m.descender, 0);  // typo descender and win descent lie past the end
}

TEST(RawVMetrics, DecorationsFromPostAndOs2) {
    Os2 o;
    o.strikeout_size = 60, o.strikeout_position = 280;
    const RawVMetrics m = raw_of({{tag("hhea"), hhea(800, -200, 0)},
                                  {tag("OS/2"), os2(o)},
                                  {tag("post"), post(-120, 55)}});
    EXPECT_EQ(m.underline_position, -120);
    EXPECT_EQ(m.underline_thickness, 55);
    EXPECT_EQ(m.strikeout_position, 280);
    EXPECT_EQ(m.strikeout_thickness, 60);
}

// With no post or OS/2, decorations are -100, 50, 250 and 50 at 1000 units per em.
TEST(RawVMetrics, DefaultsWithoutPostOrOs2) {
    const RawVMetrics m = raw_of({{tag("hhea"), hhea(800, -200, 0)}});
    EXPECT_EQ(m.units_per_em, 1000);
    EXPECT_FLOAT_EQ(m.underline_position, -100);
    EXPECT_FLOAT_EQ(m.underline_thickness, 50);
    EXPECT_FLOAT_EQ(m.strikeout_position, 250);
    EXPECT_FLOAT_EQ(m.strikeout_thickness, 50);
    EXPECT_EQ(m.ascender, 800);  // no OS/2: the hhea values stand
}

TEST(RawVMetrics, UnusableFaceIsAnInternalError) {
    // Ten bytes are no face at all; the second face parses but has zero units per em, which would
    // divide by zero when scaling.
    EXPECT_THROW(read_raw_vmetrics(FontData{share(Bytes(10, 1)), 0}), std::runtime_error);
    auto tables = test::base_tables(0);  // units per em 0
    EXPECT_THROW(read_raw_vmetrics(test::font_from(tables)), std::runtime_error);
}

TEST(ScaleVMetrics, SignsAndLinearScaling) {
    // Scale is 10 / 2000 = 0.005. Descent and both offsets are negated for y down: descent -(-400)
    // gives 2, underline -(-200) gives 1, strikeout -(500) gives -2.5.
    RawVMetrics raw{2000, 1600, -400, 100, -200, 100, 500, 80};
    const VMetrics m = scale_vmetrics(raw, 10);
    EXPECT_FLOAT_EQ(m.ascent, 8);
    EXPECT_FLOAT_EQ(m.descent, 2);
    EXPECT_FLOAT_EQ(m.line_gap, 0.5);
    EXPECT_FLOAT_EQ(m.underline_offset, 1);
    EXPECT_FLOAT_EQ(m.underline_thickness, 0.5);
    EXPECT_FLOAT_EQ(m.strikeout_offset, -2.5);
    EXPECT_FLOAT_EQ(m.strikeout_thickness, 0.4f);
}

TEST(VMetricsCache, SixtyFifthFaceEmptiesTheCache) {
    const SharedBytes& fira = builtin_font_bytes(BuiltinFont::FiraMath);
    std::vector<FontData> faces;
    // Each face owns a separate copy of the same bytes; every copy still takes its own cache
    // entry.
    for (int i = 0; i < 65; ++i) faces.push_back(FontData{share(Bytes(*fira)), 0});
    // Earlier tests may have left entries behind, so the count starts wherever they left it.
    const std::size_t before = vmetrics_cache_size();
    ASSERT_LE(before, 64u);
    // Fill to exactly 64 entries with new faces.
    std::size_t filled = 0;
    while (vmetrics_cache_size() < 64) font_vmetrics(faces[filled++], 10);
    // A cached face at a new size adds no entry, so entries are per face, not per size: 20 * 800 /
    // 1000 = 16.
    const VMetrics again = font_vmetrics(faces[0], 20);  // a hit: no flush
    EXPECT_EQ(vmetrics_cache_size(), 64u);
    EXPECT_FLOAT_EQ(again.ascent, 16.0f);  // Fira Math: typo ascender 800 of 1000
    // A 65th distinct face empties the whole cache and keeps only itself.
    font_vmetrics(faces[64], 10);
    EXPECT_EQ(vmetrics_cache_size(), 1u);
}

TEST(VMetricsCache, EntryKeepsTheFontBytesAlive) {
    std::weak_ptr<const Bytes> watched;
    {
        FontData font{share(Bytes(*builtin_font_bytes(BuiltinFont::FiraMath))), 0};
        watched = font.data;
        font_vmetrics(font, 10);
    }
    // Only the cache entry still holds the bytes once `font` has left its scope.
    EXPECT_FALSE(watched.expired());
}

}  // namespace
}  // namespace corvanth
