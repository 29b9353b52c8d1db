"""Type stubs of _corvanth_core, the native core of the corvanth plotting library.

Units are points (1/72 inch), y grows downwards. Every function converts its
arguments by fixed rules; the aliases below name those rules.
"""

import sys
from collections.abc import Sequence
from typing import Protocol, SupportsFloat, SupportsIndex, TypeAlias, final


# --- Argument kinds --------------------------------------------------------
# Private names: they exist only for type checkers, not in the module.

#: A number read with Python's float protocol: float, int, or anything with
#: __float__ or __index__.
_FloatLike: TypeAlias = SupportsFloat | SupportsIndex

#: A non-negative integer read with the index protocol (a float is refused).
_IndexLike: TypeAlias = SupportsIndex

if sys.version_info >= (3, 12):
    from collections.abc import Buffer as _Buffer
else:
    class _Buffer(Protocol):
        def __buffer__(self, flags: int, /) -> memoryview: ...

class _ItemSequence(Protocol):
    """What the item-by-item fallback reads: a length and numbered items.

    numpy arrays match this on every Python version (their __buffer__ is only
    declared from 3.12 on)."""

    def __len__(self) -> int: ...
    def __getitem__(self, index: int, /) -> SupportsFloat | SupportsIndex: ...

#: A one-dimensional array of 64-bit floats, always copied before the work
#: starts: a native-order float64 buffer (numpy array, array('d'), memoryview)
#: is copied at once; anything else is read item by item as floats (lists,
#: tuples, integer or float32 arrays, strided views). A str is refused.
_F64Data: TypeAlias = _Buffer | Sequence[_FloatLike] | _ItemSequence

class _ByteSequence(Protocol):
    """The item-by-item reading of bytes; numpy uint8 arrays match it on every version."""

    def __len__(self) -> int: ...
    def __getitem__(self, index: int, /) -> SupportsIndex: ...

#: Raw bytes (RGBA pixels, lookup tables): bytes, bytearray or a uint8 buffer
#: at once, or any other sequence of integers 0 to 255. A str is refused.
_ByteData: TypeAlias = bytes | bytearray | memoryview | _Buffer | Sequence[SupportsIndex] | _ByteSequence

#: An RGBA colour: a tuple (not a list) of four integers 0 to 255.
_Color: TypeAlias = tuple[int, int, int, int]

#: An sRGB colour of the colour-science functions: three integers 0 to 255.
_Rgb: TypeAlias = tuple[int, int, int]

#: A point (x, y).
_Point: TypeAlias = tuple[_FloatLike, _FloatLike]

#: Three floats of a colour space (linear RGB, XYZ, Lab, Oklab, Oklch, CAM16-UCS).
_Triple: TypeAlias = tuple[_FloatLike, _FloatLike, _FloatLike]

#: The measured band sizes of one solve_layout cell, in points: (title_h, xlabel_h, ylabel_w,
#: x_tick_h, y_tick_w, cbar_w, cbar_h, left_reserve_w, right_reserve_w).
_CellSizes: TypeAlias = tuple[
    _FloatLike, _FloatLike, _FloatLike, _FloatLike, _FloatLike, _FloatLike, _FloatLike, _FloatLike, _FloatLike
]

#: One span of solve_layout: (row, col, rowspan, colspan).
_Span: TypeAlias = tuple[SupportsIndex, SupportsIndex, SupportsIndex, SupportsIndex]

# --- Exceptions -------------------------------------------------------------

class InternalError(BaseException):
    """A broken internal invariant of _corvanth_core; never raised for bad input."""

# --- Layout results ---------------------------------------------------------

@final
class Rect:
    """A rectangle (x, y, w, h) in points, (x, y) its top-left corner; x1 = x + w, y1 = y + h."""

    @property
    def x(self) -> float:
        """left edge"""
    @property
    def y(self) -> float:
        """top edge"""
    @property
    def w(self) -> float:
        """width"""
    @property
    def h(self) -> float:
        """height"""
    @property
    def x1(self) -> float:
        """right edge, x + w"""
    @property
    def y1(self) -> float:
        """bottom edge, y + h"""

@final
class AxesLayout:
    """The rectangles of one axes: its cell and the bands carved out of it."""

    @property
    def cell(self) -> Rect:
        """the grid cell"""
    @property
    def plot(self) -> Rect:
        """the plot area"""
    @property
    def title(self) -> Rect:
        """the title band"""
    @property
    def xlabel(self) -> Rect:
        """the x-axis label band"""
    @property
    def ylabel(self) -> Rect:
        """the y-axis label band"""
    @property
    def x_tick(self) -> Rect:
        """the x tick-label band"""
    @property
    def y_tick(self) -> Rect:
        """the y tick-label band"""
    @property
    def cbar(self) -> Rect:
        """the colour bar"""

@final
class Layout:
    """The result of solve_layout: the suptitle and legend strips and every axes."""

    @property
    def suptitle(self) -> Rect:
        """the suptitle strip"""
    @property
    def legend(self) -> Rect:
        """the legend strip"""
    @property
    def axes(self) -> list[AxesLayout]:
        """a new list of AxesLayout, in axes order"""

# --- Scene ------------------------------------------------------------------

@final
class Scene:
    """A retained vector drawing of width x height points, origin top-left, y down."""

    def __new__(cls, width: _FloatLike, height: _FloatLike) -> Scene: ...

    # Drawing (each needs sole access to the scene).
    def add_path(
        self,
        points: Sequence[_Point],
        stroke_color: _Color | None = None,
        stroke_width: _FloatLike = 1.0,
        fill_color: _Color | None = None,
        close: bool = False,
        dash: Sequence[_FloatLike] | None = None,
        cap: str = "butt",
        join: str = "round",
        fill_rule: str = "nonzero",
    ) -> None:
        """Append a polyline through points (a list of (x, y) tuples), filled first, then
        stroked.

        cap: "butt", "round" or "square"; join: "miter", "round" or "bevel"; fill_rule:
        "nonzero" or "evenodd"."""
    def begin_group(
        self,
        a: _FloatLike,
        b: _FloatLike,
        c: _FloatLike,
        d: _FloatLike,
        e: _FloatLike,
        f: _FloatLike,
        clip: tuple[_FloatLike, _FloatLike, _FloatLike, _FloatLike] | None = None,
        opacity: _FloatLike = 1.0,
        clip_circle: tuple[_FloatLike, _FloatLike, _FloatLike] | None = None,
    ) -> None:
        """Open a group with transform (a, b, c, d, e, f), an optional clip rectangle (x, y, w,
        h) or circle (cx, cy, r), and an opacity."""
    def end_group(self) -> None:
        """Close the innermost open group; does nothing when no group is open."""
    def add_image(
        self,
        rgba: _ByteData,
        width: _IndexLike,
        height: _IndexLike,
        x: _FloatLike,
        y: _FloatLike,
        w: _FloatLike,
        h: _FloatLike,
        flip_x: bool = False,
        flip_y: bool = False,
    ) -> None:
        """Append an RGBA8 image (straight alpha, top row first) stretched over the rectangle
        (x, y, w, h)."""
    def add_line_xform(
        self,
        xs: _F64Data,
        ys: _F64Data,
        ax: _FloatLike,
        bx: _FloatLike,
        ay: _FloatLike,
        by: _FloatLike,
        stroke_color: _Color,
        stroke_width: _FloatLike = 1.0,
        dash: Sequence[_FloatLike] | None = None,
        cap: str = "round",
        join: str = "round",
        simplify: bool = True,
        simplify_threshold: _FloatLike = 0.1,
        x_scale: str = "linear",
        y_scale: str = "linear",
    ) -> None:
        """Append a stroked polyline through the data points mapped to (bx + ax * fx(x), by + ay
        * fy(y)), split at unusable points and simplified to simplify_threshold device units."""
    def add_band_xform(
        self,
        seq: _F64Data,
        lo: _F64Data,
        hi: _F64Data,
        ax: _FloatLike,
        bx: _FloatLike,
        ay: _FloatLike,
        by: _FloatLike,
        fill_color: _Color,
        swap_axes: bool = False,
        x_scale: str = "linear",
        y_scale: str = "linear",
    ) -> None:
        """Append a filled band between (seq, lo) and (seq, hi), or between (lo, seq) and (hi,
        seq) when swap_axes is set, with unusable points left out."""
    def add_markers_xform(
        self,
        xs: _F64Data,
        ys: _F64Data,
        ax: _FloatLike,
        bx: _FloatLike,
        ay: _FloatLike,
        by: _FloatLike,
        marker: str,
        diameter: _FloatLike,
        fill_color: _Color,
        edge_color: _Color | None = None,
        edge_width: _FloatLike = 1.0,
        x_scale: str = "linear",
        y_scale: str = "linear",
    ) -> None:
        """Append one marker shape ("+", "x", "s", "D", "^", "v", else a circle) of the given
        diameter stamped at every usable mapped data point."""
    def add_markers_xform_colored(
        self,
        xs: _F64Data,
        ys: _F64Data,
        ax: _FloatLike,
        bx: _FloatLike,
        ay: _FloatLike,
        by: _FloatLike,
        marker: str,
        diameter: _FloatLike,
        colors: Sequence[_Color],
        edge_color: _Color | None = None,
        edge_width: _FloatLike = 1.0,
        x_scale: str = "linear",
        y_scale: str = "linear",
    ) -> None:
        """Append one marker shape stamped at every usable mapped data point, each filled with
        its own colour from colors. "+" and "x" enclose no area: they show only through
        edge_color."""
    def add_colormapped_image(
        self,
        values: _F64Data,
        width: _IndexLike,
        height: _IndexLike,
        vmin: _FloatLike,
        vmax: _FloatLike,
        lut: _ByteData,
        origin_upper: bool,
        x: _FloatLike,
        y: _FloatLike,
        w: _FloatLike,
        h: _FloatLike,
        norm: str = "linear",
        flip_x: bool = False,
    ) -> None:
        """Append a width x height field of values (row-major, row 0 first) coloured from a
        1024-byte RGBA lookup table through the norm, stretched over the rectangle (x, y, w, h)."""

    # Text (add_text needs sole access; the others share it).
    def add_text(
        self,
        x: _FloatLike,
        y: _FloatLike,
        text: str,
        size: _FloatLike,
        color: _Color = (0, 0, 0, 255),
        font: str = "body",
    ) -> None:
        """Append text with its baseline origin at (x, y), shaped in the face that font selects
        ("body", "body-bold", "body-italic", "body-bolditalic", "math"), with characters that
        face lacks drawn from the fallback faces, and runs of either direction placed in visual
        order by the Unicode bidirectional algorithm."""
    def measure_text(self, text: str, size: _FloatLike, font: str = "body") -> float:
        """The advance width of text as add_text draws it (fallback faces included)."""
    def missing_glyphs(self, text: str, font: str = "body") -> list[str]:
        """The characters of text (each once, in order) that neither the face font selects nor
        any fallback face can draw; whitespace, control characters and direction controls are
        never listed."""
    def font_vmetrics(self, size: _FloatLike, font: str = "body") -> tuple[float, float, float]:
        """(ascent, descent, line_gap) in points of the face font selects; ascent and descent
        are both positive."""
    def text_decorations(
        self, size: _FloatLike, font: str = "body"
    ) -> tuple[float, float, float, float]:
        """(underline_offset, underline_thickness, strikeout_offset, strikeout_thickness) in
        points; offsets are from the baseline with y down."""

    # Math (add_math needs sole access; the others share it).
    def add_math(
        self,
        x: _FloatLike,
        y: _FloatLike,
        text: str,
        size: _FloatLike,
        color: _Color = (0, 0, 0, 255),
        font: str = "body",
    ) -> None:
        """Append a label that mixes plain text and TeX-style math between dollar signs, with
        its baseline origin at (x, y): one node per glyph run, rule, radical sign, size variant
        or accent stroke. Text without a dollar sign is drawn as plain text."""
    def measure_math(
        self, text: str, size: _FloatLike, font: str = "body"
    ) -> tuple[float, float, float]:
        """(width, ascent, depth) in points of the label's box; ink, stroke widths and
        colour-box padding may reach beyond it."""
    def math_unknown_commands(self, text: str, size: _FloatLike, font: str = "body") -> list[str]:
        """The names (without the backslash) of the commands in the label's math that are not
        implemented and are drawn as their own letters, in order, duplicates kept."""

    # Export (shared access; the interpreter is released while it runs).
    def to_png(self, dpi: _FloatLike = 200.0, transparent: bool = False) -> bytes:
        """Render the scene at dpi (72 when not finite or not positive) and return PNG file
        bytes; transparent leaves the page unfilled."""
    def to_svg(self, dpi: _FloatLike = 200.0) -> str:
        """Return the scene as an SVG document: vector paths, groups and markers, real text in
        the embedded fonts, and images as PNG resampled to dpi (200 when not finite or not
        positive)."""
    def to_pdf(
        self,
        tagged: bool = False,
        title: str | None = None,
        alt: str | None = None,
        dpi: _FloatLike = 200.0,
    ) -> bytes:
        """Return the scene as a one-page PDF document: vector paths, selectable text in
        embedded subset fonts, images resampled to dpi (200 when not finite or not positive).
        tagged makes the page one Figure with alternate text alt ("figure" when None) and writes
        the title (when given), producer and language; untagged documents ignore title and alt."""

# --- Data ranges --------------------------------------------------------------

def data_range(values: _F64Data) -> tuple[float, float] | None:
    """(min, max) of the finite values, or None when there are none."""

def positive_range(values: _F64Data) -> tuple[float, float] | None:
    """(min, max) of the finite values greater than 0, or None when there are none."""

def paired_range(
    xs: _F64Data, ys: _F64Data
) -> tuple[tuple[float, float], tuple[float, float]] | None:
    """((xmin, xmax), (ymin, ymax)) over the vertices whose x and y are both finite, or None."""

def offset_range(
    values: _F64Data, offsets: _F64Data, two_sided: bool = True
) -> tuple[float, float] | None:
    """(min, max) over the finite values + offsets (and values - offsets when two_sided), or
    None."""

# --- Binning, density, contours -------------------------------------------------

def histogram(
    values: _F64Data,
    bins: _IndexLike,
    range: tuple[_FloatLike, _FloatLike] | None = None,
    density: bool = False,
) -> tuple[list[float], list[float]]:
    """Count the finite values into max(bins, 1) equal bins over range (lo, hi), by default the
    values' own finite range. Returns (edges, counts); the last bin is closed. With density the
    counts are divided by bin width times the number counted."""

def hist2d(
    xs: _F64Data,
    ys: _F64Data,
    nx: _IndexLike,
    ny: _IndexLike,
    xlo: _FloatLike,
    xhi: _FloatLike,
    ylo: _FloatLike,
    yhi: _FloatLike,
) -> list[float]:
    """Count the points (xs[i], ys[i]) into nx x ny equal bins over the closed box; returns the
    flat list of counts, index iy * nx + ix."""

def hexbin(
    xs: _F64Data,
    ys: _F64Data,
    gridsize: _IndexLike,
    xlo: _FloatLike,
    xhi: _FloatLike,
    ylo: _FloatLike,
    yhi: _FloatLike,
) -> tuple[list[tuple[float, float, float]], float, float]:
    """Count the points by nearest hexagon centre on two interleaved lattices. Returns (cells,
    sx, sy): every centre as (x, y, count), lattice A then lattice B, and the lattice steps."""

def gaussian_kde(samples: _F64Data, grid: _F64Data, bandwidth: _FloatLike) -> list[float]:
    """Gaussian kernel density of the samples at each grid point. A bandwidth that is not
    greater than 0 selects Scott's rule."""

def contour_lines(
    values: _F64Data, w: _IndexLike, h: _IndexLike, levels: _F64Data
) -> list[tuple[int, bool, list[tuple[float, float]]]]:
    """Contour lines of the w x h row-major grid at each level, in grid coordinates. Returns a
    list of (level_index, closed, points); per level, open lines come before closed ones."""

def contourf_image(
    values: _F64Data,
    w: _IndexLike,
    h: _IndexLike,
    edges: _F64Data,
    band_lut: _ByteData,
    upsample: _IndexLike,
) -> tuple[bytes, int, int]:
    """Filled contours of the w x h row-major grid as RGBA pixels: the grid upsampled bilinearly
    by max(upsample, 1), each pixel coloured from band_lut (4 bytes per band) by the band
    between edges its value falls in; the top row shows the last data row. Returns (rgba, width,
    height)."""

def project3d(
    xs: _F64Data,
    ys: _F64Data,
    zs: _F64Data,
    elev: _FloatLike,
    azim: _FloatLike,
    xmin: _FloatLike,
    xspan: _FloatLike,
    ymin: _FloatLike,
    yspan: _FloatLike,
    zmin: _FloatLike,
    zspan: _FloatLike,
    ccx: _FloatLike,
    ccy: _FloatLike,
    scx: _FloatLike,
    scy: _FloatLike,
    scale: _FloatLike,
) -> tuple[list[float], list[float], list[float]]:
    """Project data vertices through the orthographic camera (elev, azim in degrees) to
    (device_x, device_y, depth), three lists as long as the shortest input."""

def cube_screen_bbox(elev: _FloatLike, azim: _FloatLike) -> tuple[float, float, float, float]:
    """(min_x, max_x, min_y, max_y): the screen extent of the unit data cube for the camera."""

# --- Layout and ticks ----------------------------------------------------------

def nice_ticks(vmin: _FloatLike, vmax: _FloatLike, max_ticks: _IndexLike = 7) -> list[tuple[float, str]]:
    """Tick positions at multiples of a nice step (1, 2, 2.5 or 5 times a power of ten) covering
    the interval, as a list of (value, label) in increasing order."""

def solve_layout(
    width: _FloatLike,
    height: _FloatLike,
    nrows: _IndexLike,
    ncols: _IndexLike,
    cells: Sequence[_CellSizes],
    outer_margin: _FloatLike = 5.0,
    hspace: _FloatLike = 0.0,
    wspace: _FloatLike = 0.0,
    suptitle_h: _FloatLike = 0.0,
    legend_w: _FloatLike = 0.0,
    spans: Sequence[_Span] | None = None,
    width_ratios: Sequence[_FloatLike] | None = None,
    height_ratios: Sequence[_FloatLike] | None = None,
) -> Layout:
    """Place every band of a figure in one pass and return a Layout. cells holds one 9-tuple per
    axes (title_h, xlabel_h, ylabel_w, x_tick_h, y_tick_w, cbar_w, cbar_h, left_reserve_w,
    right_reserve_w); spans, when given, places the axes as (row, col, rowspan, colspan)."""

# --- Animation ------------------------------------------------------------------

def scenes_to_gif(
    scenes: Sequence[Scene], scale: _FloatLike, delay_cs: _IndexLike, infinite: bool = True
) -> bytes:
    """Render every Scene of the list at scale device pixels per point and return an animated
    GIF: one frame per scene, each shown for delay_cs hundredths of a second, looping forever
    when infinite, else played once. Frames with at most 256 colours keep them exactly; others
    are quantised to 256."""

def scenes_to_apng(
    scenes: Sequence[Scene],
    dpi: _FloatLike,
    delay_num: _IndexLike,
    delay_den: _IndexLike,
    infinite: bool = True,
) -> bytes:
    """Render every Scene of the list at dpi (72 when not finite or not positive) and return an
    animated PNG: one full-colour frame per scene, each shown for delay_num / delay_den seconds,
    looping forever when infinite, else played once."""

# --- Fonts ------------------------------------------------------------------------

def set_sans_serif(families: Sequence[str]) -> None:
    """Set the preferred body-font families, in order (a sequence of str); an empty sequence
    restores the default. Resolved body faces are looked up again afterwards."""

def get_sans_serif() -> list[str]:
    """The preferred body-font families: the configured list, or the default ["Arial",
    "Helvetica", "Liberation Sans"]."""

def resolved_font_name() -> str:
    """The family name of the face that serves regular body text."""

def resolved_font_variants() -> list[tuple[str, str]]:
    """[(selector, PostScript name)] of the body faces for "body", "body-bold", "body-italic"
    and "body-bolditalic"."""

def body_font_bytes() -> bytes:
    """The whole font file (a collection stays whole) of the regular body face."""

def get_mathtext_fontset() -> str:
    """The math font set: "sans" (Fira Math) or "stix" (STIX Two Math)."""

def set_mathtext_fontset(name: str) -> None:
    """Choose the math font set: "sans" or "stix" (exactly)."""

# --- Colour spaces (sRGB bytes <-> floats) -------------------------------------------

def srgb_to_linear(rgb: _Rgb) -> tuple[float, float, float]:
    """Linear-light (r, g, b) floats in [0, 1] of an (r, g, b) sRGB byte tuple."""

def linear_to_srgb(rgb: _Triple) -> tuple[int, int, int]:
    """The (r, g, b) sRGB bytes of linear-light floats, each channel clipped to [0, 1]."""

def srgb_to_xyz(rgb: _Rgb) -> tuple[float, float, float]:
    """CIE XYZ (D65, Y in [0, 1]) of sRGB bytes, clamped to the white's box."""

def xyz_to_srgb(xyz: _Triple) -> tuple[int, int, int]:
    """The sRGB bytes of CIE XYZ (D65, Y = 1 for white), each channel clipped."""

def srgb_to_lab(rgb: _Rgb) -> tuple[float, float, float]:
    """CIELAB (D65) of sRGB bytes: L* in [0, 100], a* and b* in [-128, 127]."""

def lab_to_srgb(lab: _Triple) -> tuple[int, int, int]:
    """The sRGB bytes of a CIELAB (D65) colour, each channel clipped."""

def srgb_to_oklab(rgb: _Rgb) -> tuple[float, float, float]:
    """Oklab (L, a, b) of sRGB bytes, L clamped to [0, 1]."""

def oklab_to_srgb(lab: _Triple) -> tuple[int, int, int]:
    """The sRGB bytes of an Oklab colour, each channel clipped."""

def srgb_to_oklch(rgb: _Rgb) -> tuple[float, float, float]:
    """Oklch (L, chroma, hue in degrees [0, 360)) of sRGB bytes."""

def oklch_to_srgb(lch: _Triple) -> tuple[int, int, int]:
    """The sRGB bytes of an Oklch colour (hue in degrees), each channel clipped."""

def srgb_to_cam16ucs(rgb: _Rgb) -> tuple[float, float, float]:
    """CAM16-UCS (J', M', hue in degrees) of sRGB bytes under fixed average viewing conditions
    (D65, L_A = 40, Y_b = 20)."""

def cam16ucs_to_srgb(ucs: _Triple) -> tuple[int, int, int]:
    """The sRGB bytes of a CAM16-UCS colour (J', M', hue in degrees), each channel clipped."""

def cam16ucs_distance(a: _Rgb, b: _Rgb) -> float:
    """Euclidean distance in CAM16-UCS between two (r, g, b) sRGB byte tuples."""

# --- Colormaps and palettes ---------------------------------------------------------

def colormap_table(name: str) -> list[tuple[int, int, int]] | None:
    """The 256 (r, g, b) entries of a built-in colormap, low end first; a name ending in "_r"
    gives the table reversed. None for an unknown name."""

def list_colormaps(category: str | None = None) -> list[str]:
    """The built-in colormap names in byte order, all of them or those of one category:
    "perceptually_uniform", "sequential", "diverging", "cyclic" or "miscellaneous"."""

def list_palettes() -> list[str]:
    """The names of the built-in categorical palettes in byte order."""

def categorical_palette(name: str) -> list[tuple[int, int, int]] | None:
    """The (r, g, b) colours of a built-in categorical palette, or None for an unknown name."""

def colormap_table_from_stops(
    stops: Sequence[tuple[_FloatLike, _Rgb]], space: str
) -> list[tuple[int, int, int]]:
    """A 256-entry (r, g, b) table interpolated between (position, (r, g, b)) stops in "oklab",
    "lab", "linear" or "srgb" (anything else is oklab)."""

def colormap_rgba_lut(table: Sequence[_Rgb], alpha: _FloatLike) -> bytes:
    """The 1024-byte RGBA lookup table of a 256-entry (r, g, b) table, every entry with the same
    alpha (clamped to [0, 1])."""

def map_colors(
    values: _F64Data, lut: _ByteData, vmin: _FloatLike, vmax: _FloatLike, norm: str
) -> list[tuple[int, int, int, int]]:
    """The (r, g, b, a) LUT entry of each value normalised between vmin and vmax under the norm
    ("linear", "log", "logit", "symlog" or "symlog:{threshold}"); (0, 0, 0, 0) for a value whose
    normalised form is not finite."""

def simulate_cvd(rgb: _Rgb, kind: str) -> tuple[int, int, int]:
    """The (r, g, b) colour as seen with a full dichromacy: "protanopia", "deuteranopia" or
    "tritanopia"."""

def cvd_safety_ratio(table: Sequence[_Rgb], kind: str) -> float:
    """How much of a colormap's worst-case distinguishability survives the dichromacy: the
    smallest CAM16-UCS distance among up to 16 samples after simulation over before, in [0, 1];
    NaN for an empty table."""

def perceptual_uniformity(table: Sequence[_Rgb]) -> float:
    """The coefficient of variation of a colormap's CAM16-UCS step sizes: 0.0 for perfectly even
    steps, larger the more uneven they are."""
