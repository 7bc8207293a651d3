#!/usr/bin/env python3
"""Runs LINH's branch and cut, cbc and glpsol on the bundled MIP instances.

    run_linh_mip_bench.py [--bench CORPUS] [--timeout 60] [--only p0033,lseu] [--csv out.csv] [--plps]
                          [--everything] [--timing] [--peers cbc,glpsol] [--set KEY=VALUE ...]

With --plps LINH runs a second time with PLPS presolving inside the linh
component ("linh.plps_use", reported as linh-plps).

With --everything every "linh.mip_heuristic_run_*" switch and
"linh.mip_detect_symmetry" are on (LS-MIP, ZI round and shifting are off by
default). With --timing LINH writes its MIP clock table to the log
("linh.analysis_level" 64), and each line also shows the share of LINH's
run time in primal heuristics (trivial points, feasibility jump, LS-MIP and
every root and search heuristic with its sub-MIPs), in symmetry detection
(the detection task's own run, beside the root LP) and the largest clocks.
--peers names the peers that run beside LINH (default both; "" for none).
--set passes a further init key to LINH's manager (after --everything).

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

Printed: one line per instance (with LINH's node count, the share of
the gap between its root LP bound and the manifest optimum that its root
node closes and its sub-MIP figures: the deepest nesting and, per kind of
sub-MIP heuristic, calls/skipped calls/improving calls and seconds, all read
from its log), then per solver the solved count, the
objective agreement with MANIFEST.tsv (1e-6 relative) and the wrong answers,
and the shifted geometric mean (shift 1 s) of the times with its ratio to
cbc (an unsolved instance counts with the time limit).

Standard library plus the installed velmar package.
"""

import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
from run_mip_bench import (  # noqa: E402
    bench_parser, instance_names, read_manifest, run_cbc, run_manager, run_peer, shifted_geomean, short_name,
    solver_summary, unpack, write_csv)

# A row of LINH's MIP display: source, nodes, queued, leaves, explored,
# cuts, cuts in the LP, conflicts, LP iterations, best bound, best solution.
DISPLAY_ROW = re.compile(r"\|\s*[A-Za-z]?\s+(\d+)\s+\d+\s+\d+\s+[0-9.]+%\s+\d+\s+\d+\s+\d+\s+(\d+)\s+(\S+)\s")
NODES = re.compile(r"\bNodes = (\d+)")
# The solving report's sub-MIP figures: the deepest nesting and, per kind,
# calls, calls passed over by the back-off, improving calls and seconds.
SUBMIP_DEPTH = re.compile(r"Max sub-MIP depth = (\d+)")
SUBMIP_ROW = re.compile(r"Sub-MIPs (.+?)\s+= (\d+) \((\d+) skipped; (\d+) improving;.*time = ([0-9.]+) \(sec\)")
# A row of LINH's MIP clock table: clock name, seconds and calls; and its total.
CLOCK_ROW = re.compile(r"MipSolve_-time  (.+?)\s*:\s+([0-9.eE+-]+) \(.*\):\s*(\d+)")
CLOCK_TOTAL = re.compile(r"MipSolve_-time  TOTAL\s*:\s+([0-9.eE+-]+)")
# The clocks whose sum is the time in primal heuristics (sub-MIP solves run
# inside "Primal heuristics").
HEURISTIC_CLOCKS = ("Trivial heuristics", "Feasibility jump", "LS-MIP", "Primal heuristics")
SYMMETRY_CLOCK = "Symmetry detection"
# Clocks that hold others; left out of the largest clocks of an instance.
OUTER_CLOCKS = ("Search", "Evaluate root node", "Run presolve")
EVERYTHING = {f"linh.mip_heuristic_run_{name}": "true"
              for name in ("feasibility_jump", "ls_mip", "rins", "rens", "root_reduced_cost", "zi_round", "shifting")}
EVERYTHING["linh.mip_detect_symmetry"] = "true"


def read_linh_log(log_folder):
    """The root LP bound, the dual bound when the root node ends, the node
    count, the clock table (name to seconds and calls, "TOTAL" to seconds)
    and the sub-MIP figures ("depth" to the deepest nesting, each kind to
    calls, skipped calls, improving calls and seconds), from LINH's log
    (None where the log does not tell; the tables are empty without one)."""
    root_lp = root_bound = nodes = None
    clocks = {}
    submips = {}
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
                    depth = SUBMIP_DEPTH.search(line)
                    if depth:
                        submips["depth"] = int(depth.group(1))
                    kind = SUBMIP_ROW.search(line)
                    if kind:
                        submips[kind.group(1)] = (int(kind.group(2)), int(kind.group(3)), int(kind.group(4)),
                                                  float(kind.group(5)))
                    total = CLOCK_TOTAL.search(line)
                    clock = CLOCK_ROW.search(line)
                    if total:
                        clocks["TOTAL"] = float(total.group(1))
                    elif clock and clock.group(1) != "SUM":
                        clocks[clock.group(1)] = (float(clock.group(2)), int(clock.group(3)))
    return root_lp, root_bound, nodes, clocks, submips


def time_shares(clocks):
    """The shares of the run time in primal heuristics and in symmetry
    detection, and the three largest inner clocks as (name, share, calls);
    None and an empty list without a clock table."""
    total = clocks.get("TOTAL", 0.0)
    if total <= 0:
        return None, None, []
    heuristics = sum(clocks.get(name, (0.0, 0))[0] for name in HEURISTIC_CLOCKS) / total
    symmetry = clocks.get(SYMMETRY_CLOCK, (0.0, 0))[0] / total
    inner = sorted(((t / total, calls, name) for name, (t, calls) in
                    ((name, value) for name, value in clocks.items() if name not in OUTER_CLOCKS + ("TOTAL",))),
                   reverse=True)
    return heuristics, symmetry, [(name, share, calls) for share, calls, name in inner[:3]]


def submip_text(submips):
    """The sub-MIP figures of one run as text: the deepest nesting, then per
    kind calls/skipped/improving and seconds; empty without figures."""
    parts = [f"depth {submips['depth']}"] if "depth" in submips else []
    for kind, figures in submips.items():
        if kind != "depth":
            calls, skipped, improving, seconds = figures
            parts.append(f"{kind} {calls}/{skipped}/{improving} {seconds:.2f}s")
    return "; ".join(parts)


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
        (record["root_lp"], record["root_bound"], record["nodes"], record["clocks"],
         record["submips"]) = read_linh_log(logs)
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
    parser = bench_parser(__doc__)
    parser.add_argument("--plps", action="store_true", help="also run LINH with linh.plps_use=true")
    parser.add_argument("--everything", action="store_true", help="every MIP heuristic and symmetry detection on")
    parser.add_argument("--timing", action="store_true", help="LINH's MIP clock table, with the time shares")
    parser.add_argument("--peers", default="cbc,glpsol", help="the peers to run beside LINH (comma-separated)")
    parser.add_argument("--set", action="append", default=[], metavar="KEY=VALUE", help="a further key for LINH")
    args = parser.parse_args()
    linh_keys = dict(EVERYTHING) if args.everything else {}
    if args.timing:
        linh_keys["linh.analysis_level"] = "64"
    for setting in args.set:
        key, _, value = setting.partition("=")
        linh_keys[key] = value

    expected = read_manifest(args.bench)
    names = instance_names(expected, args.only)
    peers = [p for p in args.peers.split(",") if p in ("cbc", "glpsol")]
    solvers = (["linh", "linh-plps"] if args.plps else ["linh"]) + peers
    rows = []
    work = tempfile.mkdtemp(prefix="linh_mip_bench_")
    try:
        for name in names:
            model = unpack(args.bench, name, work)
            row = {"instance": short_name(name), "expected": expected[name]}
            results = {"linh": run_linh(model, args.timeout, work, linh_keys),
                       "cbc": run_cbc(model, args.timeout) if "cbc" in peers else None,
                       "glpsol": run_glpsol(model, args.timeout) if "glpsol" in peers else None}
            if args.plps:
                results["linh-plps"] = run_linh(model, args.timeout, work, {**linh_keys, "linh.plps_use": "true"})
            for solver, result in results.items():
                row[f"{solver}_optimal"] = result["optimal"] if result else None
                row[f"{solver}_objective"] = result["objective"] if result else None
                row[f"{solver}_wall"] = result["wall"] if result else None
            row["linh_status"] = results["linh"]["status"]
            row["linh_nodes"] = results["linh"]["nodes"]
            closed = gap_closed(results["linh"]["root_lp"], results["linh"]["root_bound"], row["expected"])
            row["linh_root_gap_closed"] = closed
            heuristics, symmetry, largest = time_shares(results["linh"]["clocks"])
            row["linh_heuristics_share"] = heuristics
            row["linh_symmetry_share"] = symmetry
            row["linh_largest_clocks"] = "; ".join(f"{name} {100 * share:.1f}% ({calls} calls)"
                                                   for name, share, calls in largest)
            row["linh_submips"] = submip_text(results["linh"]["submips"])
            rows.append(row)
            print(f"{row['instance']:10s} expected={row['expected']} "
                  + " ".join(f"{s}: {'opt' if row[f'{s}_optimal'] else '---'} obj={row[f'{s}_objective']} "
                             f"{row[f'{s}_wall']:.2f}s" for s in solvers if row[f"{s}_wall"] is not None)
                  + f" linh nodes={row['linh_nodes']} root gap closed="
                  + ("-" if closed is None else f"{100 * closed:.1f}%")
                  + ("" if heuristics is None else f" heuristics={100 * heuristics:.1f}% symmetry={100 * symmetry:.1f}%"
                     f" largest: {row['linh_largest_clocks']}")
                  + (f" sub-MIPs: {row['linh_submips']}" if row["linh_submips"] else ""),
                  flush=True)
            os.remove(model)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print()
    reference = None
    for solver in solvers:
        line, mean = solver_summary(rows, solver, args.timeout)
        if line is None:
            print(f"{solver}: not installed")
            continue
        if solver == "cbc":
            reference = mean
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
    write_csv(args.csv, rows)


if __name__ == "__main__":
    main()
