"""Writes an example's files, prints each with its size and the time its export
took, and remembers them so that run_all.py can build the index page.

Not an example itself: run_all.py skips files whose name starts with "_".
"""

from __future__ import annotations

import dataclasses
import pathlib
import time
from collections.abc import Callable

import _corvanth_core as cc


@dataclasses.dataclass(frozen=True)
class Written:
    example: str  # the figure's name, e.g. "typical_figure"
    path: pathlib.Path
    size: int  # bytes
    seconds: float  # time of the export call that made the bytes
    note: str = ""  # what the file shows, when that is not obvious from its name


#: Every file written in this process, in order.
WRITTEN: list[Written] = []


def human_size(size: int) -> str:
    if size < 1024:
        return f"{size} B"
    if size < 1024 * 1024:
        return f"{size / 1024:.1f} KiB"
    return f"{size / (1024 * 1024):.2f} MiB"


def write(example: str, path: pathlib.Path, make: Callable[[], bytes | str], note: str = "") -> Written:
    """Times make(), writes its result to path and prints one line about it."""
    start = time.perf_counter()
    data = make()
    seconds = time.perf_counter() - start
    path.parent.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        path.write_text(data, encoding="utf-8")
    else:
        path.write_bytes(data)
    record = Written(example, path, path.stat().st_size, seconds, note)
    WRITTEN.append(record)
    print(f"  wrote {path.name:<40} {human_size(record.size):>10}  {seconds * 1000:8.1f} ms", flush=True)
    return record


def write_all(
    scene: cc.Scene,
    out_dir: str | pathlib.Path,
    name: str,
    *,
    dpi: float = 200.0,
    transparent: bool = False,
    pdf_title: str | None = None,
    pdf_alt: str | None = None,
    example: str | None = None,
    note: str = "",
) -> list[Written]:
    """The scene as name.png, name.svg and name.pdf in out_dir.

    transparent=True leaves the PNG page unpainted (the scene should then
    draw no background of its own either)."""
    out = pathlib.Path(out_dir)
    example = example or name
    tagged = pdf_alt is not None
    return [
        write(example, out / f"{name}.png", lambda: scene.to_png(dpi=dpi, transparent=transparent), note),
        write(example, out / f"{name}.svg", lambda: scene.to_svg(dpi=dpi), note),
        write(example, out / f"{name}.pdf",
              lambda: scene.to_pdf(tagged=tagged, title=pdf_title, alt=pdf_alt, dpi=dpi), note),
    ]
