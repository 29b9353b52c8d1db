"""The benchmark page: one chart per group of recorded rows (see results.py),
drawn with _corvanth_core itself (solve_layout, nice_ticks, text measuring
and to_svg), put into one HTML file with the machine, the interpreter and
the date.

A group whose cases have sizes spanning decades shows time per item and the
ratio against the sizes on a log axis; any other group shows its cases as
bars. Ratios are peer time / our time: above 1 means we are faster."""

import html
import math
import re

import _corvanth_core as cc

WIDTH, HEIGHT = 760.0, 300.0
BLACK = (0, 0, 0, 255)
GREY = (150, 150, 150, 255)
LIGHT = (225, 225, 225, 255)
OURS = (31, 119, 180, 255)
PEER_COLOURS = [(255, 127, 14, 255), (44, 160, 44, 255), (214, 39, 40, 255),
                (148, 103, 189, 255)]
TICK_SIZE, LABEL_SIZE, TITLE_SIZE = 9.0, 10.0, 12.0


# ------------------------------------------------------------------ axes

class Axis:
    """A mapping from data to one device coordinate, linear or log10."""

    def __init__(self, lo, hi, start, end, log):
        self.log = log
        self.lo, self.hi = (math.log10(lo), math.log10(hi)) if log else (lo, hi)
        if self.hi <= self.lo:
            self.hi = self.lo + 1.0
        self.start, self.end = start, end

    def __call__(self, value):
        v = math.log10(value) if self.log else value
        return self.start + (v - self.lo) / (self.hi - self.lo) * (self.end - self.start)

    def ticks(self):
        """(value, label) inside the axis: powers of ten on a log axis."""
        if not self.log:
            return [(v, text) for v, text in cc.nice_ticks(self.lo, self.hi, 6)
                    if self.lo - 1e-9 <= v <= self.hi + 1e-9]
        first, last = math.floor(self.lo), math.ceil(self.hi)
        # Within two decades, 2 and 5 times each power of ten too.
        steps = (1, 2, 5) if self.hi - self.lo < 2.0 else (1,)
        every = max(1, (last - first + 5) // 6)
        return [(m * 10.0 ** k, log_label(m, k)) for k in range(first, last + 1, every)
                for m in steps if self.lo - 1e-9 <= math.log10(m * 10.0 ** k) <= self.hi + 1e-9]


def log_label(mantissa, k):
    if -3 <= k <= 3:
        return f"{mantissa * 10.0 ** k:g}"
    return f"{mantissa}e{k}"


def padded_log_range(values):
    lo, hi = min(values), max(values)
    return lo / 1.6, hi * 1.6


def frame(scene, rect):
    scene.add_path([(rect.x, rect.y), (rect.x1, rect.y), (rect.x1, rect.y1), (rect.x, rect.y1)],
                   stroke_color=BLACK, close=True, join="miter", stroke_width=0.8)


def x_ticks(scene, rect, axis, grid=True):
    for value, label in axis.ticks():
        x = axis(value)
        if grid:
            scene.add_path([(x, rect.y), (x, rect.y1)], stroke_color=LIGHT, stroke_width=0.6)
        scene.add_path([(x, rect.y1), (x, rect.y1 + 4)], stroke_color=BLACK, stroke_width=0.8)
        w = scene.measure_text(label, TICK_SIZE)
        scene.add_text(x - w / 2, rect.y1 + 14, label, TICK_SIZE)


def y_ticks(scene, rect, axis, grid=True):
    for value, label in axis.ticks():
        y = axis(value)
        if grid:
            scene.add_path([(rect.x, y), (rect.x1, y)], stroke_color=LIGHT, stroke_width=0.6)
        scene.add_path([(rect.x - 4, y), (rect.x, y)], stroke_color=BLACK, stroke_width=0.8)
        w = scene.measure_text(label, TICK_SIZE)
        scene.add_text(rect.x - 6 - w, y + 3, label, TICK_SIZE)


def centred_text(scene, x, y, text, size, font="body"):
    w = scene.measure_text(text, size, font)
    scene.add_text(x - w / 2, y, text, size, BLACK, font)


def axis_labels(scene, axes, xlabel, ylabel, title):
    centred_text(scene, axes.title.x + axes.title.w / 2, axes.title.y1 - 4, title, LABEL_SIZE,
                 "body-bold")
    centred_text(scene, axes.xlabel.x + axes.xlabel.w / 2, axes.xlabel.y1 - 2, xlabel,
                 LABEL_SIZE)
    # The y label goes above the tick labels, left-aligned with them.
    scene.add_text(axes.y_tick.x, axes.plot.y - 4, ylabel, TICK_SIZE, GREY)


def clipped(scene, rect):
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(rect.x, rect.y, rect.w, rect.h))


def legend(scene, x, y, names):
    for k, name in enumerate(names):
        colour = colour_of(k)
        scene.add_path([(x, y - 3), (x + 16, y - 3)], stroke_color=colour, stroke_width=2.0)
        scene.add_text(x + 20, y, name, TICK_SIZE)
        x += 30 + scene.measure_text(name, TICK_SIZE)


def colour_of(k):
    return OURS if k == 0 else PEER_COLOURS[(k - 1) % len(PEER_COLOURS)]


# ------------------------------------------------------------------ charts

def series_names(rows):
    names = ["ours"]
    for row in rows:
        names += [n for n in row["peers"] if n not in names]
    return names


def spans_decades(rows):
    sizes = [row["size"] for row in rows if row["size"]]
    return len(sizes) == len(rows) and len(set(sizes)) >= 2 and max(sizes) >= 10 * min(sizes)


def layout(first_tick_w=46.0):
    """Two axes side by side; first_tick_w is the room for the left axes'
    tick labels (case names in a bar chart)."""
    # title_h, xlabel_h, ylabel_w, x_tick_h, y_tick_w, cbar_w, cbar_h, reserves.
    cell = (30.0, 16.0, 0.0, 18.0, 46.0, 0.0, 0.0, 0.0, 0.0)
    first = (30.0, 16.0, 0.0, 18.0, first_tick_w, 0.0, 0.0, 0.0, 0.0)
    return cc.solve_layout(WIDTH, HEIGHT, 1, 2, [first, cell], outer_margin=8.0, wspace=24.0,
                           suptitle_h=20.0, width_ratios=[1.3, 1.0])


def sized_chart(scene, rows, names):
    """Time per item and ratio against the size, both on log size axes."""
    lay = layout()
    left, right = lay.axes
    sizes = [row["size"] for row in rows]
    per_item = {name: [] for name in names}
    for row in rows:
        for name in names:
            seconds = row["ours"] if name == "ours" else row["peers"].get(name)
            if seconds:
                per_item[name].append((row["size"], seconds * 1e9 / row["size"]))
    all_times = [t for points in per_item.values() for _, t in points]
    xlo, xhi = padded_log_range(sizes)
    for axes, ylabel, title, series, log_y in (
            (left, "ns per item", "time per item (lower is better)", per_item, True),
            (right, "peer time / our time", "ratio (above 1: we are faster)",
             ratios_by_size(rows, names), False)):
        plot = axes.plot
        x = Axis(xlo, xhi, plot.x, plot.x1, True)
        values = [v for points in series.values() for _, v in points] or [1.0]
        if log_y:
            ylo, yhi = padded_log_range(all_times)
        else:
            ylo, yhi = 0.0, max(1.2, max(values) * 1.15)
        y = Axis(ylo, yhi, plot.y1, plot.y, log_y)
        x_ticks(scene, plot, x)
        y_ticks(scene, plot, y)
        clipped(scene, plot)
        if not log_y:
            scene.add_path([(plot.x, y(1.0)), (plot.x1, y(1.0))], stroke_color=GREY,
                           stroke_width=1.0, dash=[4, 3])
        for name, points in series.items():
            colour = colour_of(names.index(name))
            device = [(x(s), y(v)) for s, v in points]
            if len(device) >= 2:
                scene.add_path(device, stroke_color=colour, stroke_width=1.8)
            for px, py in device:
                scene.add_path(circle(px, py, 2.6), fill_color=colour, close=True)
        scene.end_group()
        if not log_y:
            for name, points in series.items():
                colour = colour_of(names.index(name))
                for s, v in points:
                    label = f"{v:.2f}x"
                    px, py = x(s), y(v)
                    w = scene.measure_text(label, 8.0)
                    # Beside the point, inside the frame.
                    lx = px + 4 if px + 4 + w < plot.x1 else px - 4 - w
                    scene.add_text(lx, max(py - 5, plot.y + 9), label, 8.0, colour)
        frame(scene, plot)
        axis_labels(scene, axes, "items (log scale)", ylabel, title)
    return lay


def ratios_by_size(rows, names):
    out = {}
    for row in rows:
        for name in names[1:]:
            peer = row["peers"].get(name)
            if peer and row["ours"]:
                out.setdefault(name, []).append((row["size"], peer / row["ours"]))
    return out


def circle(cx, cy, r, n=16):
    return [(cx + r * math.cos(2 * math.pi * k / n), cy + r * math.sin(2 * math.pi * k / n))
            for k in range(n)]


def case_chart(scene, rows, names):
    """Each case's times as bars on a log time axis, and its ratios."""
    lay = layout(first_tick_w=130.0)
    left, right = lay.axes
    times = [t for row in rows for t in [row["ours"], *row["peers"].values()] if t]
    ratios = [p / row["ours"] for row in rows for p in row["peers"].values() if p and row["ours"]]
    lo, hi = padded_log_range(times)
    for axes, title, xlabel in ((left, "time (shorter is better)", "milliseconds (log scale)"),
                                (right, "ratio (above 1: we are faster)",
                                 "peer time / our time")):
        plot = axes.plot
        if axes is left:
            x = Axis(lo * 1e3, hi * 1e3, plot.x, plot.x1, True)
        else:
            x = Axis(0.0, max([1.2] + [r * 1.15 for r in ratios]), plot.x, plot.x1, False)
        x_ticks(scene, plot, x)
        slot = plot.h / max(1, len(rows))
        clipped(scene, plot)
        if axes is right:
            scene.add_path([(x(1.0), plot.y), (x(1.0), plot.y1)], stroke_color=GREY,
                           stroke_width=1.0, dash=[4, 3])
        for i, row in enumerate(rows):
            top = plot.y + i * slot + slot * 0.15
            entries = [(k, row["ours"] if n == "ours" else row["peers"].get(n))
                       for k, n in enumerate(names)]
            if axes is right:
                entries = [(k, t / row["ours"]) for k, t in entries[1:] if t and row["ours"]]
            entries = [(k, v) for k, v in entries if v]
            bar = slot * 0.7 / max(1, len(entries))
            for j, (k, v) in enumerate(entries):
                y0 = top + j * bar
                x0 = plot.x
                x1 = x(v * 1e3) if axes is left else x(v)
                scene.add_path([(x0, y0), (x1, y0), (x1, y0 + bar * 0.85), (x0, y0 + bar * 0.85)],
                               fill_color=colour_of(k), close=True)
                text = f"{v * 1e3:.3g} ms" if axes is left else f"{v:.2f}x"
                scene.add_text(min(x1 + 3, plot.x1 - 40), y0 + bar * 0.85 - 1, text,
                               min(8.0, bar * 0.9), BLACK)
        scene.end_group()
        frame(scene, plot)
        axis_labels(scene, axes, xlabel, "", title)
        if axes is left:
            for i, row in enumerate(rows):
                label = shortened(scene, row["case"], axes.plot.x - axes.cell.x - 8)
                scene.add_text(axes.cell.x + 2, plot.y + i * slot + slot * 0.55, label,
                               TICK_SIZE)
    return lay


def shortened(scene, text, width):
    while text and scene.measure_text(text, TICK_SIZE) > width:
        text = text[:-2] + "…" if len(text) > 2 else ""
    return text


# The SVG export embeds each face it uses in every chart, named by the order
# of first use; the page holds each face once, under a name of its own.
FONT_FACE = re.compile(r"@font-face\{font-family:'(CorvanthFont\d+)';src:url\((data:[^)]*)\)"
                       r" format\('truetype'\);\}")


def share_fonts(svg, faces):
    """svg with its embedded faces moved into faces (data -> page-wide name)."""
    names = {}
    for match in FONT_FACE.finditer(svg):
        names[match.group(1)] = faces.setdefault(match.group(2), f"ChartFont{len(faces)}")
    svg = FONT_FACE.sub("", svg)
    return re.sub(r"'(CorvanthFont\d+)'", lambda m: f"'{names.get(m.group(1), m.group(1))}'",
                  svg)


def font_faces_css(faces):
    return "".join(f"@font-face{{font-family:'{name}';src:url({data}) format('truetype');}}"
                   for data, name in faces.items())


def chart_svg(group, rows):
    names = series_names(rows)
    scene = cc.Scene(WIDTH, HEIGHT)
    scene.add_path([(0, 0), (WIDTH, 0), (WIDTH, HEIGHT), (0, HEIGHT)], fill_color=(255,) * 4,
                   close=True)
    if spans_decades(rows):
        lay = sized_chart(scene, sorted(rows, key=lambda r: r["size"]), names)
    else:
        lay = case_chart(scene, rows, names)
    scene.add_text(lay.suptitle.x + 4, lay.suptitle.y1 - 5, group, TITLE_SIZE, BLACK,
                   "body-bold")
    legend(scene, lay.suptitle.x + 16 + scene.measure_text(group, TITLE_SIZE, "body-bold"),
           lay.suptitle.y1 - 5, names)
    svg = scene.to_svg(72.0)
    # Inline in the page: no XML declaration.
    return svg[svg.index("<svg"):]


def case_chart_fits(rows):
    return len(rows) <= 8


# ------------------------------------------------------------------ page

def table_html(rows, names):
    head = "".join(f"<th>{html.escape(n)}</th>" for n in names)
    ratio_head = "".join(f"<th>ratio vs {html.escape(n)}</th>" for n in names[1:])
    body = []
    for row in rows:
        times = [row["ours"] if n == "ours" else row["peers"].get(n) for n in names]
        cells = "".join(f"<td>{t * 1e3:.3f} ms</td>" if t else "<td></td>" for t in times)
        ratios = "".join(f"<td>{t / row['ours']:.2f}x</td>" if t and row["ours"] else "<td></td>"
                         for t in times[1:])
        body.append(f"<tr><td>{html.escape(row['case'])}</td>{cells}{ratios}</tr>")
    return (f"<table><tr><th>case</th>{head}{ratio_head}</tr>" + "".join(body) + "</table>")


def groups_of(rows):
    groups = {}
    for row in rows:
        groups.setdefault(row["group"], []).append(row)
    return groups


def write_page(path, rows, machine):
    parts = [
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>_corvanth_core benchmarks"
        "</title><style>body{font-family:sans-serif;margin:24px;max-width:800px}"
        "table{border-collapse:collapse;font-size:12px;margin:4px 0 28px}"
        "td,th{border:1px solid #ccc;padding:2px 6px;text-align:right}"
        "td:first-child{text-align:left}svg{width:100%;height:auto}</style></head><body>",
        "<h1>_corvanth_core benchmarks</h1><ul>",
    ]
    parts += [f"<li>{html.escape(k)}: {html.escape(str(v))}</li>" for k, v in machine.items()]
    parts.append("</ul><p>Best of several runs; peers ran in the same process right after "
                 "ours. Ratio = peer time / our time (above 1: we are faster).</p>")
    faces = {}
    for group, group_rows in groups_of(rows).items():
        names = series_names(group_rows)
        parts.append(f"<h2>{html.escape(group)}</h2>")
        if len(names) > 1 and (spans_decades(group_rows) or case_chart_fits(group_rows)):
            parts.append(share_fonts(chart_svg(group, group_rows), faces))
        parts.append(table_html(group_rows, names))
    parts.append("</body></html>")
    parts[0] = parts[0].replace("</style>", font_faces_css(faces) + "</style>")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(parts))


if __name__ == "__main__":
    # Draws the page again from the rows run_all.py saved: page.py bench.json bench.html
    import json
    import sys

    saved = json.loads(open(sys.argv[1], encoding="utf-8").read())
    write_page(sys.argv[2], saved["rows"], saved["machine"])
