#!/usr/bin/env python3
"""Runs LINH serially and the parallel MIP on 2 and 4 threads on the bundled
MIP instances, with Debian's cbc on 1 and 2 threads beside them.

    run_pmip_bench.py [--bench CORPUS] [--timeout 60] [--only p0033,lseu] [--csv out.csv] [--threads 2,4]
                      [--no-cbc]

Each instance is gunzipped into a temporary folder before any clock starts;
then the solvers run one after the other, each as a whole process under the
same time limit: LINH in a velmar manager of its own ("linh.pmip_use" false,
then true with "linh.pmip_threads" N; "linh.time_limit" the limit) and
`cbc FILE -threads N -sec LIMIT -solve -quit` for N = 1 and 2 where cbc is
installed (not with --no-cbc). LINH runs with "linh.mip_rel_gap" 0, the
relative gap cbc closes by default.

Printed: one line per instance, then per solver the solved count, the
objective agreement with MANIFEST.tsv (1e-6 relative) and the wrong answers,
the shifted geometric mean (shift 1 s) of the times (an unsolved instance
counts with the time limit), its ratio to serial LINH, the instances on
which a parallel run and serial LINH are more than 1 s apart, and per thread
count the worst slow-down (parallel time against 1.5 x serial + 1 s) and the
ratio of the shifted geometric means over the instances serial LINH needs more
than 5 s for.

Standard library plus the installed velmar package.
"""

import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
from run_mip_bench import (  # noqa: E402
    bench_parser, instance_names, read_manifest, run_cbc, run_manager, shifted_geomean, short_name, solver_summary,
    unpack, write_csv)


def run_linh(model, limit, work, threads):
    """One LINH run: serial for threads 0, else the parallel MIP on `threads`."""
    logs = tempfile.mkdtemp(dir=work)
    try:
        keys = {"c": "(no)", "log_console_enable": "false", "log_file_folder": logs, "linh.algorithm_enable": "true",
                "linh.time_limit": str(limit), "linh.mip_rel_gap": "0",
                "linh.pmip_use": "true" if threads else "false", "linh.pmip_threads": str(threads)}
        record = run_manager(model, "linh", keys, limit) or {"status": -1, "wall": float(limit), "objective": None}
    finally:
        shutil.rmtree(logs, ignore_errors=True)
    record["optimal"] = record["status"] == 30
    return record


def main():
    parser = bench_parser(__doc__)
    parser.add_argument("--threads", default="2,4", help="thread counts of the parallel runs")
    parser.add_argument("--no-cbc", action="store_true", help="leave cbc out")
    args = parser.parse_args()

    expected = read_manifest(args.bench)
    names = instance_names(expected, args.only)
    counts = [int(t) for t in args.threads.split(",") if t]
    peers = [] if args.no_cbc else ["cbc1", "cbc2"]
    solvers = ["linh"] + [f"pmip{n}" for n in counts] + peers
    rows = []
    work = tempfile.mkdtemp(prefix="pmip_bench_")
    try:
        for name in names:
            model = unpack(args.bench, name, work)
            row = {"instance": short_name(name), "expected": expected[name]}
            results = {"linh": run_linh(model, args.timeout, work, 0)}
            for n in counts:
                results[f"pmip{n}"] = run_linh(model, args.timeout, work, n)
            for peer in peers:
                results[peer] = run_cbc(model, args.timeout, int(peer[3:]))
            for solver, result in results.items():
                row[f"{solver}_optimal"] = result["optimal"] if result else None
                row[f"{solver}_objective"] = result["objective"] if result else None
                row[f"{solver}_wall"] = result["wall"] if result else None
            rows.append(row)
            print(f"{row['instance']:10s} expected={row['expected']} "
                  + " ".join(f"{s}: {'opt' if row[f'{s}_optimal'] else '---'} obj={row[f'{s}_objective']} "
                             f"{row[f'{s}_wall']:.2f}s" for s in solvers if row[f"{s}_wall"] is not None),
                  flush=True)
            os.remove(model)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print()

    def timed(r, solver):
        return r[f"{solver}_wall"] if r[f"{solver}_optimal"] else float(args.timeout)

    serial = None
    for solver in solvers:
        line, mean = solver_summary(rows, solver, args.timeout)
        if line is None:
            print(f"{solver}: not installed")
            continue
        if solver == "linh":
            serial = mean
        print(line + (f"; speed-up over serial LINH {serial / mean:.2f}x" if serial and solver != "linh" else ""))
    for n in counts:
        apart = [f"{r['instance']} ({timed(r, 'linh'):.2f} -> {timed(r, f'pmip{n}'):.2f} s)" for r in rows
                 if abs(timed(r, "linh") - timed(r, f"pmip{n}")) > 1.0]
        print(f"pmip{n} and serial LINH more than 1 s apart: " + (", ".join(apart) if apart else "none"))
        worst = max(rows, key=lambda r: timed(r, f"pmip{n}") - (1.5 * timed(r, "linh") + 1.0), default=None)
        if worst is not None:
            print(f"pmip{n} worst against 1.5 x serial + 1 s: {worst['instance']} ({timed(worst, 'linh'):.2f} -> "
                  f"{timed(worst, f'pmip{n}'):.2f} s, bound {1.5 * timed(worst, 'linh') + 1.0:.2f} s)")
        long = [r for r in rows if timed(r, "linh") > 5.0]
        if long:
            ratio = (shifted_geomean([timed(r, "linh") for r in long])
                     / shifted_geomean([timed(r, f"pmip{n}") for r in long]))
            print(f"pmip{n} speed-up on the {len(long)} instances serial LINH needs more than 5 s for: {ratio:.2f}x")
    write_csv(args.csv, rows)


if __name__ == "__main__":
    main()
