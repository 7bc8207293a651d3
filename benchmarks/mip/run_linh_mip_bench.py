#!/usr/bin/env python3
"""Runs LINH's branch and cut, cbc and glpsol on the bundled MIP instances.

    run_linh_mip_bench.py [--bench CORPUS] [--timeout 60] [--only p0033,lseu] [--csv out.csv] [--plps]

With --plps LINH runs a second time with PLPS presolving inside the linh
component ("linh.plps_use", reported as linh-plps).

Each instance is gunzipped into a temporary folder before any clock starts;
then the solvers run one after the other, each as a whole process under the
same time limit: LINH in a velmar manager of its own ("linh.time_limit"),
`cbc FILE -threads 1 -sec LIMIT -solve -quit` and
`glpsol --freemps FILE --tmlim LIMIT` (the MIPLIB files have TABs in their
comment lines and read as free MPS), each where it is installed.

LINH runs with "linh.mip_rel_gap" 0, the relative gap cbc and glpsol close by
default: with its own default (1e-4) a run may stop at a point up to 1e-4
worse than the optimum and still report it optimal, which the 1e-6 agreement
below would count as a wrong answer.

Printed: one line per instance (with LINH's node count and the share of
the gap between its root LP bound and the manifest optimum that its root
node closes, read from its log), then per solver the solved count, the
objective agreement with MANIFEST.tsv (1e-6 relative) and the wrong answers,
and the shifted geometric mean (shift 1 s) of the times with its ratio to
cbc (an unsolved instance counts with the time limit).

Standard library plus the installed velmar package.
"""

import argparse
import csv
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
from corpus import corpus_dir  # noqa: E402
from run_mip_bench import (  # noqa: E402
    agrees, instance_names, read_manifest, run_cbc, run_manager, run_peer, shifted_geomean, short_name, unpack)

# A row of LINH's MIP display: source, nodes, queued, leaves, explored,
# cuts, cuts in the LP, conflicts, LP iterations, best bound, best solution.
DISPLAY_ROW = re.compile(r"\|\s*[A-Za-z]?\s+(\d+)\s+\d+\s+\d+\s+[0-9.]+%\s+\d+\s+\d+\s+\d+\s+(\d+)\s+(\S+)\s")
NODES = re.compile(r"\bNodes = (\d+)")


def read_linh_log(log_folder):
    """The root LP bound, the dual bound when the root node ends and the
    node count, from LINH's log (None where the log does not tell)."""
    root_lp = root_bound = nodes = None
    for folder, _, files in os.walk(log_folder):
        for name in files:
            with open(os.path.join(folder, name), errors="replace") as handle:
                for line in handle:
                    row = DISPLAY_ROW.search(line)
                    if row and int(row.group(1)) == 0 and int(row.group(2)) > 0:
                        bound = float(row.group(3))
                        if root_lp is None:
                            root_lp = bound
                        root_bound = bound
                    match = NODES.search(line)
                    if match:
                        nodes = int(match.group(1))
    return root_lp, root_bound, nodes


def gap_closed(root_lp, root_bound, optimum):
    """The share of the gap between the root LP bound and the optimum that
    the root node's cuts and reductions close (a minimisation)."""
    if None in (root_lp, root_bound, optimum) or abs(optimum - root_lp) <= 1e-9 * max(1.0, abs(optimum)):
        return None
    return (root_bound - root_lp) / (optimum - root_lp)


def run_linh(model, limit, work, extra=None):
    logs = tempfile.mkdtemp(dir=work)
    try:
        # A display line for every root round, so the log shows the bound when the root ends.
        keys = {"c": "(no)", "log_console_enable": "false", "log_file_folder": logs, "linh.algorithm_enable": "true",
                "linh.time_limit": str(limit), "linh.mip_rel_gap": "0", "linh.mip_min_logging_interval": "0",
                **(extra or {})}
        record = run_manager(model, "linh", keys, limit) or {"status": -1, "wall": float(limit), "objective": None}
        record["root_lp"], record["root_bound"], record["nodes"] = read_linh_log(logs)
    finally:
        shutil.rmtree(logs, ignore_errors=True)
    record["optimal"] = record["status"] == 30
    return record


def run_glpsol(model, limit):
    glpsol = shutil.which("glpsol")
    if glpsol is None:
        return None
    ran = run_peer([glpsol, "--freemps", model, "--tmlim", str(limit)], limit)
    if ran is None:
        return {"optimal": False, "wall": float(limit), "objective": None}
    out, wall = ran
    optimal = "INTEGER OPTIMAL SOLUTION FOUND" in out
    match = re.findall(r"^\+\s*\d+:\s+mip\s*=\s*([-+0-9.eE]+)", out, re.MULTILINE)
    return {"optimal": optimal, "wall": wall, "objective": float(match[-1]) if match else None}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default=corpus_dir())
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--only", default="")
    parser.add_argument("--csv", default="")
    parser.add_argument("--plps", action="store_true", help="also run LINH with linh.plps_use=true")
    args = parser.parse_args()

    expected = read_manifest(args.bench)
    names = instance_names(expected, args.only)
    solvers = ["linh", "linh-plps", "cbc", "glpsol"] if args.plps else ["linh", "cbc", "glpsol"]
    rows = []
    work = tempfile.mkdtemp(prefix="linh_mip_bench_")
    try:
        for name in names:
            model = unpack(args.bench, name, work)
            row = {"instance": short_name(name), "expected": expected[name]}
            results = {"linh": run_linh(model, args.timeout, work), "cbc": run_cbc(model, args.timeout),
                       "glpsol": run_glpsol(model, args.timeout)}
            if args.plps:
                results["linh-plps"] = run_linh(model, args.timeout, work, {"linh.plps_use": "true"})
            for solver, result in results.items():
                row[f"{solver}_optimal"] = result["optimal"] if result else None
                row[f"{solver}_objective"] = result["objective"] if result else None
                row[f"{solver}_wall"] = result["wall"] if result else None
            row["linh_status"] = results["linh"]["status"]
            row["linh_nodes"] = results["linh"]["nodes"]
            closed = gap_closed(results["linh"]["root_lp"], results["linh"]["root_bound"], row["expected"])
            row["linh_root_gap_closed"] = closed
            rows.append(row)
            print(f"{row['instance']:10s} expected={row['expected']} "
                  + " ".join(f"{s}: {'opt' if row[f'{s}_optimal'] else '---'} obj={row[f'{s}_objective']} "
                             f"{row[f'{s}_wall']:.2f}s" for s in solvers if row[f"{s}_wall"] is not None)
                  + f" linh nodes={row['linh_nodes']} root gap closed="
                  + ("-" if closed is None else f"{100 * closed:.1f}%"),
                  flush=True)
            os.remove(model)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print()
    reference = None
    for solver in solvers:
        ran = [r for r in rows if r[f"{solver}_wall"] is not None]
        if not ran:
            print(f"{solver}: not installed")
            continue
        solved = [r for r in ran if r[f"{solver}_optimal"]]
        right = [r for r in solved if agrees(r[f"{solver}_objective"], r["expected"])]
        wrong = [r["instance"] for r in solved
                 if r["expected"] is not None and not agrees(r[f"{solver}_objective"], r["expected"])]
        times = [r[f"{solver}_wall"] if r[f"{solver}_optimal"] else float(args.timeout) for r in ran]
        mean = shifted_geomean(times)
        if solver == "cbc":
            reference = mean
        line = (f"{solver}: solved {len(solved)}/{len(ran)}, objective agrees with the manifest on {len(right)}"
                + (f", WRONG on {', '.join(wrong)}" if wrong else ", no wrong answer")
                + f"; shifted geometric mean {mean:.2f} s")
        print(line)
    if reference:
        for solver in [s for s in solvers if s != "cbc"]:
            ran = [r for r in rows if r[f"{solver}_wall"] is not None and r["cbc_wall"] is not None]
            if not ran:
                continue
            mine = shifted_geomean([r[f"{solver}_wall"] if r[f"{solver}_optimal"] else float(args.timeout)
                                    for r in ran])
            cbc = shifted_geomean([r["cbc_wall"] if r["cbc_optimal"] else float(args.timeout) for r in ran])
            print(f"ratio {solver}/cbc (shifted geometric mean): {mine / cbc:.2f}")
    if args.csv and rows:
        with open(args.csv, "w", newline="") as handle:
            writer = csv.DictWriter(handle, fieldnames=list(rows[0].keys()))
            writer.writeheader()
            writer.writerows(rows)


if __name__ == "__main__":
    main()
