"""Runs every figure script of this folder; each writes its files into the
output folder given as the only argument (default: out)."""

import pathlib
import runpy
import sys

here = pathlib.Path(__file__).resolve().parent
out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "out").resolve()
out.mkdir(parents=True, exist_ok=True)
for script in sorted(here.glob("*.py")):
    if script.name == "run_all.py":
        continue
    print(f"{script.name} -> {out}", flush=True)
    saved = sys.argv
    sys.argv = [str(script), str(out)]
    try:
        runpy.run_path(str(script), run_name="__main__")
    finally:
        sys.argv = saved
