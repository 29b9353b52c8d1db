// The database query's CSS matching order, the raw cmap walk, reading font
// files that are not what their names say, and the error-message quoting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "builtin_fonts.hpp"
#include "char_map.hpp"
#include "debug_quote.hpp"
#include "font_db.hpp"
#include "font_files.hpp"
#include "hb_face.hpp"
#include "sfnt_builder.hpp"

namespace corvanth {
namespace {

using test::BigEndian;
using test::tag;

// Builds a query-test entry with one family name, and the source path is built from the postscript
// name. The query tests never load these entries; they only compare postscript names.
FontDbEntry entry(const std::string& family, std::uint16_t weight, std::uint16_t width,
                  FontStyle style, const std::string& name) {
    FontDbEntry e;
    e.face.families = {family};
    e.face.postscript_name = name;
    e.face.weight = weight;
    e.face.width = width;
    e.face.style = style;
    e.source = std::string("/nonexistent/" + name);
    return e;
}

// Returns the chosen entry's postscript name, or "(none)" when query_face finds nothing, so each
// expectation reads as one string comparison. Width defaults to 5, the value the width test treats
// as normal; 3 and 7 sit below and above it.
std::string answer(const FontDb& db, std::string_view family, std::uint16_t weight,
                   FontStyle style = FontStyle::Normal, std::uint16_t width = 5) {
    const FontDbEntry* found = query_face(db, FaceQuery{family, weight, width, style});
    return found ? found->face.postscript_name : "(none)";
}

// Any of an entry's family names can match, but only byte for byte. A different case or a trailing
// space finds nothing, and no other family is tried.
TEST(FontQuery, FamilyNamesMatchExactly) {
    FontDb db;
    db.entries.push_back(entry("Sans", 400, 5, FontStyle::Normal, "Sans"));
    // The second name belongs to the same entry, so both lookups return that one face.
    db.entries.back().face.families.push_back("Sans Localised");
    EXPECT_EQ(answer(db, "Sans", 400), "Sans");
    EXPECT_EQ(answer(db, "Sans Localised", 400), "Sans");
    EXPECT_EQ(answer(db, "sans", 400), "(none)");
    EXPECT_EQ(answer(db, "Sans ", 400), "(none)");
}

// Traced with 300, 500 and 900 present. A request of 400 first tries 400 to 500 and finds 500. A
// request of 700 looks heavier and finds 900. A request of 200 finds nothing lighter, so it turns
// to heavier and gets 300. A request of 950 finds nothing heavier and falls back to the nearest
// lighter, 900.
TEST(FontQuery, WeightOrder) {
    FontDb db;
    for (std::uint16_t w : {300, 500, 900})
        db.entries.push_back(entry("F", w, 5, FontStyle::Normal, "F" + std::to_string(w)));
    EXPECT_EQ(answer(db, "F", 400), "F500");  // 400: heavier up to 500 first
    EXPECT_EQ(answer(db, "F", 700), "F900");  // above 500: heavier first
    EXPECT_EQ(answer(db, "F", 200), "F300");  // below 400: lighter first, then heavier
    EXPECT_EQ(answer(db, "F", 950), "F900");  // nothing heavier: nearest lighter

    FontDb regular_only;
    regular_only.entries.push_back(entry("R", 400, 5, FontStyle::Normal, "R400"));
    regular_only.entries.push_back(entry("R", 200, 5, FontStyle::Normal, "R200"));
    EXPECT_EQ(answer(regular_only, "R", 700), "R400");  // bold answered by the nearest lighter
    // A request of 450 finds nothing in 450 to 500. It then takes the lighter faces, nearest first
    // (300), before any heavier face above 500 (600).
    FontDb light_and_heavy;
    light_and_heavy.entries.push_back(entry("L", 300, 5, FontStyle::Normal, "L300"));
    light_and_heavy.entries.push_back(entry("L", 600, 5, FontStyle::Normal, "L600"));
    EXPECT_EQ(answer(light_and_heavy, "L", 450), "L300");  // lighter before heavier than 500
}

TEST(FontQuery, StyleOrder) {
    FontDb upright;
    upright.entries.push_back(entry("U", 400, 5, FontStyle::Normal, "U"));
    // An italic request with only an upright face still gets that face rather than "(none)".
    EXPECT_EQ(answer(upright, "U", 400, FontStyle::Italic), "U");

    FontDb all;
    all.entries.push_back(entry("A", 400, 5, FontStyle::Normal, "A-Normal"));
    all.entries.push_back(entry("A", 400, 5, FontStyle::Oblique, "A-Oblique"));
    // With no italic face, an italic request prefers oblique over normal.
    EXPECT_EQ(answer(all, "A", 400, FontStyle::Italic), "A-Oblique");
    all.entries.push_back(entry("A", 400, 5, FontStyle::Italic, "A-Italic"));
    EXPECT_EQ(answer(all, "A", 400, FontStyle::Italic), "A-Italic");
    EXPECT_EQ(answer(all, "A", 400, FontStyle::Normal), "A-Normal");

    FontDb slanted;
    slanted.entries.push_back(entry("S", 400, 5, FontStyle::Italic, "S-Italic"));
    slanted.entries.push_back(entry("S", 400, 5, FontStyle::Oblique, "S-Oblique"));
    // A normal request with no upright face takes oblique ahead of italic.
    EXPECT_EQ(answer(slanted, "S", 400, FontStyle::Normal), "S-Oblique");
}

// Width is compared first, then style, then weight. A worse style or weight never outweighs a
// better width.
TEST(FontQuery, WidthBeforeStyleBeforeWeight) {
    FontDb db;
    db.entries.push_back(entry("W", 700, 3, FontStyle::Italic, "condensed-bold-italic"));
    db.entries.push_back(entry("W", 400, 7, FontStyle::Normal, "expanded-regular"));
    db.entries.push_back(entry("W", 100, 5, FontStyle::Oblique, "normal-thin-oblique"));
    // Normal width exists: it wins although its style and weight are worse.
    EXPECT_EQ(answer(db, "W", 400, FontStyle::Normal), "normal-thin-oblique");
    // Removes the width-5 entry that was pushed last, leaving only widths 3 and 7 for a width-5
    // request.
    db.entries.pop_back();
    // Normal or condensed request: narrower widths first.
    EXPECT_EQ(answer(db, "W", 400, FontStyle::Normal), "condensed-bold-italic");
    // Expanded request: wider first.
    EXPECT_EQ(answer(db, "W", 400, FontStyle::Normal, 6), "expanded-regular");
}

// Exact ties keep the earliest entry, so the insertion order of the database decides between equal
// faces.
TEST(FontQuery, TiesGoToTheFirstEntry) {
    FontDb db;
    db.entries.push_back(entry("T", 400, 5, FontStyle::Normal, "first"));
    db.entries.push_back(entry("T", 400, 5, FontStyle::Normal, "second"));
    EXPECT_EQ(answer(db, "T", 400), "first");
}

// The family comes from the font data, but the postscript name passed in is kept. The face font
// tables report "LiberationSans" for this file, as the description test below shows.
TEST(FontDb, MemoryFacesKeepTheirGivenPostscriptNameAndLoadAsCopies) {
    FontDb db;
    const SharedBytes& bytes = builtin_font_bytes(BuiltinFont::LiberationSansRegular);
    add_memory_face(db, bytes, 0, "LiberationSans-Regular");
    ASSERT_EQ(db.entries.size(), 1u);
    EXPECT_EQ(db.entries[0].face.families, std::vector<std::string>{"Liberation Sans"});
    EXPECT_EQ(db.entries[0].face.postscript_name, "LiberationSans-Regular");
    const auto loaded = load_face(db.entries[0]);
    ASSERT_TRUE(loaded);
    // A different identity with equal bytes means the loaded face owns its own buffer instead of
    // sharing the builtin one.
    EXPECT_NE(loaded->identity(), bytes.get());
    EXPECT_EQ(*loaded->data, *bytes);
}

TEST(FaceDescription, BuiltinFacesDescribeThemselves) {
    const auto describe = [](BuiltinFont f) {
        HbFace face = open_face(builtin_font(f));
        return *describe_face(face.get());
    };
    const FaceDescription bold_italic = describe(BuiltinFont::LiberationSansBoldItalic);
    EXPECT_EQ(bold_italic.families.front(), "Liberation Sans");
    EXPECT_EQ(bold_italic.weight, 700);
    EXPECT_EQ(bold_italic.style, FontStyle::Italic);
    EXPECT_EQ(bold_italic.postscript_name, "LiberationSans-BoldItalic");
    EXPECT_EQ(describe(BuiltinFont::LiberationSansRegular).postscript_name, "LiberationSans");
    EXPECT_EQ(describe(BuiltinFont::MathSymbols).families.front(), "DejaVu Sans");
    EXPECT_EQ(describe(BuiltinFont::FiraMath).families.front(), "Fira Math");
}

// Gives each test a fresh directory made by mkdtemp and deletes it recursively afterwards.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, and dir_
        // takes the real name from it afterwards.
        char pattern[] = "/tmp/corvanth-fonts-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // remove_all deletes symlinks without following them, so sub/loop, which points back at dir_,
    // does not lead outside the tree.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next line reads it. Binary mode keeps the bytes unchanged.
    void write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string dir_;
};

using FontFiles = TempDir;

// The scan keeps only regular files with a listed ending and descends into subdirectories. It
// passes over a FIFO, a directory named like a font, a dangling symlink and a symlink loop without
// error.
TEST_F(FontFiles, OnlyRegularFilesWithFontEndingsAreRead) {
    const SharedBytes& liberation = builtin_font_bytes(BuiltinFont::LiberationSansRegular);
    write("a.ttf", *liberation);
    write("b.TTF", *liberation);
    write("c.woff", *liberation);  // not a font ending: skipped
    write("d.otf", Bytes(liberation->begin(), liberation->begin() + 300));  // truncated
    write("e.ttc", Bytes(5000, 0xAB));                                       // garbage
    ASSERT_EQ(::mkfifo(path("f.ttf").c_str(), 0644), 0);  // must not block the scan
    std::filesystem::create_directory(path("g.ttf"));
    // The link target is never created, so h.ttf dangles.
    std::filesystem::create_symlink(path("missing.ttf"), path("h.ttf"));
    std::filesystem::create_directory(path("sub"));
    write("sub/i.otc", *liberation);
    // Points back at the root, so a scan that followed directory links would revisit the same
    // files without end.
    std::filesystem::create_directory_symlink(dir_, path("sub/loop"));

    std::vector<std::string> seen;
    // The root is given twice, yet the expected list names each file once, in name order, with the
    // subdirectory file last.
    for_each_font_file({dir_, dir_}, [&](const std::string& p) { seen.push_back(p); });
    EXPECT_EQ(seen, (std::vector<std::string>{path("a.ttf"), path("b.TTF"), path("d.otf"),
                                              path("e.ttc"), path("sub/i.otc")}));

    FontDb db;
    // Each readable file is described, and files that yield no face add no entries and raise no
    // error.
    add_font_dirs(db, {dir_});
    ASSERT_EQ(db.entries.size(), 3u);  // a, b and sub/i: the truncated and garbage files add nothing
    // The FIFO, the directory and the dangling link all read as nothing, and the FIFO read returns
    // instead of waiting for a writer.
    EXPECT_FALSE(read_whole_file(path("f.ttf")));
    EXPECT_FALSE(read_whole_file(path("g.ttf")));
    EXPECT_FALSE(read_whole_file(path("h.ttf")));
}

// load_face reads the source again at load time, so a file shortened to 200 bytes or removed after
// indexing fails to load instead of using indexed data.
TEST_F(FontFiles, FileTruncatedAfterIndexingDoesNotLoad) {
    const SharedBytes& liberation = builtin_font_bytes(BuiltinFont::LiberationSansRegular);
    write("face.ttf", *liberation);
    FontDb db;
    add_font_file(db, path("face.ttf"));
    ASSERT_EQ(db.entries.size(), 1u);
    EXPECT_TRUE(load_face(db.entries[0]));
    ASSERT_EQ(::truncate(path("face.ttf").c_str(), 200), 0);
    EXPECT_FALSE(load_face(db.entries[0]));
    std::filesystem::remove(path("face.ttf"));
    EXPECT_FALSE(load_face(db.entries[0]));
}

TEST_F(FontFiles, EveryFaceOfACollection) {
    // A collection of two faces, both pointing at the same table directory.
    const SharedBytes& font = builtin_font_bytes(BuiltinFont::LiberationSansBold);
    BigEndian header;
    // The header holds the collection tag, version 0x00010000, two faces and two face offsets. The
    // fields take 20 bytes, and both offsets of 20 point at the one table directory placed right
    // after the header.
    header.u32(tag("ttcf")).u32(0x00010000).u32(2).u32(20).u32(20);
    Bytes file = header.bytes;
    // Table offsets in the copied directory are relative to the file start.
    const std::uint32_t shift = 20;
    Bytes directory(font->begin(), font->end());
    // numTables is the big-endian u16 at bytes 4 and 5 of the table directory.
    const std::size_t tables = (directory[4] << 8) | directory[5];
    for (std::size_t i = 0; i < tables; ++i) {
        // Table records start after the 12-byte directory header and are 16 bytes each, with their
        // offset field at +8. Record 0 has its offset field at byte 20, record 1 at byte 36.
        std::size_t at = 12 + 16 * i + 8;
        std::uint32_t offset = std::uint32_t(directory[at]) << 24 | directory[at + 1] << 16 |
                               directory[at + 2] << 8 | directory[at + 3];
        offset += shift;
        // Stores the shifted offset back most significant byte first.
        for (int k = 0; k < 4; ++k) directory[at + k] = std::uint8_t(offset >> (24 - 8 * k));
    }
    file.insert(file.end(), directory.begin(), directory.end());
    write("pair.ttc", file);
    // Each result pairs a face index with its description, so the second face carries index 1.
    const auto faces = describe_font_file(path("pair.ttc"));
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[1].first, 1u);
    EXPECT_EQ(faces[1].second.postscript_name, "LiberationSans-Bold");

    FontDb db;
    add_font_file(db, path("pair.ttc"));
    const auto loaded = load_face(db.entries[1]);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->index, 1u);
    // The loaded data is the whole collection file, and the face index selects the face inside it.
    EXPECT_EQ(loaded->data->size(), file.size());  // the whole collection
}

// Only all-lowercase or all-uppercase endings are accepted. Mixed case, other extensions, a name
// that is only the ending and an ending followed by more text are rejected.
TEST(FontFileEndings, TheListedEndingsOnly) {
    for (const char* name : {"a.ttf", "a.TTF", "a.ttc", "a.TTC", "a.otf", "a.OTF", "a.otc", "a.OTC"})
        EXPECT_TRUE(has_font_file_ending(name)) << name;
    for (const char* name : {"a.Ttf", "a.woff2", "ttf", "a.ttf.bak", "a.pfb", "a."})
        EXPECT_FALSE(has_font_file_ending(name)) << name;
}

// A cmap table with the given (platform, encoding, subtable) records in order.
Bytes cmap(const std::vector<std::tuple<int, int, Bytes>>& records) {
    // The cmap header (version and count) takes 4 bytes and each record 8. With two records the
    // first subtable starts at 20.
    BigEndian t;
    t.u16(0).u16(std::uint32_t(records.size()));
    std::uint32_t offset = 4 + 8 * std::uint32_t(records.size());
    for (const auto& [platform, encoding, sub] : records) {
        t.u16(platform).u16(encoding).u32(offset);
        // Each later subtable starts where the previous one ends. The second loop appends the
        // subtables in the same order, so the offsets line up.
        offset += std::uint32_t(sub.size());
    }
    for (const auto& record : records) {
        const Bytes& sub = std::get<2>(record);
        t.bytes.insert(t.bytes.end(), sub.begin(), sub.end());
    }
    return t.bytes;
}

// Format 6 holds format, length (10 + 2 per glyph), language, first code and count, then one glyph
// per code. format6('A', {7}) is 12 bytes and maps only 'A'.
Bytes format6(std::uint16_t first, std::vector<std::uint16_t> glyphs) {
    BigEndian t;
    t.u16(6).u16(10 + 2 * std::uint32_t(glyphs.size())).u16(0).u16(first).u16(std::uint32_t(glyphs.size()));
    for (auto g : glyphs) t.u16(g);
    return t.bytes;
}

// Format 12 (or 13) with groups (start, end, glyph).
Bytes format12(std::vector<std::array<std::uint32_t, 3>> groups, int format = 12) {
    BigEndian t;
    // Format 12 or 13 header: format, reserved, length (16 + 12 per group), language and group
    // count.
    t.u16(format).u16(0).u32(16 + 12 * std::uint32_t(groups.size())).u32(0).u32(std::uint32_t(groups.size()));
    for (auto& g : groups) t.u32(g[0]).u32(g[1]).u32(g[2]);
    return t.bytes;
}

// Format 4 with segments (start, end, delta) and the final 0xFFFF segment.
Bytes format4(std::vector<std::array<std::uint16_t, 3>> segments) {
    // The final segment ends the search. Its delta of 1 maps 0xFFFF to glyph 0 modulo 65536.
    segments.push_back({0xFFFF, 0xFFFF, 1});
    const std::uint32_t n = std::uint32_t(segments.size());
    BigEndian t;
    // segCountX2 is 2n, and the search hints are left at 0. The length 16 + 8n is the 14-byte
    // header, the 2-byte pad and four arrays of n u16 values.
    t.u16(4).u16(16 + 8 * n).u16(0).u16(2 * n).u16(0).u16(0).u16(0);
    for (auto& s : segments) t.u16(s[1]);
    t.u16(0);
    for (auto& s : segments) t.u16(s[0]);
    for (auto& s : segments) t.u16(s[2]);
    // With every range offset at 0, the glyph is the code plus delta modulo 65536.
    for (std::uint32_t i = 0; i < n; ++i) t.u16(0);
    return t.bytes;
}

// Swaps the given cmap into a minimal generated font and asks CharMap for the glyph through an
// opened face.
std::uint32_t glyph_in(const Bytes& cmap_table, char32_t c) {
    auto tables = test::base_tables();
    tables[tag("cmap")] = cmap_table;
    const FontData font = test::font_from(tables);
    HbFace face = open_face(font);
    return CharMap(face.get()).glyph_for(c);
}

// Records are tried in order. The later format 12 group starts at glyph 20 for 'A', so 'B' gets 21
// from it.
TEST(CharMap, FirstUnicodeSubtableThatMapsTheCharacterWins) {
    const Bytes first = format6('A', {7});
    const Bytes later = format12({{'A', 'B', 20}});
    const Bytes table = cmap({{0, 3, first}, {3, 10, later}});
    EXPECT_EQ(glyph_in(table, 'A'), 7u);   // the first maps A
    EXPECT_EQ(glyph_in(table, 'B'), 21u);  // only the later one maps B
    EXPECT_EQ(glyph_in(table, 'C'), 0u);
}

TEST(CharMap, NonUnicodeSubtablesAreSkipped) {
    // Macintosh Roman, and 3/10 with a format that is not 12 or 13.
    const Bytes table = cmap({{1, 0, format6('A', {5})}, {3, 10, format6('A', {6})},
                              {3, 0, format6('A', {9})}, {3, 1, format6('A', {8})}});
    // Only the 3/1 record is used. The Macintosh, format-6 3/10 and 3/0 records are passed over
    // even though they come first and map 'A'.
    EXPECT_EQ(glyph_in(table, 'A'), 8u);
}

// The first subtable maps 'A' to glyph 0, which counts as unmapped, so the search goes on to 3/1.
TEST(CharMap, GlyphZeroDoesNotCountAsMapped) {
    const Bytes table = cmap({{0, 3, format6('A', {0})}, {3, 1, format6('A', {4})}});
    EXPECT_EQ(glyph_in(table, 'A'), 4u);
}

TEST(CharMap, Formats) {
    // The second delta wraps: 0x2001 + (50 - 0x2000) = 51 modulo 65536. 0x44 falls between the
    // segments, and 0x1F600 lies beyond what format 4 can hold, so both give 0.
    const Bytes f4 = format4({{0x41, 0x43, 10}, {0x2000, 0x2001, std::uint16_t(-0x2000 + 50)}});
    EXPECT_EQ(subtable_glyph(FontTable(f4.data(), f4.size()), 0x42), 0x42u + 10);
    EXPECT_EQ(subtable_glyph(FontTable(f4.data(), f4.size()), 0x2001), 51u);
    EXPECT_EQ(subtable_glyph(FontTable(f4.data(), f4.size()), 0x44), 0u);
    EXPECT_EQ(subtable_glyph(FontTable(f4.data(), f4.size()), 0x1F600), 0u);
    // Format 13 gives a whole group the same glyph, so 0x150 gets 3, not 3 + 0x50.
    const Bytes f13 = format12({{0x100, 0x1FF, 3}, {0x10000, 0x10010, 4}}, 13);
    EXPECT_EQ(subtable_glyph(FontTable(f13.data(), f13.size()), 0x150), 3u);
    EXPECT_EQ(subtable_glyph(FontTable(f13.data(), f13.size()), 0x10005), 4u);
    EXPECT_EQ(subtable_glyph(FontTable(f13.data(), f13.size()), 0x200), 0u);
    // Truncated subtables read nothing past their end.
    const Bytes cut(f4.begin(), f4.begin() + 12);
    EXPECT_EQ(subtable_glyph(FontTable(cut.data(), cut.size()), 0x42), 0u);
}

TEST(DebugQuote, QuotesAndEscapes) {
    EXPECT_EQ(debug_quote("STIX"), "\"STIX\"");
    EXPECT_EQ(debug_quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // The explicit length of 6 keeps the embedded NUL, which a plain literal would end at.
    EXPECT_EQ(debug_quote(std::string_view("\t\r\n\0\x1b\x7f", 6)), "\"\\t\\r\\n\\0\\u{1b}\\u{7f}\"");
    EXPECT_EQ(debug_quote("\u0085é'∑"), "\"\\u{85}é'∑\"");
}

}  // namespace
}  // namespace corvanth
