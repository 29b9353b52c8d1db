"""Sizes whose products wrap at 2^32 or 2^64: every call that takes a width,
height, bin count, grid size or resolution treats them as the sizes they
are. A buffer that only matches a wrapped byte count is a mismatched buffer
(the image draws nothing, the export succeeds); a result too large is
refused with the call's documented error. Each case runs in a child process
whose address space is capped, so a regression fails the test instead of
taking the machine's memory."""

import base64
import io
import math
import os
import pickle
import subprocess
import sys

import numpy as np
import pytest
from lxml import etree
from PIL import Image

import _corvanth_core as cc

SVG_NS = "http://www.w3.org/2000/svg"
ADDRESS_SPACE_LIMIT = 3 << 30
LIMIT_TAIL = "limit 4 GB); "

# Runs the setup source, then evaluates each expression; pickles, per name,
# ("value", result) or ("raised", exception type name, message).
CHILD = r"""
import pickle, resource, sys
limit = int(sys.argv[1])
if limit:
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
import _corvanth_core as cc
source, expressions = pickle.loads(sys.stdin.buffer.read())
namespace = {"cc": cc}
exec(source, namespace)
outcomes = {}
for name, expression in expressions.items():
    try:
        outcomes[name] = ("value", eval(expression, namespace))
    except BaseException as error:
        outcomes[name] = ("raised", type(error).__name__, str(error))
sys.stdout.buffer.write(pickle.dumps(outcomes))
"""


def run_capped(source, expressions):
    """The outcomes of `expressions` after `source`, in a child process with
    at most 3 GiB of address space (none under a preloaded sanitizer, whose
    shadow memory needs far more)."""
    site = os.path.dirname(os.path.abspath(cc.__file__))
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [site, env.get("PYTHONPATH")]))
    sanitized = "san" in env.get("LD_PRELOAD", "")
    limit = 0 if sanitized else ADDRESS_SPACE_LIMIT
    child = subprocess.run([sys.executable, "-c", CHILD, str(limit)],
                           input=pickle.dumps((source, expressions)), capture_output=True,
                           env=env, timeout=300)
    assert child.returncode == 0, child.stderr.decode(errors="replace")
    return pickle.loads(child.stdout)


def value(outcome):
    assert outcome[0] == "value", outcome
    return outcome[1]


# ---------------------------------------------------------------- images

RED = b"\xff\x00\x00\xff"

# (buffer bytes, width, height): width * height * 4 wraps to the buffer's
# length at 2^64 or at 2^32.
WRAPPING_IMAGES = [
    pytest.param(0, 2**31, 2**31, id="2^64 wraps to 0"),
    pytest.param(166832, 2147529989, 2147437308, id="2^64 wraps to 166832"),
    pytest.param(0, 2**16, 2**14, id="2^32 wraps to 0"),
    pytest.param(4, 2**30 + 1, 1, id="2^32 wraps to 4"),
    pytest.param(262144, 2**16 + 1, 2**16, id="2^32 wraps to 262144"),
]


def test_the_image_table_wraps():
    for case in WRAPPING_IMAGES:
        length, width, height = case.values
        product = width * height * 4
        assert product >= 2**32 and length in (product % 2**64, product % 2**32)
        assert width < 2**32 and height < 2**32


def page_pixels(data):
    """The first frame as an independent decoder reads it: rows of RGBA."""
    image = Image.open(io.BytesIO(data))
    image.seek(0)
    return np.asarray(image.convert("RGBA")).astype(int)


def colours(pixels):
    return {tuple(p) for p in pixels.reshape(-1, 4)}


@pytest.mark.parametrize("flip", [False, True], ids=["as given", "flipped"])
@pytest.mark.parametrize("length, width, height", WRAPPING_IMAGES)
def test_an_image_whose_byte_count_wraps_draws_nothing(length, width, height, flip):
    # A red image over the whole page, then a black square in the lower right:
    # every export must show the square and no red.
    source = (f"scene = cc.Scene(40, 30)\n"
              f"scene.add_image({RED!r} * {length // 4}, {width}, {height}, 0, 0, 40, 30, "
              f"flip_x={flip}, flip_y={flip})\n"
              f"scene.add_path([(30, 20), (40, 20), (40, 30), (30, 30)], fill_color=(0, 0, 0, 255))\n")
    outcomes = run_capped(source, {
        "png": "scene.to_png(72.0)",
        "apng": "cc.scenes_to_apng([scene], 72.0, 1, 10)",
        "gif": "cc.scenes_to_gif([scene], 1.0, 10)",
        "svg": "scene.to_svg()",
    })
    for name in ("png", "apng", "gif"):
        pixels = page_pixels(value(outcomes[name]))
        assert pixels.shape == (30, 40, 4), name
        assert tuple(pixels[25, 35]) == (0, 0, 0, 255), name
        assert colours(pixels[:20]) == {(255, 255, 255, 255)}, name
    root = etree.fromstring(value(outcomes["svg"]).encode())
    assert root.findall(f".//{{{SVG_NS}}}image") == []
    assert len(root.findall(f".//{{{SVG_NS}}}path")) == 1


def test_a_matching_buffer_of_the_same_run_is_drawn():
    # The control: the same child and checks see a real image.
    outcomes = run_capped(
        f"scene = cc.Scene(40, 30)\nscene.add_image({RED!r} * 6, 3, 2, 0, 0, 40, 30)\n",
        {"png": "scene.to_png(72.0)", "svg": "scene.to_svg()"})
    assert colours(page_pixels(value(outcomes["png"]))) == {(255, 0, 0, 255)}
    root = etree.fromstring(value(outcomes["svg"]).encode())
    assert len(root.findall(f".//{{{SVG_NS}}}image")) == 1


# (values given, width, height): width * height wraps to at most the count
# given, at 2^64 when times 4 or 8 bytes, or at 2^32.
WRAPPING_FIELDS = [
    pytest.param(0, 2**31, 2**31, id="bytes wrap 2^64 to 0"),
    pytest.param(0, 2**32 - 1, 2**32 - 1, id="largest sides"),
    pytest.param(0, 2**16, 2**16, id="count wraps 2^32 to 0"),
    pytest.param(65536, 2**16 + 1, 2**16, id="count wraps 2^32 to 65536"),
]


@pytest.mark.parametrize("given, width, height", WRAPPING_FIELDS)
def test_a_colormapped_field_whose_count_wraps_is_refused(given, width, height):
    source = (f"scene = cc.Scene(40, 30)\n"
              f"values = [0.5] * {given}\n")
    outcomes = run_capped(source, {
        "add": f"scene.add_colormapped_image(values, {width}, {height}, 0.0, 1.0, bytes(1024), "
               "True, 0, 0, 40, 30)",
        "png": "scene.to_png(72.0)",
    })
    assert outcomes["add"] == (
        "raised", "ValueError",
        f"argument 'values': expected at least width * height = {width * height} values, "
        f"got {given}")
    assert colours(page_pixels(value(outcomes["png"]))) == {(255, 255, 255, 255)}


# ---------------------------------------------------------------- grids and pages

def gigabytes(n):
    return f"{n / 1e9:.1f}"


def hexbin_refusal(nx):
    ny = math.floor(nx / math.sqrt(3))
    return f"hexbin would allocate {nx + 1} x {ny + 1} and {nx} x {ny} hexagon centres ("


REFUSALS = [
    # hist2d: nx * ny * 8 bytes of counts.
    pytest.param("cc.hist2d([0.5], [0.5], 2**16, 2**16, 0, 1, 0, 1)", "MemoryError",
                 f"hist2d would allocate 65536 x 65536 bins ({gigabytes(2**35)} GB, " + LIMIT_TAIL,
                 id="hist2d 2^32 bins"),
    pytest.param("cc.hist2d([0.5], [0.5], 2**31, 2**30, 0, 1, 0, 1)", "MemoryError",
                 f"hist2d would allocate 2147483648 x 1073741824 bins ({gigabytes(2**64)} GB, "
                 + LIMIT_TAIL, id="hist2d bytes 2^64"),
    # hexbin: lattices of (nx + 1) x (ny + 1) and nx x ny 24-byte cells.
    pytest.param("cc.hexbin([0.5], [0.5], 2**17, 0, 1, 0, 1)", "MemoryError",
                 hexbin_refusal(2**17), id="hexbin 2^17"),
    pytest.param("cc.hexbin([0.5], [0.5], 2**32 - 1, 0, 1, 0, 1)", "MemoryError",
                 hexbin_refusal(2**32 - 1), id="hexbin largest"),
    pytest.param("cc.histogram([0.5], 2**32 - 1)", "MemoryError",
                 f"histogram would allocate 4294967295 bins ({gigabytes((2 * (2**32 - 1) + 1) * 8)}"
                 " GB, " + LIMIT_TAIL, id="histogram largest"),
    # Contouring grids: w * h values must fit 32 bits.
    pytest.param("cc.contour_lines([0.0] * 4, 2**16, 2**16, [0.5])", "ValueError",
                 "contour_lines: grid shape 65536x65536 overflows", id="contour_lines 2^32"),
    pytest.param("cc.contour_lines([0.0] * 4, 2**31, 2**31, [0.5])", "ValueError",
                 "contour_lines: grid shape 2147483648x2147483648 overflows",
                 id="contour_lines 2^62"),
    pytest.param("cc.contourf_image([0.0] * 4, 2**16, 2**16, [0, 1], bytes(4), 1)", "ValueError",
                 "contourf_image: grid shape 65536x65536 overflows", id="contourf grid 2^32"),
    # contourf_image: (g (w - 1) + 1) x (g (h - 1) + 1) pixels of 4 bytes.
    pytest.param("cc.contourf_image([0.0] * 4, 2, 2, [0, 1], bytes(4), 2**31 - 1)", "MemoryError",
                 f"contourf_image would allocate 2147483648 x 2147483648 px ({gigabytes(2**64)} GB, "
                 + LIMIT_TAIL, id="contourf bytes 2^64"),
    pytest.param("cc.contourf_image([0.0] * 6, 3, 2, [0, 1], bytes(4), 2**32 - 1)", "MemoryError",
                 "contourf_image would allocate 8589934591 x 4294967296 px ", id="contourf largest"),
    pytest.param("cc.contourf_image([0.0] * 4, 2, 2, [0, 1], bytes(4), 2**16 - 1)", "MemoryError",
                 f"contourf_image would allocate 65536 x 65536 px ({gigabytes(2**34)} GB, "
                 + LIMIT_TAIL, id="contourf pixels 2^32"),
    # The layout: nrows x ncols axes.
    pytest.param("cc.solve_layout(100, 100, 2**16, 2**16, [])", "MemoryError",
                 "solve_layout would allocate a 65536 x 65536 grid of 4294967296 axes",
                 id="layout 2^32 axes"),
    pytest.param("cc.solve_layout(100, 100, 2**31, 2**31, [])", "MemoryError",
                 "solve_layout would allocate a 2147483648 x 2147483648 grid of "
                 "4611686018427387904 axes", id="layout 2^62 axes"),
    # Rasters: page sides in pixels times 4 bytes.
    pytest.param("cc.Scene(2**31, 2**31).to_png(72.0)", "ValueError",
                 f"raster would be 2147483648 x 2147483648 px ({gigabytes(2**64)} GB, "
                 + LIMIT_TAIL, id="page bytes 2^64"),
    pytest.param("cc.Scene(1, 1).to_png(72.0 * 2**31)", "ValueError",
                 f"raster would be 2147483648 x 2147483648 px ({gigabytes(2**64)} GB, "
                 + LIMIT_TAIL, id="dpi bytes 2^64"),
    pytest.param("cc.Scene(2**16, 2**14).to_png(72.0)", "ValueError",
                 f"raster would be 65536 x 16384 px ({gigabytes(2**32)} GB, " + LIMIT_TAIL,
                 id="page bytes 2^32"),
    pytest.param("cc.scenes_to_gif([cc.Scene(2**31, 2**31)], 1.0, 10)", "ValueError",
                 f"raster would be 2147483648 x 2147483648 px ({gigabytes(2**64)} GB, "
                 + LIMIT_TAIL, id="gif frame bytes 2^64"),
    pytest.param("cc.scenes_to_apng([cc.Scene(1, 1)], 72.0 * 2**31, 1, 10)", "ValueError",
                 f"raster would be 2147483648 x 2147483648 px ({gigabytes(2**64)} GB, "
                 + LIMIT_TAIL, id="apng frame bytes 2^64"),
]


@pytest.mark.parametrize("expression, kind, message", REFUSALS)
def test_sizes_whose_products_wrap_are_refused(expression, kind, message):
    outcome = run_capped("", {"call": expression})["call"]
    assert outcome[:2] == ("raised", kind), outcome
    assert outcome[2].startswith(message), outcome


def test_a_tall_field_stretched_wide_resamples_in_bounded_memory():
    # 2 x 100,000 values on a 1000 x 10 pt rectangle at 720 dpi: the embedded
    # image is 10,000 x 100 px. Filtering the rows first through a whole
    # intermediate image would hold 100,000 rows of 10,000 samples (8 GB);
    # row by row it fits easily under the cap.
    source = """
import numpy as np
rows = 100_000
lut = bytes(v for i in range(256) for v in (i, 255 - i, 0, 255))
values = np.repeat(np.linspace(0.0, 1.0, rows), 2)
scene = cc.Scene(1000, 10)
scene.add_colormapped_image(values, 2, rows, 0.0, 1.0, lut, True, 0, 0, 1000, 10)
"""
    document = value(run_capped(source, {"svg": "scene.to_svg(dpi=720.0)"})["svg"])
    (image,) = etree.fromstring(document.encode()).iter(f"{{{SVG_NS}}}image")
    href = image.get("{http://www.w3.org/1999/xlink}href")
    png = base64.b64decode(href.split(",", 1)[1])
    pixels = np.asarray(Image.open(io.BytesIO(png)).convert("RGBA")).astype(int)
    height, width, _ = pixels.shape
    assert (width, height) == (10_000, 100)
    # Every value of a row is the same, so every row is one colour; down the
    # image the values rise from 0 to 1, so red rises and green falls.
    assert (pixels == pixels[:, :1, :]).all()
    red, green = pixels[:, 0, 0], pixels[:, 0, 1]
    assert red[0] <= 2 and red[-1] >= 253
    assert (np.diff(red) >= 0).all() and (red + green == 255).all()
    assert (pixels[:, :, 3] == 255).all()


def test_a_huge_page_still_writes_svg():
    # The vector export allocates nothing per page pixel.
    document = value(run_capped("", {"svg": "cc.Scene(2**31, 2**31).to_svg()"})["svg"])
    root = etree.fromstring(document.encode())
    assert root.get("width") == "2147483648pt"
