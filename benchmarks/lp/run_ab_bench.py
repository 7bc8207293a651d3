#!/usr/bin/env python3
"""Times two builds of the velmar command against each other, A/B, on the
netlib LPs of the corpus (lp/ and lp-infeasible/), road by road.

    run_ab_bench.py --before /work/venvs/OLD/bin/python --after /work/venvs/NEW/bin/python \
        [--roads kova,linh,ipm,pdlp] [--repeats 3] [--timeout 60] [--only afiro,qual] \
        [--csv out.csv] [--shift 1]

Each file is gunzipped into a temporary folder before any clock starts. Per
repetition, road and file the two builds run one right after the other, the
one that starts alternating with the repetition, so a change of the
machine's load falls on both alike; run the script under `taskset -c ...` to
keep both on the same cores. Every run is a whole `python -m velmar`
process (start-up included) with the road's settings and its time limit.

Printed: one line per run as it ends (appended to --csv at once, so a cut
run keeps what it measured), then per road the shifted geometric mean of
the per-file median times (an unsolved file counts with the time limit),
the files whose median grew by more than 20 %, and every file whose status
or objective (1e-6 relative) differs between the builds.

Standard library only.
"""

import argparse
import csv
import importlib.util
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
from corpus import corpus_dir  # noqa: E402
from run_lp_bench import agree, shifted_geometric_mean, unpack  # noqa: E402

# The command's settings per road (LINH's roads as the status tests name them).
ROADS = {
    "kova": ["-linh.algorithm_enable=false", "-kova.algorithm_enable=true"],
    "linh": ["-linh.algorithm_enable=true"],
    "primal": ["-linh.algorithm_enable=true", "-linh.simplex_strategy=4"],
    "ipm": ["-linh.algorithm_enable=true", "-linh.solver=ipm"],
    "plps": ["-linh.algorithm_enable=true", "-linh.plps_use=true"],
    "pdlp": ["-linh.algorithm_enable=true", "-linh.solver=pdlp"],
    "nopresolve": ["-linh.algorithm_enable=true", "-linh.presolve=false"],
    "kova_unscaled": ["-linh.algorithm_enable=false", "-kova.algorithm_enable=true", "-kova.use_scaling=false"],
    "linh_kova": ["-linh.algorithm_enable=true", "-kova.algorithm_enable=true"],
    "linh_scip": ["-linh.algorithm_enable=true", "-scip.algorithm_enable=true"],
}
SOLVED = ("OPTIMUM", "INFEASIBLE")
GROWTH = 1.2


def scip_library():
    """The SCIP library scripts/find_scip_lib.py finds ("" for none)."""
    spec = importlib.util.spec_from_file_location("find_scip_lib", os.path.join(HERE, "..", "..", "scripts",
                                                                                "find_scip_lib.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return str(module.find_scip_lib() or "")


def run_command(python, road, mps, timeout, workdir):
    """(outcome, objective, wall time) of one whole process."""
    limits = ["-linh.time_limit=%g" % timeout]
    if "-kova.algorithm_enable=true" in ROADS[road]:
        limits.append("-kova.time_limit=%g" % timeout)
    if "-scip.algorithm_enable=true" in ROADS[road]:
        limits += ["-scip_limits/time=%g" % timeout, "-scip.lib_scip_path=%s" % scip_library()]
    argv = [python, "-m", "velmar", "-lp=%s" % mps, "-c=(no)", "-log_file_enable=false"] + limits + ROADS[road]
    start = time.monotonic()
    try:
        proc = subprocess.run(argv, capture_output=True, text=True, timeout=timeout + 30, cwd=workdir)
    except subprocess.TimeoutExpired:
        return "TIMEOUT", None, time.monotonic() - start
    elapsed = time.monotonic() - start
    outcome = re.search(r"^outcome: (\S+)", proc.stdout, re.M)
    objective = re.search(r"^objective: (\S+)", proc.stdout, re.M)
    name = outcome.group(1) if outcome else "ERROR"
    value = float(objective.group(1)) if objective and name == "OPTIMUM" else None
    return name, value, elapsed


def corpus_files(bench, only):
    files = []
    for folder in ("lp", "lp-infeasible"):
        path = os.path.join(bench, folder)
        files += [os.path.join(path, f) for f in sorted(os.listdir(path)) if f.startswith("netlib_")]
    if only:
        wanted = {w.strip() for w in only.split(",") if w.strip()}
        files = [f for f in files if instance(f) in wanted or instance(f).replace("netlib_", "") in wanted]
    return files


def instance(path):
    return os.path.basename(path).split(".")[0]


def summarise(rows, roads, timeout, shift, bench):
    infeasible = {instance(f) for f in os.listdir(os.path.join(bench, "lp-infeasible"))}
    for road in roads:
        runs = [r for r in rows if r["road"] == road]
        names = sorted({r["instance"] for r in runs})
        if not names:
            continue
        medians = {}
        answers = {}
        for build in ("before", "after"):
            for name in names:
                mine = [r for r in runs if r["instance"] == name and r["build"] == build]
                times = [float(r["time"]) if r["status"] in SOLVED else timeout for r in mine]
                medians[build, name] = statistics.median(times) if times else timeout
                answers[build, name] = sorted({(r["status"], r["objective"]) for r in mine})
        groups = [("all", names), ("lp", [n for n in names if n not in infeasible]),
                  ("lp-infeasible", [n for n in names if n in infeasible])]
        for group, members in groups:
            if not members:
                continue
            means = {b: shifted_geometric_mean([medians[b, n] for n in members], shift) for b in ("before", "after")}
            print("%-7s %-13s %2d files; shifted geometric mean (shift %g s) of the medians: before %.4f s, "
                  "after %.4f s (%+.1f %%)" % (road, group, len(members), shift, means["before"], means["after"],
                                               100.0 * (means["after"] / means["before"] - 1.0)))
        for name in names:
            before, after = medians["before", name], medians["after", name]
            if after > GROWTH * before:
                print("        grew: %-20s %.3f -> %.3f s" % (name, before, after))
            if not same_answers(answers["before", name], answers["after", name]):
                print("        answer: %-20s before %s, after %s" % (name, answers["before", name],
                                                                   answers["after", name]))


def same_answers(before, after):
    if len(before) != 1 or len(after) != 1:
        return False
    (status_b, value_b), (status_a, value_a) = before[0], after[0]
    if status_b != status_a:
        return False
    if status_b != "OPTIMUM":
        return True
    return agree(float(value_b), float(value_a))


def read_rows(path):
    with open(path, newline="") as handle:
        return list(csv.DictReader(handle))


FIELDS = ["repeat", "road", "instance", "build", "status", "objective", "time"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--before", required=True, metavar="PYTHON", help="the Python of the build before")
    parser.add_argument("--after", required=True, metavar="PYTHON", help="the Python of the build after")
    parser.add_argument("--roads", default="kova,linh,ipm,pdlp", help="comma-separated, of: " + ",".join(ROADS))
    parser.add_argument("--bench", default=corpus_dir(), help="corpus folder with lp/ and lp-infeasible/")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=60.0, help="time limit per run (s)")
    parser.add_argument("--shift", type=float, default=1.0, help="shift of the geometric mean (s)")
    parser.add_argument("--only", default="", help="comma-separated instance names (e.g. afiro,qual)")
    parser.add_argument("--csv", default="", help="append every run to this CSV file")
    parser.add_argument("--summary", action="store_true", help="only summarise the runs of --csv")
    args = parser.parse_args()
    roads = [r.strip() for r in args.roads.split(",") if r.strip()]
    unknown = [r for r in roads if r not in ROADS]
    if unknown:
        parser.error("unknown road(s): %s" % ", ".join(unknown))
    if args.summary:
        if not args.csv:
            parser.error("--summary needs --csv")
        summarise(read_rows(args.csv), roads, args.timeout, args.shift, args.bench)
        return 0

    files = corpus_files(args.bench, args.only)
    builds = [("before", args.before), ("after", args.after)]
    rows = []
    out = None
    writer = None
    if args.csv:
        fresh = not os.path.exists(args.csv)
        out = open(args.csv, "a", newline="")
        writer = csv.DictWriter(out, fieldnames=FIELDS)
        if fresh:
            writer.writeheader()
    workdir = tempfile.mkdtemp(prefix="lp_ab_")
    try:
        unpacked = [unpack(source, workdir) for source in files]
        for repeat in range(args.repeats):
            order = builds if repeat % 2 == 0 else builds[::-1]
            for road in roads:
                for mps in unpacked:
                    for build, python in order:
                        status, value, elapsed = run_command(python, road, mps, args.timeout, workdir)
                        row = dict(repeat=repeat, road=road, instance=instance(mps), build=build, status=status,
                                   objective="" if value is None else repr(value), time="%.4f" % elapsed)
                        rows.append(row)
                        print("%d %-6s %-20s %-6s %-10s %-22s %8.3f s" % (repeat, road, row["instance"], build,
                                                                         status, row["objective"], elapsed))
                        sys.stdout.flush()
                        if writer:
                            writer.writerow(row)
                            out.flush()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
        if out:
            out.close()
    print()
    summarise(read_rows(args.csv) if args.csv else rows, roads, args.timeout, args.shift, args.bench)
    return 0


if __name__ == "__main__":
    sys.exit(main())
