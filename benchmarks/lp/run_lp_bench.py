#!/usr/bin/env python3
"""Runs KOVA and, where installed, glpsol on the bundled netlib LPs.

    run_lp_bench.py --kova build/rel/benchmarks/lp/kova_lp_solve \
        [--bench CORPUS] [--timeout 60] [--only afiro,sc50a] [--csv out.csv] \
        [--set kova.use_scaling=true ...]

Each instance is gunzipped into a temporary folder before any clock starts;
then the two solvers run one after the other, each as a whole process with
the same time limit. Printed: one line per instance (status, objective,
wall time of each solver, agreement), then the solved counts, the
objective agreement (1e-6 relative) with glpsol and with the reference
values of MANIFEST.tsv, and the shifted geometric mean of the time ratio
KOVA / glpsol.

Objective constants: an MPS objective row with a right-hand side b0
(netlib e226: -7.113) is a constant term whose sign differs between
solvers. KOVA's MPS reader reports c'x - b0, glpsol reports c'x + b0, and
the manifest's netlib value is c'x alone. Objectives are therefore
compared as c'x: KOVA's value + b0, glpsol's value - b0.

Standard library only.
"""

import argparse
import csv
import gzip
import math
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

REL_TOL = 1e-6


def read_manifest(bench):
    expected = {}
    path = os.path.join(bench, "MANIFEST.tsv")
    with open(path, newline="") as handle:
        for line in handle:
            if line.startswith("#") or not line.strip():
                continue
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 5 or cols[1] != "lp":
                continue
            name = os.path.basename(cols[0])
            try:
                expected[name] = float(cols[4])
            except ValueError:
                expected[name] = None
    return expected


def objective_constant(mps_path):
    """The RHS of the objective row (0 when there is none)."""
    objective_row = None
    section = None
    with open(mps_path) as handle:
        for line in handle:
            if not line.strip() or line.startswith("*"):
                continue
            if not line[0].isspace():
                section = line.split()[0].upper()
                continue
            fields = line.split()
            if section == "ROWS" and fields[0].upper() == "N" and objective_row is None:
                objective_row = fields[1]
            elif section == "RHS" and objective_row is not None:
                pairs = fields[1:] if len(fields) % 2 == 1 else fields
                for k in range(0, len(pairs) - 1, 2):
                    if pairs[k] == objective_row:
                        return float(pairs[k + 1])
    return 0.0


def agree(a, b):
    if a is None or b is None:
        return False
    return abs(a - b) <= REL_TOL * max(1.0, abs(a), abs(b))


def run_kova(binary, mps, timeout, settings, workdir):
    start = time.monotonic()
    try:
        proc = subprocess.run([os.path.abspath(binary), mps, "kova.time_limit=%g" % timeout] + settings,
                              capture_output=True, text=True, timeout=timeout + 30, cwd=workdir)
        out = proc.stdout
    except subprocess.TimeoutExpired:
        return "TIMEOUT", None, time.monotonic() - start
    elapsed = time.monotonic() - start
    status = re.search(r"^status: (\d+) (\S+)", out, re.M)
    objective = re.search(r"^objective: (\S+)", out, re.M)
    name = status.group(2) if status else "ERROR"
    value = float(objective.group(1)) if objective and name == "OPTIMUM" else None
    return name, value, elapsed


def run_glpsol(mps, timeout, workdir):
    sol = os.path.join(workdir, "glpsol.sol")
    start = time.monotonic()
    try:
        proc = subprocess.run(["glpsol", "--mps", mps, "--simplex", "--nomip", "--tmlim", str(int(timeout)), "-o",
                               sol], capture_output=True, text=True, timeout=timeout + 30, cwd=workdir)
    except subprocess.TimeoutExpired:
        return "TIMEOUT", None, time.monotonic() - start
    elapsed = time.monotonic() - start
    if not os.path.exists(sol):
        return "ERROR", None, elapsed
    text = open(sol).read()
    os.remove(sol)
    status = re.search(r"^Status:\s+(.*)$", text, re.M)
    objective = re.search(r"^Objective:\s+\S+\s+=\s+(\S+)", text, re.M)
    name = status.group(1).strip() if status else "ERROR"
    if name == "OPTIMAL":
        name = "OPTIMUM"
    value = float(objective.group(1)) if objective and name == "OPTIMUM" else None
    return name, value, elapsed


def shifted_geometric_mean(values, shift):
    logs = [math.log(v + shift) for v in values]
    return math.exp(sum(logs) / len(logs)) - shift


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kova", required=True, help="path of the kova_lp_solve executable")
    parser.add_argument("--bench", default=corpus_dir(),
                        help="benchmark folder with lp/ and MANIFEST.tsv (default: $VELMAR_CORPUS_DIR, else ../shared/bench)")
    parser.add_argument("--timeout", type=float, default=60.0, help="time limit per instance and solver (s)")
    parser.add_argument("--shift", type=float, default=1.0, help="shift of the geometric mean (s)")
    parser.add_argument("--only", default="", help="comma-separated instance names (e.g. afiro,sc50a)")
    parser.add_argument("--no-glpsol", action="store_true", help="run KOVA only")
    parser.add_argument("--csv", default="", help="write the per-instance results to this CSV file")
    parser.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                        help="a KOVA setting for every run (repeatable), e.g. --set kova.use_scaling=true")
    args = parser.parse_args()

    expected = read_manifest(args.bench)
    lp_dir = os.path.join(args.bench, "lp")
    files = sorted(f for f in os.listdir(lp_dir) if f.endswith(".mps.gz") or f.endswith(".mps"))
    if args.only:
        wanted = {w.strip() for w in args.only.split(",") if w.strip()}
        files = [f for f in files if f.split(".")[0].replace("netlib_", "") in wanted or f.split(".")[0] in wanted]
    have_glpsol = not args.no_glpsol and shutil.which("glpsol") is not None
    if not have_glpsol and not args.no_glpsol:
        print("glpsol not found: KOVA only (install: apt-get install -y glpk-utils)")

    rows = []
    workdir = tempfile.mkdtemp(prefix="lp_bench_")
    try:
        print("%-22s %-10s %-18s %9s   %-10s %-18s %9s  %s" % ("instance", "kova", "objective", "time(s)", "glpsol",
                                                              "objective", "time(s)", "check"))
        for name in files:
            source = os.path.join(lp_dir, name)
            mps = os.path.join(workdir, name[:-3] if name.endswith(".gz") else name)
            if name.endswith(".gz"):
                with gzip.open(source, "rb") as src, open(mps, "wb") as dst:
                    shutil.copyfileobj(src, dst)
            else:
                shutil.copyfile(source, mps)
            ref = expected.get(name)
            constant = objective_constant(mps)
            k_status, k_obj, k_time = run_kova(args.kova, mps, args.timeout, args.set, workdir)
            g_status, g_obj, g_time = ("-", None, None)
            if have_glpsol:
                g_status, g_obj, g_time = run_glpsol(mps, args.timeout, workdir)
            os.remove(mps)
            k_cx = k_obj + constant if k_obj is not None else None
            g_cx = g_obj - constant if g_obj is not None else None
            ref_ok = agree(k_cx, ref) if (ref is not None and k_cx is not None) else None
            peer_ok = agree(k_cx, g_cx) if (k_cx is not None and g_cx is not None) else None
            checks = []
            if ref_ok is not None:
                checks.append("ref " + ("ok" if ref_ok else "DIFF"))
            if peer_ok is not None:
                checks.append("glpsol " + ("ok" if peer_ok else "DIFF"))
            rows.append(dict(instance=name.split(".")[0], kova_status=k_status, kova_objective=k_obj, kova_time=k_time,
                             glpsol_status=g_status, glpsol_objective=g_obj, glpsol_time=g_time, reference=ref,
                             ref_ok=ref_ok, peer_ok=peer_ok))
            print("%-22s %-10s %-18s %9.3f   %-10s %-18s %9s  %s" % (
                name.split(".")[0], k_status, "%.10e" % k_obj if k_obj is not None else "-", k_time, g_status,
                "%.10e" % g_obj if g_obj is not None else "-", "%.3f" % g_time if g_time is not None else "-",
                ", ".join(checks)))
            sys.stdout.flush()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    total = len(rows)
    kova_solved = sum(1 for r in rows if r["kova_status"] == "OPTIMUM")
    print()
    print("instances: %d" % total)
    print("KOVA solved (optimum): %d / %d" % (kova_solved, total))
    with_ref = [r for r in rows if r["reference"] is not None]
    print("KOVA objective agrees with the reference values: %d / %d" % (
        sum(1 for r in with_ref if r["ref_ok"]), len(with_ref)))
    if have_glpsol:
        glpsol_solved = sum(1 for r in rows if r["glpsol_status"] == "OPTIMUM")
        print("glpsol solved (optimum): %d / %d" % (glpsol_solved, total))
        both = [r for r in rows if r["kova_objective"] is not None and r["glpsol_objective"] is not None]
        print("KOVA objective agrees with glpsol (1e-6 relative): %d / %d" % (
            sum(1 for r in both if r["peer_ok"]), len(both)))
        # Unsolved instances count with the time limit.
        kova_times = [r["kova_time"] if r["kova_status"] == "OPTIMUM" else args.timeout for r in rows]
        glpsol_times = [r["glpsol_time"] if r["glpsol_status"] == "OPTIMUM" else args.timeout for r in rows]
        if rows:
            k_mean = shifted_geometric_mean(kova_times, args.shift)
            g_mean = shifted_geometric_mean(glpsol_times, args.shift)
            print("shifted geometric mean time (shift %g s): KOVA %.4f s, glpsol %.4f s, ratio KOVA/glpsol %.3f" % (
                args.shift, k_mean, g_mean, k_mean / g_mean if g_mean > 0 else float("inf")))
    if args.csv:
        with open(args.csv, "w", newline="") as handle:
            writer = csv.DictWriter(handle, fieldnames=list(rows[0].keys()) if rows else ["instance"])
            writer.writeheader()
            for r in rows:
                writer.writerow(r)
    return 0 if kova_solved == total else 1


if __name__ == "__main__":
    sys.exit(main())
