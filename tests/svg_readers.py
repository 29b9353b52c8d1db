"""Drawing our SVG documents with the readers people use: headless Chromium,
which reads the embedded fonts itself, and librsvg, which reads none, so
its fontconfig is given each embedded font under the family name the
document asks for (the same bytes: what it draws is what the document
says)."""

import base64
import io
import os
import re
import pathlib
import subprocess
import tempfile

import numpy as np
from PIL import Image

from font_fixtures import renamed

FONT_FACE = re.compile(r"@font-face\{font-family:'([^']+)';src:url\(data:font/ttf;base64,([^)]*)\)")


def _environment():
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)  # a sanitizer runtime preloaded for our module is not theirs
    return env


def chromium_environment():
    """Chromium draws no text at all under a fontconfig that lists no font
    (as the suite's own does), even text in fonts the page embeds: it gets
    the host's configuration."""
    env = _environment()
    env.pop("FONTCONFIG_FILE", None)
    return env


def page_size(document):
    """The page's width and height in points."""
    match = re.search(r'<svg [^>]*width="([0-9.]+)pt" height="([0-9.]+)pt"', document)
    return float(match.group(1)), float(match.group(2))


def on_white(png):
    image = Image.open(io.BytesIO(png)).convert("RGBA")
    page = Image.new("RGBA", image.size, (255, 255, 255, 255))
    page.alpha_composite(image)
    return np.asarray(page.convert("RGB")).astype(float)


def embedded_fonts_environment(document, tmp_path):
    """An environment whose fontconfig holds exactly the document's embedded
    fonts, each under the family name the document gives it, for readers
    that do not read @font-face rules."""
    fonts = tmp_path / "fonts"
    fonts.mkdir()
    for i, (family, data) in enumerate(FONT_FACE.findall(document)):
        source = fonts / f"source{i}.ttf"
        source.write_bytes(base64.b64decode(data))
        renamed(source, family, family).save(fonts / f"{family}.ttf")
        source.unlink()
    conf = tmp_path / "fonts.conf"
    conf.write_text(f'<?xml version="1.0"?>\n<fontconfig><dir>{fonts}</dir>'
                    f"<cachedir>{tmp_path / 'cache'}</cachedir></fontconfig>\n")
    return dict(_environment(), FONTCONFIG_FILE=str(conf), XDG_CACHE_HOME=str(tmp_path / "cache"),
                HOME=str(tmp_path))


def rsvg(document, dpi, tmp_path):
    """rsvg-convert's drawing at dpi, on white, as float RGB."""
    tmp_path = pathlib.Path(tempfile.mkdtemp(dir=tmp_path))  # no font cache of another call
    env = embedded_fonts_environment(document, tmp_path)
    path = tmp_path / "rsvg.svg"
    path.write_text(document, encoding="utf-8")
    done = subprocess.run(["rsvg-convert", "-d", str(dpi), "-p", str(dpi), str(path)],
                          env=env, capture_output=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return on_white(done.stdout)


def inkscape(document, dpi, tmp_path):
    """Inkscape's export at dpi, on white, as float RGB. It reads @font-face
    rules only partly (it says so on stderr), so it gets the fonts as
    librsvg does."""
    tmp_path = pathlib.Path(tempfile.mkdtemp(dir=tmp_path))
    env = embedded_fonts_environment(document, tmp_path)
    path = tmp_path / "inkscape.svg"
    path.write_text(document, encoding="utf-8")
    out = tmp_path / "inkscape.png"
    done = subprocess.run(["inkscape", "--export-type=png", f"--export-dpi={dpi}",
                           f"--export-filename={out}", str(path)],
                          env=env, capture_output=True, timeout=300)
    assert done.returncode == 0 and out.exists(), done.stderr
    return on_white(out.read_bytes())


def chromium(document, dpi, tmp_path):
    """Headless Chromium's drawing at dpi (a CSS pixel is 1/96 inch), on
    white, as float RGB, cropped to the page."""
    tmp_path = pathlib.Path(tempfile.mkdtemp(dir=tmp_path))  # no cache of another call
    width, height = page_size(document)
    path = tmp_path / "chromium.svg"
    path.write_text(document, encoding="utf-8")
    shot = tmp_path / "chromium.png"
    css_width, css_height = round(width * 96 / 72), round(height * 96 / 72)
    done = subprocess.run(
        ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
         f"--user-data-dir={tmp_path / 'chromium-profile'}", "--virtual-time-budget=5000",
         f"--force-device-scale-factor={dpi / 96}", f"--window-size={css_width},{css_height}",
         f"--screenshot={shot}", path.as_uri()],
        env=chromium_environment(), capture_output=True, timeout=120)
    assert done.returncode == 0 and shot.exists(), done.stderr
    picture = on_white(shot.read_bytes())
    return picture[:round(height * dpi / 72), :round(width * dpi / 72)]
