#!/usr/bin/env python3
"""LINH alone against LINH with PLPS in front of it ("linh.plps_use"=true) on
every netlib LP of the corpus, as whole processes of the `velmar` command.

    run_plps_bench.py [--velmar PATH] [--bench CORPUS] [--repeat 3] [--timeout 120]
                      [--only dfl001,pilot87] [--limit 1.5] [--csv out.csv] [--set KEY=VALUE ...]

Each instance is gunzipped into a temporary folder before any clock starts.
Then the two runs alternate, --repeat times each (LINH alone first in odd
repetitions, PLPS first in even ones), so that a change in the machine's
load falls on both alike: `velmar -lp=FILE -c=(no) -linh.algorithm_enable=true
-linh.time_limit=T -log_file_folder=DIR`, once as it is and once with
-linh.plps_use=true; --set adds a -KEY=VALUE to both. Measured per process:
the wall time, the CPU time (user and system, of the process and its
threads) and the linh component's own reading of its run, from the line
"component time : ... of T s ..." it logs at its end (reading the file,
PLPS, LINH's solve and the component's own work, without the interpreter's
start-up and the application's start and stop). An instance's figure is
the median over the repetitions.

On short runs the component time is the steadiest of the three: a process
ends only at the next tick of the application's control thread (every
100 ms, each tick also sampling the CPU frequency for tens of milliseconds
of CPU), so the wall and CPU times of a run of 0.2 s move by up to 0.1 s
with where its end falls between two ticks.

Printed: one line per instance with the median wall, CPU and component
times of both runs and their ratios (PLPS over alone), the answers'
agreement with MANIFEST.tsv (1e-6 relative, the objective constant left out
as in run_lp_bench.py) and a mark where the wall ratio exceeds --limit (the
goal is stated for whole processes; on the smallest LPs the component's
solve takes a few milliseconds, of which PLPS's start takes one or two);
then the machine's load average before and after the run, the shifted
geometric means (shift 1 s), the largest ratio of each measure and whether
the wall ratio stayed within the limit. The exit
status is 1 when a run did not end optimal or its objective disagrees with
the manifest, else 0.

Standard library only; the `velmar` command of the active environment
unless --velmar names another.
"""

import argparse
import csv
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
from run_lp_bench import agree, objective_constant, read_manifest, read_own_time, shifted_geometric_mean, unpack  # noqa: E402

RUNS = (("linh", []), ("plps", ["-linh.plps_use=true"]))
MEASURES = ("wall", "cpu", "component")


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


def run_once(argv, timeout, workdir, constant, ref):
    """One run in a log folder of its own: the three measures (the component
    time NaN when its line is missing) and (outcome, c'x, agrees)."""
    logs = tempfile.mkdtemp(dir=workdir)
    try:
        out, wall, cpu = run_velmar(argv + ["-log_file_folder=" + logs], timeout)
        own = read_own_time(logs)
    finally:
        shutil.rmtree(logs, ignore_errors=True)
    outcome, value = parse_answer(out) if out is not None else ("TIMEOUT", None)
    # velmar reports c'x minus the objective row's constant.
    cx = value + constant if value is not None else None
    ok = outcome == "OPTIMUM" and (ref is None or agree(cx, ref))
    return (wall, cpu, own[1] if own else float("nan")), (outcome, cx, ok)


def ratio(a, b):
    return a / b if b > 0 else float("inf")


def netlib_files(lp_dir, only=""):
    """The netlib LPs (netlib_*.mps.gz) of `lp_dir`, sorted; `only` keeps the comma-separated names given."""
    files = sorted(f for f in os.listdir(lp_dir) if f.startswith("netlib_") and f.endswith(".mps.gz"))
    if only:
        wanted = {w.strip() for w in only.split(",") if w.strip()}
        files = [f for f in files if f[len("netlib_"):-len(".mps.gz")] in wanted]
    return files


def write_rows(path, rows):
    """The per-instance rows (dicts of the same keys) as a CSV file."""
    with open(path, "w", newline="") as handle:
        writer = csv.DictWriter(handle, fieldnames=list(rows[0].keys()) if rows else ["instance"])
        writer.writeheader()
        writer.writerows(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--velmar", default=shutil.which("velmar") or "velmar", help="the velmar command")
    parser.add_argument("--bench", default=corpus_dir(),
                        help="benchmark folder with lp/ and MANIFEST.tsv (default: $VELMAR_CORPUS_DIR, else "
                             "tests/data/corpus)")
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
    files = netlib_files(lp_dir, args.only)
    if not files:
        parser.error("no netlib LP found in %s" % lp_dir)

    extra = ["-" + s for s in args.set]
    load_before = os.getloadavg()
    print("velmar: %s; %d repetitions, %g s limit; %d cores; load average %.1f %.1f %.1f" % (
        args.velmar, args.repeat, args.timeout, os.cpu_count() or 0, *load_before))
    print("%-10s %21s %21s %21s" % ("", "wall (s)", "CPU (s)", "component (s)"))
    print("%-10s" % "instance" + "  %7s %7s %5s" % ("alone", "plps", "ratio") * 3 + "  answers")
    rows = []
    failed = False
    workdir = tempfile.mkdtemp(prefix="plps_bench_")
    try:
        for name in files:
            short = name[len("netlib_"):-len(".mps.gz")]
            mps = unpack(os.path.join(lp_dir, name), workdir)
            constant = objective_constant(mps)
            ref = expected.get(name)
            argv = [args.velmar, "-lp=" + mps, "-c=(no)", "-linh.algorithm_enable=true",
                    "-linh.time_limit=%g" % args.timeout] + extra
            samples = {kind: [] for kind, _ in RUNS}
            answers = {}
            for rep in range(args.repeat):
                for kind, keys in (RUNS if rep % 2 == 0 else RUNS[::-1]):
                    measures, answer = run_once(argv + keys, args.timeout + 30, workdir, constant, ref)
                    samples[kind].append(measures)
                    # The first answer of a kind, or the first wrong one.
                    if kind not in answers or (answers[kind][2] and not answer[2]):
                        answers[kind] = answer
            os.remove(mps)
            row = dict(instance=short)
            for k, measure in enumerate(MEASURES):
                for kind, _ in RUNS:
                    row["%s_%s" % (kind, measure)] = statistics.median(m[k] for m in samples[kind])
                row[measure + "_ratio"] = ratio(row["plps_" + measure], row["linh_" + measure])
            marks = []
            for kind, _ in RUNS:
                outcome, cx, ok = answers[kind]
                failed = failed or not ok
                row[kind] = outcome
                marks.append("%s %s%s" % (kind, outcome, "" if ok else " WRONG(%s)" % cx))
            print("%-10s" % short + "".join("  %7.3f %7.3f %5.2f" % (
                row["linh_" + m], row["plps_" + m], row[m + "_ratio"]) for m in MEASURES) + "  " +
                ", ".join(marks) + (" OVER %gx" % args.limit if row["wall_ratio"] > args.limit else ""))
            sys.stdout.flush()
            rows.append(row)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    load_after = os.getloadavg()
    print()
    print("load average before %.1f %.1f %.1f, after %.1f %.1f %.1f" % (*load_before, *load_after))
    for kind, label in (("linh", "LINH alone"), ("plps", "PLPS + LINH")):
        print("%-12s shifted geometric mean (shift %g s): " % (label, args.shift) + ", ".join(
            "%s %.4f s" % (m, shifted_geometric_mean([r["%s_%s" % (kind, m)] for r in rows], args.shift))
            for m in MEASURES))
    print("largest ratios: " + ", ".join("%s %.2f (%s)" % (m, r[m + "_ratio"], r["instance"]) for m, r in (
        (m, max(rows, key=lambda r: r[m + "_ratio"])) for m in MEASURES)))
    over = [r["instance"] for r in rows if r["wall_ratio"] > args.limit]
    print("wall ratio at most %gx: %s" % (args.limit, "held on all %d" % len(rows) if not over else
                                         "exceeded on " + ", ".join(over)))
    if args.csv:
        write_rows(args.csv, rows)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
