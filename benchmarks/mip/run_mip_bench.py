#!/usr/bin/env python3
"""Runs MIP solvers on the bundled MIP instances and compares them: LINH
(through its one-file runner), the scip component on both ways of reading a
file ("scip.use_zb_reader" true and false), and Debian's cbc and glpsol
beside them where installed (black-box references).

    run_mip_bench.py [--linh build/bench/benchmarks/lp/linh_lp_solve] [--scip] \
        [--lib LIBSCIP] [--bench CORPUS] [--timeout 60] [--only bell5,p0033] \
        [--set linh.mip_rel_gap=0 ...] [--no-peers] [--csv out.csv]

Without --linh the scip roads run (as with --scip). Each instance is
gunzipped into a temporary folder before any clock starts; every solver
runs as a process of its own under the same time limit. LINH's runner
prints its status and objective. A scip run is a velmar manager with the
component enabled, SCIP's time limit given as "scip_limits/time"; the
script reads from the log SCIP's own solve time and the component's span
(from its start line to its result line); the adapter's time is that span
less SCIP's solve call. cbc runs as `cbc FILE -threads 1 -sec T -solve
-quit`, glpsol as `glpsol --mps FILE --tmlim T`.

Printed: one line per instance, then per solver the solved count, the
objective agreement with MANIFEST.tsv (1e-6 relative) and every
disagreement (a wrong answer), the shifted geometric mean (shift 1 s) of
its time (unsolved: the limit) and its ratio to cbc's; for scip also the
adapter's share of SCIP's solve time on instances whose solve took over 1 s.

Standard library plus, for the scip roads, the installed velmar package.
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
from corpus import corpus_dir  # noqa: E402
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
    for root, _, files in os.walk(log_folder):
        for name in files:
            with open(os.path.join(root, name), errors="replace") as handle:
                for line in handle:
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


def run_cbc(model, limit):
    cbc = shutil.which("cbc")
    if cbc is None:
        return None
    start = time.perf_counter()
    try:
        done = subprocess.run([cbc, model, "-threads", "1", "-sec", str(limit), "-solve", "-quit"],
                              capture_output=True, text=True, timeout=limit + 60)
    except subprocess.TimeoutExpired:
        return {"optimal": False, "wall": float(limit), "objective": None}
    wall = time.perf_counter() - start
    optimal = "Optimal solution found" in done.stdout
    match = re.search(r"Objective value:\s+([-+0-9.eE]+)", done.stdout)
    return {"optimal": optimal, "wall": wall, "objective": float(match.group(1)) if match else None}


def run_glpsol(model, limit, work):
    glpsol = shutil.which("glpsol")
    if glpsol is None:
        return None
    sol = os.path.join(work, "glpsol.sol")
    start = time.perf_counter()
    try:
        subprocess.run([glpsol, "--mps", model, "--tmlim", str(limit), "-o", sol], capture_output=True, text=True,
                       timeout=limit + 60)
    except subprocess.TimeoutExpired:
        return {"optimal": False, "wall": float(limit), "objective": None}
    wall = time.perf_counter() - start
    if not os.path.exists(sol):
        return {"optimal": False, "wall": wall, "objective": None}
    with open(sol) as handle:
        text = handle.read()
    os.remove(sol)
    status = re.search(r"^Status:\s+(.*)$", text, re.M)
    match = re.search(r"^Objective:\s+\S+\s+=\s+(\S+)", text, re.M)
    optimal = bool(status) and status.group(1).strip() == "INTEGER OPTIMAL"
    return {"optimal": optimal, "wall": wall, "objective": float(match.group(1)) if match else None}


def run_linh(binary, model, limit, settings, work):
    """LINH's one-file runner: status 30 (OPTIMUM) and the objective."""
    start = time.perf_counter()
    try:
        done = subprocess.run([os.path.abspath(binary), model, "linh.time_limit=%d" % limit] + settings,
                              capture_output=True, text=True, timeout=limit + 60, cwd=work)
    except subprocess.TimeoutExpired:
        return {"optimal": False, "wall": float(limit), "objective": None, "status": "TIMEOUT"}
    wall = time.perf_counter() - start
    status = re.search(r"^status: (\d+) (\S+)", done.stdout, re.M)
    match = re.search(r"^objective: (\S+)", done.stdout, re.M)
    name = status.group(2) if status else "ERROR"
    return {"optimal": name == "OPTIMUM", "wall": wall, "status": name,
            "objective": float(match.group(1)) if match and name == "OPTIMUM" else None}


def agrees(value, reference):
    if value is None or reference is None:
        return False
    return abs(value - reference) <= REL_TOL * max(1.0, abs(reference))


def shifted_geomean(times):
    if not times:
        return float("nan")
    return math.exp(sum(math.log(t + SHIFT) for t in times) / len(times)) - SHIFT


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--linh", default="", help="path of the linh_lp_solve executable")
    parser.add_argument("--scip", action="store_true", help="also run the scip component (the default without --linh)")
    parser.add_argument("--lib", default="")
    parser.add_argument("--bench", default=corpus_dir())
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--only", default="")
    parser.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                        help="a setting for every LINH run (repeatable), e.g. --set linh.mip_rel_gap=0")
    parser.add_argument("--no-peers", action="store_true", help="run our solvers only (no cbc, no glpsol)")
    parser.add_argument("--csv", default="")
    args = parser.parse_args()
    run_scip_roads = args.scip or not args.linh
    if run_scip_roads:
        args.lib = args.lib or find_scip_lib()
        if not args.lib:
            sys.exit("no SCIP 10 library: install pyscipopt==6.3.0 or pass --lib (or run --linh alone)")

    expected = read_manifest(args.bench)
    names = sorted(expected)
    if args.only:
        wanted = set(args.only.split(","))
        names = [n for n in names if n.replace("miplib3_", "").split(".")[0] in wanted or n in wanted]
    roads = [("A", "true"), ("B", "false")] if run_scip_roads else []
    peers = [] if args.no_peers else [("cbc", lambda m, w: run_cbc(m, args.timeout)),
                                      ("glpsol", lambda m, w: run_glpsol(m, args.timeout, w))]
    others = ([("linh", lambda m, w: run_linh(args.linh, m, args.timeout, args.set, w))] if args.linh else []) + peers
    rows = []
    work = tempfile.mkdtemp(prefix="mip_bench_")
    try:
        for name in names:
            model = os.path.join(work, name[:-3] if name.endswith(".gz") else name)
            with gzip.open(os.path.join(args.bench, "mip", name), "rb") as src, open(model, "wb") as dst:
                shutil.copyfileobj(src, dst)
            row = {"instance": name.replace("miplib3_", "").split(".")[0], "expected": expected[name]}
            cells = []
            for road, flag in roads:
                r = run_scip(args.lib, model, flag, args.timeout, work)
                row[f"{road}_status"] = r["status"]
                row[f"{road}_objective"] = r["objective"]
                row[f"{road}_wall"] = r["wall"]
                row[f"{road}_scip"] = r["scip"]
                row[f"{road}_adapter"] = r["adapter"]
                cells.append(f"{road}: {r['status']:3d} obj={r['objective']} run={r['wall']:.2f}s "
                             f"scip={r['scip']:.2f}s adapter={1000 * (r['adapter'] or 0):.0f}ms")
            for solver, run in others:
                r = run(model, work)
                row[f"{solver}_wall"] = r["wall"] if r else None
                row[f"{solver}_objective"] = r["objective"] if r else None
                row[f"{solver}_optimal"] = r["optimal"] if r else None
                if r:
                    mark = "" if not r["optimal"] or expected[name] is None else (
                        " ok" if agrees(r["objective"], expected[name]) else " DIFF")
                    cells.append(f"{solver}: {'OPT' if r['optimal'] else r.get('status', 'open')} "
                                 f"{r['wall']:.2f}s obj={r['objective']}{mark}")
            rows.append(row)
            print(f"{row['instance']:10s} " + " | ".join(cells), flush=True)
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
        print(f"scip road {road}: solved {len(solved)}/{len(rows)}, objective agrees with the manifest on "
              f"{len(right)}" + (f", disagrees on {', '.join(wrong)}" if wrong else "")
              + f"; shifted geometric mean {shifted_geomean(times):.2f} s"
              + (f"; adapter time / SCIP solve time on {len(long)} files over 1 s: max {100 * max(share):.2f}%, "
                 f"mean {100 * sum(share) / len(share):.2f}%" if share else ""))
    with_cbc = [r for r in rows if r.get("cbc_wall") is not None]
    cbc_mean = shifted_geomean([r["cbc_wall"] if r["cbc_optimal"] else float(args.timeout) for r in with_cbc])
    for solver, _ in others:
        ran = [r for r in rows if r[f"{solver}_wall"] is not None]
        if not ran:
            print(f"{solver}: not installed, left out")
            continue
        solved = [r for r in ran if r[f"{solver}_optimal"]]
        right = [r for r in solved if agrees(r[f"{solver}_objective"], r["expected"])]
        wrong = [r["instance"] for r in solved if r["expected"] is not None
                 and not agrees(r[f"{solver}_objective"], r["expected"])]
        mean = shifted_geomean([r[f"{solver}_wall"] if r[f"{solver}_optimal"] else float(args.timeout) for r in ran])
        ratio = f"; ratio to cbc {mean / cbc_mean:.2f}" if with_cbc and solver != "cbc" and len(ran) == len(
            with_cbc) else ""
        print(f"{solver}: solved {len(solved)}/{len(ran)}, objective agrees with the manifest on {len(right)}"
              + (f", WRONG on {', '.join(wrong)}" if wrong else "")
              + f"; shifted geometric mean {mean:.2f} s{ratio}")
    if roads and with_cbc:
        scip_times = [r["A_wall"] if r["A_status"] == 30 else float(args.timeout) for r in with_cbc]
        print(f"ratio scip/cbc {shifted_geomean(scip_times) / cbc_mean:.2f}")
    if args.csv and rows:
        with open(args.csv, "w", newline="") as handle:
            writer = csv.DictWriter(handle, fieldnames=list(rows[0].keys()))
            writer.writeheader()
            writer.writerows(rows)


if __name__ == "__main__":
    main()
