"""Compares the files two builds of the module export: every example figure
(PNG, APNG, GIF, SVG, PDF) and a few extra PNGs whose filtered streams span
many pieces, opaque and transparent.

    python tools/compare_exports.py SITE_A SITE_B

SITE_A and SITE_B are folders holding a built _corvanth_core (such as
build/py311/site of two checkouts). Prints the files that differ; exits 1
if any does.
"""

import hashlib
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent

EXTRA = r"""
import math, pathlib, sys
import _corvanth_core as cc
out = pathlib.Path(sys.argv[1])
for side, dpi in ((3000.0, 72.0), (700.0, 300.0)):
    scene = cc.Scene(side, side / 2)
    for k in range(30):
        pts = [(side * i / 199, side / 4 + side / 5 * math.sin(i / 9.0 + k)) for i in range(200)]
        scene.add_path(pts, stroke_color=(k * 8, 90, 200, 180), stroke_width=3.0,
                       fill_color=(20, k * 8, 60, 40))
    scene.add_text(40.0, 60.0, "pieces %g" % side, 30.0)
    for transparent in (False, True):
        name = f"extra_{int(side)}_{int(dpi)}_{int(transparent)}.png"
        (out / name).write_bytes(scene.to_png(dpi, transparent))
"""


def export_all(site, out):
    env = dict(os.environ, PYTHONPATH=str(pathlib.Path(site).resolve()))
    subprocess.run([sys.executable, str(ROOT / "examples" / "run_all.py"), str(out)],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    subprocess.run([sys.executable, "-c", EXTRA, str(out)], env=env, check=True)
    return {p.name: hashlib.sha256(p.read_bytes()).hexdigest() for p in sorted(out.iterdir())}


def main():
    site_a, site_b = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as tmp:
        a = export_all(site_a, pathlib.Path(tmp, "a"))
        b = export_all(site_b, pathlib.Path(tmp, "b"))
    differ = sorted(name for name in a.keys() | b.keys() if a.get(name) != b.get(name))
    for name in sorted(a.keys() | b.keys()):
        print(f"{'DIFFERS' if name in differ else 'same   '} {name}")
    print(f"{len(differ)} of {len(a.keys() | b.keys())} files differ")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
