"""Building and solving a transportation LP with fennox, as one process,
against Debian's clp (a black-box reference) on the same model's MPS file.

Run on demand (not part of the test suite):

    python benchmarks/python/bench_fennox_transport_solve.py [--sources 100] [--sinks 1000] [--repeat 3]

The model: x of shape (S, D), supply rows x.sum(axis=1) <= s, demand rows
x.sum(axis=0) >= d and the cost x.ravel() @ c, with the data of
benchmarks/lp/run_transport_bench.py (seed 7), so both solve one LP. Timed,
each as a whole process under /usr/bin/time (wall seconds and peak memory),
best of the repeats:
- fennox: this script run with --inner: the interpreter, the import, the
  model built with add_vars and array constraints, and LINH's solve through
  the manager;
- clp: clp FILE -dualsimplex -quit on the MPS file written beforehand.
The objectives are printed side by side.

With --steps, two more runs of the inner process print where its time goes:
the timed steps of the script (imports, data, model building, solve), then,
with LINH's log on, LINH's own split of the solve (presolve, simplex, the
component's own work); and the interpreter's start-up alone (python -c pass).
"""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "lp"))
from run_transport_bench import clp_objective, timed, write_transport_mps  # noqa: E402


def transport_data(sources, sinks, seed=7):
    """The costs, supplies and demand of write_transport_mps, drawn in its order."""
    rng = random.Random(seed)
    supply = [rng.uniform(50.0, 100.0) for _ in range(sources)]
    demand = sum(supply) / sinks * 0.9
    cost = [[rng.uniform(1.0, 10.0) for _ in range(sinks)] for _ in range(sources)]
    return cost, supply, demand


def solve_inner(sources, sinks, steps, linh_log):
    marks = [("", time.perf_counter())]

    def mark(name):
        marks.append((name, time.perf_counter()))

    import numpy as np
    mark("numpy import")
    from fennox import LinearModel
    from velmar import brisel
    mark("fennox import")

    cost, supply, demand = transport_data(sources, sinks)
    mark("data")
    manager = brisel.manager()
    manager.init({"c": "(no)", "log_console_enable": "true" if linh_log else "false", "log_file_enable": "false",
                  "linh.algorithm_enable": "true"})
    model = LinearModel(manager, "transport", brisel.algorithm_type.linh)
    mark("manager and model")
    x = model.add_vars("x", (sources, sinks))
    mark("add_vars")
    model.add_constraints(x.sum(axis=1) <= np.asarray(supply), names="s")
    model.add_constraints(x.sum(axis=0) >= np.full(sinks, demand), names="d")
    mark("constraints")
    model.minimize(x.ravel() @ np.asarray(cost).ravel())
    mark("objective")
    model.solve()
    mark("solve")
    print(f"objective: {model.get_objective_value()}")
    if steps:
        print("steps: " + ", ".join(f"{name} {(at - before) * 1000:.0f} ms"
                                    for (_, before), (name, at) in zip(marks, marks[1:])))
    sys.stdout.flush()
    os._exit(0)


# LINH's own split of the solve, from its log.
_LINH_TIMES = [("presolve", r"Time Presolve\s*=\s*(\S+) sec"), ("simplex", r"Time Original LP\s*=\s*(\S+) sec"),
               ("component's own work", r"own work = (\S+) s")]


def print_steps(inner, repeat):
    start = min(timed([sys.executable, "-c", "pass"], 60)[0] for _ in range(repeat))
    print(f"interpreter start-up (python -c pass): {start:.2f} s")
    _, _, text = timed(inner + ["--steps"], 600)
    for line in text.splitlines():
        if line.startswith("steps: "):
            print(line)
    _, _, text = timed(inner + ["--linh-log"], 600)
    found = [(name, re.search(pattern, text)) for name, pattern in _LINH_TIMES]
    print("LINH: " + ", ".join(f"{name} {float(hit.group(1)) * 1000:.0f} ms" for name, hit in found if hit))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sources", type=int, default=100)
    parser.add_argument("--sinks", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--steps", action="store_true", help="also print where the time of one run goes")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--linh-log", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.inner:
        solve_inner(args.sources, args.sinks, args.steps, args.linh_log)
    folder = tempfile.mkdtemp(prefix="fennox_transport_")
    mps = os.path.join(folder, "transport.mps")
    write_transport_mps(mps, args.sources, args.sinks)
    inner = [sys.executable, os.path.abspath(__file__), "--inner", "--sources", str(args.sources), "--sinks",
             str(args.sinks)]
    ours, theirs = [], []
    ours_text = theirs_text = ""
    for _ in range(args.repeat):
        wall, peak, ours_text = timed(inner, 600)
        ours.append((wall, peak))
        wall, peak, theirs_text = timed(["clp", mps, "-dualsimplex", "-quit"], 600)
        theirs.append((wall, peak))
    os.remove(mps)
    os.rmdir(folder)
    best_ours, best_theirs = min(ours), min(theirs)
    print(f"model: {args.sources * args.sinks} columns, {args.sources + args.sinks} rows, "
          f"{2 * args.sources * args.sinks} non-zeros")
    print(f"fennox build and LINH solve: {best_ours[0]:.2f} s, {best_ours[1] / 1024:.0f} MB; "
          f"{ours_text.strip()}")
    print(f"clp on the MPS file:         {best_theirs[0]:.2f} s, {best_theirs[1] / 1024:.0f} MB; "
          f"objective: {clp_objective(theirs_text)}")
    print(f"ratio: {best_ours[0] / best_theirs[0]:.2f} (target <= 1.5)")
    if args.steps:
        print_steps(inner, args.repeat)


if __name__ == "__main__":
    main()
