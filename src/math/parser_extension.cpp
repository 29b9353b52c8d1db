// The parser's side of the extension vocabulary: commands beyond the
// documented tables, tried only after every documented name has missed, and
// the declarations that act on the rest of a list. Every argument is read
// inside the caller's range, so each character is still laid out once.
#include <utility>

#include "assemble.hpp"
#include "constructions.hpp"
#include "extension_constructions.hpp"
#include "extension_tables.hpp"
#include "glyph_boxes.hpp"
#include "parser.hpp"

namespace corvanth::math {

namespace {

// The class a base keeps under \overset and \underset: its only atom's,
// else ordinary.
AtomClass only_class(const std::vector<Item>& items) {
    const Item* only = nullptr;
    for (const Item& item : items) {
        if (item.is_space) continue;
        if (only != nullptr) return AtomClass::Ord;
        only = &item;
    }
    return only != nullptr ? only->atom_class : AtomClass::Ord;
}

}  // namespace

bool Engine::declaration(std::string_view name, std::size_t& p, std::size_t end,
                         std::vector<Item>& items, ParseContext& context,
                         std::vector<ColourSwitch>& colours) {
    if (const auto alphabet = find_font_switch(name)) {
        context.alphabet = *alphabet;
        p = read_command(p).next;
        return true;
    }
    if (name == "color") {
        const Range arg = read_arg(read_command(p).next, end);
        p = arg.next;
        // Colours as \textcolor reads them; anything else changes nothing.
        if (const auto color = parse_hex_color(
                std::u32string_view(chars_).substr(arg.start, arg.end - arg.start)))
            colours.push_back(ColourSwitch{items.size(), *color});
        return true;
    }
    if (name == "/") {
        // The italic correction joins the previous box, so it changes no
        // class spacing.
        if (!items.empty()) {
            Layout& box = items.back().box;
            box.width += box.italic;
            box.italic = 0;
        }
        p = read_command(p).next;
        return true;
    }
    return false;
}

bool Engine::extension_command(std::string_view name, std::size_t& next, std::size_t end,
                               const ParseContext& context, std::optional<Item>& item) {
    const float size = context.size;
    if (const auto symbol = find_extension_symbol(name)) {
        item = Item{styled_glyph_box(faces_, symbol->character, context.alphabet, size), false,
                    default_limits(symbol->character), symbol->atom_class};
        return true;
    }
    if (const auto factor = find_extension_space(name)) {
        item = space_item(*factor * size);
        return true;
    }
    if (name == "boldsymbol" || name == "underline" || name == "mathring") {
        const Range arg = read_arg(next, end);
        next = arg.next;
        ParseContext inner = context;
        if (name == "boldsymbol") inner.alphabet = kBoldSymbol;
        Layout box = parse_box(arg, inner);
        if (name == "underline") box = make_underline(faces_, std::move(box), size);
        if (name == "mathring") box = make_ring_accent(std::move(box), size);
        item = Item{std::move(box)};
        return true;
    }
    if (name == "overbrace" || name == "underbrace") {
        const Range arg = read_arg(next, end);
        next = arg.next;
        // An operator with limits, as in TeX: a following ^ or _ labels the
        // brace from above or below.
        item = Item{make_brace(faces_, parse_box(arg, context), name == "overbrace", size), false,
                    kLimits, AtomClass::Op};
        return true;
    }
    if (name == "overrightarrow" || name == "overleftarrow") {
        const Range arg = read_arg(next, end);
        next = arg.next;
        item = Item{make_over_arrow(faces_, parse_box(arg, context), name == "overrightarrow", size)};
        return true;
    }
    if (name == "xrightarrow" || name == "xleftarrow") {
        item = labelled_arrow(name == "xrightarrow", next, end, context);
        return true;
    }
    if (name == "overset" || name == "underset" || name == "stackrel") {
        item = stacked(name, next, end, context);
        return true;
    }
    if (name == "substack") {
        const Range arg = read_arg(next, end);
        next = arg.next;
        std::vector<Layout> rows;
        for (const std::vector<Range>& row : split_rows(arg.start, arg.end, false))
            rows.push_back(parse_box(row.front(), context));
        item = Item{make_substack(faces_, std::move(rows), size)};
        return true;
    }
    if (name == "genfrac") {
        item = general_fraction(next, end, context);
        return true;
    }
    if (name == "hspace") {
        const Range arg = read_arg(next, end);
        next = arg.next;
        const auto width = parse_length(raw(arg), LengthUnits{size, x_height(size), size});
        if (width) {
            item = space_item(*width);
        } else {
            unknown_.emplace_back(name);
        }
        return true;
    }
    if (name == "middle") {
        const auto [delimiter, after] = read_delim(next, end);
        next = after;
        if (delimiter) {
            // Its own size until the \left ... \right around it grows it.
            const float axis = faces_.math->constants(size).axis_height;
            item = Item{stretchy_delim(faces_, *delimiter, size, axis, 0), false, kLimitsUnset,
                        AtomClass::Rel, *delimiter};
        }
        return true;
    }
    return false;
}

Item Engine::labelled_arrow(bool right, std::size_t& next, std::size_t end,
                           const ParseContext& context) {
    // An optional [label] below, read as \sqrt reads its index, then the
    // label above; both in the script style.
    const ParseContext label = child_context(context);
    std::optional<Layout> below, above;
    std::size_t p = skip_spaces(next, end);
    if (p < end && chars_[p] == U'[' && next_bracket_[p] < end) {
        const std::size_t close = next_bracket_[p];
        if (skip_spaces(p + 1, close) < close) below = parse_box(p + 1, close, label);
        p = close + 1;
    }
    const Range arg = read_arg(p, end);
    next = arg.next;
    if (skip_spaces(arg.start, arg.end) < arg.end) above = parse_box(arg, label);
    return Item{make_labelled_arrow(faces_, std::move(above), std::move(below), right, context.size),
                false, kLimitsUnset, AtomClass::Rel};
}

Item Engine::space_item(float width) const {
    Item space;
    space.is_space = true;
    space.box.width = width;
    return space;
}

std::u32string_view Engine::raw(const Range& range) const {
    return std::u32string_view(chars_).substr(range.start, range.end - range.start);
}

float Engine::x_height(float size) const {
    const float top = faces_.math->bounds(faces_.math->glyph(U'x'), size).ymax;
    return top > 0 ? top : 0.5f * size;
}

Item Engine::stacked(std::string_view name, std::size_t& next, std::size_t end,
                     const ParseContext& context) {
    const Range small_arg = read_arg(next, end);
    const Range base_arg = read_arg(small_arg.next, end);
    next = base_arg.next;
    Layout small = parse_box(small_arg, child_context(context));
    std::vector<Item> base_items = parse_items(base_arg.start, base_arg.end, context);
    const AtomClass atom_class = name == "stackrel" ? AtomClass::Rel : only_class(base_items);
    Item base{assemble(std::move(base_items), context.size, context.level), false, kLimits,
              atom_class};
    std::optional<Layout> over, under;
    (name == "underset" ? under : over) = std::move(small);
    Item out = attach_scripts(faces_, std::move(base), std::move(over), std::move(under),
                              context.size, context.display);
    out.atom_class = atom_class;
    return out;
}

Item Engine::general_fraction(std::size_t& next, std::size_t end, const ParseContext& context) {
    const Range left_arg = read_arg(next, end);
    const Range right_arg = read_arg(left_arg.next, end);
    const Range thickness_arg = read_arg(right_arg.next, end);
    const Range style_arg = read_arg(thickness_arg.next, end);
    const Range numerator_arg = read_arg(style_arg.next, end);
    const Range denominator_arg = read_arg(numerator_arg.next, end);
    next = denominator_arg.next;

    // Styles 2 and 3 set the fraction at the script or script-script size
    // when it is not that small already; 0, 1 and anything else keep the
    // current size, as \frac (whose parts go one level down) does.
    ParseContext outer = context;
    const std::size_t style_start = skip_spaces(style_arg.start, style_arg.end);
    std::size_t style_end = style_arg.end;
    while (style_end > style_start && chars_[style_end - 1] == U' ') --style_end;
    const std::u32string_view style = raw(Range{style_start, style_end, style_end});
    const int style_level = style == U"2" ? 1 : style == U"3" ? 2 : 0;
    while (outer.level < style_level) outer = child_context(outer);
    const ParseContext part = child_context(outer);
    Layout numerator = parse_box(numerator_arg, part);
    Layout denominator = parse_box(denominator_arg, part);

    const float size = outer.size;
    std::optional<float> rule = faces_.math->constants(size).fraction_rule_thickness;
    if (skip_spaces(thickness_arg.start, thickness_arg.end) < thickness_arg.end) {
        // A plain number is in points; an unreadable length keeps the default.
        if (const auto length =
                parse_length(raw(thickness_arg), LengthUnits{size, x_height(size), 1.0f}))
            rule = *length > 0 ? std::optional<float>(*length) : std::nullopt;
    }
    const std::optional<char32_t> left = read_delim(left_arg.start, left_arg.end).first;
    const std::optional<char32_t> right = read_delim(right_arg.start, right_arg.end).first;
    Layout stack = make_stacked_fraction(faces_, std::move(numerator), std::move(denominator), size, rule);
    if (!left && !right) return Item{std::move(stack)};
    return Item{make_delim(faces_, std::move(stack), left, right, size), false, kLimitsUnset,
                AtomClass::Inner};
}

}  // namespace corvanth::math
