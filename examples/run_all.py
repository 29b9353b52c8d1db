"""Runs every figure script of this folder; each writes its files into the
output folder given as the only argument (default: out). Then writes
index.html there: every output side by side with its size and the time its
export took, so that one browser tab shows the whole demo.

    python3 examples/run_all.py OUT_DIR
"""

from __future__ import annotations

import html
import pathlib
import platform
import runpy
import shutil
import subprocess
import sys
import time
from collections.abc import Sequence

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here))

import _corvanth_core as cc  # noqa: E402
from _export import WRITTEN, Written, human_size  # noqa: E402

STYLE = """
body { font-family: system-ui, sans-serif; margin: 1.5rem; color: #222; background: #fafafa; }
h1 { margin: 0 0 .3rem 0; font-size: 1.5rem; }
p.meta { margin: 0 0 1.2rem 0; color: #666; font-size: .9rem; }
section { background: #fff; border: 1px solid #ddd; border-radius: 6px; margin: 0 0 1.5rem 0;
          padding: .8rem 1rem 1rem 1rem; }
h2 { font-size: 1.15rem; margin: 0 0 .2rem 0; font-family: ui-monospace, monospace; }
p.doc { margin: 0 0 .8rem 0; color: #555; font-size: .9rem; }
.row { display: grid; grid-template-columns: repeat(3, minmax(0, 1fr)); gap: 1rem;
       margin-bottom: 1rem; align-items: start; }
figure { margin: 0; }
.frame { border: 1px solid #ccc; background: #fff; display: flex; align-items: center;
         justify-content: center; min-height: 120px; }
.frame img, .frame embed { display: block; max-width: 100%; height: auto; }
.frame embed { width: 100%; }
.checker { background-color: #fff;
  background-image: linear-gradient(45deg, #d4d4d4 25%, transparent 25%),
    linear-gradient(-45deg, #d4d4d4 25%, transparent 25%),
    linear-gradient(45deg, transparent 75%, #d4d4d4 75%),
    linear-gradient(-45deg, transparent 75%, #d4d4d4 75%);
  background-size: 16px 16px; background-position: 0 0, 0 8px, 8px -8px, -8px 0; }
figcaption { font-size: .85rem; margin-top: .3rem; }
figcaption .name { font-family: ui-monospace, monospace; font-weight: 600; }
figcaption .kind { display: inline-block; min-width: 2.6rem; padding: 0 .3rem; margin-right: .3rem;
                   border-radius: 3px; background: #345; color: #fff; font-size: .75rem;
                   text-align: center; }
figcaption .num { color: #555; font-variant-numeric: tabular-nums; }
figcaption .note { color: #777; font-style: italic; }
table { border-collapse: collapse; font-size: .85rem; margin-top: .5rem; }
td, th { padding: .15rem .8rem .15rem 0; text-align: left; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
"""


def run_examples(out: pathlib.Path) -> dict[str, str]:
    """Runs each example script; returns its first docstring line by name."""
    docs: dict[str, str] = {}
    for script in sorted(here.glob("*.py")):
        if script.name == "run_all.py" or script.name.startswith("_"):
            continue
        print(f"{script.name} -> {out}", flush=True)
        saved = sys.argv
        sys.argv = [str(script), str(out)]
        try:
            module = runpy.run_path(str(script), run_name="__main__")
        finally:
            sys.argv = saved
        doc = module.get("__doc__") or ""
        docs[script.stem] = " ".join(doc.strip().split("\n\n")[0].split())
    return docs


def preview(item: Written, out: pathlib.Path) -> str:
    """The HTML that shows one file."""
    href = html.escape(item.path.relative_to(out).as_posix(), quote=True)
    kind = item.path.suffix.lstrip(".").lower()
    transparent = "transparent" in item.path.stem
    frame = "frame checker" if transparent else "frame"
    alt = html.escape(item.path.name, quote=True)
    if kind in ("png", "svg", "gif", "apng"):
        body = f'<a href="{href}"><img src="{href}" alt="{alt}" loading="lazy"></a>'
    elif kind == "pdf":
        rendered = pdf_preview(item, out, transparent)
        if rendered is not None:
            src = html.escape(rendered.relative_to(out).as_posix(), quote=True)
            body = (f'<a href="{href}" title="open the PDF"><img src="{src}" '
                    f'alt="{alt}, page 1 as rendered by pdftocairo" loading="lazy"></a>')
        else:
            body = (f'<embed src="{href}#toolbar=0&amp;navpanes=0&amp;view=FitH" '
                    f'type="application/pdf" style="aspect-ratio: {aspect(item)}">')
    else:
        body = f'<a href="{href}">{alt}</a>'
    note = f' <span class="note">{html.escape(item.note)}</span>' if item.note else ""
    link = f' <a href="{href}">open</a>' if kind == "pdf" else ""
    if kind == "pdf" and PDF_RENDERER:
        note += ' <span class="note">(shown as rendered by poppler)</span>'
    return (f'<figure><div class="{frame}">{body}</div><figcaption>'
            f'<span class="kind">{kind.upper()}</span><span class="name">{alt}</span>{link}<br>'
            f'<span class="num">{human_size(item.size)} &middot; {item.seconds * 1000:.1f} ms</span>'
            f'{note}</figcaption></figure>')


# Poppler's renderer: a PDF's first page as a PNG, so that the page shows the
# PDF as an independent reader draws it, in any browser (headless ones have
# no PDF viewer for <embed>).
PDF_RENDERER = shutil.which("pdftocairo")


def pdf_preview(item: Written, out: pathlib.Path, transparent: bool) -> pathlib.Path | None:
    if PDF_RENDERER is None:
        return None
    target = out / "previews" / f"{item.path.stem}.pdf"  # pdftocairo appends ".png"
    target.parent.mkdir(exist_ok=True)
    cmd = [PDF_RENDERER, "-png", "-singlefile", "-f", "1", "-l", "1", "-scale-to-x", "900",
           "-scale-to-y", "-1", *(["-transp"] if transparent else []), str(item.path), str(target)]
    if subprocess.run(cmd, capture_output=True).returncode != 0:
        return None
    rendered = target.with_name(target.name + ".png")
    return rendered if rendered.is_file() else None


def aspect(item: Written) -> str:
    """Width / height of a PDF's first page, read from its MediaBox, so that
    the embedded viewer gets a box of the page's shape."""
    data = item.path.read_bytes()
    at = data.find(b"/MediaBox")
    if at >= 0:
        start, end = data.find(b"[", at), data.find(b"]", at)
        try:
            x0, y0, x1, y1 = (float(v) for v in data[start + 1:end].split())
            if x1 > x0 and y1 > y0:
                return f"{x1 - x0:g} / {y1 - y0:g}"
        except ValueError:
            pass
    return "4 / 3"


def groups(items: Sequence[Written]) -> list[tuple[str, list[list[Written]]]]:
    """Files by example, and within it by output name (stem), in writing order."""
    result: dict[str, dict[str, list[Written]]] = {}
    for item in items:
        result.setdefault(item.example, {}).setdefault(item.path.stem, []).append(item)
    return [(example, list(stems.values())) for example, stems in result.items()]


def write_index(out: pathlib.Path, docs: dict[str, str], total_seconds: float) -> pathlib.Path:
    parts = [
        "<!DOCTYPE html>",
        '<html lang="en"><head><meta charset="utf-8">',
        "<title>_corvanth_core demo</title>",
        f"<style>{STYLE}</style></head><body>",
        "<h1>_corvanth_core demo</h1>",
        f'<p class="meta">{len(WRITTEN)} files from {len(docs)} examples, written in '
        f"{total_seconds:.1f} s by Python {html.escape(platform.python_version())} "
        f"({html.escape(cc.__file__ or '')}). Sizes are of the files; times are of the export "
        "call that made each one. Click a picture for the file itself; a grey checkerboard shows "
        "through where a figure is transparent.</p>",
    ]
    for example, rows in groups(WRITTEN):
        parts.append(f'<section id="{html.escape(example, quote=True)}"><h2>{html.escape(example)}</h2>')
        if docs.get(example):
            parts.append(f'<p class="doc">{html.escape(docs[example])}</p>')
        for row in rows:
            parts.append('<div class="row">')
            parts.extend(preview(item, out) for item in row)
            parts.append("</div>")
        parts.append("</section>")
    parts.append("<section><h2>all files</h2><table><tr><th>file</th><th class=num>size</th>"
                 "<th class=num>export time</th></tr>")
    for item in WRITTEN:
        href = html.escape(item.path.relative_to(out).as_posix(), quote=True)
        parts.append(f'<tr><td><a href="{href}">{html.escape(item.path.name)}</a></td>'
                     f'<td class=num>{human_size(item.size)}</td>'
                     f'<td class=num>{item.seconds * 1000:.1f} ms</td></tr>')
    parts.append("</table></section></body></html>")
    index = out / "index.html"
    index.write_text("\n".join(parts) + "\n", encoding="utf-8")
    return index


def main(argv: list[str]) -> None:
    out = pathlib.Path(argv[1] if len(argv) > 1 else "out").resolve()
    out.mkdir(parents=True, exist_ok=True)
    start = time.perf_counter()
    docs = run_examples(out)
    index = write_index(out, docs, time.perf_counter() - start)
    print(f"wrote {index}: open it in a browser to see every output side by side")


if __name__ == "__main__":
    main(sys.argv)
