"""Threads (eight, or CORVANTH_STRESS_THREADS) for a few seconds mixing
every drawing call, math labels, every export, measurements and reductions
on their own scenes and on one shared scene, while another thread keeps
rewriting the numpy arrays they reduce.

Every call either does its whole work or is refused with the stated
RuntimeError and changes nothing: each scene, replayed single-threaded from
the calls that succeeded on it, exports to the same bytes.

Run for minutes (CORVANTH_STRESS_SECONDS, as `make soak` does), it is also a
soak: the resident memory is sampled each second and its median over each
minute printed; after the first minute (caches filled, scenes at their size
cap) no minute's median may pass the first one's by more than 10 %. (A
single sample swings by a third with the exports in flight at that moment;
medians that fall, as the allocator hands memory back, are no leak.)"""

import os
import random
import threading
import time

import numpy as np

import _corvanth_core as cc

# More threads than processors make every interleaving likelier; the
# free-threaded run uses 16 for 20 seconds.
WORKERS = int(os.environ.get("CORVANTH_STRESS_THREADS", "8"))
# Long enough for every kind of call to meet every other many times; the
# loop runs on time, so a slow (sanitized) build does fewer rounds, not more.
DURATION = float(os.environ.get("CORVANTH_STRESS_SECONDS", "3"))
# Caps the replay and final exports of each scene.
MAX_DRAWS = 120
# The soak's memory rule: sampled each second, a minute's median may grow
# past the first minute's by at most this share.
SOAK_SAMPLE_SECONDS = 1.0
SOAK_MINUTE_SAMPLES = 60
SOAK_RSS_DRIFT = 0.10
CONFLICTS = {"Already borrowed", "Already mutably borrowed"}
SHARED_N = 4096


def new_scene():
    return cc.Scene(60.0, 40.0)


def draw_call(rng):
    """A random drawing call as (method name, args, kwargs) with only owned,
    immutable arguments, so the same call can be replayed later."""
    kind = rng.randrange(11)
    colour = (rng.randrange(256), rng.randrange(256), rng.randrange(256), 255)
    if kind == 0:
        points = [(rng.uniform(0, 60), rng.uniform(0, 40)) for _ in range(rng.randrange(2, 12))]
        return "add_path", (points,), {"stroke_color": colour, "stroke_width": rng.uniform(0.5, 3)}
    if kind == 1:
        xs = np.linspace(0.0, 1.0, 200)
        ys = np.sin(xs * rng.uniform(1, 20)) * 0.5 + 0.5
        return "add_line_xform", (xs, ys, 60.0, 0.0, -40.0, 40.0, colour, 1.0), {}
    if kind == 2:
        xs = np.array([rng.uniform(0, 1) for _ in range(30)])
        ys = np.array([rng.uniform(0, 1) for _ in range(30)])
        marker = rng.choice(["o", "s", "^", "D"])
        return "add_markers_xform", (xs, ys, 60.0, 0.0, -40.0, 40.0, marker, 3.0, colour), {}
    if kind == 3:
        return "add_text", (rng.uniform(0, 40), rng.uniform(8, 40), "Ag %d" % rng.randrange(100),
                            8.0, colour), {}
    if kind == 4:
        label = rng.choice([r"$x^2 + \frac{a}{b}$", r"$\sqrt{y_i}$ m", r"a $\sum_{k=1}^{n} k$"])
        return "add_math", (rng.uniform(0, 30), rng.uniform(10, 35), label, 8.0, colour), {}
    if kind == 5:
        pixels = bytes(rng.randrange(256) for _ in range(4 * 4 * 3))
        return "add_image", (pixels, 4, 3, rng.uniform(0, 40), rng.uniform(0, 30), 12.0, 9.0), {}
    if kind == 6:
        seq = tuple(np.linspace(0.0, 1.0, 40))
        lo = tuple(0.3 * np.sin(np.array(seq) * rng.uniform(1, 9)) + 0.3)
        hi = tuple(np.array(lo) + rng.uniform(0.05, 0.4))
        return "add_band_xform", (np.array(seq), np.array(lo), np.array(hi), 60.0, 0.0, -40.0,
                                  40.0, colour), {"swap_axes": rng.randrange(2) == 1}
    if kind == 7:
        xs = np.array([rng.uniform(0, 1) for _ in range(20)])
        ys = np.array([rng.uniform(0, 1) for _ in range(20)])
        colours = [(rng.randrange(256), rng.randrange(256), 90, 255) for _ in range(20)]
        marker = rng.choice(["o", "+", "x", "v"])
        return "add_markers_xform_colored", (xs, ys, 60.0, 0.0, -40.0, 40.0, marker, 4.0,
                                             colours), {"edge_color": None}
    if kind == 8:
        values = np.array([rng.uniform(-1, 1) for _ in range(6 * 5)])
        lut = cc.colormap_rgba_lut(cc.colormap_table(rng.choice(["viridis", "magma"])), 1.0)
        return "add_colormapped_image", (values, 6, 5, -1.0, 1.0, lut, True,
                                         rng.uniform(0, 30), rng.uniform(0, 20), 20.0, 15.0), {}
    if kind == 9:
        angle = rng.uniform(0, 6.28)
        c, s = float(np.cos(angle)), float(np.sin(angle))
        return "begin_group", (c, s, -s, c, 30.0, 20.0), {
            "clip": (-20.0, -15.0, 40.0, 30.0) if rng.randrange(2) else None,
            "opacity": rng.uniform(0.3, 1.0)}
    return "end_group", (), {}


def exports(scene):
    return scene.to_png(72.0), scene.to_svg(72.0), scene.to_pdf()


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def watch_memory(stop, medians):
    """Samples the resident memory each second until stop is set, printing
    each minute's median (and range) as the minute ends (seen when pytest
    runs with -s, as the soak does)."""
    start = time.monotonic()
    minute = []
    while not stop.wait(SOAK_SAMPLE_SECONDS):
        minute.append(resident_bytes())
        if len(minute) < SOAK_MINUTE_SAMPLES:
            continue
        minute.sort()
        medians.append(minute[len(minute) // 2])
        print(f"soak: minute {len(medians)}: resident median {medians[-1] / 2**20:.1f} MiB "
              f"(from {minute[0] / 2**20:.1f} to {minute[-1] / 2**20:.1f}) after "
              f"{time.monotonic() - start:.0f} s", flush=True)
        minute = []


def replay(calls):
    scene = new_scene()
    for name, args, kwargs in calls:
        getattr(scene, name)(*args, **kwargs)
    return scene


def test_threads_mixing_every_kind_of_call():
    scenes = [new_scene() for _ in range(WORKERS)]
    logs = [[] for _ in range(WORKERS)]
    shared_scene = new_scene()
    shared_log = []
    # Drawing on the shared scene and logging it happen together, so the log
    # has the scene's order; exports of it take no lock and still conflict.
    shared_lock = threading.Lock()
    shared_x = np.linspace(0.0, 1.0, SHARED_N)
    shared_y = np.linspace(1.0, 0.0, SHARED_N)
    lut = cc.colormap_rgba_lut(cc.colormap_table("viridis"), 1.0)
    lut_colours = {tuple(lut[i:i + 4]) for i in range(0, 1024, 4)}
    stop = threading.Event()
    failures = []
    conflicts = [0] * WORKERS
    rounds = [0] * WORKERS

    def rewrite():
        # Every value the arrays ever hold lies in [0, 1].
        rng = np.random.default_rng(1)
        while not stop.is_set():
            shared_x[:] = rng.random(SHARED_N)
            shared_y[::-1] = shared_x
            time.sleep(0)

    def attempt(k, call):
        """Runs call(); a refusal must be one of the stated conflicts."""
        try:
            call()
            return True
        except RuntimeError as error:
            if str(error) not in CONFLICTS:
                raise
            conflicts[k] += 1
            return False

    def reduce_shared(rng):
        op = rng.randrange(5)
        if op == 0:
            _, counts = cc.histogram(shared_x, 16, (0.0, 1.0))
            assert sum(counts) == SHARED_N
        elif op == 1:
            counts = cc.hist2d(shared_x, shared_y, 8, 8, 0.0, 1.0, 0.0, 1.0)
            assert sum(counts) == SHARED_N
        elif op == 2:
            lo, hi = cc.data_range(shared_y)
            assert 0.0 <= lo <= hi <= 1.0
        elif op == 3:
            colours = cc.map_colors(shared_x, lut, 0.0, 1.0, "linear")
            assert len(colours) == SHARED_N and set(colours) <= lut_colours
        else:
            density = cc.gaussian_kde(shared_x[:256], [0.25, 0.5, 0.75], 0.1)
            assert len(density) == 3 and all(d > 0.0 for d in density)

    def work(k):
        rng = random.Random(k)
        own = scenes[k]
        try:
            while not stop.is_set():
                rounds[k] += 1
                op = rng.randrange(8)
                if op <= 1 and len(logs[k]) < MAX_DRAWS:
                    name, args, kwargs = call = draw_call(rng)
                    if attempt(k, lambda: getattr(own, name)(*args, **kwargs)):
                        logs[k].append(call)
                elif op == 2 and len(shared_log) < MAX_DRAWS:
                    name, args, kwargs = call = draw_call(rng)
                    with shared_lock:
                        if attempt(k, lambda: getattr(shared_scene, name)(*args, **kwargs)):
                            shared_log.append(call)
                elif op == 3:
                    # Someone else's scene: its owner's drawing calls meet this.
                    other = scenes[rng.randrange(WORKERS)]
                    if rng.randrange(2):
                        attempt(k, lambda: other.to_png(rng.choice([36.0, 72.0])))
                    else:
                        attempt(k, lambda: other.to_pdf(rng.randrange(2) == 1))
                elif op == 4:
                    export = rng.randrange(3)
                    if export == 0:
                        attempt(k, lambda: shared_scene.to_svg(72.0))
                    elif export == 1:
                        attempt(k, lambda: shared_scene.to_pdf())
                    else:
                        attempt(k, lambda: own.to_svg(36.0))
                elif op == 5:
                    target = rng.choice([own, shared_scene])
                    attempt(k, lambda: target.measure_text("Ag", 10.0))
                    attempt(k, lambda: target.measure_math(r"$x^2$", 10.0))
                elif op == 6:
                    reduce_shared(rng)
                elif rng.randrange(2):
                    attempt(k, lambda: cc.scenes_to_apng([own, shared_scene], 36.0, 1, 10))
                else:
                    attempt(k, lambda: cc.scenes_to_gif([shared_scene, own], 0.5, 10))
        except BaseException as error:  # noqa: BLE001 - reported by the main thread
            failures.append((k, repr(error)))
            stop.set()

    memory = []
    threads = [threading.Thread(target=work, args=(k,)) for k in range(WORKERS)]
    threads.append(threading.Thread(target=rewrite))
    threads.append(threading.Thread(target=watch_memory, args=(stop, memory)))
    for thread in threads:
        thread.start()
    time.sleep(DURATION)
    stop.set()
    for thread in threads:
        thread.join()

    assert failures == []
    if len(memory) >= 2:
        growth = [(m - memory[0]) / memory[0] for m in memory[1:]]
        assert max(growth) <= SOAK_RSS_DRIFT, f"median resident memory by minute: {memory}"
    assert all(r > 0 for r in rounds)
    # Refusals happened at all: the replays below then show they left no trace.
    assert sum(conflicts) > 0
    for k in range(WORKERS):
        assert exports(scenes[k]) == exports(replay(logs[k])), f"scene of thread {k}"
    assert exports(shared_scene) == exports(replay(shared_log))
