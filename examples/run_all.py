"""Runs every figure script in examples/ with the output folder as argument."""

import pathlib
import runpy
import sys

out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "out")
out.mkdir(parents=True, exist_ok=True)
here = pathlib.Path(__file__).parent
for script in sorted(here.glob("*.py")):
    if script.name == "run_all.py":
        continue
    print(f"== {script.stem}", flush=True)
    sys.argv = [str(script), str(out)]
    runpy.run_path(str(script), run_name="__main__")
