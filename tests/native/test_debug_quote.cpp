// The debug form of strings in error messages. Python only ever hands over
// valid UTF-8; text from elsewhere may not be, and must still come out
// printable and unambiguous.
#include <gtest/gtest.h>

#include <string>

#include "debug_quote.hpp"

namespace corvanth {
namespace {

TEST(DebugQuote, QuotesAndEscapes) {
    EXPECT_EQ(debug_quote(""), "\"\"");
    EXPECT_EQ(debug_quote("plain"), "\"plain\"");
    EXPECT_EQ(debug_quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(debug_quote("\n\r\t"), "\"\\n\\r\\t\"");
    EXPECT_EQ(debug_quote(std::string("a\0b", 3)), "\"a\\0b\"");
    EXPECT_EQ(debug_quote("\x1b[0m"), "\"\\u{1b}[0m\"");
    EXPECT_EQ(debug_quote("\x7f"), "\"\\u{7f}\"");
}

TEST(DebugQuote, KeepsVisibleUnicode) {
    EXPECT_EQ(debug_quote("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8"),
              "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8\"");
}

TEST(DebugQuote, EscapesInvisibleFormattingCharacters) {
    EXPECT_EQ(debug_quote("a\xe2\x80\x8b" "b"), "\"a\\u{200b}b\"");       // zero-width space
    EXPECT_EQ(debug_quote("\xe2\x80\xae" "x"), "\"\\u{202e}x\"");        // right-to-left override
    EXPECT_EQ(debug_quote("\xef\xbb\xbf"), "\"\\u{feff}\"");             // byte order mark
    EXPECT_EQ(debug_quote("\xc2\x85"), "\"\\u{85}\"");                   // C1 control
}

TEST(DebugQuote, MalformedBytesComeOutOneByOne) {
    EXPECT_EQ(debug_quote("\xff"), "\"\\xff\"");
    EXPECT_EQ(debug_quote("a\xc3"), "\"a\\xc3\"");              // truncated sequence
    EXPECT_EQ(debug_quote("\xe2\x28\xa1"), "\"\\xe2(\\xa1\"");  // bad continuation
    EXPECT_EQ(debug_quote("\x80" "ok"), "\"\\x80ok\"");         // stray continuation
}

}  // namespace
}  // namespace corvanth
