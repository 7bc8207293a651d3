#!/usr/bin/env python3
"""The dense least-squares QP of n columns without rows on a QP road: how long
a run takes at a time limit, and how soon a first Ctrl-C ends it.

    run_dense_least_squares.py [--n 1000] [--road scip] [--limit 20] [--interrupt-after 8] [--runs 3]

The model is ICULS0's at n columns: min 1/2 |Mx|^2 + 1'Mx, M the n x n matrix
of 0..n^2-1 row by row, free columns, the optimum -n/2; P = M'M (rank 2,
integer entries to 3.3e14 at n = 1000, exact) and q = M'1 are written from
their closed forms (tests/python/least_squares_model.py). Each run is a whole process of the `velmar` command of
the package this interpreter imports, its road's limit at --limit seconds;
with --interrupt-after the run gets SIGINT that many seconds after the
command has loaded the library (a limit of 300 s then). Per run: the
outcome, the objective, the wall seconds (and the seconds from the signal to
the end). Standard library and the installed velmar package.
"""

import argparse
import os
import pathlib
import re
import signal
import subprocess
import sys
import tempfile
import time

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The model's writer is the QP tests' own.
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "python"))
from least_squares_model import least_squares_qps  # noqa: E402

sys.path.insert(0, os.path.join(SOURCE_ROOT, "scripts"))
from find_scip_lib import find_scip_lib  # noqa: E402


def road_arguments(road, limit):
    if road == "scip":
        return ["-scip.algorithm_enable=true", f"-scip.lib_scip_path={find_scip_lib()}", f"-scip_limits/time={limit:g}"]
    return ["-linh.algorithm_enable=true", f"-linh.time_limit={limit:g}"]


def run(path, road, limit, interrupt_after):
    command = [sys.executable, "-P", "-m", "velmar", f"-lp={path}", "-c=(no)",
               *road_arguments(road, 300.0 if interrupt_after is not None else limit)]
    start = time.monotonic()
    process = subprocess.Popen(command, cwd=os.path.dirname(path), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
    signalled = None
    if interrupt_after is not None:
        maps = pathlib.Path(f"/proc/{process.pid}/maps")
        library = "libscip" if road == "scip" else "brisel"
        while process.poll() is None and library not in maps.read_text():
            time.sleep(0.05)
        time.sleep(interrupt_after)
        if process.poll() is None:
            process.send_signal(signal.SIGINT)
            signalled = time.monotonic()
    stdout, _ = process.communicate(timeout=600)
    end = time.monotonic()
    outcome = re.search(r"^outcome: (\S+)", stdout, re.M)
    objective = re.search(r"^objective: (\S+)", stdout, re.M)
    return {
        "outcome": outcome.group(1) if outcome else f"exit {process.returncode}",
        "objective": objective.group(1) if objective else "-",
        "seconds": end - start,
        "after_signal": None if signalled is None else end - signalled,
        "code": process.returncode,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--n", type=int, default=1000)
    parser.add_argument("--road", default="scip", choices=["scip", "linh"])
    parser.add_argument("--limit", type=float, default=20.0)
    parser.add_argument("--interrupt-after", type=float, default=None)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, f"lsq{args.n}.qps")
        with open(path, "w", encoding="ascii") as handle:
            handle.write(least_squares_qps(args.n))
        for _ in range(args.runs):
            result = run(path, args.road, args.limit, args.interrupt_after)
            after = "" if result["after_signal"] is None else f"  {result['after_signal']:.2f}s after SIGINT"
            print(f"n={args.n} {args.road} {result['outcome']:<8} {result['objective']:>16} "
                  f"{result['seconds']:6.1f}s  exit {result['code']}{after}", flush=True)


if __name__ == "__main__":
    main()
