"""Text in PNG exports, drawn from the glyph cache, against an independent
drawing of the same glyphs: each glyph's outline read with fontTools,
flattened into short chords and filled with add_path at the glyph's exact
origin, so it goes through the path rasteriser and never through the cache.

Glyphs drawn from their masks stand at most 1/8 px from their exact place
in x and in y: a pixel differs by at most 64 levels from that (1/8 + 1/8 of
full coverage) where glyphs do not overlap, plus what the two flattenings
of the curves (the rasteriser's 0.1 px tolerance, the reference's chords)
make differ. On the pixels that carry ink the difference averages at most
16 levels (an origin is on average 1/16 px from its quarter pixel in each
axis, and only edge pixels change), and the page's ink is the same within
what the rasteriser's flattening takes off small glyphs (curves cut within
0.1 px, up to about 1 % of a 7 px glyph's ink, with or without the cache).
Labels are single characters so that each glyph's origin is the label's
(no shaping in between).

And several threads exporting text-heavy scenes at once produce the bytes
one thread does."""

import math
import random
import threading

import numpy as np
import pytest
from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

import _corvanth_core as cc
from font_fixtures import LIBERATION
from pixel_helpers import pixels

FONT = TTFont(LIBERATION["regular"])
UNITS = FONT["head"].unitsPerEm
GLYPHS = FONT.getGlyphSet()
CMAP = FONT.getBestCmap()
CHARS = "AaBbeg@%&0123456789WMqQRsx?"

# 64 levels for the position, 20 for the rasteriser's flattening (its 0.1 px
# flatness bound keeps curves within about 0.075 px), 2 for rounding.
WORST_LEVELS = 64 + 20 + 2


class ChordPen(BasePen):
    """A glyph's contours as lists of points in font units, each curve cut
    into `steps` chords."""

    def __init__(self, glyph_set, steps):
        super().__init__(glyph_set)
        self.steps = steps
        self.contours = []

    def _moveTo(self, p):
        self.contours.append([p])

    def _lineTo(self, p):
        self.contours[-1].append(p)

    def _qCurveToOne(self, p1, p2):
        (x0, y0), n = self.contours[-1][-1], self.steps
        for i in range(1, n + 1):
            t = i / n
            u = 1 - t
            self.contours[-1].append((u * u * x0 + 2 * u * t * p1[0] + t * t * p2[0],
                                      u * u * y0 + 2 * u * t * p1[1] + t * t * p2[1]))

    def _curveToOne(self, p1, p2, p3):
        (x0, y0), n = self.contours[-1][-1], self.steps
        for i in range(1, n + 1):
            t = i / n
            u = 1 - t
            a, b, c, d = u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t
            self.contours[-1].append((a * x0 + b * p1[0] + c * p2[0] + d * p3[0],
                                      a * y0 + b * p1[1] + c * p2[1] + d * p3[1]))


def outline_polyline(char, x, y, size, steps=24):
    """The glyph's contours at (x, y) as one polyline for add_path: every
    contour after the first is reached from the first one's start and left
    back to it along the same segment, so under the nonzero rule the
    bridges cancel and the holes stay holes."""
    pen = ChordPen(GLYPHS, steps)
    GLYPHS[CMAP[ord(char)]].draw(pen)
    k = size / UNITS
    contours = [[(x + u * k, y - v * k) for u, v in contour] for contour in pen.contours]
    if not contours:
        return []
    start = contours[0][0]
    points = contours[0] + [start]
    for contour in contours[1:]:
        points += contour + [contour[0], start]
    return points


def glyph_labels(seed, size, columns=14, rows=11, cell=34.0):
    """One character per cell of a grid, at a sub-pixel place in the cell."""
    rng = random.Random(seed)
    return [(rng.choice(CHARS), col * cell + 6 + rng.random() * 3,
             row * cell + size + 8 + rng.random() * 3)
            for row in range(rows) for col in range(columns)]


def page(labels, size, color, group, as_paths):
    scene = cc.Scene(480, 380)
    if group is not None:
        transform, kwargs = group
        scene.begin_group(*transform, **kwargs)
    for char, x, y in labels:
        if as_paths:
            scene.add_path(outline_polyline(char, x, y, size), fill_color=color, close=True)
        else:
            scene.add_text(x, y, char, size, color)
    if group is not None:
        scene.end_group()
    return scene


ROTATION = (math.cos(0.5), math.sin(0.5), -math.sin(0.5), math.cos(0.5), 120.0, -50.0)

VARIATIONS = {
    "plain": (None, (0, 0, 0, 255), 10.0, 200.0),
    "translucent colour": (None, (200, 30, 30, 128), 10.0, 200.0),
    "rotated group": ((ROTATION, {}), (0, 0, 0, 255), 10.0, 144.0),
    "scaled and sheared group": (((1.6, 0.0, 0.3, 0.7, -30.0, 20.0), {}), (0, 90, 0, 255), 10.0,
                                 144.0),
    "clip and half opacity": (((1, 0, 0, 1, 0, 0), {"clip_circle": (240.0, 190.0, 150.0),
                                                    "opacity": 0.5}), (10, 10, 90, 255), 10.0,
                              144.0),
    "small type at 72 dpi": (None, (0, 0, 0, 255), 7.0, 72.0),
    "large type": (None, (0, 0, 0, 255), 22.0, 150.0),
}


@pytest.mark.parametrize("name", VARIATIONS)
def test_text_matches_its_outlines_filled_as_paths(name):
    group, color, size, dpi = VARIATIONS[name]
    labels = glyph_labels(list(VARIATIONS).index(name), size)
    text = pixels(page(labels, size, color, group, False), dpi)[..., :3]
    paths = pixels(page(labels, size, color, group, True), dpi)[..., :3]
    diff = np.abs(text - paths)
    inked = ((255 - text).max(axis=2) > 0) | ((255 - paths).max(axis=2) > 0)
    assert inked.sum() > 3000
    assert diff.max() <= WORST_LEVELS
    assert diff[inked].mean() <= 16
    ink_text, ink_paths = (255 - text).sum(), (255 - paths).sum()
    assert abs(ink_text / ink_paths - 1) < 0.015


def test_a_2000_point_glyph_is_drawn_whole():
    # 1,000 px per em at 36 dpi: far larger than any glyph mask is made.
    size, x, y = 2000.0, 100.0, 1700.0
    text = cc.Scene(1700, 2100)
    text.add_text(x, y, "g", size, (0, 0, 0, 255))
    paths = cc.Scene(1700, 2100)
    paths.add_path(outline_polyline("g", x, y, size, steps=96), fill_color=(0, 0, 0, 255),
                   close=True)
    a, b = pixels(text, 36.0)[..., 0], pixels(paths, 36.0)[..., 0]
    ink_a, ink_b = (255 - a).sum(), (255 - b).sum()
    assert ink_b > 255 * 100_000  # over a hundred thousand full pixels
    assert abs(ink_a / ink_b - 1) < 0.001
    assert np.abs(a - b).mean() < 0.05
    dark_a, dark_b = np.argwhere(a < 128), np.argwhere(b < 128)
    assert (np.abs(dark_a.min(axis=0) - dark_b.min(axis=0)) <= 1).all()
    assert (np.abs(dark_a.max(axis=0) - dark_b.max(axis=0)) <= 1).all()


# ---- threads ---------------------------------------------------------------------

def text_heavy_scene(seed):
    rng = random.Random(seed)
    scene = cc.Scene(400, 300)
    for _ in range(250):
        scene.add_text(rng.uniform(0, 380), rng.uniform(8, 300), f"v{rng.random():.3f}",
                       rng.choice([6.0, 8.0, 10.0]),
                       (rng.randrange(200), rng.randrange(200), 80, rng.choice([255, 140])))
    scene.begin_group(0.9, 0.3, -0.3, 0.9, 60, -20, clip_circle=(200, 150, 120), opacity=0.7)
    for k in range(120):
        scene.add_text(20 + (k % 12) * 30, 20 + (k // 12) * 25, "Wg%d" % k, 9.0)
    scene.add_math(40, 280, r"$\sum_{k=1}^{n} \frac{x_k^2}{\sqrt{k}}$", 12.0)
    scene.end_group()
    return scene


def test_threads_exporting_text_at_once_match_one_thread():
    scenes = [text_heavy_scene(seed) for seed in range(3)]
    dpis = (150.0, 200.0)
    expected = {(i, dpi): scenes[i].to_png(dpi) for i in range(3) for dpi in dpis}
    found = []
    failures = []
    start = threading.Barrier(6)

    def export(worker):
        try:
            start.wait()
            for round_ in range(3):
                key = ((worker + round_) % 3, dpis[(worker + round_) % 2])
                found.append((key, scenes[key[0]].to_png(key[1])))
        except BaseException as error:  # noqa: BLE001 - reported below
            failures.append(error)

    threads = [threading.Thread(target=export, args=(w,)) for w in range(6)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures
    assert len(found) == 18
    for key, png in found:
        assert png == expected[key], key
