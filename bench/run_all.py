"""Runs every bench/bench_*.py in turn (or those whose names contain one of
the arguments; --quick asks for small sizes where a script offers them); each prints its own ratios against the peers and records its
measurements (results.py). Then writes the page out/bench.html (page.py) and
the rows as out/bench.json."""

import datetime
import json
import os
import pathlib
import platform
import runpy
import sys

import results
from page import write_page

here = pathlib.Path(__file__).parent
out_dir = here.parent / "out"


def cpu_model():
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or platform.machine()


def load_average():
    try:
        return " / ".join(f"{v:.2f}" for v in os.getloadavg())
    except OSError:
        return "unknown"


def main():
    selected = [arg for arg in sys.argv[1:] if arg != "--quick"]
    results.QUICK = "--quick" in sys.argv[1:]
    machine = {
        "machine": f"{cpu_model()}, {os.cpu_count()} cores, {platform.system()} "
                   f"{platform.release()}",
        "interpreter": f"{platform.python_implementation()} {platform.python_version()} "
                       f"({sys.executable})",
        "date": datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z"),
        "load average (1, 5, 15 min) at the start": load_average(),
    }
    for script in sorted(here.glob("bench_*.py")):
        if selected and not any(name in script.stem for name in selected):
            continue
        print(f"== {script.stem}", flush=True)
        runpy.run_path(str(script), run_name="__main__")
    machine["load average at the end"] = load_average()
    out_dir.mkdir(exist_ok=True)
    (out_dir / "bench.json").write_text(json.dumps({"machine": machine, "rows": results.ROWS},
                                                   indent=1))
    write_page(out_dir / "bench.html", results.ROWS, machine)
    print(f"wrote {out_dir / 'bench.html'}", flush=True)


if __name__ == "__main__":
    main()
