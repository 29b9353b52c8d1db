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

#: One cell spec of solve_layout, in points: (title_h, xlabel_h, ylabel_w,
#: x_tick_h, y_tick_w, cbar_w, cbar_h, left_reserve_w, right_reserve_w).
_CellSpec: TypeAlias = tuple[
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
        """A polyline or polygon; cap "butt", "round" or "square"; join "miter", "round" or
        "bevel"; fill_rule "nonzero" or "evenodd"."""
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
        """Open a group with the affine transform (a, b, c, d, e, f), an optional clip
        rectangle (x, y, w, h) or circle (cx, cy, r) and a group opacity."""
    def end_group(self) -> None:
        """Close the innermost open group."""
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
        """Straight-alpha RGBA pixels, width x height, drawn into the rectangle (x, y, w, h)."""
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
        """A data line mapped to device as (ax * X(x) + bx, ay * Y(y) + by) through the axis
        scales ("linear", "log", "logit", "symlog" or "symlog:{threshold}")."""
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
        """The filled band between lo and hi along seq."""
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
        """One marker of one colour at every data point."""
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
        """One marker at every data point, each with its own fill colour."""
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
        """A width x height grid of values coloured through a 1024-byte RGBA lookup table."""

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
        """One line of text with its baseline starting at (x, y)."""
    def measure_text(self, text: str, size: _FloatLike, font: str = "body") -> float:
        """The advance width of the text in points."""
    def missing_glyphs(self, text: str, font: str = "body") -> list[str]:
        """The characters of the text that no font of the fallback chain can draw."""
    def font_vmetrics(self, size: _FloatLike, font: str = "body") -> tuple[float, float, float]:
        """(ascent, descent, line_gap) of the font at this size, in points."""
    def text_decorations(
        self, size: _FloatLike, font: str = "body"
    ) -> tuple[float, float, float, float]:
        """(underline_offset, underline_thickness, strikeout_offset, strikeout_thickness)."""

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
        """A label with $...$ math parts, its baseline starting at (x, y)."""
    def measure_math(
        self, text: str, size: _FloatLike, font: str = "body"
    ) -> tuple[float, float, float]:
        """(width, ascent, depth) of a math label, in points."""
    def math_unknown_commands(self, text: str, size: _FloatLike, font: str = "body") -> list[str]:
        """The commands of a math label that the typesetter does not know."""

    # Export (shared access; the interpreter is released while it runs).
    def to_png(self, dpi: _FloatLike = 200.0, transparent: bool = False) -> bytes:
        """A PNG file; transparent leaves the page unpainted."""
    def to_svg(self, dpi: _FloatLike = 200.0) -> str:
        """An SVG document; dpi sets the resolution of embedded images."""
    def to_pdf(
        self,
        tagged: bool = False,
        title: str | None = None,
        alt: str | None = None,
        dpi: _FloatLike = 200.0,
    ) -> bytes:
        """A PDF file; tagged makes it one Figure with alt as its alternative text."""

# --- Data ranges --------------------------------------------------------------

def data_range(values: _F64Data) -> tuple[float, float] | None:
    """(min, max) over the finite values, or None."""

def positive_range(values: _F64Data) -> tuple[float, float] | None:
    """(min, max) over the finite values greater than 0, or None."""

def paired_range(
    xs: _F64Data, ys: _F64Data
) -> tuple[tuple[float, float], tuple[float, float]] | None:
    """((xmin, xmax), (ymin, ymax)) over the pairs where both are finite, or None."""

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
    """(edges, counts) of the finite values in max(bins, 1) equal bins."""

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
    """The flat nx x ny list of counts, index iy * nx + ix."""

def hexbin(
    xs: _F64Data,
    ys: _F64Data,
    gridsize: _IndexLike,
    xlo: _FloatLike,
    xhi: _FloatLike,
    ylo: _FloatLike,
    yhi: _FloatLike,
) -> tuple[list[tuple[float, float, float]], float, float]:
    """(cells, sx, sy): every hexagon centre as (x, y, count), and the lattice steps."""

def gaussian_kde(samples: _F64Data, grid: _F64Data, bandwidth: _FloatLike) -> list[float]:
    """The Gaussian kernel density of the samples at each grid point."""

def contour_lines(
    values: _F64Data, w: _IndexLike, h: _IndexLike, levels: _F64Data
) -> list[tuple[int, bool, list[tuple[float, float]]]]:
    """(level_index, closed, points) of every contour line, in grid coordinates."""

def contourf_image(
    values: _F64Data,
    w: _IndexLike,
    h: _IndexLike,
    edges: _F64Data,
    band_lut: _ByteData,
    upsample: _IndexLike,
) -> tuple[bytes, int, int]:
    """Filled contours as (rgba, width, height)."""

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
    """(device_x, device_y, depth) of data vertices through the orthographic camera."""

def cube_screen_bbox(elev: _FloatLike, azim: _FloatLike) -> tuple[float, float, float, float]:
    """(min_x, max_x, min_y, max_y) of the unit cube on screen."""

# --- Layout and ticks ----------------------------------------------------------

def nice_ticks(vmin: _FloatLike, vmax: _FloatLike, max_ticks: _IndexLike = 7) -> list[tuple[float, str]]:
    """(value, label) of nice tick positions over [vmin, vmax]."""

def solve_layout(
    width: _FloatLike,
    height: _FloatLike,
    nrows: _IndexLike,
    ncols: _IndexLike,
    cells: Sequence[_CellSpec],
    outer_margin: _FloatLike = 5.0,
    hspace: _FloatLike = 0.0,
    wspace: _FloatLike = 0.0,
    suptitle_h: _FloatLike = 0.0,
    legend_w: _FloatLike = 0.0,
    spans: Sequence[_Span] | None = None,
    width_ratios: Sequence[_FloatLike] | None = None,
    height_ratios: Sequence[_FloatLike] | None = None,
) -> Layout:
    """Place every band of a figure in one pass."""

# --- Animation ------------------------------------------------------------------

def scenes_to_gif(
    scenes: Sequence[Scene], scale: _FloatLike, delay_cs: _IndexLike, infinite: bool = True
) -> bytes:
    """An animated GIF, one frame per scene at scale pixels per point, delay_cs centiseconds
    each."""

def scenes_to_apng(
    scenes: Sequence[Scene],
    dpi: _FloatLike,
    delay_num: _IndexLike,
    delay_den: _IndexLike,
    infinite: bool = True,
) -> bytes:
    """An animated PNG, one frame per scene, each shown delay_num / delay_den seconds."""

# --- Fonts ------------------------------------------------------------------------

def set_sans_serif(families: Sequence[str]) -> None:
    """The preferred sans-serif families for the body font, first choice first."""

def get_sans_serif() -> list[str]:
    """The preferred sans-serif families."""

def resolved_font_name() -> str:
    """The family the body font resolves to."""

def resolved_font_variants() -> list[tuple[str, str]]:
    """(selector, family) of every body font variant."""

def body_font_bytes() -> bytes:
    """The file bytes of the resolved body font."""

def get_mathtext_fontset() -> str:
    """The math font set: "sans" or "stix"."""

def set_mathtext_fontset(name: str) -> None:
    """Choose the math font set: "sans" or "stix"."""

# --- Colour spaces (sRGB bytes <-> floats) -------------------------------------------

def srgb_to_linear(rgb: _Rgb) -> tuple[float, float, float]: ...
def linear_to_srgb(rgb: _Triple) -> tuple[int, int, int]: ...
def srgb_to_xyz(rgb: _Rgb) -> tuple[float, float, float]: ...
def xyz_to_srgb(xyz: _Triple) -> tuple[int, int, int]: ...
def srgb_to_lab(rgb: _Rgb) -> tuple[float, float, float]: ...
def lab_to_srgb(lab: _Triple) -> tuple[int, int, int]: ...
def srgb_to_oklab(rgb: _Rgb) -> tuple[float, float, float]: ...
def oklab_to_srgb(lab: _Triple) -> tuple[int, int, int]: ...
def srgb_to_oklch(rgb: _Rgb) -> tuple[float, float, float]: ...
def oklch_to_srgb(lch: _Triple) -> tuple[int, int, int]: ...
def srgb_to_cam16ucs(rgb: _Rgb) -> tuple[float, float, float]: ...
def cam16ucs_to_srgb(ucs: _Triple) -> tuple[int, int, int]: ...
def cam16ucs_distance(a: _Rgb, b: _Rgb) -> float:
    """Euclidean distance in CAM16-UCS between two sRGB colours."""

# --- Colormaps and palettes ---------------------------------------------------------

def colormap_table(name: str) -> list[tuple[int, int, int]] | None:
    """The 256 (r, g, b) entries of a built-in colormap ("_r" reverses), or None."""

def list_colormaps(category: str | None = None) -> list[str]:
    """Built-in colormap names, all or those of one category."""

def list_palettes() -> list[str]:
    """Names of the built-in categorical palettes."""

def categorical_palette(name: str) -> list[tuple[int, int, int]] | None:
    """The (r, g, b) colours of a built-in palette, or None."""

def colormap_table_from_stops(
    stops: Sequence[tuple[_FloatLike, _Rgb]], space: str
) -> list[tuple[int, int, int]]:
    """A 256-entry table between (position, (r, g, b)) stops in "oklab", "lab", "linear" or
    "srgb"."""

def colormap_rgba_lut(table: Sequence[_Rgb], alpha: _FloatLike) -> bytes:
    """The 1024-byte RGBA lookup table of a 256-entry table."""

def map_colors(
    values: _F64Data, lut: _ByteData, vmin: _FloatLike, vmax: _FloatLike, norm: str
) -> list[tuple[int, int, int, int]]:
    """The (r, g, b, a) LUT entry of each value under the norm."""

def simulate_cvd(rgb: _Rgb, kind: str) -> tuple[int, int, int]:
    """The colour as seen with "protanopia", "deuteranopia" or "tritanopia"."""

def cvd_safety_ratio(table: Sequence[_Rgb], kind: str) -> float:
    """How much of a colormap's distinguishability survives the dichromacy, in [0, 1]."""

def perceptual_uniformity(table: Sequence[_Rgb]) -> float:
    """The coefficient of variation of a colormap's CAM16-UCS step sizes."""
