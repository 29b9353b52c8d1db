"""Text: 10,000 add_text calls of short tick labels and 10,000 measure_text
calls, in microseconds per call; measuring is compared with matplotlib's Agg
renderer measuring the same labels (FreeType through its own font cache)."""

import time

import _corvanth_core as cc

CALLS = 10_000
LABELS = [f"{v:g}" for v in (0, 0.2, 0.4, 0.6, 0.8, 1, 1.5, 10, 100, 1000, -2.5, 3.14)]
LABELS += ["Time (s)", "Amplitude", "1e-3", "Jan", "Feb"]


def per_call_us(work):
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best / CALLS * 1e6


def add_text_calls():
    scene = cc.Scene(400, 300)
    for i in range(CALLS):
        scene.add_text(10.0 + i % 300, 20.0 + i % 250, LABELS[i % len(LABELS)], 10.0)


def measure_text_calls():
    scene = cc.Scene(400, 300)
    for i in range(CALLS):
        scene.measure_text(LABELS[i % len(LABELS)], 10.0)


def matplotlib_measure():
    try:
        from matplotlib.backends.backend_agg import RendererAgg
        from matplotlib.font_manager import FontProperties
    except ImportError:
        return None
    renderer = RendererAgg(400, 300, 72)
    prop = FontProperties(family="sans-serif", size=10)
    renderer.get_text_width_height_descent("warm up", prop, ismath=False)

    def work():
        for i in range(CALLS):
            renderer.get_text_width_height_descent(LABELS[i % len(LABELS)], prop, ismath=False)

    return per_call_us(work)


def main():
    cc.Scene(1, 1).add_text(0, 0, "warm up", 10)  # fonts and the font database load once
    add_us = per_call_us(add_text_calls)
    measure_us = per_call_us(measure_text_calls)
    print(f"add_text       {add_us:8.2f} us/call")
    print(f"measure_text   {measure_us:8.2f} us/call")
    peer = matplotlib_measure()
    if peer is not None:
        print(f"matplotlib Agg get_text_width_height_descent {peer:8.2f} us/call; "
              f"measure_text is {peer / measure_us:.2f}x as fast")


if __name__ == "__main__":
    main()
