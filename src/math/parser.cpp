/*
 * Turns a string of code points written in a TeX-like syntax into one laid-out box. The
 * constructor pairs every brace and indexes each ']' once, so finding the end of a group later is
 * a single array read. parse_all hands the whole range to parse_items, which walks the characters
 * and sends commands through parse_command and its helpers (fraction, radical, delimited, colored,
 * environment). Each helper reads its arguments with read_arg, parses them recursively through
 * parse_box, and reports the index just past what it consumed through a `next` reference. The
 * shared nesting_ counter limits recursion depth, and name_buffer_ is reused by every call to
 * name_text.
 */
#include "parser.hpp"

#include <cmath>
#include <utility>

#include "assemble.hpp"
#include "constructions.hpp"
#include "glyph_boxes.hpp"
#include "utf8.hpp"

namespace corvanth::math {

namespace {

// Only ASCII letters can continue a command name, so "\alpha2" reads as the name "alpha" followed
// by the character '2'.
bool is_ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

// Used only to trim the colour argument at both ends; skip_spaces, by contrast, skips U+0020
// alone.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Returns -1 for any other character, and parse_hex_color treats that as a rejection of the whole
// string.
int hex_digit(char32_t c) {
    if (c >= U'0' && c <= U'9') return int(c - U'0');
    if (c >= U'a' && c <= U'f') return int(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return int(c - U'A') + 10;
    return -1;
}

// The size of a script or fraction part one level below `level`.
float script_size(const MathConstants& k, float size, int level) {
    // Level 0 scales by script_scale and level 1 by the ratio script_script_scale / script_scale,
    // so the base size times both factors lands on scriptscript size. Example: size 10,
    // script_scale 0.7 and script_script_scale 0.5 give 7 at level 0, then 7 · 0.5 / 0.7 = 5 at
    // level 1. Level 2 and deeper keep the size.
    float factor = 1;
    if (level == 0) factor = k.script_scale;
    else if (level == 1) factor = k.script_script_scale / k.script_scale;
    const float scaled = size * factor;
    // A NaN, which 0 / 0 produces when both scales are zero, falls back to 4; any other result is
    // raised to at least 4.
    return std::isnan(scaled) ? 4.0f : max_metric(scaled, 4.0f);
}

}  // namespace

// Accepts an optional '#' and 3, 4, 6 or 8 hex digits after trimming. In the short forms each
// digit is multiplied by 17, so "#f80" gives 255, 136, 0 and alpha 255; "#ff880080" gives alpha
// 128. Any other length or any non-hex digit yields nullopt.
std::optional<Color> parse_hex_color(std::u32string_view written) {
    while (!written.empty() && is_white_space(written.front())) written.remove_prefix(1);
    while (!written.empty() && is_white_space(written.back())) written.remove_suffix(1);
    if (!written.empty() && written.front() == U'#') written.remove_prefix(1);
    const std::size_t n = written.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    int digits[8] = {};
    for (std::size_t i = 0; i < n; ++i) {
        digits[i] = hex_digit(written[i]);
        if (digits[i] < 0) return std::nullopt;
    }
    // Alpha stays 255 unless the string has a fourth channel.
    std::uint8_t channel[4] = {0, 0, 0, 255};
    const bool short_form = n <= 4;
    const std::size_t channels = short_form ? n : n / 2;
    for (std::size_t c = 0; c < channels; ++c) {
        channel[c] = short_form ? std::uint8_t(digits[c] * 17)
                                : std::uint8_t(digits[2 * c] * 16 + digits[2 * c + 1]);
    }
    return Color{channel[0], channel[1], channel[2], channel[3]};
}

// closing_[i] holds the index of the '}' that matches a '{' at i, and n when there is none.
// next_bracket_[i] holds the first ']' at or after i, and n when there is none.
Engine::Engine(const EngineFaces& faces, std::u32string chars)
    : faces_(faces), chars_(std::move(chars)) {
    // Every brace counts, also one after a backslash; matching with a stack
    // once gives the same pairs as counting forward from each opening brace.
    const std::size_t n = chars_.size();
    closing_.assign(n, n);
    // One extra slot at index n holds n, so the backward fill below can always read i + 1.
    next_bracket_.assign(n + 1, n);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < n; ++i) {
        // A '}' with no '{' still open is ignored and leaves closing_ untouched.
        if (chars_[i] == U'{') {
            open.push_back(i);
        } else if (chars_[i] == U'}' && !open.empty()) {
            closing_[open.back()] = i;
            open.pop_back();
        }
    }
    // Filled from the end, so each position takes its own index when it holds ']' and otherwise
    // copies its right neighbour; "a]b]" gives 1, 1, 3, 3 and 4 in the extra slot.
    for (std::size_t i = n; i-- > 0;) next_bracket_[i] = chars_[i] == U']' ? i : next_bracket_[i + 1];
}

Layout Engine::parse_all(float size) {
    // The top-level context starts at level 0, not in display style, with the default alphabet.
    ParseContext top{size, kDefault, 0, false};
    return assemble(parse_items(0, chars_.size(), top), size, 0);
}

// The returned Name gives the name's start, its end and the index just past it. A letter run forms
// the whole name, a non-letter forms a one-character name such as "\{", and a backslash at the
// very end gives an empty name.
Engine::Name Engine::read_command(std::size_t backslash) const {
    const std::size_t first = backslash + 1;
    if (first >= chars_.size()) return {first, first, first};
    // This reads chars_ up to its own size rather than up to the caller's end, so a name can run
    // past a group boundary.
    if (!is_ascii_letter(chars_[first])) return {first, first + 1, first + 1};
    std::size_t last = first;
    while (last < chars_.size() && is_ascii_letter(chars_[last])) ++last;
    return {first, last, last};
}

// Skips spaces and returns the argument as a Range of start, end and next. A command stands for
// itself, with the range starting at its backslash; a brace group stands for its inside; anything
// else is one character. When only spaces remain, the range is empty.
Engine::Range Engine::read_arg(std::size_t start, std::size_t end) const {
    const std::size_t p = skip_spaces(start, end);
    if (p >= end) return {p, p, p};
    if (chars_[p] == U'\\') {
        const Name name = read_command(p);
        return {p, name.end, name.next};
    }
    if (chars_[p] == U'{') return brace_group(p, end);
    return {p, p + 1, p + 1};
}

Engine::Range Engine::brace_group(std::size_t open, std::size_t end) const {
    const std::size_t close = closing_[open];
    // When the brace has no match, or its match lies past the caller's end, the group runs to end
    // and consumes everything.
    if (close >= end) return {open + 1, end, end};
    return {open + 1, close, close + 1};
}

std::size_t Engine::skip_spaces(std::size_t p, std::size_t end) const {
    while (p < end && chars_[p] == U' ') ++p;
    return p;
}

// The returned view points into name_buffer_, so it stays valid only until the next call to
// name_text.
std::string_view Engine::name_text(const Name& name) {
    name_buffer_.clear();
    for (std::size_t i = name.start; i < name.end; ++i) append_utf8(name_buffer_, chars_[i]);
    return name_buffer_;
}

std::string Engine::utf8(std::size_t start, std::size_t end) const {
    std::string out;
    // Stops at chars_.size() even when end lies beyond it.
    for (std::size_t i = start; i < end && i < chars_.size(); ++i) append_utf8(out, chars_[i]);
    return out;
}

ParseContext Engine::child_context(const ParseContext& context) const {
    const MathConstants k = faces_.math->constants(context.size);
    // The level is capped at 2, so deeper scripts stop shrinking. Display style is always turned
    // off for scripts and fraction parts.
    return {script_size(k, context.size, context.level), context.alphabet,
            std::min(context.level + 1, 2), false};
}

Layout Engine::parse_box(std::size_t start, std::size_t end, ParseContext context) {
    return assemble(parse_items(start, end, context), context.size, context.level);
}

std::vector<Item> Engine::parse_items(std::size_t start, std::size_t end, ParseContext context) {
    std::vector<Item> items;
    if (start >= end) return items;
    // Past kMaxNesting the range is not parsed; its source text is set as a text run instead.
    if (nesting_ >= kMaxNesting) {
        // Too deep to lay out safely: the rest is shown as its source.
        items.push_back(Item{text_run(faces_, utf8(start, end), context.size)});
        return items;
    }
    // The counter is raised only after the depth check; the single exit below lowers it again, so
    // the nesting depth always matches this recursion.
    ++nesting_;
    // Colour declarations are gathered during the loop and applied to the finished item list at
    // the end.
    std::vector<ColourSwitch> colours;
    std::size_t p = start;
    while (p < end) {
        const char32_t c = chars_[p];
        if (c == U' ') {
            ++p;
        } else if (c == U'{') {
            const Range group = brace_group(p, end);
            items.push_back(Item{parse_box(group, context)});
            p = group.next;
        } else if (c == U'\\') {
            const Name name = read_command(p);
            const std::string_view text = name_text(name);
            if (text == "limits" || text == "nolimits") {
                // Changes the limits of the item just before; with no item before it, the command
                // is dropped.
                if (!items.empty()) items.back().limits = text == "limits" ? kLimits : kNoLimits;
                p = name.next;
            } else if (text == "displaystyle") {
                // The context is a copy, so a style switch reaches only the items that follow
                // within this list and any groups parsed from it.
                context.display = true;
                p = name.next;
            } else if (text == "textstyle" || text == "scriptstyle" || text == "scriptscriptstyle") {
                context.display = false;
                p = name.next;
            } else if (declaration(text, p, end, items, context, colours)) {
                // p is past the declaration and its argument.
            } else {
                // next starts just past the command name; parse_command moves it further when it
                // reads arguments.
                std::size_t next = name.next;
                if (std::optional<Item> item = parse_command(p, end, context, next))
                    items.push_back(std::move(*item));
                p = next;
            }
        } else if (c == U'^' || c == U'_') {
            // attach_script moves p itself, past every script it reads.
            attach_script(items, p, end, context);
        } else {
            // '-' is drawn as the minus sign U+2212 and '*' as U+2217, while the atom class and
            // the limits still come from the typed character.
            const char32_t drawn = c == U'-' ? U'\u2212' : c == U'*' ? U'\u2217' : c;
            items.push_back(Item{styled_glyph_box(faces_, drawn, context.alphabet, context.size),
                                 false, default_limits(drawn), plain_char_class(c)});
            ++p;
        }
    }
    if (!colours.empty()) apply_colour_switches(items, colours);
    --nesting_;
    return items;
}

// The nucleus is the previous item, or an empty Item when the script comes first, as in "^2".
void Engine::attach_script(std::vector<Item>& items, std::size_t& p, std::size_t end,
                           const ParseContext& context) {
    Item nucleus;
    if (!items.empty()) {
        nucleus = std::move(items.back());
        items.pop_back();
    }
    const ParseContext script = child_context(context);
    std::optional<Layout> sup, sub;
    // The first script, then the other kind if it follows; a second script
    // of the same kind nests on the next round.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            p = skip_spaces(p, end);
            if (p >= end) break;
            // In "x^a_b" the second round picks up "_b" as the subscript. In "x^a^b" it stops, so
            // the second '^' takes the already scripted item as its nucleus on the next pass of
            // parse_items.
            const bool other = (chars_[p] == U'^' && !sup) || (chars_[p] == U'_' && !sub);
            if (!other) break;
        }
        const bool is_sup = chars_[p] == U'^';
        const Range arg = read_arg(p + 1, end);
        (is_sup ? sup : sub) = parse_box(arg, script);
        p = arg.next;
    }
    const AtomClass atom_class = nucleus.atom_class;
    Item scripted = attach_scripts(faces_, std::move(nucleus), std::move(sup), std::move(sub),
                                   context.size, context.display);
    // The nucleus keeps its atom class, while its limits choice is reset to unset.
    scripted.atom_class = atom_class;
    scripted.limits = kLimitsUnset;
    scripted.is_space = false;
    items.push_back(std::move(scripted));
}

Item Engine::unknown(std::string_view name, float size) {
    // Each unknown name is recorded and then shown as its upright letters.
    unknown_.emplace_back(name);
    std::u32string letters;
    for_each_utf8_char(name, [&](const Utf8Char& c) { letters.push_back(c.code_point); });
    return Item{upright_run(faces_, letters, size)};
}

std::optional<Item> Engine::parse_command(std::size_t backslash, std::size_t end,
                                          ParseContext context, std::size_t& next) {
    const Name name = read_command(backslash);
    // The name is copied because helpers called below, such as delimited and environment, call
    // name_text again and overwrite the shared buffer.
    const std::string name_copy(name_text(name));
    const std::string_view text = name_copy;
    next = name.next;
    const float size = context.size;

    // The lookups run in a fixed order, so a name known to several tables gets the first match:
    // symbol, large operator, operator name, space, alphabet.
    if (const auto symbol = find_symbol(text)) {
        return Item{styled_glyph_box(faces_, symbol->character, context.alphabet, size), false,
                    default_limits(symbol->character), symbol->atom_class};
    }
    if (const auto op = find_large_operator(text)) {
        return Item{op_glyph(faces_, *op, size, context.display), false, default_limits(*op),
                    AtomClass::Op};
    }
    if (is_operator_name(text)) {
        const std::u32string letters(chars_.begin() + std::ptrdiff_t(name.start),
                                     chars_.begin() + std::ptrdiff_t(name.end));
        return Item{upright_run(faces_, letters, size), false, kLimitsUnset, AtomClass::Op};
    }
    if (const auto factor = find_space(text)) {
        Item space;
        space.is_space = true;
        // The width is the table factor times the current size; the item draws nothing.
        space.box.width = *factor * size;
        return space;
    }
    if (const auto alphabet = find_alphabet(text)) {
        // An alphabet command restyles its one argument and leaves the items that follow
        // untouched.
        const Range arg = read_arg(next, end);
        next = arg.next;
        ParseContext styled = context;
        styled.alphabet = *alphabet;
        return Item{parse_box(arg, styled)};
    }
    if (text == "operatorname") {
        const Range arg = read_arg(next, end);
        next = arg.next;
        const std::u32string letters(chars_.begin() + std::ptrdiff_t(arg.start),
                                     chars_.begin() + std::ptrdiff_t(arg.end));
        return Item{upright_run(faces_, letters, size), false, kLimitsUnset, AtomClass::Op};
    }
    if (text == "text") {
        const Range arg = read_arg(next, end);
        next = arg.next;
        return Item{text_run(faces_, utf8(arg.start, arg.end), size)};
    }
    if (text == "frac" || text == "tfrac" || text == "dfrac" || text == "binom")
        return fraction(text, next, end, context);
    if (text == "sqrt") return radical(next, end, context);
    if (text == "left") return delimited(next, end, context);
    if (text == "right") {
        // A \right with no \left before it consumes its delimiter and produces no item.
        next = read_delim(next, end).second;
        return std::nullopt;
    }
    if (is_accent(text)) {
        const Range arg = read_arg(next, end);
        next = arg.next;
        return Item{make_accent(parse_box(arg, context), text, size)};
    }
    if (text == "textcolor" || text == "colorbox")
        return colored(text == "colorbox", next, end, context);
    if (text == "begin") return environment(next, end, context);
    // extension_command returns true when it handled the name and fills item; a true return with
    // an empty item adds nothing.
    if (std::optional<Item> item; extension_command(text, next, end, context, item)) return item;
    return unknown(text, size);
}

Item Engine::fraction(std::string_view name, std::size_t& next, std::size_t end,
                      const ParseContext& context) {
    // Both parts use the child context, one level smaller. \tfrac and \dfrac are handled the same
    // way as \frac here.
    const ParseContext part = child_context(context);
    const Range first = read_arg(next, end);
    const Range second = read_arg(first.next, end);
    next = second.next;
    Layout numerator = parse_box(first, part);
    Layout denominator = parse_box(second, part);
    const bool binomial = name == "binom";
    // \binom passes false as the last argument and is classed Inner; the fraction forms pass true
    // and are classed Ord.
    return Item{make_fraction(faces_, std::move(numerator), std::move(denominator), context.size,
                              !binomial),
                false, kLimitsUnset, binomial ? AtomClass::Inner : AtomClass::Ord};
}

Item Engine::radical(std::size_t& next, std::size_t end, const ParseContext& context) {
    std::optional<Layout> index;
    std::size_t p = skip_spaces(next, end);
    // An index is read only when a ']' appears before end; the first ']' closes it, and brackets
    // are not counted for nesting.
    if (p < end && chars_[p] == U'[' && next_bracket_[p] < end) {
        const std::size_t close = next_bracket_[p];
        // The index is always set at level 2. It shrinks by script_script_scale / script_scale
        // only when the radical sits at level 0 or 1; deeper down it keeps the current size.
        const int level = std::max(context.level, 1);
        const MathConstants k = faces_.math->constants(context.size);
        const float factor = level == 1 ? k.script_script_scale / k.script_scale : 1.0f;
        const float scaled = context.size * factor;
        const ParseContext index_context{std::isnan(scaled) ? 4.0f : max_metric(scaled, 4.0f),
                                         context.alphabet, 2, false};
        index = parse_box(p + 1, close, index_context);
        p = close + 1;
    }
    const Range arg = read_arg(p, end);
    next = arg.next;
    return Item{make_radical(faces_, parse_box(arg, context), std::move(index), context.size)};
}

// Returns the delimiter that delimiter_command or delimiter_char gives for the next token,
// together with the index just past that token; when only spaces remain, the delimiter is nullopt.
std::pair<std::optional<char32_t>, std::size_t> Engine::read_delim(std::size_t start,
                                                                   std::size_t end) const {
    const std::size_t p = skip_spaces(start, end);
    if (p >= end) return {std::nullopt, p};
    if (chars_[p] == U'\\') {
        const Name name = read_command(p);
        std::string text;
        for (std::size_t i = name.start; i < name.end; ++i) append_utf8(text, chars_[i]);
        return {delimiter_command(text), name.next};
    }
    return {delimiter_char(chars_[p]), p + 1};
}

Item Engine::delimited(std::size_t& next, std::size_t end, const ParseContext& context) {
    const auto [left, content_start] = read_delim(next, end);
    // The matching \right at the same depth of \left ... \right pairs.
    std::size_t content_end = end;
    std::optional<char32_t> right;
    next = end;
    int depth = 0;
    for (std::size_t p = content_start; p < end; ++p) {
        if (chars_[p] != U'\\') continue;
        const Name name = read_command(p);
        const std::string_view text = name_text(name);
        if (text == "left") {
            ++depth;
        } else if (text == "right") {
            if (depth == 0) {
                content_end = p;
                std::tie(right, next) = read_delim(name.next, end);
                break;
            }
            --depth;
        }
        // Jumps past the whole command name; the loop's ++p then lands on the first character
        // after it.
        p = name.next - 1;
    }
    std::vector<Item> items = parse_items(content_start, content_end, context);
    // With a \middle among the items, its target size comes from the other items, and both outer
    // delimiters are grown to that same size so all three match.
    const std::optional<float> target = grow_middle_delimiters(faces_, items, context.size);
    Layout content = assemble(std::move(items), context.size, context.level);
    Layout group =
        target ? make_delim_to(faces_, std::move(content), left, right, context.size, *target)
               : make_delim(faces_, std::move(content), left, right, context.size);
    return Item{std::move(group), false, kLimitsUnset, AtomClass::Inner};
}

Item Engine::colored(bool box, std::size_t& next, std::size_t end, const ParseContext& context) {
    const Range color_arg = read_arg(next, end);
    const Range content_range = read_arg(color_arg.next, end);
    next = content_range.next;
    // The colour argument is read straight from the source characters. When it does not parse, the
    // content is returned without colour.
    const std::optional<Color> color = parse_hex_color(
        std::u32string_view(chars_).substr(color_arg.start, color_arg.end - color_arg.start));
    Layout content = parse_box(content_range, context);
    if (!color) return Item{std::move(content)};
    return Item{box ? color_box(std::move(content), *color, context.size)
                    : color_text(std::move(content), *color)};
}

Item Engine::environment(std::size_t& next, std::size_t end, const ParseContext& context) {
    const Range name_arg = read_arg(next, end);
    const std::string name = utf8(name_arg.start, name_arg.end);
    const std::size_t body_start = name_arg.next;
    std::size_t body_end = end;
    next = end;
    int depth = 0;
    // Finds the \end that matches at the same depth. The name argument of every nested \begin is
    // skipped, so it is never scanned; the argument after the matching \end is consumed as well.
    for (std::size_t p = body_start; p < end; ++p) {
        if (chars_[p] != U'\\') continue;
        const Name command = read_command(p);
        const std::string_view text = name_text(command);
        std::size_t after = command.next;
        if (text == "begin") {
            ++depth;
            after = read_arg(after, end).next;
        } else if (text == "end") {
            if (depth == 0) {
                body_end = p;
                next = read_arg(after, end).next;
                break;
            }
            --depth;
        }
        p = after - 1;
    }

    std::vector<std::vector<Layout>> rows;
    // Each cell is parsed with the environment's own context, so cells keep the surrounding size
    // and level.
    for (const std::vector<Range>& cells : split_rows(body_start, body_end, true)) {
        std::vector<Layout> row;
        for (const Range& cell : cells) row.push_back(parse_box(cell, context));
        rows.push_back(std::move(row));
    }
    return Item{make_environment(faces_, std::move(rows), name, context.size), false, kLimitsUnset,
                AtomClass::Inner};
}

// Splits a range into rows at "\\" and, when columns is true, into cells at '&'. Only separators
// outside braces count, tracked by a local depth counter, and a stray '}' at depth 0 is ignored.
std::vector<std::vector<Engine::Range>> Engine::split_rows(std::size_t start, std::size_t end,
                                                           bool columns) const {
    // Any command name other than the row break is skipped whole, so an
    // escaped '&' stays in its cell.
    std::vector<std::vector<Range>> rows;
    std::vector<Range> row;
    std::size_t cell_start = start;
    int braces = 0;
    std::size_t p = start;
    while (p < end) {
        const char32_t c = chars_[p];
        if (c == U'{') {
            ++braces;
            ++p;
        } else if (c == U'}') {
            if (braces > 0) --braces;
            ++p;
        } else if (c == U'\\') {
            // A double backslash ends the row only at brace depth 0; inside braces it is skipped
            // like any other command.
            const bool row_break = braces == 0 && p + 1 < end && chars_[p + 1] == U'\\';
            if (row_break) {
                row.push_back(Range{cell_start, p, p});
                rows.push_back(std::move(row));
                row.clear();
                p += 2;
                cell_start = p;
            } else {
                // Skipping the whole name is what keeps "\&" in its cell; read_command may step
                // past end here, and the loop then stops.
                p = read_command(p).next;
            }
        } else if (c == U'&' && braces == 0 && columns) {
            row.push_back(Range{cell_start, p, p});
            ++p;
            cell_start = p;
        } else {
            ++p;
        }
    }
    // The last cell is kept unless it holds only spaces and its row has no cells. Example:
    // "a&b\\c\\" gives rows [a, b] and [c], while "a&" gives one row with cells "a" and an empty
    // cell.
    const std::size_t rest = std::min(cell_start, end);
    const bool only_spaces = skip_spaces(rest, end) >= end;
    if (!(only_spaces && row.empty())) {
        row.push_back(Range{rest, end, end});
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace corvanth::math
