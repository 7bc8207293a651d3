#!/usr/bin/env python3
"""Two builds of the velmar command against each other on the PLPS road
(LINH with PLPS in front, "linh.plps_use"=true) over every netlib LP of the
corpus, and how each run's OPTIMUM was certified.

    run_plps_certificate_bench.py --before VELMAR_A --after VELMAR_B [--bench CORPUS] [--repeat 3]
                                  [--timeout 120] [--only dfl001,pilot87] [--csv out.csv]
                                  [--set plps.component_max_int=0 ...]

Each instance is gunzipped first; then the two builds alternate, --repeat
times each (before first in odd repetitions, after first in even ones), each
run a whole process `velmar -lp=FILE -c=(no) -linh.algorithm_enable=true
-linh.time_limit=T -linh.plps_use=true -log_file_folder=DIR` (run_plps_bench's
run_velmar), with each --set KEY=VALUE passed on as -KEY=VALUE to both. Measured per run: the wall time and the linh component's own
reading of its run ("component time" in its log), all of it and PLPS's part
(presolve and postsolve); an instance's figure is the median over the
repetitions. Read from each run's log: how its OPTIMUM
was certified, by the row duals PLPS's postsolve mapped back ("postsolved"),
by a solve of the model as read ("second solve"), or neither ("none").

Printed: one line per instance (medians, the ratio after over before, each
build's answer against MANIFEST.tsv and its certification), then the sums
and shifted geometric means (shift 1 s) of the medians, and per build the
count of each certification. The exit status is 1 when a run did not end
optimal or its objective disagrees with the manifest, else 0.

Standard library only.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
from corpus import corpus_dir, log_lines  # noqa: E402
from run_lp_bench import agree, objective_constant, read_manifest, read_own_time, shifted_geometric_mean, unpack  # noqa: E402
from run_plps_bench import netlib_files, parse_answer, run_velmar, write_rows  # noqa: E402

BUILDS = ("before", "after")
MEASURES = ("wall", "component", "plps")
# The log lines that name how an OPTIMUM of PLPS's reduced model holds.
POSTSOLVED = "holds by the dual bound of PLPS's postsolved row duals"
SECOND_SOLVE = "solving the model as read for one"


def certification(log_folder):
    """How the run's OPTIMUM was certified, by its log."""
    text = "\n".join(log_lines(log_folder))
    if POSTSOLVED in text:
        return "postsolved"
    if SECOND_SOLVE in text:
        return "second solve"
    return "none"


def run_once(argv, timeout, workdir, constant, ref):
    """One run in a log folder of its own: (wall, component, PLPS),
    (outcome, c'x, agrees) and its certification."""
    logs = tempfile.mkdtemp(dir=workdir)
    try:
        out, wall, _ = run_velmar(argv + ["-log_file_folder=" + logs], timeout)
        own = read_own_time(logs)
        how = certification(logs)
    finally:
        shutil.rmtree(logs, ignore_errors=True)
    outcome, value = parse_answer(out) if out is not None else ("TIMEOUT", None)
    cx = value + constant if value is not None else None
    ok = outcome == "OPTIMUM" and (ref is None or agree(cx, ref))
    nan = float("nan")
    return (wall, own[1] if own else nan, own[3] if own else nan), (outcome, cx, ok), how


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--before", required=True, help="the velmar command of the build before")
    parser.add_argument("--after", required=True, help="the velmar command of the build after")
    parser.add_argument("--bench", default=corpus_dir(), help="benchmark folder with lp/ and MANIFEST.tsv")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each build per instance (median taken)")
    parser.add_argument("--timeout", type=float, default=120.0, help="time limit per run (s)")
    parser.add_argument("--only", default="", help="comma-separated instance names (e.g. dfl001,pilot87)")
    parser.add_argument("--csv", default="", help="write the per-instance medians to this CSV file")
    parser.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                        help="a further parameter of both builds' runs, passed as -KEY=VALUE (repeatable)")
    args = parser.parse_args()
    if args.repeat < 1:
        parser.error("--repeat must be at least 1")
    for item in args.set:
        if "=" not in item or item.startswith("="):
            parser.error("--set takes KEY=VALUE, not %r" % item)
    extra = ["-" + item for item in args.set]

    expected = read_manifest(args.bench, "")
    lp_dir = os.path.join(args.bench, "lp")
    files = netlib_files(lp_dir, args.only)
    if not files:
        parser.error("no netlib LP found in %s" % lp_dir)
    commands = {"before": args.before, "after": args.after}

    print("%-10s %23s %23s %23s  answers, certification" % ("", "component (s)", "PLPS (s)", "wall (s)"))
    rows = []
    failed = False
    counts = {build: {} for build in BUILDS}
    workdir = tempfile.mkdtemp(prefix="plps_certificate_bench_")
    try:
        for name in files:
            short = name[len("netlib_"):-len(".mps.gz")]
            mps = unpack(os.path.join(lp_dir, name), workdir)
            constant = objective_constant(mps)
            ref = expected.get(name)
            samples = {build: [] for build in BUILDS}
            answers = {}
            for rep in range(args.repeat):
                for build in (BUILDS if rep % 2 == 0 else BUILDS[::-1]):
                    argv = [commands[build], "-lp=" + mps, "-c=(no)", "-linh.algorithm_enable=true",
                            "-linh.time_limit=%g" % args.timeout, "-linh.plps_use=true"] + extra
                    measures, answer, how = run_once(argv, args.timeout + 30, workdir, constant, ref)
                    samples[build].append(measures)
                    counts[build][how] = counts[build].get(how, 0) + 1
                    if build not in answers or (answers[build][0][2] and not answer[2]):
                        answers[build] = (answer, how)
            os.remove(mps)
            row = dict(instance=short)
            for k, measure in enumerate(MEASURES):
                for build in BUILDS:
                    row["%s_%s" % (build, measure)] = statistics.median(m[k] for m in samples[build])
            marks = []
            for build in BUILDS:
                (outcome, cx, ok), how = answers[build]
                failed = failed or not ok
                row[build] = outcome
                row[build + "_certified"] = how
                marks.append("%s %s%s (%s)" % (build, outcome, "" if ok else " WRONG(%s)" % cx, how))
            print("%-10s" % short + "".join("  %7.3f %7.3f %5.2f" % (
                row["before_" + m], row["after_" + m], row["after_" + m] / row["before_" + m]
                if row["before_" + m] > 0 else float("inf")) for m in ("component", "plps", "wall")) + "  " + ", ".join(marks))
            sys.stdout.flush()
            rows.append(row)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    print()
    for build in BUILDS:
        print("%-6s sums: %s; shifted geometric means (shift 1 s): %s; runs certified: %s" % (
            build, ", ".join("%s %.3f s" % (m, sum(r["%s_%s" % (build, m)] for r in rows)) for m in MEASURES),
            ", ".join("%s %.4f s" % (m, shifted_geometric_mean([r["%s_%s" % (build, m)] for r in rows], 1.0))
                      for m in MEASURES),
            ", ".join("%s %d" % item for item in sorted(counts[build].items()))))
    if args.csv:
        write_rows(args.csv, rows)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
