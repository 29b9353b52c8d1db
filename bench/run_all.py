"""Runs every bench/bench_*.py in turn; each prints its own ratios against the peers."""

import pathlib
import runpy
import sys

here = pathlib.Path(__file__).parent
selected = sys.argv[1:]
for script in sorted(here.glob("bench_*.py")):
    if selected and not any(name in script.stem for name in selected):
        continue
    print(f"== {script.stem}", flush=True)
    runpy.run_path(str(script), run_name="__main__")
