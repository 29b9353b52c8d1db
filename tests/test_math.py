"""Math labels: splitting at dollar signs, the layout rules with the numbers
of the fonts' own MATH tables (read with fontTools), the parser's edge cases,
the face each character is drawn from, and robustness against any input.
What a label drew is read back from its SVG export."""

import math
import os
import random
import threading

import pytest

import _corvanth_core as cc
from math_helpers import draw_math, fontset, font_info, lay_out_in_child, paths, svg_draws, texts

S = 20.0
Y = 100.0  # the baseline draw_math puts labels on
approx = pytest.approx


def measure(text, size=S, font="body"):
    return cc.Scene(10.0, 10.0).measure_math(text, size, font)


@pytest.fixture
def stix():
    with fontset("stix"):
        yield font_info("stix")


@pytest.fixture
def sans():
    with fontset("sans"):
        yield font_info("fira")


def pos(text_draw):
    return text_draw["x"][0], text_draw["y"][0]


def ital(char):
    """The math-italic code point of a Latin lowercase letter."""
    return chr(0x1D44E + ord(char) - ord("a"))


def path_box(draw):
    xs, ys = draw["points"][0::2], draw["points"][1::2]
    return min(xs), min(ys), max(xs), max(ys)


# --- labels: splitting and plain text --------------------------------------

@pytest.mark.parametrize("label, drawn", [
    ("E = mc^2", "E = mc^2"),          # no dollar: text as given, caret included
    ("back\\slash \\frac", "back\\slash \\frac"),
    ("Price \\$5", "Price $5"),        # an escaped dollar still splits: one plain segment
    ("a\\\\$b", "a\\$b"),              # a doubled backslash does not protect the dollar
])
def test_labels_without_math_are_plain_text(sans, label, drawn):
    draws = draw_math(label)
    assert [(t["text"], t["font"]) for t in texts(draws)] == [(drawn, "regular")]
    assert measure(label)[0] == approx(cc.Scene(1, 1).measure_text(drawn, S), rel=1e-6)


def test_one_dollar_makes_the_rest_math(sans):
    draws = texts(draw_math("a$b"))
    assert [(t["text"], t["font"]) for t in draws] == [("a", "regular"), ("b", "italic")]
    regular, italic = font_info("regular"), font_info("italic")
    assert pos(draws[1])[0] == approx(regular.advance("a", S), abs=2e-3)
    assert measure("a$b")[0] == approx(regular.advance("a", S) + italic.advance("b", S), rel=1e-5)


@pytest.mark.parametrize("label", ["$$", "$ $", "$$$$"])
def test_labels_without_content_are_the_zero_box(sans, label):
    assert measure(label) == (0.0, 0.0, 0.0)
    assert draw_math(label) == []


def test_a_lone_formula_is_exactly_its_math_box(stix):
    x = ital("x")
    xmin, ymin, xmax, ymax = stix.bounds(ord(x), S)
    assert measure("$x$") == approx((stix.advance(ord(x), S), max(0, ymax), max(0, -ymin)), rel=1e-5)
    assert [(t["text"], t["font"], pos(t)) for t in texts(draw_math("$x$"))] == [(x, "stix", (0, Y))]


def test_empty_label_measures_negative_zero_with_the_body_metrics(sans):
    scene = cc.Scene(10, 10)
    width, ascent, depth = scene.measure_math("", S)
    assert width == 0 and math.copysign(1, width) == -1
    assert (ascent, depth) == approx(scene.font_vmetrics(S)[:2], rel=1e-6)


def test_add_math_with_font_math_sets_plain_text_in_the_body_face(sans):
    assert texts(draw_math("ab $x$", font="math"))[0]["font"] == "regular"
    scene = cc.Scene(100, 100)
    scene.add_text(0, 50, "ab", S, font="math")
    assert texts(svg_draws(scene))[0]["font"] == "fira"


def test_labels_land_in_the_open_group_with_the_call_position(stix):
    scene = cc.Scene(200, 200)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(0, 0, 50, 50))
    scene.add_math(12.5, 40.25, "$x$", S)
    scene.end_group()
    draw, = texts(svg_draws(scene))
    assert pos(draw) == (12.5, 40.25)


# --- colour --------------------------------------------------------------

def test_textcolor_and_the_call_colour(stix):
    draws = texts(draw_math(r"$\textcolor{#f00}{a}b$", color=(0, 0, 255, 255)))
    assert [(t["text"], t["fill"]) for t in draws] == [(ital("a"), "#ff0000"), (ital("b"), "#0000ff")]


def test_inner_colour_wins_and_named_colours_are_ignored(stix):
    draws = texts(draw_math(r"$\textcolor{#f00}{\textcolor{#00f}{x}y}\textcolor{red}{z}$"))
    assert [t["fill"] for t in draws] == ["#0000ff", "#ff0000", "#000000"]
    assert cc.Scene(1, 1).math_unknown_commands(r"$\textcolor{red}{z}$", S) == []


def test_colorbox_paints_its_padded_rectangle_first(stix):
    draws = draw_math(r"$\colorbox{#ff08}{x}$")
    assert [d["kind"] for d in draws] == ["path", "text"]
    box, glyph = draws
    assert box["fill"] == "#ffff00" and glyph["fill"] == "#000000"
    w, h, d = measure("$x$")
    assert measure(r"$\colorbox{#ff0}{x}$") == approx((w, h, d), rel=1e-6)
    assert path_box(box) == approx((-2, Y - h - 2, w + 2, Y + d + 2), abs=2e-3)


@pytest.mark.parametrize("spec, fill", [
    ("#F0A", "#ff00aa"), (" 0f0 ", "#00ff00"), ("#00ff0080", "#00ff00"), ("abcdef", "#abcdef"),
])
def test_colour_specifications(stix, spec, fill):
    assert texts(draw_math(r"$\textcolor{%s}{x}$" % spec))[0]["fill"] == fill


# --- class spacing -------------------------------------------------------

MEDIUM, THICK, THIN = 4 / 18, 5 / 18, 3 / 18


@pytest.mark.parametrize("label, chars, space", [
    ("$x+y$", "x+y", 2 * MEDIUM),
    ("$-x$", "\u2212x", 0),                 # nothing on the left: ordinary
    ("$x=-y$", "x=\u2212y", 2 * THICK),     # after a relation: ordinary
    ("$(-x)$", "(\u2212x)", 0),             # after an opening
    ("$x-,$", "x\u2212,", 0),               # before punctuation
    ("$x\\,+y$", "x+y", 0.16667 + MEDIUM),  # stays binary; no class space beside the space item
])
def test_binary_operators_and_class_spacing(stix, label, chars, space):
    def code(c):
        return ord(ital(c)) if c.isalpha() else ord(c)
    expected = sum(stix.advance(code(c), S) for c in chars) + space * S
    assert measure(label)[0] == approx(expected, rel=1e-5)


def test_no_binary_or_relation_space_in_scripts(stix):
    script = S * stix.constant("ScriptPercentScaleDown") / 100
    draws = texts(draw_math("$a^{x+y=z}$"))
    plus, y, equals = draws[2], draws[3], draws[4]
    assert pos(y)[0] - pos(plus)[0] == approx(stix.advance(ord("+"), script), abs=2e-3)
    assert pos(equals)[0] - pos(y)[0] == approx(stix.advance(ord(ital("y")), script), abs=2e-3)


def test_operator_then_letter_gets_a_thin_space_in_scripts_too(stix):
    script = S * stix.constant("ScriptPercentScaleDown") / 100
    op, x = texts(draw_math(r"$a^{\sum x}$"))[1:3]
    assert op["text"] == "\u2211"
    assert pos(x)[0] - pos(op)[0] == approx(stix.advance(0x2211, script) + THIN * script, abs=2e-3)


def test_space_commands(stix):
    base = measure("$xx$")[0]
    for command, factor in [(r"\,", 0.16667), (r"\:", 0.22222), (r"\;", 0.27778), (r"\!", -0.16667),
                            ("\\ ", 0.25), (r"\quad", 1), (r"\qquad", 2)]:
        assert measure("$x%s x$" % command)[0] == approx(base + factor * S, rel=1e-5), command
    assert measure(r"$\quad$") == approx((S, 0, 0))


# --- scripts and limits --------------------------------------------------

def superscript_shift(f, size, nucleus_height, script_depth):
    return max(f.constant("SuperscriptShiftUp", size),
               nucleus_height - f.constant("SuperscriptBaselineDropMax", size),
               f.constant("SuperscriptBottomMin", size) + script_depth)


def test_superscript_alone_with_math_kerning(stix):
    script = S * stix.constant("ScriptPercentScaleDown") / 100
    x = ord(ital("x"))
    w, h = stix.advance(x, S), stix.bounds(x, S)[3]
    depth2 = max(0, -stix.bounds("2", script)[1])
    u = superscript_shift(stix, S, h, depth2)
    x_sup = (w + stix.italic(x, S) + stix.math_kern(x, "TopRight", u, S)
             + stix.math_kern("2", "BottomLeft", u, script))
    two = texts(draw_math("$x^2$"))[1]
    assert pos(two) == approx((x_sup, Y - u), abs=2e-3)
    width = x_sup + stix.advance("2", script) + stix.constant("SpaceAfterScript", S)
    assert measure("$x^2$")[0] == approx(width, rel=1e-5)


def test_subscript_alone(stix):
    script = S * stix.constant("ScriptPercentScaleDown") / 100
    x = ord(ital("x"))
    w, d = stix.advance(x, S), max(0, -stix.bounds(x, S)[1])
    v = max(stix.constant("SubscriptShiftDown", S), d + stix.constant("SubscriptBaselineDropMin", S),
            stix.bounds("1", script)[3] - stix.constant("SubscriptTopMax", S))
    x_sub = w + stix.math_kern(x, "BottomRight", -v, S) + stix.math_kern("1", "TopLeft", -v, script)
    one = texts(draw_math("$x_1$"))[1]
    assert pos(one) == approx((x_sub, Y + v), abs=2e-3)


@pytest.mark.parametrize("sup", ["2", r"\int"])  # a deep superscript triggers the gap rule
def test_both_scripts_and_the_gap_rule(stix, sup):
    script = S * stix.constant("ScriptPercentScaleDown") / 100
    x = ord(ital("y"))
    h, d = stix.bounds(x, S)[3], max(0, -stix.bounds(x, S)[1])
    sup_char = "2" if sup == "2" else 0x222B
    sup_box = stix.bounds(sup_char, script)
    if sup != "2":  # an operator's ink is centred on the axis
        dy = (sup_box[1] + sup_box[3]) / 2 - stix.constant("AxisHeight", script)
        sup_depth = max(0, dy - sup_box[1])
    else:
        sup_depth = max(0, -sup_box[1])
    sub_height = stix.bounds("1", script)[3]
    u = superscript_shift(stix, S, h, sup_depth)
    v = max(stix.constant("SubscriptShiftDown", S), d + stix.constant("SubscriptBaselineDropMin", S))
    gap = (u - sup_depth) - (sub_height - v)
    if gap < stix.constant("SubSuperscriptGapMin", S):
        v += stix.constant("SubSuperscriptGapMin", S) - gap
        rise = stix.constant("SuperscriptBottomMaxWithSubscript", S) - (u - sup_depth)
        if rise > 0:
            u, v = u + rise, v - rise
    draws = texts(draw_math("$y^%s_1$" % sup))
    top, bottom = draws[1], draws[2]
    assert bottom["text"] == "1"
    assert pos(bottom)[1] == approx(Y + v, abs=2e-3)
    if sup == "2":
        assert pos(top)[1] == approx(Y - u, abs=2e-3)


def test_script_order_and_nesting(stix):
    assert draw_math("$x^2_1$") == draw_math("$x_1^2$")
    x, a, b = texts(draw_math("$x^{a}^{b}$"))
    assert pos(b)[1] < pos(a)[1] < pos(x)[1] and pos(b)[0] > pos(a)[0]
    # A script at the start attaches to an empty nucleus.
    assert pos(texts(draw_math("$^2$"))[0])[1] < Y


def test_body_face_glyphs_take_no_math_kerning(sans):
    italic = font_info("italic")
    x_adv, x_max = italic.advance("x", S), italic.bounds("x", S)[2]
    correction = max(0.0, x_max - x_adv)
    two = texts(draw_math("$x^2$"))[1]
    assert two["font"] == "regular"
    assert pos(two)[0] == approx(x_adv + correction, abs=2e-3)


def test_limits_are_centred_on_the_widest_box(stix):
    script = S * stix.constant("ScriptPercentScaleDown") / 100
    w_op = stix.advance(0x2211, S)
    w_n = stix.advance(ord(ital("n")), script)
    w_sub = stix.advance(ord(ital("i")), script) + stix.advance("=", script) + stix.advance("1", script)
    wide = max(w_op, w_n, w_sub)
    draws = texts(draw_math(r"$\sum\limits_{i=1}^{n}$"))
    op, n, i = draws[0], draws[1], draws[2]
    assert op["text"] == "\u2211"
    assert pos(op)[0] == approx((wide - w_op) / 2, abs=2e-3)
    assert pos(n)[0] == approx((wide - w_n) / 2, abs=2e-3)
    assert pos(i)[0] == approx((wide - w_sub) / 2, abs=2e-3)
    assert measure(r"$\sum\limits_{i=1}^{n}$")[0] == approx(wide, rel=1e-5)
    # Display style puts the limits above and below by default, as a size variant...
    shown = draw_math(r"$\displaystyle\sum_{i=1}^{n}$")
    assert "\u2211" not in [t["text"] for t in texts(shown)] and shown[0]["kind"] == "path"
    assert pos(texts(shown)[0])[1] < Y and pos(texts(shown)[1])[1] > Y
    # ...and \nolimits puts them to the right.
    beside = texts(draw_math(r"$\displaystyle\sum\nolimits_{i=1}^{n}$"))
    assert pos(beside[0])[0] > 0 and pos(beside[1])[0] > 0


# --- constructions -------------------------------------------------------

def test_fraction_rule_and_parts(stix):
    assert draw_math(r"$\frac{a}{b}$") == draw_math(r"$\dfrac{a}{b}$") == draw_math(r"$\tfrac ab$")
    draws = draw_math(r"$\frac{a}{b}$")
    assert [d["kind"] for d in draws] == ["text", "text", "path"]
    script = S * stix.constant("ScriptPercentScaleDown") / 100
    wa, wb = stix.advance(ord(ital("a")), script), stix.advance(ord(ital("b")), script)
    wide, pad = max(wa, wb), 0.12 * S
    axis, t = stix.constant("AxisHeight", S), stix.constant("FractionRuleThickness", S)
    assert path_box(draws[2]) == approx((0.03 * S, Y - axis - t / 2, wide + 2 * pad - 0.03 * S,
                                         Y + t / 2 - axis), abs=2e-3)
    assert measure(r"$\frac{a}{b}$")[0] == approx(wide + 2 * pad, rel=1e-5)
    depth_a = max(0, -stix.bounds(ord(ital("a")), script)[1])
    u = max(stix.constant("FractionNumeratorShiftUp", S),
            stix.constant("FractionNumeratorGapMin", S) + t / 2 + axis + depth_a)
    assert pos(draws[0]) == approx((pad + (wide - wa) / 2, Y - u), abs=2e-3)


def test_binomial_has_no_rule_and_parentheses(stix):
    draws = draw_math(r"$\binom{a}{b}$")
    kinds = [(d["kind"], d.get("text")) for d in draws]
    assert kinds[0][0] in ("text", "path") and len(draws) == 4
    assert not any(d["kind"] == "path" and d["verbs"] == list("MLLLZ") for d in draws)
    script = S * stix.constant("ScriptPercentScaleDown") / 100
    depth_a = max(0, -stix.bounds(ord(ital("a")), script)[1])
    u = max(stix.constant("FractionNumeratorShiftUp", S),
            0.05 * S + stix.constant("AxisHeight", S) + depth_a)
    numerator = [t for t in texts(draws) if t["text"] == ital("a")][0]
    assert pos(numerator)[1] == approx(Y - u, abs=2e-3)


def test_radical_sign_is_a_path_and_the_index_sits_left(sans):
    draws = draw_math(r"$\sqrt{x}$")
    assert [d["kind"] for d in draws] == ["path", "path", "text"]
    assert "\u221a" not in [t["text"] for t in texts(draws)]
    t = sans.constant("RadicalRuleThickness", S)
    rule = path_box(draws[1])
    assert rule[3] - rule[1] == approx(t, abs=2e-3)
    # With an index: x_shift = max(0, w3 + before + after); 3 at max(0, x_shift - max(0, after) - w3).
    # The index is set one level down from a script, at the top level too.
    index_size = S * (sans.constant("ScriptScriptPercentScaleDown") /
                      sans.constant("ScriptPercentScaleDown"))
    w3 = font_info("regular").advance("3", index_size)
    before, after = sans.constant("RadicalKernBeforeDegree", S), sans.constant("RadicalKernAfterDegree", S)
    shift = max(0, w3 + before + after)
    three = [d for d in texts(draw_math(r"$\sqrt[3]{x}$")) if d["text"] == "3"][0]
    assert three["size"] == approx(index_size, abs=1e-3)
    assert pos(three)[0] == approx(max(0, shift - max(0, after) - w3), abs=2e-3)


def test_large_operator_in_display_is_a_tall_enough_variant(sans):
    assert [t["text"] for t in texts(draw_math(r"$\sum$"))] == ["\u2211"]
    draw, = draw_math(r"$\displaystyle\sum$")
    assert draw["kind"] == "path" and draw["fill"] == "#000000"
    box = path_box(draw)
    assert box[3] - box[1] >= sans.constant("DisplayOperatorMinHeight", S) - 0.05  # control points in the box
    centre = (box[1] + box[3]) / 2
    assert centre == approx(Y - sans.constant("AxisHeight", S), abs=0.3)


def test_stretchy_delimiters_are_sized_to_the_content(stix):
    content = measure(r"$\frac{\frac{a}{b}}{\frac{c}{d}}$")
    axis = stix.constant("AxisHeight", S)
    target = 2 * max(content[1] - axis, content[2] + axis, 0)
    expected = stix.variant_for("(", target, S)
    assert expected != stix.name("(")  # the test needs a real variant
    draws = draw_math(r"$\left(\frac{\frac{a}{b}}{\frac{c}{d}}\right)$")
    left = draws[0]
    assert left["kind"] == "path"
    xmin, ymin, xmax, ymax = stix.bounds_of(expected, S)
    box = path_box(left)
    assert box[3] - box[1] == approx(ymax - ymin, abs=0.05)
    assert (box[1] + box[3]) / 2 == approx(Y - axis, abs=0.05)


def test_delimiter_period_draws_nothing_and_adds_no_gap(stix):
    draws = texts(draw_math(r"$\left( x \right.$"))
    assert [t["text"] for t in draws] == ["(", ital("x")]
    paren = stix.advance("(", S)
    assert pos(draws[1])[0] == approx(paren + 0.05 * S, abs=2e-3)
    assert measure(r"$\left( x \right.$")[0] == approx(paren + 0.05 * S + stix.advance(ord(ital("x")), S), rel=1e-5)


@pytest.mark.parametrize("accent, kinds", [
    ("hat", ["stroke"]), ("check", ["stroke"]), ("tilde", ["stroke"]), ("acute", ["stroke"]),
    ("grave", ["stroke"]), ("breve", ["stroke"]), ("bar", ["stroke"]), ("vec", ["stroke", "stroke"]),
    ("dot", ["fill"]), ("ddot", ["fill", "fill"]), ("widehat", ["stroke"]),
    ("widetilde", ["stroke"]), ("overline", ["stroke"]),
])
def test_accents(stix, accent, kinds):
    label = r"$\%s{x}$" % accent
    draws = draw_math(label)
    assert draws[0]["kind"] == "text"
    drawn = ["stroke" if d["stroke"] not in (None, "none") else "fill" for d in paths(draws)]
    assert drawn == kinds
    w, h, d = measure("$x$")
    assert measure(label) == approx((w, h + 0.21 * S, d), rel=1e-5)
    for p in paths(draws):
        if p["stroke"] not in (None, "none"):
            assert p["width"] == approx(max(0.7, 0.055 * S), abs=1e-3)


def test_environments(stix):
    # Two rows of two cells (a trailing row break adds no row), between
    # parentheses tall enough to be size variants.
    matrix = draw_math(r"$\begin{pmatrix}a&b\\c&d\\\end{pmatrix}$")
    assert [d["kind"] for d in matrix] == ["path"] + ["text"] * 4 + ["path"]
    assert [t["text"] for t in texts(matrix)] == [ital("a"), ital("b"), ital("c"), ital("d")]
    m11, m12, m21, m22 = texts(matrix)
    assert pos(m11)[1] == pos(m12)[1] < pos(m21)[1] == pos(m22)[1] and pos(m11)[0] < pos(m12)[0]
    centre = [pos(t)[0] + stix.advance(ord(t["text"]), S) / 2 for t in (m11, m21)]
    assert centre[0] == approx(centre[1], abs=2e-3)  # cells centred in their column
    cases = texts(draw_math(r"$\begin{cases}a&b\\ccc&d\end{cases}$"))
    assert cases[0]["text"] == "{" or len(paths(draw_math(r"$\begin{cases}a&b\\ccc&d\end{cases}$"))) == 1
    a, c = [t for t in cases if t["text"] in (ital("a"), ital("c"))][:2]
    assert pos(a)[0] == pos(c)[0]  # left-aligned cells
    assert [t["text"] for t in texts(draw_math(r"$\begin{foo}a\end{foo}$"))] == [ital("a")]
    # A bare grid is centred on the math axis.
    w, h, d = measure(r"$\begin{foo}a\\b\\c\end{foo}$")
    assert h - d == approx(2 * stix.constant("AxisHeight", S), rel=1e-5)


def test_matrix_delimiters(stix):
    for name, left, right in [("bmatrix", "[", "]"), ("Bmatrix", "{", "}"), ("vmatrix", "|", "|"),
                              ("Vmatrix", "\u2016", "\u2016")]:
        shown = [t["text"] for t in texts(draw_math(r"$\begin{%s}a\end{%s}$" % (name, name)))]
        assert shown == [left, ital("a"), right], name


# --- parser edge cases ---------------------------------------------------

def test_parser_edge_cases(stix):
    assert draw_math(r"$\frac12$") == draw_math(r"$\frac{1}{2}$")
    # Only \frac is the superscript (an empty fraction); 1 and 2 follow on the baseline.
    draws = draw_math(r"$x^\frac12$")
    assert [d["kind"] for d in draws] == ["text", "path", "text", "text"]
    assert [pos(t)[1] for t in texts(draws)] == [Y, Y, Y]
    # No closing bracket: no index, and the bracket is the radicand.
    assert [t["text"] for t in texts(draw_math(r"$\sqrt[x$"))] == ["[", ital("x")]
    assert [t["text"] for t in texts(draw_math(r"$\sqrt[3]{x}$"))] == [ital("x"), "3"]
    # \left without \right wraps the rest with the left delimiter only.
    assert [t["text"] for t in texts(draw_math(r"$\left( a b$"))] == ["(", ital("a"), ital("b")]
    # \displaystyle holds for the rest of its own group only.
    group = draw_math(r"${\displaystyle\sum} \sum$")
    assert [d["kind"] for d in group] == ["path", "text"]


@pytest.mark.parametrize("label, unknown, shown", [
    (r"$\@x$", ["@"], ["@", "x"]),
    (r"$\sfrac{1}{2}$", ["sfrac"], ["s", "f", "r", "a", "c", "1", "2"]),
    ("$x\\", [""], ["x"]),                   # a backslash at the very end
    (r"$\end{x}$", ["end"], ["e", "n", "d", "x"]),
])
def test_unknown_commands_are_drawn_as_their_letters(stix, label, unknown, shown):
    assert cc.Scene(1, 1).math_unknown_commands(label, S) == unknown
    drawn = [t["text"] for t in texts(draw_math(label))]
    assert drawn == [s if not s.isalpha() or len(drawn) == 0 else s for s in drawn]
    assert [t for t in drawn] == [c if c in "{}1234567890" or c in unknown[0] else ital(c) for c in shown]


def test_unknown_commands_in_order_with_duplicates():
    scene = cc.Scene(1, 1)
    assert scene.math_unknown_commands(r"$\sfrac{x} \sfrac$ and $\bar{y}\xLeftarrow$", S) == \
        ["sfrac", "sfrac", "xLeftarrow"]
    assert scene.math_unknown_commands(r"\sfrac no dollar", S) == []


def test_right_outside_left_and_limits_on_an_empty_list(stix):
    assert [t["text"] for t in texts(draw_math(r"$\right) \limits x$"))] == [ital("x")]


# --- the face each character comes from ----------------------------------

@pytest.mark.parametrize("font, label, faces", [
    ("body", "$x2$", ["italic", "regular"]),
    ("body-bold", "$x2$", ["bolditalic", "bold"]),
    ("body", r"$\alpha\Gamma$", ["italic", "regular"]),    # Greek capitals stay upright
    ("body", r"$\mathrm{x}\mathbf{x}$", ["regular", "bold"]),
    ("body", "$\u2211$", ["symbols"]),                      # not a body character: symbol face
    ("body", r"$\sum$", ["fira"]),                          # a large operator: math face
    ("body", r"$\mathbb{R}$", ["fira"]),
    ("body", "$\u0378$", ["fira"]),                         # nobody has it: .notdef of the math face
])
def test_sans_face_choice(sans, font, label, faces):
    assert [t["font"] for t in texts(draw_math(label, font=font))] == faces


@pytest.mark.parametrize("label, drawn", [
    ("$x$", ["\U0001d465"]), ("$h$", ["\u210e"]), ("$2$", ["2"]),
    (r"$\mathbb{R}\mathbb{x}\mathbb{1}$", ["\u211d", "\U0001d569", "\U0001d7d9"]),
    (r"$\mathcal{B}\mathscr{B}$", ["\u212c", "\u212c"]),
    (r"$\mathrm{x}\mathbf{x1}\mathfrak{C}$", ["x", "\U0001d431", "\U0001d7cf", "\u212d"]),
    (r"$\epsilon\varepsilon\phi\varphi$", ["\U0001d700"] * 2 + ["\U0001d711", "\u03d5"]),
])
def test_stix_draws_every_atom_from_its_math_font(stix, label, drawn):
    draws = texts(draw_math(label))
    assert [t["text"] for t in draws] == drawn
    assert {t["font"] for t in draws} == {"stix"}


# --- robustness ----------------------------------------------------------

ALPHABET = [r"\frac", r"\sqrt", r"\left", r"\right", r"\begin{pmatrix}", r"\end{pmatrix}",
            r"\begin", r"\end", r"\sum", r"\int", r"\limits", r"\textcolor", r"\colorbox",
            r"\text", r"\mathbb", r"\hat", r"\vec", r"\alpha", r"\foo", r"\\", "\\", "{", "}",
            "^", "_", "&", "$", "[", "]", "(", ")", "x", "1", " ", "#f00", r"\{", r"\,", ".",
            r"\displaystyle", r"\operatorname", r"\binom", "\u00e9", "\U0001f600", "-", "+"]


def test_random_formulas_never_fail():
    # CORVANTH_MATH_FUZZ_CASES makes a long run (under the sanitizer build).
    cases = int(os.environ.get("CORVANTH_MATH_FUZZ_CASES", "2000"))
    rng = random.Random(int(os.environ.get("CORVANTH_MATH_FUZZ_SEED", "1234")))
    scene = cc.Scene(500, 500)
    for i in range(cases):
        if i and i % 5000 == 0:
            scene = cc.Scene(500, 500)
        text = "".join(rng.choice(ALPHABET) for _ in range(rng.randint(0, 30)))
        if i % 3:
            text = "$" + text + "$"
        size = rng.choice([0.0, 1.0, 12.0, 1e30, float("nan"), -5.0])
        width, ascent, depth = scene.measure_math(text, size)
        if size == 12.0:
            assert math.isfinite(width) and ascent >= 0 and depth >= 0, text
        scene.math_unknown_commands(text, size)
        scene.add_math(10, 10, text, size)
    document = scene.to_svg()
    assert document.endswith("</svg>\n")
    assert len(scene.to_png(dpi=10)) > 0


@pytest.mark.parametrize("label", [
    "$" + "{" * 1000 + "x" + "}" * 1000 + "$",
    "$" + r"\frac{" * 1000 + "x" + "}{y}" * 1000 + "$",
    "$" + r"\left(" * 1000 + "x" + r"\right)" * 1000 + "$",
    "$" + r"\sqrt[" * 1000 + "x" + "]" * 1000 + "$",
    "$" + "x^" * 1000 + "x$",
    "$" + r"\begin{pmatrix}" * 300 + "x" + r"\end{pmatrix}" * 300 + "$",
    "$" + r"\sum_{i=1}^n x_i^2 + \frac{a}{b} - \sqrt{c} " * 2000 + "$",
])
def test_deep_and_long_formulas_are_laid_out(stix, label):
    scene = cc.Scene(100, 100)
    width, ascent, depth = scene.measure_math(label, S)
    assert math.isfinite(width) and width > 0
    scene.add_math(0, 50, label, S)


# A brace group that never closes inside a construct (a radical index, a
# \left body, an environment) used to be laid out once inside it and again
# after it, at every level: 60 repetitions of 15 characters took hours.
UNCLOSED_INSIDE_CONSTRUCTS = [r"\left({\right)", r"\begin{a}{\end{a}", r"\sqrt[{]"]


@pytest.mark.parametrize("fontset_name", ["stix", "sans"])
def test_unclosed_groups_inside_constructs_do_not_hang(fontset_name):
    lay_out_in_child(fontset_name, UNCLOSED_INSIDE_CONSTRUCTS)


@pytest.mark.parametrize("label, inside", [
    # The unclosed group ends with the index: x is the radicand, drawn once.
    (r"$\sqrt[{a]{x}$", ["a", "x"]),
    # ... with the \left body: b follows the delimited group, once.
    (r"$\left({a\right) b$", ["a", "b"]),
])
def test_an_unclosed_group_ends_with_its_construct(stix, label, inside):
    letters = [t["text"] for t in texts(draw_math(label)) if t["text"] not in "()"]
    assert sorted(letters) == sorted(ital(c) for c in inside)


@pytest.mark.parametrize("label", [r"$\sqrt[3]{x}$", r"$\sqrt[\frac{1}{\frac{2}{3}}]{x}$",
                                   r"$\sqrt[n^{2^k}]{y}$"])
def test_the_radical_box_holds_its_raised_index(stix, label):
    # Every glyph of the label, the index's included, is inked inside the
    # measured box (ink tops from the font files).
    width, ascent, depth = measure(label)
    draws = texts(draw_math(label))
    assert len(draws) >= 2
    for t in draws:
        font = font_info(t["font"])
        for char, y in zip(t["text"], t["y"] * len(t["text"])):
            ymin, ymax = font.bounds(char, t["size"])[1::2]
            assert Y - y + ymax <= ascent + 1e-3, (char, ascent)
            assert y - Y - ymin <= depth + 1e-3, (char, depth)
    # The radicand stays on the baseline.
    assert pos([t for t in draws if t["text"] in (ital("x"), ital("y"))][0])[1] == Y


def test_a_radical_without_index_keeps_its_height(stix):
    # height = extra ascender + rule thickness + gap + radicand height.
    ink_top = stix.bounds(ital("x"), S)[3]
    expected = (stix.constant("RadicalExtraAscender", S) + stix.constant("RadicalRuleThickness", S)
                + stix.constant("RadicalVerticalGap", S) + ink_top)
    assert measure(r"$\sqrt{x}$")[1] == approx(expected, abs=2e-3)


def test_measuring_from_many_threads_agrees(stix):
    label = r"Energy $\sum_{i=1}^{n} \frac{x_i^2}{\sqrt{2}}$ (J)"
    expected = measure(label)
    scene = cc.Scene(10, 10)
    results, errors = [], []

    def work():
        try:
            for _ in range(50):
                results.append(scene.measure_math(label, S))
        except Exception as error:  # pragma: no cover - reported below
            errors.append(error)

    threads = [threading.Thread(target=work) for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not errors and set(results) == {expected}


@pytest.mark.parametrize("call, message", [
    (lambda s: s.add_math(0, 0, "$x$", "big"), "size"),
    (lambda s: s.add_math(0, 0, 5, 10), "text"),
    (lambda s: s.measure_math("$x$", 10, font=3), "font"),
    (lambda s: s.math_unknown_commands(None, 10), "text"),
])
def test_argument_errors_name_the_parameter(call, message):
    with pytest.raises(TypeError, match=message):
        call(cc.Scene(10, 10))


@pytest.mark.parametrize("label, shown", [
    (r"$\left\{ x \right\}$", ["{", "\U0001d465", "}"]),
    (r"$\left\| x \right\Vert$", ["|", "\U0001d465", "\u2016"]),
    (r"$\left\langle x \right\rangle$", ["\u27e8", "\U0001d465", "\u27e9"]),
    (r"$\left< x \right\foo$", ["<", "\U0001d465"]),  # any character; an unknown name is no delimiter
])
def test_delimiters_by_name_are_not_unknown_commands(stix, label, shown):
    assert [t["text"] for t in texts(draw_math(label))] == shown
    assert cc.Scene(1, 1).math_unknown_commands(label, S) == []


@pytest.mark.parametrize("fontset_name, label, extracted", [
    ("sans", r"Energy $E = mc^2$ (J)", ["Energy", "E", "=", "mc", "2", "(J)"]),
    ("stix", r"$\alpha + \frac{x}{2}$", ["\U0001d6fc", "+", "\U0001d465", "2"]),
])
def test_math_labels_are_real_text_in_pdf(fontset_name, label, extracted):
    import pdf_tools
    with fontset(fontset_name):
        scene = cc.Scene(300, 100)
        scene.add_math(10, 50, label, 14.0)
        document = scene.to_pdf()
    words = pdf_tools.text(document)
    position = 0
    for piece in extracted:  # in reading order, whatever spacing the reader infers
        found = words.find(piece, position)
        assert found >= 0, (piece, words)
        position = found + len(piece)
    pdf_tools.check(document)
