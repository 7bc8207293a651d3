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

Printed: one line per instance, then per solver the solved count, the
objective agreement with MANIFEST.tsv (1e-6 relative) and the wrong answers,
and the shifted geometric mean (shift 1 s) of the times with its ratio to
cbc (an unsolved instance counts with the time limit).

Standard library plus the installed velmar package.
"""

import argparse
import csv
import gzip
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
from corpus import corpus_dir  # noqa: E402
from run_mip_bench import agrees, read_manifest, run_cbc, run_manager, run_peer, shifted_geomean  # noqa: E402

def run_linh(model, limit, work, extra=None):
    logs = tempfile.mkdtemp(dir=work)
    try:
        keys = {"c": "(no)", "log_console_enable": "false", "log_file_folder": logs, "linh.algorithm_enable": "true",
                "linh.time_limit": str(limit), **(extra or {})}
        record = run_manager(model, "linh", keys, limit) or {"status": -1, "wall": float(limit), "objective": None}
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
    names = sorted(expected)
    if args.only:
        wanted = set(args.only.split(","))
        names = [n for n in names if n.replace("miplib3_", "").split(".")[0] in wanted or n in wanted]
    solvers = ["linh", "linh-plps", "cbc", "glpsol"] if args.plps else ["linh", "cbc", "glpsol"]
    rows = []
    work = tempfile.mkdtemp(prefix="linh_mip_bench_")
    try:
        for name in names:
            model = os.path.join(work, name[:-3] if name.endswith(".gz") else name)
            with gzip.open(os.path.join(args.bench, "mip", name), "rb") as src, open(model, "wb") as dst:
                shutil.copyfileobj(src, dst)
            row = {"instance": name.replace("miplib3_", "").split(".")[0], "expected": expected[name]}
            results = {"linh": run_linh(model, args.timeout, work), "cbc": run_cbc(model, args.timeout),
                       "glpsol": run_glpsol(model, args.timeout)}
            if args.plps:
                results["linh-plps"] = run_linh(model, args.timeout, work, {"linh.plps_use": "true"})
            for solver, result in results.items():
                row[f"{solver}_optimal"] = result["optimal"] if result else None
                row[f"{solver}_objective"] = result["objective"] if result else None
                row[f"{solver}_wall"] = result["wall"] if result else None
            row["linh_status"] = results["linh"]["status"]
            rows.append(row)
            print(f"{row['instance']:10s} expected={row['expected']} "
                  + " ".join(f"{s}: {'opt' if row[f'{s}_optimal'] else '---'} obj={row[f'{s}_objective']} "
                             f"{row[f'{s}_wall']:.2f}s" for s in solvers if row[f"{s}_wall"] is not None),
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
