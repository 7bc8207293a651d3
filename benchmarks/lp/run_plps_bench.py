#!/usr/bin/env python3
"""LINH alone against LINH with PLPS in front of it ("linh.plps_use"=true) on
every netlib LP of the corpus, as whole processes of the `velmar` command.

    run_plps_bench.py [--velmar PATH] [--bench CORPUS] [--repeat 3] [--timeout 120]
                      [--only dfl001,pilot87] [--limit 1.5] [--csv out.csv] [--set KEY=VALUE ...]

Each instance is gunzipped into a temporary folder before any clock starts.
Then the two runs alternate, --repeat times each (LINH alone first in odd
repetitions, PLPS first in even ones), so that a change in the machine's
load falls on both alike: `velmar -lp=FILE -c=(no) -linh.algorithm_enable=true
-linh.time_limit=T -log_file_enable=false`, once as it is and once with
-linh.plps_use=true; --set adds a -KEY=VALUE to both. Measured per process:
the wall time and the CPU time (user and system, of the process and its
threads). An instance's figure is the median over the repetitions.

Printed: one line per instance with the median wall and CPU times of both
runs and their ratios (PLPS over alone), the objective's agreement with
MANIFEST.tsv (1e-6 relative, the objective constant left out as in
run_lp_bench.py) and a mark where the wall ratio exceeds --limit; then the
machine's load average before and after the run, the shifted geometric
means (shift 1 s) of both, the largest ratios and whether the limit held.
The exit status is 1 when a run did not end optimal or its objective
disagrees with the manifest, else 0.

Standard library only; the `velmar` command of the active environment
unless --velmar names another.
"""

import argparse
import csv
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
from corpus import corpus_dir  # noqa: E402
from run_lp_bench import agree, objective_constant, read_manifest, shifted_geometric_mean  # noqa: E402

RUNS = (("linh", []), ("plps", ["-linh.plps_use=true"]))


def run_velmar(argv, timeout):
    """One process: (stdout or None when it was stopped at the timeout,
    wall seconds, CPU seconds)."""
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    killed = threading.Event()

    def stop():
        killed.set()
        proc.kill()

    timer = threading.Timer(timeout, stop)
    timer.start()
    try:
        out = proc.stdout.read()
        proc.stdout.close()
        # wait4 gives the process's own resource use, its threads included.
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
    finally:
        timer.cancel()
    wall = time.monotonic() - start
    return (None if killed.is_set() else out), wall, usage.ru_utime + usage.ru_stime


def parse_answer(out):
    """(outcome name, objective or None) from velmar's answer."""
    outcome, objective = "ERROR", None
    for line in out.splitlines():
        if line.startswith("outcome: "):
            outcome = line.split()[1]
        elif line.startswith("objective: "):
            objective = float(line.split()[1])
    return outcome, objective


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--velmar", default=shutil.which("velmar") or "velmar", help="the velmar command")
    parser.add_argument("--bench", default=corpus_dir(),
                        help="benchmark folder with lp/ and MANIFEST.tsv (default: $VELMAR_CORPUS_DIR, else "
                             "../shared/bench)")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each kind per instance (median taken)")
    parser.add_argument("--timeout", type=float, default=120.0, help="time limit per run (s)")
    parser.add_argument("--only", default="", help="comma-separated instance names (e.g. dfl001,pilot87)")
    parser.add_argument("--limit", type=float, default=1.5, help="largest wall ratio PLPS over alone accepted")
    parser.add_argument("--shift", type=float, default=1.0, help="shift of the geometric mean (s)")
    parser.add_argument("--csv", default="", help="write the per-instance medians to this CSV file")
    parser.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                        help="a further setting for both runs (repeatable), e.g. --set linh.threads=1")
    args = parser.parse_args()
    if args.repeat < 1:
        parser.error("--repeat must be at least 1")

    expected = read_manifest(args.bench, "")
    lp_dir = os.path.join(args.bench, "lp")
    files = sorted(f for f in os.listdir(lp_dir) if f.startswith("netlib_") and f.endswith(".mps.gz"))
    if args.only:
        wanted = {w.strip() for w in args.only.split(",") if w.strip()}
        files = [f for f in files if f[len("netlib_"):-len(".mps.gz")] in wanted]
    if not files:
        parser.error("no netlib LP found in %s" % lp_dir)

    extra = ["-" + s for s in args.set]
    load_before = os.getloadavg()
    print("velmar: %s; %d repetitions, %g s limit; %d cores; load average %.1f %.1f %.1f" % (
        args.velmar, args.repeat, args.timeout, os.cpu_count() or 0, *load_before))
    print("%-10s %9s %9s %6s %9s %9s %6s  %s" % ("instance", "alone s", "plps s", "ratio", "alone cpu", "plps cpu",
                                                 "ratio", "answers"))
    rows = []
    failed = False
    workdir = tempfile.mkdtemp(prefix="plps_bench_")
    try:
        for name in files:
            short = name[len("netlib_"):-len(".mps.gz")]
            mps = os.path.join(workdir, name[:-3])
            with gzip.open(os.path.join(lp_dir, name), "rb") as src, open(mps, "wb") as dst:
                shutil.copyfileobj(src, dst)
            constant = objective_constant(mps)
            ref = expected.get(name)
            argv = [args.velmar, "-lp=" + mps, "-c=(no)", "-linh.algorithm_enable=true",
                    "-linh.time_limit=%g" % args.timeout, "-log_file_enable=false"] + extra
            times = {kind: ([], []) for kind, _ in RUNS}
            answers = {}
            for rep in range(args.repeat):
                for kind, keys in (RUNS if rep % 2 == 0 else RUNS[::-1]):
                    out, wall, cpu = run_velmar(argv + keys, args.timeout + 30)
                    times[kind][0].append(wall)
                    times[kind][1].append(cpu)
                    outcome, value = parse_answer(out) if out is not None else ("TIMEOUT", None)
                    # velmar reports c'x minus the objective row's constant.
                    cx = value + constant if value is not None else None
                    ok = outcome == "OPTIMUM" and (ref is None or agree(cx, ref))
                    if not ok or kind not in answers:
                        answers[kind] = (outcome, cx, ok)
            os.remove(mps)
            med = {kind: (statistics.median(w), statistics.median(c)) for kind, (w, c) in times.items()}
            wall_ratio = med["plps"][0] / med["linh"][0]
            cpu_ratio = med["plps"][1] / med["linh"][1] if med["linh"][1] > 0 else float("inf")
            marks = []
            for kind, _ in RUNS:
                outcome, cx, ok = answers[kind]
                failed = failed or not ok
                marks.append("%s %s%s" % (kind, outcome, "" if ok else " WRONG(%s)" % cx))
            over = " OVER %.2gx" % args.limit if wall_ratio > args.limit else ""
            print("%-10s %9.3f %9.3f %6.2f %9.3f %9.3f %6.2f  %s%s" % (
                short, med["linh"][0], med["plps"][0], wall_ratio, med["linh"][1], med["plps"][1], cpu_ratio,
                ", ".join(marks), over))
            sys.stdout.flush()
            rows.append(dict(instance=short, linh_wall=med["linh"][0], plps_wall=med["plps"][0],
                             wall_ratio=wall_ratio, linh_cpu=med["linh"][1], plps_cpu=med["plps"][1],
                             cpu_ratio=cpu_ratio, linh=answers["linh"][0], plps=answers["plps"][0]))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    load_after = os.getloadavg()
    print()
    print("load average before %.1f %.1f %.1f, after %.1f %.1f %.1f" % (*load_before, *load_after))
    for kind, label in (("linh", "LINH alone"), ("plps", "PLPS + LINH")):
        print("%-12s shifted geometric mean (shift %g s): wall %.4f s, CPU %.4f s" % (
            label, args.shift, shifted_geometric_mean([r[kind + "_wall"] for r in rows], args.shift),
            shifted_geometric_mean([r[kind + "_cpu"] for r in rows], args.shift)))
    worst_wall = max(rows, key=lambda r: r["wall_ratio"])
    worst_cpu = max(rows, key=lambda r: r["cpu_ratio"])
    over = [r["instance"] for r in rows if r["wall_ratio"] > args.limit]
    print("largest wall ratio %.2f (%s), largest CPU ratio %.2f (%s)" % (
        worst_wall["wall_ratio"], worst_wall["instance"], worst_cpu["cpu_ratio"], worst_cpu["instance"]))
    print("limit %.2gx: %s" % (args.limit, "held on all %d" % len(rows) if not over else
                               "exceeded on %s" % ", ".join(over)))
    if args.csv:
        with open(args.csv, "w", newline="") as handle:
            writer = csv.DictWriter(handle, fieldnames=list(rows[0].keys()))
            writer.writeheader()
            writer.writerows(rows)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
