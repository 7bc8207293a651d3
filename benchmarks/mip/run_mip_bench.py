#!/usr/bin/env python3
"""Runs the scip component on the bundled MIP instances, on both ways of
reading a file ("scip.use_zb_reader" true and false), and Debian's cbc
beside it when installed (a black-box reference).

    run_mip_bench.py [--lib LIBSCIP] [--bench CORPUS] [--timeout 60] \
        [--only bell5,p0033] [--csv out.csv]

Each instance is gunzipped into a temporary folder before any clock starts.
A scip run is one process of its own: a velmar manager with the component
enabled, SCIP's time limit given as "scip_limits/time". The script times
the manager's run and reads from the log SCIP's own solve time and the
component's span (from its start line to its result line); the adapter's
time is that span less SCIP's solve call: loading the library and setting
up SCIP's instance, reading the file and building SCIP's problem (or SCIP
reading it), and taking the solution back. cbc runs as
`cbc FILE -threads 1 -solve -quit` under the same limit.

Printed: one line per instance, then the solved counts, the objective
agreement with MANIFEST.tsv (1e-6 relative), the shifted geometric mean
(shift 1 s) of the time ratio scip / cbc, and the adapter's share of SCIP's
solve time on instances whose solve took over 1 s.

Standard library plus the installed velmar package.
"""

import argparse
import csv
import gzip
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "scripts"))
from corpus import corpus_dir, log_lines  # noqa: E402
from find_scip_lib import find_scip_lib  # noqa: E402

REL_TOL = 1e-6
SHIFT = 1.0
UNITS = {"min": 60.0, "sec": 1.0, "ms": 1e-3, "mks": 1e-6}

# One run of a velmar manager in a process of its own: the model file, the
# component's algorithm type name and the init keys (JSON); prints a JSON
# record of the status, the wall time of the run and the objective.
RUN_SCRIPT = r"""
import json, sys, time
from velmar import brisel
model, algorithm, keys = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
m = brisel.manager()
m.init(keys)
m.set_lp_file(model)
start = time.perf_counter()
status = m.run()
wall = time.perf_counter() - start
solution = m.get_lp_solution(getattr(brisel.algorithm_type, algorithm))
objective = None
if solution is not None and solution.is_valid():
    objective = solution.get_objective_value()
print(json.dumps({"status": int(status), "wall": wall, "objective": objective}))
"""


def run_manager(model, algorithm, keys, limit):
    """The record of one manager run, or None when it did not finish."""
    try:
        done = subprocess.run([sys.executable, "-P", "-c", RUN_SCRIPT, model, algorithm, json.dumps(keys)],
                              capture_output=True, text=True, timeout=limit + 120)
        return json.loads(done.stdout.strip().splitlines()[-1])
    except (subprocess.TimeoutExpired, ValueError, IndexError):
        return None


SOLVED_IN = re.compile(r"successfully solved in ([0-9.]+) \((min|sec|ms|mks)\)")
STAMP = re.compile(r"^\((\d+):(\d+):(\d+\.\d+)\)")


def read_manifest(bench):
    expected = {}
    with open(os.path.join(bench, "MANIFEST.tsv"), newline="") as handle:
        for line in handle:
            if line.startswith("#") or not line.strip():
                continue
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 5 or cols[1] != "mip":
                continue
            try:
                expected[os.path.basename(cols[0])] = float(cols[4])
            except ValueError:
                expected[os.path.basename(cols[0])] = None
    return expected


def stamp_seconds(line):
    match = STAMP.match(line)
    if not match:
        return None
    return int(match.group(1)) * 3600 + int(match.group(2)) * 60 + float(match.group(3))


def read_log(log_folder):
    """SCIP's solve time and the component's span, in seconds."""
    solve = 0.0
    first = last = None
    for line in log_lines(log_folder):
        match = SOLVED_IN.search(line)
        if match:
            solve += float(match.group(1)) * UNITS[match.group(2)]
        elif "SCIP version :" in line and first is None:
            first = stamp_seconds(line)
        elif "SCIP result cod :" in line:
            last = stamp_seconds(line)
    span = last - first if first is not None and last is not None else None
    return solve, span


def run_scip(lib, model, road, limit, work):
    logs = tempfile.mkdtemp(dir=work)
    try:
        keys = {"c": "(no)", "log_console_enable": "false", "log_file_folder": logs, "scip.algorithm_enable": "true",
                "scip.lib_scip_path": lib, "scip.use_zb_reader": road, "scip_limits/time": str(limit)}
        record = run_manager(model, "scip", keys, limit)
        if record is None:
            record = {"status": -1, "wall": float(limit), "objective": None, "scip": float(limit), "adapter": None}
        else:
            record["scip"], span = read_log(logs)
            record["adapter"] = span - record["scip"] if span is not None else None
    finally:
        shutil.rmtree(logs, ignore_errors=True)
    return record


def run_peer(argv, limit):
    """One run of a peer program: (its standard output, wall seconds), or None
    when it overran the limit by a minute."""
    start = time.perf_counter()
    try:
        done = subprocess.run(argv, capture_output=True, text=True, timeout=limit + 60)
    except subprocess.TimeoutExpired:
        return None
    return done.stdout, time.perf_counter() - start


def run_cbc(model, limit, threads=1):
    cbc = shutil.which("cbc")
    if cbc is None:
        return None
    ran = run_peer([cbc, model, "-threads", str(threads), "-sec", str(limit), "-solve", "-quit"], limit)
    if ran is None:
        return {"optimal": False, "wall": float(limit), "objective": None}
    out, wall = ran
    optimal = "Optimal solution found" in out
    match = re.search(r"Objective value:\s+([-+0-9.eE]+)", out)
    return {"optimal": optimal, "wall": wall, "objective": float(match.group(1)) if match else None}


def solver_summary(rows, solver, timeout):
    """(line, shifted geometric mean) of one solver's column of `rows`, or
    (None, None) when it did not run: the solved count, the agreement with the
    manifest, the wrong answers and the shifted geometric mean of its times (an
    unsolved instance counts with `timeout`)."""
    ran = [r for r in rows if r[f"{solver}_wall"] is not None]
    if not ran:
        return None, None
    solved = [r for r in ran if r[f"{solver}_optimal"]]
    right = [r for r in solved if agrees(r[f"{solver}_objective"], r["expected"])]
    wrong = [r["instance"] for r in solved
             if r["expected"] is not None and not agrees(r[f"{solver}_objective"], r["expected"])]
    mean = shifted_geomean([r[f"{solver}_wall"] if r[f"{solver}_optimal"] else float(timeout) for r in ran])
    line = (f"{solver}: solved {len(solved)}/{len(ran)}, objective agrees with the manifest on {len(right)}"
            + (f", WRONG on {', '.join(wrong)}" if wrong else ", no wrong answer")
            + f"; shifted geometric mean {mean:.2f} s")
    return line, mean


def bench_parser(description):
    """The options every MIP benchmark takes: --bench, --timeout, --only, --csv."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default=corpus_dir())
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--only", default="")
    parser.add_argument("--csv", default="")
    return parser


def write_csv(path, rows):
    """The rows as a CSV file at `path` (nothing without a path or rows)."""
    if not path or not rows:
        return
    with open(path, "w", newline="") as handle:
        writer = csv.DictWriter(handle, fieldnames=list(rows[0].keys()))
        writer.writeheader()
        writer.writerows(rows)


def instance_names(expected, only):
    """The manifest's MIP files in name order; with `only` (comma-separated
    short names such as p0033, or file names) just those."""
    names = sorted(expected)
    if only:
        wanted = set(only.split(","))
        names = [n for n in names if short_name(n) in wanted or n in wanted]
    return names


def short_name(name):
    return name.replace("miplib3_", "").split(".")[0]


def unpack(bench, name, work):
    """The instance gunzipped into `work`; its path."""
    model = os.path.join(work, name[:-3] if name.endswith(".gz") else name)
    with gzip.open(os.path.join(bench, "mip", name), "rb") as src, open(model, "wb") as dst:
        shutil.copyfileobj(src, dst)
    return model


def agrees(value, reference):
    if value is None or reference is None:
        return False
    return abs(value - reference) <= REL_TOL * max(1.0, abs(reference))


def shifted_geomean(times):
    if not times:
        return float("nan")
    return math.exp(sum(math.log(t + SHIFT) for t in times) / len(times)) - SHIFT


def main():
    parser = bench_parser(__doc__)
    parser.add_argument("--lib", default=find_scip_lib())
    args = parser.parse_args()
    if not args.lib:
        sys.exit("no SCIP 10 library: install pyscipopt==6.3.0 or pass --lib")

    expected = read_manifest(args.bench)
    names = instance_names(expected, args.only)
    roads = [("A", "true"), ("B", "false")]
    rows = []
    work = tempfile.mkdtemp(prefix="mip_bench_")
    try:
        for name in names:
            model = unpack(args.bench, name, work)
            row = {"instance": short_name(name), "expected": expected[name]}
            for road, flag in roads:
                r = run_scip(args.lib, model, flag, args.timeout, work)
                row[f"{road}_status"] = r["status"]
                row[f"{road}_objective"] = r["objective"]
                row[f"{road}_wall"] = r["wall"]
                row[f"{road}_scip"] = r["scip"]
                row[f"{road}_adapter"] = r["adapter"]
            cbc = run_cbc(model, args.timeout)
            row["cbc_wall"] = cbc["wall"] if cbc else None
            row["cbc_objective"] = cbc["objective"] if cbc else None
            row["cbc_optimal"] = cbc["optimal"] if cbc else None
            rows.append(row)
            print(f"{row['instance']:10s} "
                  + " ".join(f"{road}: {row[f'{road}_status']:3d} obj={row[f'{road}_objective']} "
                             f"run={row[f'{road}_wall']:.2f}s scip={row[f'{road}_scip']:.2f}s "
                             f"adapter={1000 * (row[f'{road}_adapter'] or 0):.0f}ms"
                             for road, _ in roads)
                  + (f" cbc: {row['cbc_wall']:.2f}s obj={row['cbc_objective']}" if cbc else ""), flush=True)
            os.remove(model)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print()
    for road, _ in roads:
        solved = [r for r in rows if r[f"{road}_status"] == 30]
        right = [r for r in solved if agrees(r[f"{road}_objective"], r["expected"])]
        wrong = [r["instance"] for r in solved if r["expected"] is not None and not agrees(r[f"{road}_objective"],
                                                                                          r["expected"])]
        long = [r for r in rows if r[f"{road}_scip"] > 1.0 and r[f"{road}_adapter"] is not None]
        share = [r[f"{road}_adapter"] / r[f"{road}_scip"] for r in long]
        times = [r[f"{road}_wall"] if r[f"{road}_status"] == 30 else float(args.timeout) for r in rows]
        print(f"road {road}: solved {len(solved)}/{len(rows)}, objective agrees with the manifest on {len(right)}"
              + (f", disagrees on {', '.join(wrong)}" if wrong else "")
              + f"; shifted geometric mean {shifted_geomean(times):.2f} s"
              + (f"; adapter time / SCIP solve time on {len(long)} files over 1 s: max {100 * max(share):.2f}%, "
                 f"mean {100 * sum(share) / len(share):.2f}%" if share else ""))
    with_cbc = [r for r in rows if r["cbc_wall"] is not None]
    if with_cbc:
        cbc_times = [r["cbc_wall"] if r["cbc_optimal"] else float(args.timeout) for r in with_cbc]
        scip_times = [r["A_wall"] if r["A_status"] == 30 else float(args.timeout) for r in with_cbc]
        print(f"cbc: solved {sum(1 for r in with_cbc if r['cbc_optimal'])}/{len(with_cbc)}; shifted geometric mean "
              f"{shifted_geomean(cbc_times):.2f} s; ratio scip/cbc "
              f"{shifted_geomean(scip_times) / shifted_geomean(cbc_times):.2f}")
    else:
        print("cbc: not installed, no side-by-side")
    write_csv(args.csv, rows)


if __name__ == "__main__":
    main()
