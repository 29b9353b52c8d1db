"""Bidirectional text: the cost of laying out labels that mix right-to-left
scripts with numbers and Latin words (microseconds per call), next to plain
left-to-right labels, which take no bidi pass; and hostile labels of up to
a megabyte whose scripts and directions change every few characters
(nanoseconds per byte, which stays flat as the label grows)."""

import time

import _corvanth_core as cc
import results

CALLS = 5_000
LATIN = [f"{v:g}" for v in (0, 0.2, 0.4, 0.6, 0.8, 1, 1.5, 10, 100, 1000, -2.5, 3.14)]
LATIN += ["Time (s)", "Amplitude", "1e-3", "Jan", "Feb"]
MIXED = ["שנה 2024", "מחיר (₪)", "abc שלום 123", "مرحبا 123", "سال ۱۴۰۲", "الربح %"]
HOSTILE = {
    "Hebrew, Latin, digits": "ab \u05e9\u05c1 12 ",
    "Arabic, digits, Latin": "\u0645\u0631 1 x ",
    "embeddings and isolates": "a\u202b\u05d1\u202c1\u2067c\u2069 ",
}


def per_call_us(work, labels):
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        work(labels)
        best = min(best, time.perf_counter() - start)
    return best / CALLS * 1e6


def add_text_calls(labels):
    scene = cc.Scene(400, 300)
    for i in range(CALLS):
        scene.add_text(10.0, 20.0, labels[i % len(labels)], 10.0)


def measure_text_calls(labels):
    scene = cc.Scene(400, 300)
    for i in range(CALLS):
        scene.measure_text(labels[i % len(labels)], 10.0)


def main():
    cc.Scene(1, 1).add_text(0, 0, "warm up \u05d0 \u0627", 10)
    for name, labels in (("left to right", LATIN), ("mixed directions", MIXED)):
        add_us = per_call_us(add_text_calls, labels)
        measure_us = per_call_us(measure_text_calls, labels)
        print(f"{name:18s} add_text {add_us:7.2f} us/call   measure_text {measure_us:7.2f} us/call")
        results.record("bidi labels (s per call)", f"add_text, {name}", add_us * 1e-6, {})
        results.record("bidi labels (s per call)", f"measure_text, {name}", measure_us * 1e-6, {})
    sizes = (10_000, 100_000) if results.QUICK else (10_000, 100_000, 1_000_000)
    scene = cc.Scene(100, 100)
    for name, unit in HOSTILE.items():
        cells = []
        for size in sizes:
            label = unit * (size // len(unit.encode()))
            start = time.perf_counter()
            scene.measure_text(label, 10)
            elapsed = time.perf_counter() - start
            nbytes = len(label.encode())
            cells.append(f"{nbytes / 1e3:.0f} kB {elapsed / nbytes * 1e9:.0f} ns/B")
            results.record("hostile bidi labels (s per byte)", name, elapsed / nbytes, {}, nbytes)
        print(f"{name:24s} " + "   ".join(cells))


if __name__ == "__main__":
    main()
