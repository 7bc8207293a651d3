#!/usr/bin/env python3
"""Runs the velmar command on the SCIP road (the SCIP adapter alone) for the
bundled netlib LPs and netlib's infeasible ones, with one or more builds,
interleaved: per instance each build in turn, so that the machine's load
falls on all of them alike.

    run_scip_lp_bench.py --build before=/work/venvs/a/bin/python \
        --build after=/work/venvs/b/bin/python[:EXTRA_PYTHONPATH][@NAME=VALUE,...] \
        [--bench CORPUS] [--timeout 120] [--only afiro,gosh] [--infeasible] \
        [--set scip_presolving/maxrounds=0 ...] [--pin 11,12] [--csv out.csv]

A build is a Python with the package installed, optionally with a folder
put first on its PYTHONPATH (a side copy of another build's package) and
settings of its own after "@".
Each run is a whole process (start-up included) with the library the
pyscipopt wheel carries, pinned with taskset to --pin's cores. Printed: one
line per instance and build (outcome, objective, wall time, whether the
manager took the answer with its certificate, how many further solves the
adapter logged from the start, and how many on from the library's final
basis), then per build the shifted geometric mean (shift 1 s) and the total
of the times, the answers certified, and every instance whose outcome or
objective (1e-6 relative) differs from the first build's.

Standard library only.
"""

import argparse
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
from corpus import corpus_dir  # noqa: E402
from run_lp_bench import agree, shifted_geometric_mean, unpack  # noqa: E402

SHIFT = 1.0


def scip_library():
    finder = os.path.join(ROOT, "scripts", "find_scip_lib.py")
    return subprocess.run([sys.executable, finder], capture_output=True, text=True).stdout.strip()


def instances(bench, infeasible, only):
    folders = ["lp"] + (["lp-infeasible"] if infeasible else [])
    found = []
    for folder in folders:
        path = os.path.join(bench, folder)
        for name in sorted(os.listdir(path)):
            if not name.startswith("netlib_") or not name.endswith(".mps.gz"):
                continue
            short = name[len("netlib_"):-len(".mps.gz")]
            if only and short not in only:
                continue
            found.append((short, os.path.join(path, name)))
    return found


def run_one(python, extra_path, model, library, timeout, settings, pin, work):
    log_folder = tempfile.mkdtemp(dir=work)
    env = dict(os.environ)
    env["XDG_CACHE_HOME"] = os.path.join(log_folder, "cache")
    if extra_path:
        env["PYTHONPATH"] = extra_path
    command = [python, "-P", "-m", "velmar", f"-lp={model}", "-scip.algorithm_enable=true",
               f"-scip.lib_scip_path={library}", "-linh.algorithm_enable=false", "-kova.algorithm_enable=false",
               "-c=(no)", f"-log_file_folder={log_folder}", *[f"-{s}" for s in settings]]
    if pin:
        command = ["taskset", "-c", pin, *command]
    start = time.perf_counter()
    try:
        result = subprocess.run(command, capture_output=True, text=True, timeout=timeout, env=env, cwd=log_folder)
        stdout = result.stdout
    except subprocess.TimeoutExpired:
        stdout = "outcome: HARD_TIMEOUT"
    seconds = time.perf_counter() - start
    log = ""
    for root, _, files in os.walk(log_folder):
        for name in files:
            if name.endswith(".log"):
                with open(os.path.join(root, name), errors="replace") as handle:
                    log += handle.read()
    shutil.rmtree(log_folder, ignore_errors=True)
    outcome = re.search(r"^outcome: (\S+)", stdout, re.M)
    objective = re.search(r"^objective: (\S+)", stdout, re.M)
    return {
        "outcome": outcome.group(1) if outcome else "NONE",
        "objective": float(objective.group(1)) if objective else None,
        "seconds": seconds,
        "certified": re.search(r"<scip> answers \S+ with its certificate", log) is not None,
        "again": log.count("the LP is solved again") + log.count("solving the model's elastic LP"),
        "warm": log.count("the LP is solved on from the library's final basis"),
    }


def same_answer(a, b):
    if a["outcome"] != b["outcome"]:
        return False
    if a["objective"] is None or b["objective"] is None:
        return a["objective"] is None and b["objective"] is None
    return agree(a["objective"], b["objective"])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", required=True, help="NAME=PYTHON[:PYTHONPATH]")
    parser.add_argument("--bench", default=corpus_dir())
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("--only", default="")
    parser.add_argument("--infeasible", action="store_true", help="also netlib's infeasible LPs")
    parser.add_argument("--set", action="append", default=[], help="NAME=VALUE for every build (no dash)")
    parser.add_argument("--pin", default="11,12")
    parser.add_argument("--csv", default="")
    args = parser.parse_args()
    builds = []
    for text in args.build:
        name, _, rest = text.partition("=")
        rest, _, own = rest.partition("@")
        python, _, extra = rest.partition(":")
        builds.append((name, python, extra, [s for s in own.split(",") if s]))
    library = scip_library()
    if not library:
        sys.exit("no SCIP library (pyscipopt) for this Python")
    only = set(filter(None, args.only.split(",")))
    work = tempfile.mkdtemp(prefix="scip_lp_bench_")
    results = {name: {} for name, _, _, _ in builds}
    try:
        for short, packed in instances(args.bench, args.infeasible, only):
            model = unpack(packed, work)
            for name, python, extra, own in builds:
                r = run_one(python, extra, model, library, args.timeout, args.set + own, args.pin, work)
                results[name][short] = r
                print(f"{short:10s} {name:8s} {r['outcome']:10s} {r['objective']!s:>22s} {r['seconds']:8.2f} s "
                      f"certified={r['certified']!s:5s} again={r['again']} warm={r['warm']}", flush=True)
            os.remove(model)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    first = builds[0][0]
    for name, _, _, _ in builds:
        times = [r["seconds"] for r in results[name].values()]
        if not times:
            continue
        sgm = shifted_geometric_mean(times, SHIFT)
        certified = sum(r["certified"] for r in results[name].values())
        again = sum(r["again"] > 0 for r in results[name].values())
        warm = sum(r["warm"] > 0 for r in results[name].values())
        print(f"{name}: {len(times)} runs, s.g.m. {sgm:.3f} s, total {sum(times):.1f} s, certified {certified}, "
              f"solved again {again}, solved on warm {warm}")
        if name != first:
            for short, r in results[name].items():
                if not same_answer(r, results[first][short]):
                    print(f"  differs from {first}: {short}: {r} vs {results[first][short]}")
    if args.csv:
        with open(args.csv, "w", newline="") as handle:
            writer = csv.writer(handle)
            writer.writerow(["instance", "build", "outcome", "objective", "seconds", "certified", "again", "warm"])
            for name, _, _, _ in builds:
                for short, r in results[name].items():
                    writer.writerow([short, name, r["outcome"], r["objective"], f"{r['seconds']:.3f}", r["certified"],
                                     r["again"], r["warm"]])


if __name__ == "__main__":
    main()
