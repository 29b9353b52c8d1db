"""The demo: every example writes PNG, SVG and PDF, run_all.py writes an index
page that shows each file, and the transparent figure paints no page."""

import io
import os
import pathlib
import re
import subprocess
import sys
from html.parser import HTMLParser

import pytest
from lxml import etree
from PIL import Image
from pypdf import PdfReader

EXAMPLES = pathlib.Path(__file__).resolve().parent.parent / "examples"
SCRIPTS = sorted(p.stem for p in EXAMPLES.glob("*.py") if p.name != "run_all.py" and not p.name.startswith("_"))


@pytest.fixture(scope="module")
def demo(tmp_path_factory):
    out = tmp_path_factory.mktemp("demo")
    # The dense-signal figure with fewer samples: its million-point SVG and
    # PDF would only make the suite slow.
    env = dict(os.environ, CORVANTH_DENSE_POINTS="20000")
    result = subprocess.run([sys.executable, str(EXAMPLES / "run_all.py"), str(out)],
                            capture_output=True, text=True, timeout=600, env=env)
    assert result.returncode == 0, result.stderr
    return out, result.stdout


def test_every_example_writes_png_svg_and_pdf(demo):
    out, _ = demo
    assert SCRIPTS, "no examples found"
    for name in SCRIPTS:
        stems = {p.stem for p in out.glob(f"{name}*.pdf")}
        assert stems, f"{name} wrote no PDF"
        for stem in stems:
            png, svg, pdf = (out / f"{stem}.{kind}" for kind in ("png", "svg", "pdf"))
            assert Image.open(png).format == "PNG"
            assert etree.parse(str(svg)).getroot().tag == "{http://www.w3.org/2000/svg}svg"
            assert len(PdfReader(pdf).pages) == 1


def test_each_written_file_is_printed_with_size_and_time(demo):
    out, stdout = demo
    printed = re.findall(r"wrote (\S+)\s+([\d.]+ (?:B|KiB|MiB))\s+([\d.]+) ms", stdout)
    files = {p.name for p in out.iterdir() if p.is_file() and p.name != "index.html"}
    assert {name for name, _, _ in printed} == files
    # The printed size is the file's.
    for name, size, _ in printed:
        actual = (out / name).stat().st_size
        value, unit = size.split()
        scale = {"B": 1, "KiB": 1024, "MiB": 1024 * 1024}[unit]
        assert abs(float(value) * scale - actual) <= 0.01 * actual + 1


VOID_ELEMENTS = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                 "source", "track", "wbr"}


class PageReader(HTMLParser):
    """The standard library's HTML reader (its behaviour does not change with
    an installed library's version): the links, the pictures and embedded
    files, and any element closed out of order or left open."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open, self.faults, self.hrefs, self.images, self.sources = [], [], [], [], []

    def handle_starttag(self, tag, attrs):
        self.handle_startendtag(tag, attrs)
        if tag not in VOID_ELEMENTS:
            self.open.append((tag, self.getpos()))

    def handle_startendtag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "a" and "href" in attrs:
            self.hrefs.append(attrs["href"])
        if tag == "img":
            self.images.append(attrs.get("src"))
        if tag in ("img", "embed"):
            self.sources.append(attrs.get("src", "").split("#")[0])

    def handle_endtag(self, tag):
        if tag in VOID_ELEMENTS:
            self.faults.append(f"end tag of the void element {tag} at {self.getpos()}")
        elif not self.open or self.open[-1][0] != tag:
            self.faults.append(f"</{tag}> at {self.getpos()} closes {self.open[-1:] or 'nothing'}")
        else:
            self.open.pop()


def test_page_reader_finds_a_misnested_page():
    reader = PageReader()
    reader.feed("<html><body><section><p>text</section></p><div></body></html>")
    reader.close()
    # </section> meets the open <p>; </body> and </html> meet the open <div>.
    assert len(reader.faults) == 3
    assert [tag for tag, _ in reader.open] == ["html", "body", "section", "div"]


def test_index_shows_every_file(demo):
    out, _ = demo
    reader = PageReader()
    reader.feed((out / "index.html").read_text(encoding="utf-8"))
    reader.close()
    assert reader.faults == [] and reader.open == []
    files = sorted(p.name for p in out.iterdir() if p.is_file() and p.name != "index.html")
    for name in files:
        assert name in reader.hrefs, name
        if not name.endswith(".pdf"):
            assert name in reader.images, name
    # Every picture the page refers to exists.
    assert reader.sources
    for src in reader.sources:
        assert (out / src).is_file(), src


def test_transparent_output_paints_no_page(demo):
    out, _ = demo
    corners = lambda im: [im.getpixel(p) for p in ((0, 0), (im.width - 1, 0), (0, im.height - 1),
                                                   (im.width - 1, im.height - 1))]
    clear = Image.open(out / "shapes_and_layers_transparent.png").convert("RGBA")
    assert all(pixel[3] == 0 for pixel in corners(clear))
    assert clear.getchannel("A").getextrema()[1] == 255  # the drawing itself is there
    opaque = Image.open(out / "shapes_and_layers.png").convert("RGBA")
    assert all(pixel[3] == 255 for pixel in corners(opaque))
    # The SVG has no shape covering the page either: its top-left corner is
    # outside every drawn shape, so an independent renderer leaves it clear.
    rendered = subprocess.run(["rsvg-convert", str(out / "shapes_and_layers_transparent.svg")],
                              capture_output=True, check=True).stdout
    svg_image = Image.open(io.BytesIO(rendered)).convert("RGBA")
    assert svg_image.getpixel((0, 0))[3] == 0
