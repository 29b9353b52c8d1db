// The bidirectional levels and the reordering against Unicode's own
// conformance file, BidiCharacterTest.txt (Debian's unicode-data package):
// every line's levels and visual order, characters removed by rule X9 left
// out of both as the file leaves them out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bidi_levels.hpp"

namespace corvanth {
namespace {

// The test asserts that this file exists, so a machine without it fails rather than skipping.
constexpr const char* kConformanceFile = "/usr/share/unicode/BidiCharacterTest.txt";

// One data line holds the text as code points, the requested direction, the expected paragraph
// level, one level per character and the visual order. The order is given as indices into text,
// with removed characters absent.
struct Case {
    std::size_t line = 0;
    std::vector<char32_t> text;
    ParagraphDirection direction = ParagraphDirection::FirstStrong;
    int paragraph = 0;
    std::vector<int> levels;  // -1 for a character X9 removes
    std::vector<std::size_t> order;
};

// std::getline drops an empty final field, so a trailing separator gets one appended by hand:
// "a;;b;" splits into "a", "", "b", "".
std::vector<std::string> split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(s);
    for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
    if (!s.empty() && s.back() == separator) parts.emplace_back();
    return parts;
}

template <typename Read>
void read_words(const std::string& field, Read read) {
    std::istringstream words(field);
    for (std::string word; words >> word;) read(word);
}

// Needs exactly five fields. std::stoi and std::stoul throw on a non-numeric word rather than
// returning false. Only the level count is checked against the text; order may have any length,
// since check() compares it whole.
bool parse_case(const std::string& line, Case& out) {
    const std::vector<std::string> fields = split(line, ';');
    if (fields.size() != 5) return false;
    read_words(fields[0], [&](const std::string& w) { out.text.push_back(std::stoul(w, nullptr, 16)); });
    const int direction = std::stoi(fields[1]);
    // 0 and 1 force a direction; any other value lets the first strong character decide.
    out.direction = direction == 0   ? ParagraphDirection::LeftToRight
                    : direction == 1 ? ParagraphDirection::RightToLeft
                                     : ParagraphDirection::FirstStrong;
    out.paragraph = std::stoi(fields[2]);
    read_words(fields[3], [&](const std::string& w) { out.levels.push_back(w == "x" ? -1 : std::stoi(w)); });
    read_words(fields[4], [&](const std::string& w) { out.order.push_back(std::stoul(w)); });
    return out.levels.size() == out.text.size();
}

// What the module gives for one line, in the file's terms.
std::string check(const Case& c) {
    const BidiLevels result = resolve_bidi_levels(c.text, c.direction);
    if (result.paragraph != c.paragraph) return "paragraph level";
    std::vector<std::uint8_t> kept_levels;
    std::vector<std::size_t> kept_index;
    for (std::size_t i = 0; i < c.text.size(); ++i) {
        // Removal must agree before levels are compared, since a removed character has no level in
        // the file.
        if (result.removed[i] != (c.levels[i] < 0)) return "removed set at " + std::to_string(i);
        if (result.removed[i]) continue;
        if (result.levels[i] != c.levels[i]) return "level at " + std::to_string(i);
        kept_levels.push_back(result.levels[i]);
        kept_index.push_back(i);
    }
    std::vector<std::size_t> order;
    // visual_order sees only the kept levels, so its indices count kept characters, and kept_index
    // maps them back. For example, four characters with the second removed give kept_index {0, 2,
    // 3}, and a result of {2, 1, 0} becomes {3, 2, 0}.
    for (const std::size_t k : visual_order(kept_levels)) order.push_back(kept_index[k]);
    if (order != c.order) return "visual order";
    return {};
}

TEST(BidiConformance, EveryLineOfBidiCharacterTest) {
    std::ifstream file(kConformanceFile);
    ASSERT_TRUE(file) << kConformanceFile << " is missing (Debian's unicode-data package)";
    std::size_t cases = 0, failures = 0, line_number = 0;
    for (std::string line; std::getline(file, line);) {
        ++line_number;
        if (line.empty() || line[0] == '#') continue;
        Case c;
        c.line = line_number;
        ASSERT_TRUE(parse_case(line, c)) << "unreadable line " << line_number;
        ++cases;
        const std::string fault = check(c);
        // Every failing line is counted, but only the first 20 are printed.
        if (!fault.empty() && ++failures <= 20)
            ADD_FAILURE() << "line " << line_number << ": " << fault << ": " << line;
    }
    // Catches a truncated or wrong file, which would otherwise pass on few lines.
    EXPECT_GT(cases, 90000u);
    EXPECT_EQ(failures, 0u) << "of " << cases << " lines";
}

TEST(BidiLevels, LeftToRightTextNeedsNoPass) {
    const std::u32string latin = U"Sales 2024 (\u00e9t\u00e9) \u03b1\u03b2 \u0436";
    // Each character in the list is appended alone to left-to-right text and must turn the answer
    // to true.
    EXPECT_FALSE(needs_bidi(latin));
    for (const char32_t c : {U'\u05d0', U'\u0627', U'\u200f', U'\u202e', U'\u2067', U'\u061c'})
        EXPECT_TRUE(needs_bidi(std::u32string(U"ab ") + c)) << std::hex << unsigned(c);
}

TEST(BidiLevels, VisualOrderOfRunLevels) {
    // Paragraph 1: an English word and a number inside Hebrew.
    const std::vector<std::uint8_t> levels = {1, 2, 1, 2, 1};
    // Runs are reversed from the highest level down. Here the level-2 runs are single characters,
    // so only the whole level-1 run reverses. For nested, reversing positions 2..3 gives 0, 1, 3,
    // 2, 4, 5, then reversing 1..4 gives 0, 4, 2, 3, 1, 5.
    EXPECT_EQ(visual_order(levels), (std::vector<std::size_t>{4, 3, 2, 1, 0}));
    const std::vector<std::uint8_t> nested = {0, 1, 2, 2, 1, 0};
    EXPECT_EQ(visual_order(nested), (std::vector<std::size_t>{0, 4, 2, 3, 1, 5}));
}

}  // namespace
}  // namespace corvanth
