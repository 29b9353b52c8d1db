// The reader of one math segment: a recursive-descent walk over its
// characters that lays out each construct as soon as its parts are read.
// It never rejects input: unmatched braces, missing arguments and unknown
// commands all give some output, and unknown command names are collected.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "box.hpp"
#include "extension_constructions.hpp"
#include "faces.hpp"

namespace corvanth::math {

struct ParseContext {
    float size = 0;
    int alphabet = kDefault;
    int level = 0;  // 0 at the top, 1 in scripts and fraction parts, 2 below
    bool display = false;
};

// Lists nested deeper than this (braces, fractions, scripts of scripts...)
// are drawn as their source text instead, so no input can exhaust the stack.
inline constexpr int kMaxNesting = 100;

class Engine {
public:
    Engine(const EngineFaces& faces, std::u32string chars);

    // The items of chars[start, end).
    std::vector<Item> parse_items(std::size_t start, std::size_t end, ParseContext context);
    // The whole segment as one box.
    Layout parse_all(float size);

    // Command names (without the backslash) that are not implemented, in
    // order of occurrence, duplicates kept.
    const std::vector<std::string>& unknown_commands() const { return unknown_; }

private:
    struct Name {
        std::size_t start, end;  // the name's characters
        std::size_t next;        // where parsing resumes
    };
    struct Range {
        std::size_t start, end;
        std::size_t next;
    };

    Name read_command(std::size_t backslash) const;
    Range read_arg(std::size_t start, std::size_t end) const;
    std::optional<Item> parse_command(std::size_t backslash, std::size_t end, ParseContext context,
                                      std::size_t& next);
    std::pair<std::optional<char32_t>, std::size_t> read_delim(std::size_t start, std::size_t end) const;

    Layout parse_box(std::size_t start, std::size_t end, ParseContext context);
    Layout parse_box(const Range& range, ParseContext context) {
        return parse_box(range.start, range.end, context);
    }
    void attach_script(std::vector<Item>& items, std::size_t& p, std::size_t end,
                       const ParseContext& context);
    Item unknown(std::string_view name, float size);
    Item fraction(std::string_view name, std::size_t& next, std::size_t end, const ParseContext& context);
    Item radical(std::size_t& next, std::size_t end, const ParseContext& context);
    Item delimited(std::size_t& next, std::size_t end, const ParseContext& context);
    Item colored(bool box, std::size_t& next, std::size_t end, const ParseContext& context);
    Item environment(std::size_t& next, std::size_t end, const ParseContext& context);
    // The cells of chars[start, end), row by row: outside braces "\\" ends a
    // row and, with `columns`, '&' ends a cell; other commands are skipped
    // whole. A trailing row break adds no empty row.
    std::vector<std::vector<Range>> split_rows(std::size_t start, std::size_t end, bool columns) const;

    // The extension vocabulary (parser_extension.cpp). `declaration` handles
    // the names that act on the rest of the list (font switches, \color) or
    // on its last item (\/); true when the name was one, with p moved past
    // it. `extension_command` handles the other new names, tried after every
    // documented one: true when the name was one, with its item if it has one.
    bool declaration(std::string_view name, std::size_t& p, std::size_t end, std::vector<Item>& items,
                     ParseContext& context, std::vector<ColourSwitch>& colours);
    bool extension_command(std::string_view name, std::size_t& next, std::size_t end,
                           const ParseContext& context, std::optional<Item>& item);
    Item stacked(std::string_view name, std::size_t& next, std::size_t end, const ParseContext& context);
    Item general_fraction(std::size_t& next, std::size_t end, const ParseContext& context);
    Item labelled_arrow(bool right, std::size_t& next, std::size_t end, const ParseContext& context);
    Item space_item(float width) const;
    std::u32string_view raw(const Range& range) const;
    // The x-height for lengths in ex: the ink top of the math face's x.
    float x_height(float size) const;

    std::string_view name_text(const Name& name);
    std::string utf8(std::size_t start, std::size_t end) const;
    std::size_t skip_spaces(std::size_t p, std::size_t end) const;
    // The brace group opened at `open` within a range ending at `end`: its
    // inside runs to the matching brace, or to `end` when the group does not
    // close inside the range. A group never reaches past the construct that
    // holds it, so no character is laid out both inside a construct and
    // again after it (which made unclosed groups cost exponential time).
    Range brace_group(std::size_t open, std::size_t end) const;
    ParseContext child_context(const ParseContext& context) const;

    const EngineFaces& faces_;
    std::u32string chars_;
    std::vector<std::size_t> closing_;       // per position; meaningful at '{'
    std::vector<std::size_t> next_bracket_;  // the first ']' at or after each position
    std::vector<std::string> unknown_;
    std::string name_buffer_;
    int nesting_ = 0;
};

// "#rgb", "rgba", "rrggbb" or "rrggbbaa" (white space around and one '#'
// allowed); anything else is not a colour.
std::optional<Color> parse_hex_color(std::u32string_view written);

}  // namespace corvanth::math
