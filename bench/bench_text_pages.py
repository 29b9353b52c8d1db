"""Text-heavy pages to PNG at 200 dpi against Skia (skia-python) and
matplotlib's Agg backend, in one run, all three in Liberation Sans Regular:

1. 2,000 overlapping labels ("label 17 = 0.532", 10 pt) scattered over a
   600 x 600 pt page: about 32,000 glyphs;
2. a 25 x 25 heatmap with its value printed in every cell (8 pt), white on
   dark cells and black on light ones;
3. a 60 x 8 table of right-aligned numbers (10 pt).

Ours runs from the label strings to PNG bytes (Scene, add_text with its
shaping, measure_text for alignment, to_png), and to_png alone beside it.
Skia draws each label with Canvas.drawString (no shaping: one glyph per
character through the font's cmap), unhinted with sub-pixel positioning,
then encodes the surface with its PNG encoder. matplotlib places each label
with Figure.text and saves with savefig (Agg, PNG). Ratios are peer time /
our time: above 1 means we are faster. Best of a few runs in wall time (our
render and encoder run on every core; Skia and Agg on one).
"""

import io
import pathlib
import time

import numpy as np

import _corvanth_core as cc
import results

HERE = pathlib.Path(__file__).resolve().parent
FONT_FILE = HERE.parent / "fonts" / "LiberationSans-Regular.ttf"
DPI = 200.0
SCALE = DPI / 72.0
REPEAT = 5


def best_of(run, repeat=REPEAT):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


# ---- the pages, as plain lists of labels -----------------------------------------

class Page:
    """width, height in points; labels: (x, y, text, size, rgba, align) with
    align 'left', 'centre' or 'right' about x; field: None or (values, x, y,
    w, h), a grid of values in [0, 1) drawn with viridis under the labels."""

    def __init__(self, name, width, height):
        self.name, self.width, self.height = name, width, height
        self.labels, self.field = [], None


def scattered_labels():
    page = Page("2,000 overlapping labels, 10 pt", 600.0, 600.0)
    rng = np.random.default_rng(17)
    for i in range(2000):
        x, y = rng.uniform(5.0, 520.0), rng.uniform(12.0, 595.0)
        page.labels.append((x, y, f"label {i % 100} = {rng.random():.3f}", 10.0,
                            (0, 0, 0, 255), "left"))
    return page


def annotated_heatmap():
    page = Page("25 x 25 annotated heatmap, 8 pt", 560.0, 560.0)
    rng = np.random.default_rng(25)
    values = rng.random((25, 25))
    cell, left, top = 21.0, 17.5, 17.5
    page.field = (values, left, top, 25 * cell, 25 * cell)
    for j in range(25):
        for i in range(25):
            v = float(values[j, i])
            ink = (255, 255, 255, 255) if v < 0.5 else (0, 0, 0, 255)
            page.labels.append((left + (i + 0.5) * cell, top + (j + 0.5) * cell + 3.0,
                                f"{v:.2f}", 8.0, ink, "centre"))
    return page


def number_table():
    page = Page("60 x 8 table of numbers, 10 pt", 640.0, 880.0)
    rng = np.random.default_rng(60)
    for row in range(60):
        y = 30.0 + row * 14.0
        for col in range(8):
            value = rng.normal(0.0, 1.0) * 10.0 ** rng.integers(0, 4)
            page.labels.append((95.0 + col * 75.0, y, f"{value:,.2f}", 10.0, (0, 0, 0, 255),
                                "right"))
    return page


PAGES = (scattered_labels, annotated_heatmap, number_table)


# ---- ours ------------------------------------------------------------------------

def our_scene(page):
    scene = cc.Scene(page.width, page.height)
    if page.field is not None:
        values, x, y, w, h = page.field
        lut = cc.colormap_rgba_lut(cc.colormap_table("viridis"), 1.0)
        scene.add_colormapped_image(values.ravel(), values.shape[1], values.shape[0], 0.0, 1.0,
                                    lut, True, x, y, w, h)
    for x, y, text, size, rgba, align in page.labels:
        if align != "left":
            width = scene.measure_text(text, size)
            x -= width if align == "right" else width / 2
        scene.add_text(x, y, text, size, rgba)
    return scene


def ours(page):
    return our_scene(page).to_png(DPI)


# ---- Skia ------------------------------------------------------------------------

def skia_page(page):
    import skia

    typeface = skia.Typeface.MakeFromFile(str(FONT_FILE))
    width, height = round(page.width * SCALE), round(page.height * SCALE)
    fonts = {}
    cells = []  # the field as one rectangle per cell
    if page.field is not None:
        values, left, top, w, h = page.field
        rows, cols = values.shape
        table = cc.colormap_table("viridis")
        for j in range(rows):
            for i in range(cols):
                r, g, b = table[min(255, int(values[j, i] * 256))]
                cells.append((skia.Rect.MakeXYWH(left + i * w / cols, top + j * h / rows,
                                                 w / cols, h / rows), skia.Color(r, g, b)))

    def font(size):
        if size not in fonts:
            f = skia.Font(typeface, size)
            f.setSubpixel(True)
            f.setHinting(skia.FontHinting.kNone)
            f.setEdging(skia.Font.Edging.kAntiAlias)
            fonts[size] = f
        return fonts[size]

    def run():
        surface = skia.Surface(width, height)
        canvas = surface.getCanvas()
        canvas.clear(skia.ColorWHITE)
        canvas.scale(SCALE, SCALE)
        paint = skia.Paint(AntiAlias=True)
        for rect, colour in cells:
            paint.setColor(colour)
            canvas.drawRect(rect, paint)
        for x, y, text, size, (r, g, b, a), align in page.labels:
            f = font(size)
            if align != "left":
                w = f.measureText(text)
                x -= w if align == "right" else w / 2
            paint.setColor(skia.Color(r, g, b, a))
            canvas.drawString(text, x, y, f, paint)
        return surface.makeImageSnapshot().encodeToData(skia.EncodedImageFormat.kPNG, 100)

    return run


# ---- matplotlib ------------------------------------------------------------------

def matplotlib_page(page):
    from matplotlib import font_manager
    from matplotlib.figure import Figure

    font_manager.fontManager.addfont(str(FONT_FILE))
    ha = {"left": "left", "centre": "center", "right": "right"}

    def run():
        fig = Figure(figsize=(page.width / 72.0, page.height / 72.0), dpi=DPI)
        if page.field is not None:
            values, x, y, w, h = page.field
            ax = fig.add_axes((x / page.width, 1.0 - (y + h) / page.height, w / page.width,
                               h / page.height))
            ax.set_axis_off()
            ax.imshow(values, cmap="viridis", vmin=0.0, vmax=1.0, interpolation="nearest",
                      aspect="auto")
        for x, y, text, size, rgba, align in page.labels:
            fig.text(x / page.width, 1.0 - y / page.height, text, fontsize=size,
                     family="Liberation Sans", color=[c / 255 for c in rgba],
                     ha=ha[align], va="baseline")
        out = io.BytesIO()
        fig.savefig(out, format="png", dpi=DPI)
        return out.getvalue()

    return run


def peers(page):
    found = {}
    try:
        found["Skia"] = skia_page(page)
    except ImportError:
        print("  (skia-python is not installed: scripts/install-deps --bench)")
    try:
        found["matplotlib Agg"] = matplotlib_page(page)
    except ImportError:
        print("  (matplotlib is not installed: scripts/install-deps --bench)")
    return found


def main():
    cc.Scene(1, 1).add_text(0, 0, "warm up", 10)  # fonts and the font database load once
    cc.set_sans_serif(["Liberation Sans"])
    for make in PAGES:
        page = make()
        glyphs = sum(len(label[2]) for label in page.labels)
        runs = peers(page)
        for run in runs.values():
            run()  # warm up: font loading, first-use setup
        scene = our_scene(page)
        export = best_of(lambda: scene.to_png(DPI))
        t_ours = best_of(lambda: ours(page))
        repeat = {"matplotlib Agg": 2}
        times = {name: best_of(run, repeat.get(name, REPEAT)) for name, run in runs.items()}
        print(f"{page.name} ({len(page.labels)} labels, {glyphs} characters): "
              f"ours {t_ours * 1e3:.1f} ms end to end, to_png alone {export * 1e3:.1f} ms",
              flush=True)
        for name, t in times.items():
            print(f"  {name} {t * 1e3:.1f} ms: {t / t_ours:.2f}x ours end to end, "
                  f"{t / export:.2f}x our to_png", flush=True)
        results.record("text pages to PNG, end to end", page.name, t_ours, times)
        results.record("text pages to PNG, our to_png alone", page.name, export, times)


if __name__ == "__main__":
    main()
