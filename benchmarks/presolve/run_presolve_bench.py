#!/usr/bin/env python3
"""Presolves the bundled LP and MIP instances with PLPS and compares with cbc.

    run_presolve_bench.py --plps build/bench/benchmarks/presolve/plps_presolve \
        [--bench CORPUS] [--only afiro,egout] [--timeout 120] [--jobs 2] [--json out.json]

Each instance is gunzipped into a temporary folder first. PLPS runs with
every presolve method and "plps.max_threads" 1 and 2; printed per instance:
rows, columns and nonzeros before and after, and the presolve time of each
thread count. The one-thread run also logs "plps.show_stat"'s per-method
table (calls, successful calls, transactions, applied transactions, time),
summed over each set at the end. Where the clp and cbc programs are
installed, the sizes they report for their own presolve of the same file
("clp FILE -dualsimplex -quit", "cbc FILE -threads 1 -solve -quit"; for a
MIP, cbc's preprocessed model) are printed beside, with cbc's time. Each
MIP presolved by PLPS is written as MPS and solved by cbc; its optimum must
equal MANIFEST.tsv's (relative 1e-6) or, where MANIFEST.tsv states fewer
digits, cbc's optimum of the original file. The written objective row carries
the reduced model's offset as its right-hand side, which cbc subtracts
(PEERS.md), so cbc's value is the original objective.

Standard library only.
"""

import argparse
import concurrent.futures
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from corpus import corpus_dir  # noqa: E402

# "    propagation |        25 |    80.0 |   1234 |    99.5 |    0.012 |" of "plps.show_stat".
METHOD_LINE = re.compile(r"(\w+) \| +(\d+) \| +([\d.]+) \| +(\d+) \| +([\d.]+) \| +([\d.]+) \|")
# "Presolve 27 (-0) rows, 32 (0) columns and 83 (0) elements" (clp and cbc).
PRESOLVE_LINE = re.compile(r"Presolve (\d+) \(-?\d+\) rows, (\d+) \(-?\d+\) columns and (\d+) \(-?\d+\) elements")
# cbc's preprocessed MIP: "Cgl0004I processed model has 20 rows, 30 columns (30 integer (30 of which binary)) and
# 90 elements".
CGL_LINE = re.compile(r"processed model has (\d+) rows, (\d+) columns \(.*?\) and (\d+) elements")
CBC_OBJECTIVE = re.compile(r"^Objective value:\s+(\S+)", re.M)
CBC_OPTIMAL = re.compile(r"^Result - Optimal solution found", re.M)


def run(command, timeout, workdir):
    """(stdout + stderr, seconds, timed out)."""
    start = time.monotonic()
    try:
        proc = subprocess.run(command, capture_output=True, text=True, timeout=timeout, cwd=workdir)
        return proc.stdout + proc.stderr, time.monotonic() - start, False
    except subprocess.TimeoutExpired as e:
        out = (e.stdout or b"") + (e.stderr or b"")
        return out.decode(errors="replace") if isinstance(out, bytes) else out, timeout, True


def run_plps(binary, mps, threads, timeout, workdir, write=None):
    command = [os.path.abspath(binary), mps, "plps.max_threads=%d" % threads, "plps.show_stat=true",
               "log_console_enable=true"]
    if write:
        command.append("write_mps=" + write)
    out, _, timed_out = run(command, timeout, workdir)
    if timed_out:
        return None
    before = re.search(r"^before: (\d+) (\d+) (\d+)", out, re.M)
    after = re.search(r"^after: (\d+) (\d+) (\d+)", out, re.M)
    status = re.search(r"^status: (\d+)", out, re.M)
    seconds = re.search(r"^presolve_seconds: (\S+)", out, re.M)
    methods = {}
    for m in METHOD_LINE.finditer(out):
        calls, success, tsx, applied, secs = int(m.group(2)), float(m.group(3)), int(m.group(4)), float(
            m.group(5)), float(m.group(6))
        methods[m.group(1)] = {"calls": calls, "success": round(calls * success / 100.0), "tsx": tsx,
                               "applied": round(tsx * applied / 100.0), "seconds": secs}
    return {
        "status": int(status.group(1)) if status else -1,
        "before": [int(x) for x in before.groups()] if before else None,
        "after": [int(x) for x in after.groups()] if after else None,
        "seconds": float(seconds.group(1)) if seconds else None,
        "methods": methods,
        "written": bool(re.search(r"^written: ", out, re.M)),
    }


def run_peer(command, timeout, workdir, mip):
    if shutil.which(command[0]) is None:
        return None
    out, seconds, timed_out = run(command, timeout, workdir)
    found = CGL_LINE.search(out) if mip else None
    found = found or PRESOLVE_LINE.search(out)
    objective = CBC_OBJECTIVE.search(out)
    return {
        "sizes": [int(x) for x in found.groups()] if found else None,
        "seconds": seconds,
        "timeout": timed_out,
        "optimal": bool(CBC_OPTIMAL.search(out)),
        "objective": float(objective.group(1)) if objective else None,
        "infeasible": "Problem is infeasible" in out,
    }


def manifest(bench):
    expected = {}
    with open(os.path.join(bench, "MANIFEST.tsv")) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if line.startswith("#") or len(fields) < 5 or fields[0] == "file":
                continue
            try:
                expected[fields[0]] = float(fields[4])
            except ValueError:
                pass
    return expected


def one_instance(args, kind, name, expected):
    short = name[: -len(".mps.gz")]
    work = tempfile.mkdtemp(prefix="plps_bench_")
    try:
        mps = os.path.join(work, short + ".mps")
        with gzip.open(os.path.join(args.bench, kind, name), "rb") as src, open(mps, "wb") as dst:
            shutil.copyfileobj(src, dst)
        reduced = os.path.join(work, short + "_presolved.mps") if kind == "mip" else None
        row = {"kind": kind, "name": short, "expected": expected.get(kind + "/" + name)}
        row["plps1"] = run_plps(args.plps, mps, 1, args.timeout, work, reduced)
        row["plps2"] = run_plps(args.plps, mps, 2, args.timeout, work)
        row["clp"] = run_peer(["clp", mps, "-dualsimplex", "-quit"], args.timeout, work, False)
        row["cbc"] = run_peer(["cbc", mps, "-threads", "1", "-solve", "-quit"], args.timeout, work, kind == "mip")
        if reduced and row["plps1"] and row["plps1"]["written"]:
            row["cbc_reduced"] = run_peer(["cbc", reduced, "-threads", "1", "-solve", "-quit"], args.timeout, work,
                                          True)
        return row
    finally:
        shutil.rmtree(work, ignore_errors=True)


def sizes(run_, key="after"):
    if run_ is None:
        return "timeout"
    if run_.get(key) is None:
        return "status %s" % run_.get("status")
    return "%d/%d/%d" % tuple(run_[key])


def peer_sizes(peer):
    if peer is None:
        return "-"
    return "%d/%d/%d" % tuple(peer["sizes"]) if peer["sizes"] else ("timeout" if peer["timeout"] else "?")


def optimum_check(row):
    reduced = row.get("cbc_reduced")
    if row["kind"] != "mip" or row["expected"] is None:
        return ""
    if reduced is None:
        return "not solved"
    if reduced["objective"] is None or not reduced["optimal"]:
        return "timeout" if reduced["timeout"] else "no optimum"
    e = row["expected"]
    value = reduced["objective"]
    if abs(value - e) <= 1e-6 * max(1.0, abs(e)):
        return "ok"
    # A MANIFEST value stated with fewer digits than the optimum has: the
    # optimum cbc finds for the original file decides.
    original = row.get("cbc")
    if original and original["optimal"] and abs(value - original["objective"]) <= 1e-9 * max(1.0, abs(value)):
        return "ok (%.10g, as cbc on the original file; MANIFEST states %.10g)" % (value, e)
    return "WRONG %.10g" % value


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--plps", required=True, help="path of the plps_presolve executable")
    parser.add_argument("--bench", default=corpus_dir(), help="benchmark folder with lp/ and mip/")
    parser.add_argument("--only", default="", help="comma-separated instance names (e.g. afiro,egout)")
    parser.add_argument("--timeout", type=float, default=120.0, help="time limit per run (s)")
    parser.add_argument("--jobs", type=int, default=1, help="instances run at once")
    parser.add_argument("--json", default="", help="file for all figures as JSON")
    args = parser.parse_args()
    only = {n for n in args.only.split(",") if n}
    expected = manifest(args.bench)

    todo = []
    for kind in ("lp", "mip"):
        for name in sorted(os.listdir(os.path.join(args.bench, kind))):
            if name.endswith(".mps.gz") and (not only or any(o in name for o in only)):
                todo.append((kind, name))

    print("%-22s %-20s %-20s %8s %8s %-18s %-18s %8s %s" % ("instance", "before r/c/nz", "after r/c/nz", "t1 (s)",
                                                           "t2 (s)", "clp r/c/nz", "cbc r/c/nz", "cbc (s)",
                                                           "cbc on PLPS's MIP"))
    rows = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(one_instance, args, kind, name, expected) for kind, name in todo]
        for future in futures:
            row = future.result()
            rows.append(row)

            def secs(r):
                return "%8.3f" % r["seconds"] if r and r["seconds"] is not None else "%8s" % "-"

            cbc = row["cbc"]
            print("%-22s %-20s %-20s %s %s %-18s %-18s %8s %s" % (
                row["name"], sizes(row["plps1"], "before"), sizes(row["plps1"]), secs(row["plps1"]),
                secs(row["plps2"]), peer_sizes(row["clp"]), peer_sizes(cbc),
                "%.2f" % cbc["seconds"] if cbc else "-", optimum_check(row)), flush=True)

    for kind in ("lp", "mip"):
        totals = {}
        for row in rows:
            if row["kind"] != kind or not row["plps1"]:
                continue
            for method, figures in row["plps1"]["methods"].items():
                total = totals.setdefault(method, {k: 0 for k in figures})
                for k, v in figures.items():
                    total[k] += v
        if not totals:
            continue
        print("\nper method, %s (one thread, summed over the set):" % kind)
        print("%-14s %8s %8s %10s %10s %10s" % ("method", "calls", "success", "tsx", "applied", "time (s)"))
        for method, t in totals.items():
            print("%-14s %8d %8d %10d %10d %10.3f" % (method, t["calls"], t["success"], t["tsx"], t["applied"],
                                                      t["seconds"]))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(rows, f, indent=1)


if __name__ == "__main__":
    main()
