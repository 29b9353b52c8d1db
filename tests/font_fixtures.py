"""Font files and fontconfig configurations for the text tests.

The font database is built once per process, so each configuration runs in a
subprocess of its own (`run_with_fonts`). Fixture faces are derived from the
repository's built-in fonts with fontTools: renamed, restyled, or stripped of
a table.
"""

import json
import os
import pathlib
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

import _corvanth_core

FONTS = pathlib.Path(__file__).resolve().parent.parent / "fonts"
LIBERATION = {
    "regular": FONTS / "LiberationSans-Regular.ttf",
    "bold": FONTS / "LiberationSans-Bold.ttf",
    "italic": FONTS / "LiberationSans-Italic.ttf",
    "bolditalic": FONTS / "LiberationSans-BoldItalic.ttf",
}
FIRA_MATH = FONTS / "FiraMath-Regular.otf"
STIX_MATH = FONTS / "STIXTwoMath-Regular.ttf"
SYMBOLS = FONTS / "DejaVuSans-Symbols.ttf"


def renamed(source, family, postscript, subfamily="Regular", weight=None, italic=None,
            ascii_only=False):
    """A copy of source named family / postscript, optionally restyled."""
    font = TTFont(source)
    if ascii_only:
        options = subset.Options()
        options.name_IDs = ["*"]
        options.notdef_outline = True
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=range(0x20, 0x7F))
        subsetter.subset(font)
    name = font["name"]
    for record in list(name.names):
        if record.nameID in (16, 17, 18, 21, 22):
            name.removeNames(nameID=record.nameID)
    for name_id, text in ((1, family), (2, subfamily), (3, postscript), (4, f"{family} {subfamily}"),
                          (6, postscript)):
        name.setName(text, name_id, 3, 1, 0x409)
        name.setName(text, name_id, 1, 0, 0)
    os2 = font["OS/2"] if "OS/2" in font else None
    if os2 is not None and weight is not None:
        os2.usWeightClass = weight
    if os2 is not None and italic is not None:
        os2.fsSelection = (os2.fsSelection & ~0x61) | (0x01 if italic else 0x40)
    return font


def without_table(font, tag):
    del font[tag]
    return font


def with_typo_metrics(font):
    """USE_TYPO_METRICS set (OS/2 version 4, fsSelection bit 7)."""
    os2 = font["OS/2"]
    os2.version = 4
    os2.fsSelection |= 0x80
    return font


def save(font, path):
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    font.save(str(path))
    return path


def save_collection(fonts, path):
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    collection = TTCollection()
    collection.fonts = list(fonts)
    collection.save(str(path))
    return path


def write_config(directory, font_dirs):
    """A fontconfig file listing exactly these font directories."""
    directory = pathlib.Path(directory)
    directory.mkdir(parents=True, exist_ok=True)
    dirs = "".join(f"  <dir>{d}</dir>\n" for d in font_dirs)
    conf = directory / "fonts.conf"
    conf.write_text(f'<?xml version="1.0"?>\n<fontconfig>\n{dirs}</fontconfig>\n')
    return conf


def run_with_fonts(code, config=None, env=None, home=None):
    """Runs code in a fresh interpreter with the module importable as cc and
    FONTCONFIG_FILE set to config (unset when None); the code hands its result
    to emit(value). Returns (result, stderr)."""
    module_dir = str(pathlib.Path(_corvanth_core.__file__).resolve().parent)
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("FONTCONFIG_FILE", "XDG_CONFIG_HOME")}
    environment["PYTHONPATH"] = module_dir
    if home is not None:
        environment["HOME"] = str(home)
        environment["XDG_CACHE_HOME"] = str(pathlib.Path(home) / ".cache")
    if config is not None:
        environment["FONTCONFIG_FILE"] = str(config)
    environment.update(env or {})
    prelude = ("import json, sys\nimport _corvanth_core as cc\n"
               "def emit(value):\n    sys.stdout.write(json.dumps(value))\n")
    done = subprocess.run([sys.executable, "-c", prelude + code], env=environment,
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout), done.stderr


def build_fixture_fonts(root):
    """The shared test font directory and its configuration:

    - Test Upright: one upright Regular face (ASCII only)
    - Test Weights: a Light (300) and a Medium (500) face, no bold
    - Test NoPost, Test NoOS2: faces without a post or an OS/2 table
    - Test Typo: USE_TYPO_METRICS set, typo values differing from hhea
    - Test Collection: a lowercase .ttc collection, Regular then Bold
    - Noto Sans CJK JP (a fallback family): Liberation Sans renamed, in a .ttc
    - DejaVu Sans (a fallback family): the symbol subset
    - files that are not fonts although named like one
    """
    root = pathlib.Path(root)
    fonts = root / "fonts"
    fonts.mkdir(parents=True)
    regular = LIBERATION["regular"]
    save(renamed(regular, "Test Upright", "TestUpright-Regular", ascii_only=True),
         fonts / "upright" / "TestUpright.ttf")
    save(renamed(regular, "Test Weights", "TestWeights-Light", "Light", weight=300),
         fonts / "TestWeights-Light.TTF")
    save(renamed(regular, "Test Weights", "TestWeights-Medium", "Medium", weight=500),
         fonts / "TestWeights-Medium.otf")
    save(without_table(renamed(regular, "Test NoPost", "TestNoPost-Regular"), "post"),
         fonts / "TestNoPost.ttf")
    save(without_table(renamed(regular, "Test NoOS2", "TestNoOS2-Regular"), "OS/2"),
         fonts / "TestNoOS2.ttf")
    save(with_typo_metrics(renamed(regular, "Test Typo", "TestTypo-Regular")),
         fonts / "TestTypo.ttf")
    save_collection([renamed(regular, "Test Collection", "TestCollection-Regular"),
                     renamed(LIBERATION["bold"], "Test Collection", "TestCollection-Bold", "Bold",
                             weight=700)],
                    fonts / "collection.ttc")
    save_collection([renamed(regular, "Noto Sans CJK JP", "NotoSansCJKjp-Regular")],
                    fonts / "cjk" / "NotoSansCJK-Regular.ttc")
    (fonts / "DejaVuSans-Symbols.ttf").write_bytes(SYMBOLS.read_bytes())
    # Named like fonts, but not fonts: garbage, a cut-off file, a directory,
    # a dangling link and a FIFO (which must not block the scan).
    (fonts / "garbage.ttf").write_bytes(b"\x00\x01\x00\x00" + b"\xff" * 500)
    (fonts / "cut.otf").write_bytes(regular.read_bytes()[:1000])
    (fonts / "folder.ttf").mkdir()
    (fonts / "dangling.ttf").symlink_to(fonts / "nowhere.ttf")
    os.mkfifo(fonts / "pipe.ttf")
    return write_config(root / "config", [fonts])
