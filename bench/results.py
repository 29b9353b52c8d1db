"""The benchmarks' measurements, recorded as rows while they run, for the
page run_all.py writes (bench/page.py draws it)."""

from timing import best_of

ROWS = []

# Set by run_all.py --quick: the scripts that support it measure small sizes
# only, to check the page quickly.
QUICK = False


def record(group, case, ours, peers, size=None):
    """One measurement: our best time and each peer's, in seconds.

    group names the chart; case names the row in it; peers maps a peer's
    name to its time. size, when given, is the number of items the case
    works on: the cases of a group with sizes are drawn against their sizes."""
    ROWS.append({"group": group, "case": case, "size": size, "ours": ours,
                 "peers": dict(peers)})


def compare(group, case, ours, peers, size=None, repeat=5, peer_repeat=None):
    """Times ours() and each peer (name -> callable) right after it, prints the
    times and ratios (peer time / our time), records the row and returns it."""
    t_ours, _ = best_of(ours, repeat)
    times = {name: best_of(peer, peer_repeat or repeat)[0] for name, peer in peers.items()}
    parts = [f"{name} {t * 1e3:.2f} ms ({t / t_ours:.2f}x)" for name, t in times.items()]
    print(f"{group}, {case}: ours {t_ours * 1e3:.2f} ms; " + "; ".join(parts), flush=True)
    record(group, case, t_ours, times, size)
    return t_ours, times
