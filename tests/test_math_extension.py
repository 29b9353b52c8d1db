"""Math commands beyond the documented vocabulary, for labels written for
other TeX-like tools: font switches, \\boldsymbol, \\underline, \\overset and
friends, \\substack, \\genfrac, \\hspace and the other spaces, \\middle, more
symbol names, \\mathring and \\color. Each family is checked in both math
font sets, with expected numbers read from the font files with fontTools
and what was drawn read back from the SVG export."""

import math
import random

import pytest

import _corvanth_core as cc
from math_helpers import draw_math, fontset, font_info, lay_out_in_child, paths, texts

S = 20.0
Y = 100.0  # the baseline draw_math puts labels on
approx = pytest.approx
MATH_FACE = {"stix": "stix", "sans": "fira"}
MEDIUM, THICK = 4 / 18, 5 / 18


@pytest.fixture(params=["stix", "sans"])
def face(request):
    """The math font set in use; yields the numbers of its math face."""
    with fontset(request.param):
        yield font_info(MATH_FACE[request.param])


def measure(text, size=S):
    return cc.Scene(10.0, 10.0).measure_math(text, size)


def unknown(text):
    return cc.Scene(1.0, 1.0).math_unknown_commands(text, S)


def pos(draw):
    return draw["x"][0], draw["y"][0]


def path_box(draw):
    xs, ys = draw["points"][0::2], draw["points"][1::2]
    return min(xs), min(ys), max(xs), max(ys)


def glyph_metrics(draw):
    """(advance, ink bottom, ink top) of a one-character text draw, from the
    font file of the face the SVG names."""
    f = font_info(draw["font"])
    char = ord(draw["text"])
    xmin, ymin, xmax, ymax = f.bounds(char, draw["size"])
    return f.advance(char, draw["size"]), ymin, ymax


def script_size(f, size=S):
    return size * f.constant("ScriptPercentScaleDown") / 100


# --- font switches ----------------------------------------------------------

@pytest.mark.parametrize("label, same_as", [
    (r"$\rm x y$", r"$\mathrm{x y}$"),
    (r"$\it x$", r"$\mathit{x}$"),
    (r"${\bf ab}c$", r"$\mathbf{ab}c$"),        # to the end of its group only
    (r"$\sf A1$", r"$\mathsf{A1}$"),
    (r"$\tt code$", r"$\mathtt{code}$"),
    (r"$\cal L$", r"$\mathcal{L}$"),
    (r"$x^{\rm max} y$", r"$x^{\mathrm{max}} y$"),
])
def test_font_switches_hold_to_the_end_of_their_group(face, label, same_as):
    assert draw_math(label) == draw_math(same_as)
    assert measure(label) == measure(same_as)
    assert unknown(label) == []


def test_font_switch_code_points_in_stix():
    with fontset("stix"):
        shown = [t["text"] for t in texts(draw_math(r"$\rm x\bf x\cal B {\it y} y$"))]
    # Roman x, bold x, script B, italic y in its own group, then script y.
    assert shown == ["x", "\U0001d431", "\u212c", "\U0001d466", "\U0001d4ce"]


def test_boldsymbol(face):
    draws = texts(draw_math(r"$\boldsymbol{x\alpha\Gamma 1+}$"))
    if face is font_info("stix"):
        # Bold italic x and alpha, bold upright capital Gamma, bold digit.
        assert [t["text"] for t in draws] == ["\U0001d499", "\U0001d736", "\U0001d6aa",
                                              "\U0001d7cf", "+"]
        assert {t["font"] for t in draws} == {"stix"}
    else:
        assert [(t["text"], t["font"]) for t in draws] == [
            ("x", "bolditalic"), ("\u03b1", "bolditalic"), ("\u0393", "bold"), ("1", "bold"),
            ("+", "bold")]
    assert unknown(r"$\boldsymbol{x}$") == []


# --- symbols ----------------------------------------------------------------

# Every symbol name of the extension with its code point and class.
EXTENSION_SYMBOLS = """
backslash:5C:Ord vert:7C:Ord Vert:2016:Ord |:7C:Ord _:5F:Ord %:25:Ord #:23:Ord &:26:Ord
imath:1D6A4:Ord jmath:1D6A5:Ord AA:C5:Ord therefore:2234:Ord because:2235:Ord {:7B:Open
}:7D:Close lbrace:7B:Open rbrace:7D:Close Cap:22D2:Bin Cup:22D3:Bin doublecap:22D2:Bin
doublecup:22D3:Bin barwedge:22BC:Bin veebar:22BB:Bin doublebarwedge:2A5E:Bin dotplus:2214:Bin
smallsetminus:2216:Bin ltimes:22C9:Bin rtimes:22CA:Bin leftthreetimes:22CB:Bin
rightthreetimes:22CC:Bin curlywedge:22CF:Bin curlyvee:22CE:Bin boxplus:229E:Bin
boxminus:229F:Bin boxtimes:22A0:Bin boxdot:22A1:Bin circledast:229B:Bin circledcirc:229A:Bin
circleddash:229D:Bin divideontimes:22C7:Bin intercal:22BA:Bin bigcirc:25EF:Bin lhd:22B2:Bin
rhd:22B3:Bin unlhd:22B4:Bin unrhd:22B5:Bin centerdot:22C5:Bin doteqdot:2251:Rel Doteq:2251:Rel
leftharpoonup:21BC:Rel leftharpoondown:21BD:Rel rightharpoonup:21C0:Rel
rightharpoondown:21C1:Rel upharpoonleft:21BF:Rel upharpoonright:21BE:Rel
downharpoonleft:21C3:Rel downharpoonright:21C2:Rel rightleftharpoons:21CC:Rel
leftrightharpoons:21CB:Rel Uparrow:21D1:Rel Downarrow:21D3:Rel Updownarrow:21D5:Rel
longleftrightarrow:27F7:Rel Longleftarrow:27F8:Rel Longleftrightarrow:27FA:Rel
longmapsto:27FC:Rel iff:27FA:Rel implies:27F9:Rel impliedby:27F8:Rel leadsto:219D:Rel
rightsquigarrow:219D:Rel leftleftarrows:21C7:Rel rightrightarrows:21C9:Rel
leftrightarrows:21C6:Rel rightleftarrows:21C4:Rel upuparrows:21C8:Rel downdownarrows:21CA:Rel
twoheadleftarrow:219E:Rel twoheadrightarrow:21A0:Rel leftarrowtail:21A2:Rel
rightarrowtail:21A3:Rel looparrowleft:21AB:Rel looparrowright:21AC:Rel curvearrowleft:21B6:Rel
curvearrowright:21B7:Rel circlearrowleft:21BA:Rel circlearrowright:21BB:Rel Lsh:21B0:Rel
Rsh:21B1:Rel Lleftarrow:21DA:Rel Rrightarrow:21DB:Rel dashleftarrow:21E0:Rel
dashrightarrow:21E2:Rel nleftarrow:219A:Rel nrightarrow:219B:Rel nleftrightarrow:21AE:Rel
nLeftarrow:21CD:Rel nRightarrow:21CF:Rel nLeftrightarrow:21CE:Rel multimap:22B8:Rel
leqslant:2A7D:Rel geqslant:2A7E:Rel leqq:2266:Rel geqq:2267:Rel lneqq:2268:Rel gneqq:2269:Rel
lneq:2A87:Rel gneq:2A88:Rel eqslantless:2A95:Rel eqslantgtr:2A96:Rel lesssim:2272:Rel
gtrsim:2273:Rel lessgtr:2276:Rel gtrless:2277:Rel lesseqgtr:22DA:Rel gtreqless:22DB:Rel
lessdot:22D6:Rel gtrdot:22D7:Rel lll:22D8:Rel ggg:22D9:Rel nless:226E:Rel ngtr:226F:Rel
nleq:2270:Rel ngeq:2271:Rel subsetneq:228A:Rel supsetneq:228B:Rel nsubseteq:2288:Rel
nsupseteq:2289:Rel sqsubset:228F:Rel sqsupset:2290:Rel Subset:22D0:Rel Supset:22D1:Rel
approxeq:224A:Rel backsim:223D:Rel backsimeq:22CD:Rel eqsim:2242:Rel nsim:2241:Rel
ncong:2247:Rel triangleq:225C:Rel circeq:2257:Rel eqcirc:2256:Rel bumpeq:224F:Rel
Bumpeq:224E:Rel risingdotseq:2253:Rel fallingdotseq:2252:Rel coloneqq:2254:Rel eqqcolon:2255:Rel
vDash:22A8:Rel Vdash:22A9:Rel Vvdash:22AA:Rel nvdash:22AC:Rel nvDash:22AD:Rel smile:2323:Rel
frown:2322:Rel between:226C:Rel pitchfork:22D4:Rel varpropto:221D:Rel nmid:2224:Rel
nparallel:2226:Rel vartriangleleft:22B2:Rel vartriangleright:22B3:Rel trianglelefteq:22B4:Rel
trianglerighteq:22B5:Rel ntriangleleft:22EA:Rel ntriangleright:22EB:Rel precsim:227E:Rel
succsim:227F:Rel preccurlyeq:227C:Rel succcurlyeq:227D:Rel curlyeqprec:22DE:Rel
curlyeqsucc:22DF:Rel nprec:2280:Rel nsucc:2281:Rel
"""
SYMBOLS = [(name, chr(int(code, 16)), cls)
           for name, code, cls in (entry.rsplit(":", 2) for entry in EXTENSION_SYMBOLS.split())]
SPACE_BETWEEN = {"Ord": 0, "Open": 0, "Close": 0, "Bin": 2 * MEDIUM, "Rel": 2 * THICK}


def test_every_extension_symbol_draws_its_character(face):
    for name, char, cls in SYMBOLS:
        label = "$\\%s$" % name
        assert unknown(label) == [], name
        drawn, = texts(draw_math(label))
        assert drawn["text"] == char, name
        # The face the SVG names has the character (none falls to .notdef).
        assert ord(char) in font_info(drawn["font"]).cmap, (name, drawn["font"])


@pytest.mark.parametrize("name, char, cls", [s for s in SYMBOLS if s[0] in (
    "backslash", "Vert", "|", "{", "}", "%", "imath", "AA", "Cap", "dotplus", "barwedge",
    "doteqdot", "leftharpoonup", "rightharpoonup", "leqslant", "twoheadrightarrow", "implies")])
def test_extension_symbols_space_by_their_class(face, name, char, cls):
    # x, the symbol, y: the advances from the fonts the SVG names, and the
    # class spacing on both sides (none beside an opening or closing).
    label = "$x\\%s y$" % name
    draws = texts(draw_math(label))
    assert draws[1]["text"] == char
    advances = sum(glyph_metrics(t)[0] for t in draws)
    assert measure(label)[0] == approx(advances + SPACE_BETWEEN[cls] * S, rel=1e-5)


def test_escaped_braces_are_open_and_close(face):
    # An opening after a relation gets the thick space, a closing before one none.
    draws = texts(draw_math(r"$= \{ x \} =$"))
    assert [t["text"] for t in draws][1::2] == ["{", "}"]
    equals = glyph_metrics(draws[0])[0]
    assert pos(draws[1])[0] == approx(equals + THICK * S, abs=2e-3)


def test_escaped_dollar_reaches_the_parser_after_a_backslash(face):
    # A doubled backslash does not protect a dollar: the math segment holds
    # a backslash and a dollar, the escaped-dollar command.
    label = r"$a\\$b$"
    assert unknown(label) == []
    assert [t["text"] for t in texts(draw_math(label))][1] == "$"


# --- spaces -------------------------------------------------------------------

@pytest.mark.parametrize("command, em", [
    (r"\thinspace", 0.16667), (r"\enspace", 0.5), (r"\>", 0.22222),
    (r"\hspace{1}", 1.0), (r"\hspace{2em}", 2.0), (r"\hspace{ -0.5 em }", -0.5),
    (r"\hspace{10pt}", 10 / S), (r"\hspace{9mu}", 0.5), (r"\hspace{1.5}", 1.5),
])
def test_spaces(face, command, em):
    base = measure("$xx$")[0]
    assert measure("$x%s x$" % command)[0] == approx(base + em * S, rel=1e-5)
    assert unknown("$x%s x$" % command) == []


def test_hspace_in_ex_is_the_x_height_of_the_math_face(face):
    x_height = face.bounds("x", S)[3]
    assert measure(r"$x\hspace{2ex}x$")[0] == approx(measure("$xx$")[0] + 2 * x_height, rel=1e-5)


@pytest.mark.parametrize("length", ["3cm", "", "em", "1 2", "x", "9" * 50])
def test_hspace_with_an_unknown_length_is_no_space_and_reported(face, length):
    label = r"$x\hspace{%s}x$" % length
    assert measure(label) == measure("$xx$")
    assert unknown(label) == ["hspace"]
    assert [t["text"] for t in texts(draw_math(label))] == [t["text"] for t in texts(draw_math("$xx$"))]


def test_italic_correction(face):
    f_draw, x_draw = texts(draw_math(r"$f\/x$"))
    f = font_info(f_draw["font"])
    char = ord(f_draw["text"])
    if f_draw["font"] == "stix":
        correction = f.italic(char, S)
    else:  # a body-face italic: the ink beyond the advance
        correction = max(0.0, f.bounds(char, S)[2] - f.advance(char, S))
    assert correction > 0  # the test needs a slanted f
    assert pos(x_draw)[0] == approx(f.advance(char, S) + correction, abs=2e-3)
    assert measure(r"$\/x$") == measure("$x$")  # nothing before it: nothing


# --- constructions ------------------------------------------------------------

def test_underline(face):
    draws = draw_math(r"$\underline{x}$")
    assert [d["kind"] for d in draws] == ["text", "path"]
    w, ymin, ymax = glyph_metrics(draws[0])
    d = max(0.0, -ymin)
    gap, t = face.constant("UnderbarVerticalGap", S), face.constant("UnderbarRuleThickness", S)
    extra = face.constant("UnderbarExtraDescender", S)
    assert draws[1]["fill"] == "#000000"
    assert path_box(draws[1]) == approx((0, Y + d + gap, w, Y + d + gap + t), abs=2e-3)
    assert measure(r"$\underline{x}$") == approx((w, max(0.0, ymax), d + gap + t + extra), rel=1e-5)


@pytest.mark.parametrize("command, above", [("overset", True), ("stackrel", True), ("underset", False)])
def test_small_argument_over_or_under_the_base(face, command, above):
    label = r"$\%s{a}{=}$" % command
    base, small = texts(draw_math(label))
    assert small["size"] == approx(script_size(face), abs=1e-3)
    w, b_min, b_max = glyph_metrics(base)
    ws, s_min, s_max = glyph_metrics(small)
    wide = max(w, ws)
    h, d = max(0.0, b_max), max(0.0, -b_min)
    if above:
        u = max(h + face.constant("UpperLimitGapMin", S) + max(0.0, -s_min),
                h + face.constant("UpperLimitBaselineRiseMin", S))
        assert pos(small) == approx(((wide - ws) / 2, Y - u), abs=2e-3)
    else:
        v = max(d + face.constant("LowerLimitGapMin", S) + max(0.0, s_max),
                d + face.constant("LowerLimitBaselineDropMin", S))
        assert pos(small) == approx(((wide - ws) / 2, Y + v), abs=2e-3)
    assert pos(base) == approx(((wide - w) / 2, Y), abs=2e-3)
    assert unknown(label) == []


@pytest.mark.parametrize("label, space", [
    (r"$x\overset{a}{=}y$", 2 * THICK),    # the base's class: a relation
    (r"$x\overset{a}{b}y$", 0),            # an ordinary base
    (r"$x\stackrel{a}{b}y$", 2 * THICK),   # \stackrel is always a relation
    (r"$x\underset{a}{+}y$", 2 * MEDIUM),  # a binary base
])
def test_stacked_constructs_take_the_class_of_their_base(face, label, space):
    draws = texts(draw_math(label))
    x, base, y = draws[0], draws[1], draws[3]
    w_small = glyph_metrics(draws[2])[0]
    wide = max(glyph_metrics(base)[0], w_small)
    expected = glyph_metrics(x)[0] + wide + glyph_metrics(y)[0] + space * S
    assert measure(label)[0] == approx(expected, rel=1e-5)


def test_substack_rows_are_centred_and_stacked(face):
    label = r"$\substack{a\\bb\\}$"   # a trailing row break adds no row
    a, b1, b2 = texts(draw_math(label))
    wa, a_min, a_max = glyph_metrics(a)
    wb, b_min, b_max = glyph_metrics(b1)
    gap = face.constant("LowerLimitGapMin", S)
    assert pos(b1)[1] - pos(a)[1] == approx(max(0.0, -a_min) + gap + max(0.0, b_max), abs=2e-3)
    assert pos(a)[0] + wa / 2 == approx(pos(b1)[0] + wb, abs=2e-3)  # centred on the wider row
    width, height, depth = measure(label)
    assert width == approx(2 * wb, rel=1e-5)
    assert height - depth == approx(2 * face.constant("AxisHeight", S), rel=1e-4)  # on the axis
    assert unknown(label) == []


def test_substack_as_limits(face):
    draws = texts(draw_math(r"$\displaystyle\sum_{\substack{i<m\\j<n}}$"))
    rows = draws[1:]
    assert all(t["size"] == approx(script_size(face), abs=1e-3) for t in rows)
    first, second = rows[0], rows[3]
    assert Y < pos(first)[1] < pos(second)[1]


def genfrac_numerator_shift(f, depth, rule_half, gap):
    return max(f.constant("FractionNumeratorShiftUp", S),
               gap + rule_half + f.constant("AxisHeight", S) + depth)


@pytest.mark.parametrize("label, same_as", [
    (r"$\genfrac{}{}{}{}{a}{b}$", r"$\frac{a}{b}$"),      # the defaults: \frac
    (r"$\genfrac{(}{)}{0pt}{}{a}{b}$", r"$\binom{a}{b}$"),  # no rule, parentheses: \binom
    (r"$\genfrac{(}{)}{0}{1}{a}{b}$", r"$\binom{a}{b}$"),
])
def test_genfrac_with_the_defaults_is_frac_or_binom(face, label, same_as):
    assert draw_math(label) == draw_math(same_as)
    assert measure(label) == measure(same_as)
    assert unknown(label) == []


def test_genfrac_rule_thickness_and_delimiters(face):
    draws = draw_math(r"$\genfrac{[}{]}{2pt}{}{a}{b}$")
    assert len(draws) == 5  # bracket, a, b, rule, bracket
    rule = draws[3]
    assert rule["kind"] == "path" and rule["verbs"] == list("MLLLZ")
    box = path_box(rule)
    axis = face.constant("AxisHeight", S)
    assert (box[1], box[3]) == approx((Y - axis - 1, Y - axis + 1), abs=2e-3)
    assert measure(r"$\genfrac{[}{]}{2pt}{}{a}{b}$")[0] > measure(r"$\genfrac{}{}{2pt}{}{a}{b}$")[0]
    # Without a rule: the binomial's gaps of 0.05 em.
    a = texts(draw_math(r"$\genfrac{}{}{0}{}{a}{b}$"))[0]
    depth_a = max(0.0, -glyph_metrics(a)[1])
    assert pos(a)[1] == approx(Y - genfrac_numerator_shift(face, depth_a, 0, 0.05 * S), abs=2e-3)
    assert paths(draw_math(r"$\genfrac{}{}{0}{}{a}{b}$")) == []


@pytest.mark.parametrize("style, part_size", [
    ("", "script"), ("0", "script"), ("1", "script"), ("2", "scriptscript"), ("3", "scriptscript"),
])
def test_genfrac_styles_size_the_parts(face, style, part_size):
    draws = texts(draw_math(r"$\genfrac{}{}{}{%s}{a}{b}$" % style))
    expected = S * face.constant("ScriptPercentScaleDown" if part_size == "script"
                                 else "ScriptScriptPercentScaleDown") / 100
    assert [t["size"] for t in draws] == approx([expected] * 2, abs=1e-3)


def test_middle_grows_like_the_pair(face):
    # An angle bracket: both math faces have size variants of it (STIX Two
    # Math grows its bar only by assembly, which the engine does not build).
    label = r"$\left( \frac{\frac{a}{b}}{\frac{c}{d}} \middle\langle x \right)$"
    content = measure(r"$\frac{\frac{a}{b}}{\frac{c}{d}} x$")
    axis = face.constant("AxisHeight", S)
    target = 2 * max(content[1] - axis, content[2] + axis, 0)
    draws = draw_math(label)
    assert unknown(label) == []
    # Between the pair, the one path taller than a fraction rule.
    bar = [d for d in draws[1:-1] if d["kind"] == "path" and path_box(d)[3] - path_box(d)[1] > 2]
    assert len(bar) == 1
    assert face.variant_for("\u27e8", target, S) != face.name("\u27e8")  # a real variant
    xmin, ymin, xmax, ymax = face.bounds_of(face.variant_for("\u27e8", target, S), S)
    box = path_box(bar[0])
    assert box[3] - box[1] == approx(ymax - ymin, abs=0.05)
    assert (box[1] + box[3]) / 2 == approx(Y - axis, abs=0.05)
    # The pair is sized from the same content as without \middle.
    left_without = draw_math(r"$\left( \frac{\frac{a}{b}}{\frac{c}{d}} x \right)$")[0]
    assert path_box(draws[0])[1::2] == approx(path_box(left_without)[1::2], abs=1e-3)


def test_middle_has_relation_spacing_and_stays_plain_outside_a_pair(face):
    inside = r"$\left. a \middle| b \right.$"
    a, bar, b = texts(draw_math(inside))
    assert bar["text"] == "|"
    assert pos(bar)[0] - glyph_metrics(a)[0] == approx(THICK * S, abs=2e-3)
    outside = texts(draw_math(r"$a\middle/b$"))
    assert [t["text"] for t in outside][1] == "/" and unknown(r"$a\middle/b$") == []


def test_mathring(face):
    draws = draw_math(r"$\mathring{x}$")
    assert [d["kind"] for d in draws] == ["text", "path"]
    w, ymin, ymax = glyph_metrics(draws[0])
    h = max(0.0, ymax)
    ring = draws[1]
    assert ring["stroke"] == "#000000" and ring["width"] == approx(max(0.5, 0.045 * S), abs=1e-3)
    x0, y0, x1, y1 = path_box(ring)
    assert (x0 + x1) / 2 == approx(w / 2, abs=2e-3)
    # From 0.05 em above the base to 0.24 em higher, the stroke included.
    assert (y0 + y1) / 2 == approx(Y - h - 0.05 * S - 0.12 * S, abs=2e-3)
    assert y1 - y0 + ring["width"] == approx(0.24 * S, abs=2e-3)
    assert measure(r"$\mathring{x}$") == approx((w, h + 0.29 * S, max(0.0, -ymin)), rel=1e-5)


# --- colour -------------------------------------------------------------------

def test_color_switches_the_rest_of_the_group(face):
    label = r"$a\color{#f00}b{c\color{#00f}d}e\textcolor{#0f0}{f}$"
    fills = [t["fill"] for t in texts(draw_math(label, color=(0, 0, 0, 255)))]
    assert fills == ["#000000", "#ff0000", "#ff0000", "#0000ff", "#ff0000", "#00ff00"]
    assert unknown(label) == []
    # The same layout as without colour.
    assert measure(label) == measure(r"$ab{cd}e\textcolor{#0f0}{f}$")


def test_color_with_a_named_colour_changes_nothing(face):
    draws = texts(draw_math(r"$a\color{red}b$", color=(0, 0, 255, 255)))
    assert [t["fill"] for t in draws] == ["#0000ff", "#0000ff"]
    assert unknown(r"$a\color{red}b$") == []


def test_color_reaches_scripts_and_fraction_parts(face):
    draws = draw_math(r"$\color{#123456}\frac{x^2}{y}$")
    assert {d["fill"] for d in draws if d["kind"] == "text"} == {"#123456"}
    assert {d["fill"] for d in paths(draws)} == {"#123456"}  # the fraction rule too


# --- robustness ---------------------------------------------------------------

# A group that never closes inside one of these constructs must end with the
# construct's range: no character is laid out twice.
UNCLOSED = [r"\genfrac{", r"\genfrac{}{}{}{}{", r"\substack{", r"\overset{", r"\underset{a}{",
            r"\underline{", r"\boldsymbol{", r"\mathring{", r"\color{", r"\hspace{",
            r"\left(\middle{\right)", r"\left({\middle|\right)"]


@pytest.mark.parametrize("fontset_name", ["stix", "sans"])
def test_unclosed_groups_in_the_new_constructs_stay_linear(fontset_name):
    lay_out_in_child(fontset_name, UNCLOSED, suffix="x", drawn=False)


ALPHABET = [r"\rm", r"\bf", r"\cal", r"\boldsymbol", r"\underline", r"\overset", r"\underset",
            r"\stackrel", r"\substack", r"\genfrac", r"\hspace", r"\middle", r"\left", r"\right",
            r"\mathring", r"\color", r"\/", r"\>", r"\{", r"\}", r"\|", r"\vert", r"\Cap",
            r"\\", "\\", "{", "}", "^", "_", "&", "(", "|", "x", "1", " ", "#f00", "2em", "-",
            ".5ex", r"\frac", r"\sqrt"]


def test_random_formulas_with_the_new_commands_never_fail():
    rng = random.Random(2026)
    scene = cc.Scene(500, 500)
    for _ in range(1500):
        text = "$" + "".join(rng.choice(ALPHABET) for _ in range(rng.randint(0, 30))) + "$"
        size = rng.choice([0.0, 12.0, 1e30, float("nan")])
        width, ascent, depth = scene.measure_math(text, size)
        if size == 12.0:
            assert math.isfinite(width) and ascent >= 0 and depth >= 0, text
        scene.math_unknown_commands(text, size)
        scene.add_math(10, 10, text, size)
    assert scene.to_svg().endswith("</svg>\n")
