#!/usr/bin/env python3
"""Runs LINH, clp (dual simplex, with and without presolve), glpsol and KOVA
on the bundled netlib LPs, each where it is available.

    run_lp_bench.py --linh build/bench/benchmarks/lp/linh_lp_solve \
        --kova build/bench/benchmarks/lp/kova_lp_solve \
        [--bench CORPUS] [--timeout 60] [--only afiro,sc50a] [--csv out.csv] \
        [--set kova.use_scaling=true ...] [--no-peers] [--plps] [--own-time]
    run_lp_bench.py --command PYTHON [--set linh.presolve=off] [--shift 10] ...

--command runs the velmar command itself (PYTHON -m velmar, LINH enabled),
so that its start-up counts as it does for the peers' processes.

Each instance is gunzipped into a temporary folder before any clock starts;
then the solvers run one after the other, each as a whole process with the
same time limit. Printed: one line per instance (status, objective and wall
time of each solver, agreement with the manifest), then per solver the
solved count, the objective agreement (1e-6 relative) with the reference
values of MANIFEST.tsv, and the shifted geometric mean of its time and of
its time ratio against "clp -presolve off -dualsimplex" (else glpsol).

With --own-time LINH writes its log into a temporary folder and the line
the linh component logs at the end of each run is read from it: the
component's own work (model building and conversion, option passing,
verification, solution write-back, files) against LINH's solve, PLPS and
the file reading. A table of them per instance and the largest share
follow the summary.

Objective constants: an MPS objective row with a right-hand side b0
(netlib e226: -7.113) is a constant term whose sign differs between
solvers. Our readers report c'x - b0, glpsol and clp report c'x + b0, and
the manifest's netlib value is c'x alone. Objectives are therefore
compared as c'x.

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
from corpus import corpus_dir, log_lines  # noqa: E402

REL_TOL = 1e-6


def read_manifest(bench, group=""):
    expected = {}
    path = os.path.join(bench, "MANIFEST.tsv")
    with open(path, newline="") as handle:
        for line in handle:
            if line.startswith("#") or not line.strip():
                continue
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 5 or cols[1] != "lp" or (group and cols[2] != group):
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


def parse_own(out):
    status = re.search(r"^status: (\d+) (\S+)", out, re.M)
    objective = re.search(r"^objective: (\S+)", out, re.M)
    name = status.group(2) if status else "ERROR"
    value = float(objective.group(1)) if objective and name == "OPTIMUM" else None
    return name, value


# "component time : own work = 0.001 s of 1.2 s (solver = 1.1 s, PLPS = 0.05 s,
# file reading = 0.04 s); own share of the solve time = 0.087 %"
OWN_TIME = re.compile(r"component time : own work = (\S+) s of (\S+) s \(solver = (\S+) s, PLPS = (\S+) s, "
                      r"file reading = (\S+) s\); own share of the solve time = (\S+) %")


def read_own_time(log_folder):
    """(own, total, solver, plps, reading, share %) from the component's
    last such log line in the folder, or None."""
    found = None
    for line in log_lines(log_folder):
        match = OWN_TIME.search(line)
        if match:
            found = tuple(float(v) for v in match.groups())
    return found


def run_process(argv, timeout, workdir):
    """Runs one solver process; (stdout, elapsed) or (None, elapsed) on a timeout."""
    start = time.monotonic()
    try:
        proc = subprocess.run(argv, capture_output=True, text=True, timeout=timeout + 30, cwd=workdir)
    except subprocess.TimeoutExpired:
        return None, time.monotonic() - start
    return proc.stdout, time.monotonic() - start


def own_runner(binary, prefix, settings, own_time=False):
    """One of our runners: its objective is c'x - b0. With own_time its log
    goes to a fresh folder and the component's time line is read from it
    (the runner's `own_time` attribute, None when missing)."""
    def run(mps, timeout, workdir, constant):
        logs = tempfile.mkdtemp(dir=workdir) if own_time else None
        log_keys = ["log_file_enable=true", "log_file_folder=%s" % logs] if logs else []
        try:
            out, elapsed = run_process([os.path.abspath(binary), mps, "%s.time_limit=%g" % (prefix, timeout)] +
                                       settings + log_keys, timeout, workdir)
            run.own_time = read_own_time(logs) if logs else None
        finally:
            if logs:
                shutil.rmtree(logs, ignore_errors=True)
        if out is None:
            return "TIMEOUT", None, elapsed
        name, value = parse_own(out)
        return name, (value + constant if value is not None else None), elapsed
    run.own_time = None
    return run


def command_runner(python, settings):
    """The velmar command with LINH, a whole process start-up included:
    PYTHON -m velmar -lp=FILE -linh.algorithm_enable=true -c=(no)
    -log_file_enable=false; its objective is c'x - b0."""
    def run(mps, timeout, workdir, constant):
        argv = [python, "-m", "velmar", "-lp=%s" % mps, "-linh.algorithm_enable=true", "-c=(no)",
                "-log_file_enable=false", "-linh.time_limit=%g" % timeout] + ["-" + s for s in settings]
        out, elapsed = run_process(argv, timeout, workdir)
        if out is None:
            return "TIMEOUT", None, elapsed
        outcome = re.search(r"^outcome: (\S+)", out, re.M)
        objective = re.search(r"^objective: (\S+)", out, re.M)
        name = outcome.group(1) if outcome else "ERROR"
        value = float(objective.group(1)) if objective and name == "OPTIMUM" else None
        return name, (value + constant if value is not None else None), elapsed
    return run


def clp_runner(presolve, method="-dualsimplex"):
    def run(mps, timeout, workdir, constant):
        argv = ["clp", mps, "-sec", str(int(timeout))]
        if not presolve:
            argv += ["-presolve", "off"]
        out, elapsed = run_process(argv + [method, "-quit"], timeout, workdir)
        if out is None:
            return "TIMEOUT", None, elapsed
        # "Optimal - objective value 5501.8458883"; the barrier reports its
        # crossover and clean-up after it, so the last such line counts.
        matches = list(re.finditer(
            r"^(Optimal|Primal infeasible|Dual infeasible|Stopped)[^\n]*?objective value\s+(\S+)", out, re.M | re.I))
        status = matches[-1] if matches else None
        if not status:
            return "ERROR", None, elapsed
        if not status.group(1).lower().startswith("optimal"):
            return status.group(1).upper(), None, elapsed
        return "OPTIMUM", float(status.group(2)) - constant, elapsed
    return run


def glpsol_runner():
    def run(mps, timeout, workdir, constant):
        sol = os.path.join(workdir, "glpsol.sol")
        _, elapsed = run_process(["glpsol", "--mps", mps, "--simplex", "--nomip", "--tmlim", str(int(timeout)), "-o",
                                  sol], timeout, workdir)
        if not os.path.exists(sol):
            return "ERROR", None, elapsed
        text = open(sol).read()
        os.remove(sol)
        status = re.search(r"^Status:\s+(.*)$", text, re.M)
        objective = re.search(r"^Objective:\s+\S+\s+=\s+(\S+)", text, re.M)
        name = status.group(1).strip() if status else "ERROR"
        if name == "OPTIMAL":
            name = "OPTIMUM"
        value = float(objective.group(1)) - constant if objective and name == "OPTIMUM" else None
        return name, value, elapsed
    return run


def unpack(source, workdir):
    """The path of `source` copied into `workdir`, gunzipped where it ends in
    .gz, so that no clock counts the unpacking."""
    name = os.path.basename(source)
    target = os.path.join(workdir, name[:-3] if name.endswith(".gz") else name)
    if name.endswith(".gz"):
        with gzip.open(source, "rb") as src, open(target, "wb") as dst:
            shutil.copyfileobj(src, dst)
    else:
        shutil.copyfile(source, target)
    return target


def shifted_geometric_mean(values, shift):
    logs = [math.log(v + shift) for v in values]
    return math.exp(sum(logs) / len(logs)) - shift


def print_own_times(rows, solvers):
    """Per instance and LINH run: the component's whole time, LINH's solve,
    PLPS, the file reading and the component's own work, and its share of
    the solve time (LINH and PLPS)."""
    print()
    print("component time (s): total, LINH solve, PLPS, file reading, own work, own share of the solve time")
    for solver in solvers:
        shares = []
        for r in rows:
            times = r.get(solver + "_own_time")
            if times is None:
                print("%-10s %-22s no component time line in the log" % (solver, r["instance"]))
                continue
            own, total, linh, plps, reading, share = times
            shares.append((share, r["instance"]))
            print("%-10s %-22s %9.4f %9.4f %8.4f %8.4f %8.4f %7.3f %%" % (solver, r["instance"], total, linh, plps,
                                                                         reading, own, share))
        if shares:
            worst = max(shares)
            print("%-10s largest own share %.3f %% (%s)" % (solver, worst[0], worst[1]))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--linh", default="", help="path of the linh_lp_solve executable")
    parser.add_argument("--kova", default="", help="path of the kova_lp_solve executable")
    parser.add_argument("--command", default="", metavar="PYTHON",
                        help="run the velmar command with LINH under this Python (python -m velmar), "
                             "the --set linh.* settings given to it")
    parser.add_argument("--bench", default=corpus_dir(),
                        help="benchmark folder with lp/ and MANIFEST.tsv (default: $VELMAR_CORPUS_DIR, else tests/data/corpus)")
    parser.add_argument("--timeout", type=float, default=60.0, help="time limit per instance and solver (s)")
    parser.add_argument("--shift", type=float, default=1.0, help="shift of the geometric mean (s)")
    parser.add_argument("--only", default="", help="comma-separated instance names (e.g. afiro,sc50a)")
    parser.add_argument("--no-peers", action="store_true", help="run our solvers only (no clp, no glpsol)")
    parser.add_argument("--ipm", action="store_true",
                        help="interior point: LINH with linh.solver=ipm beside clp -barrier (crossover on in both)")
    parser.add_argument("--plps", action="store_true",
                        help="run LINH a second time with PLPS presolving inside the component (linh.plps_use=true)")
    parser.add_argument("--own-time", action="store_true",
                        help="read the linh component's own share of each run from its log")
    parser.add_argument("--group", default="",
                        help="only the instances of this manifest group (e.g. netlib-large)")
    parser.add_argument("--csv", default="", help="write the per-instance results to this CSV file")
    parser.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                        help="a setting for every run of our solvers (repeatable), given to the runner its prefix "
                             "names, e.g. --set linh.simplex_strategy=4")
    args = parser.parse_args()

    solvers = []
    linh_settings = [s for s in args.set if s.startswith("linh.")]
    if args.ipm:
        if not args.linh:
            parser.error("--ipm needs --linh")
        solvers.append(("linh-ipm", own_runner(args.linh, "linh", linh_settings + ["linh.solver=ipm"])))
        if not args.no_peers and shutil.which("clp"):
            solvers.append(("clp-barrier", clp_runner(True, "-barrier")))
    elif args.linh:
        solvers.append(("linh", own_runner(args.linh, "linh", linh_settings, args.own_time)))
        if args.plps:
            solvers.append(("linh-plps", own_runner(args.linh, "linh", linh_settings + ["linh.plps_use=true"],
                                                    args.own_time)))
    if args.command and not args.ipm:
        solvers.append(("velmar", command_runner(args.command, linh_settings)))
    if not args.ipm and not args.no_peers and shutil.which("clp"):
        solvers.append(("clp", clp_runner(True)))
        solvers.append(("clp-nopre", clp_runner(False)))
    if not args.ipm and not args.no_peers and shutil.which("glpsol"):
        solvers.append(("glpsol", glpsol_runner()))
    if args.kova:
        solvers.append(("kova", own_runner(args.kova, "kova", [s for s in args.set if s.startswith("kova.")])))
    if not solvers:
        parser.error("nothing to run: give --linh, --command or --kova (clp and glpsol run where installed)")
    peers = ("clp",) if args.ipm else ("clp", "glpsol")
    missing = [peer for peer in peers if not args.no_peers and not shutil.which(peer)]
    if missing:
        print("not found, left out: %s (install: apt-get install -y coinor-clp glpk-utils)" % ", ".join(missing))

    expected = read_manifest(args.bench, args.group)
    lp_dir = os.path.join(args.bench, "lp")
    files = sorted(f for f in os.listdir(lp_dir) if f.endswith(".mps.gz") or f.endswith(".mps"))
    if args.group:
        files = [f for f in files if f in expected]
    if args.only:
        wanted = {w.strip() for w in args.only.split(",") if w.strip()}
        files = [f for f in files if f.split(".")[0].replace("netlib_", "") in wanted or f.split(".")[0] in wanted]

    rows = []
    workdir = tempfile.mkdtemp(prefix="lp_bench_")
    try:
        print("%-22s " % "instance" + " ".join("%-34s" % name for name, _ in solvers))
        for name in files:
            mps = unpack(os.path.join(lp_dir, name), workdir)
            ref = expected.get(name)
            constant = objective_constant(mps)
            row = dict(instance=name.split(".")[0], reference=ref)
            cells = []
            for solver, run in solvers:
                status, cx, elapsed = run(mps, args.timeout, workdir, constant)
                ok = agree(cx, ref) if (ref is not None and cx is not None) else None
                row.update({solver + "_status": status, solver + "_objective": cx, solver + "_time": elapsed,
                            solver + "_ref_ok": ok})
                if args.own_time and solver.startswith("linh"):
                    row[solver + "_own_time"] = run.own_time
                mark = "" if ok is None else (" ok" if ok else " DIFF")
                cells.append("%-34s" % ("%s %s %.3fs%s" % (status, "%.8e" % cx if cx is not None else "-", elapsed,
                                                          mark)))
            os.remove(mps)
            rows.append(row)
            print("%-22s " % row["instance"] + " ".join(cells))
            sys.stdout.flush()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    total = len(rows)
    print()
    print("instances: %d" % total)
    # Unsolved instances count with the time limit.
    times = {solver: [r[solver + "_time"] if r[solver + "_status"] == "OPTIMUM" else args.timeout for r in rows]
             for solver, _ in solvers}
    base = next((b for b in ("clp-barrier", "clp-nopre", "glpsol") if b in times), None)
    for solver, _ in solvers:
        solved = sum(1 for r in rows if r[solver + "_status"] == "OPTIMUM")
        right = sum(1 for r in rows if r[solver + "_ref_ok"])
        mean = shifted_geometric_mean(times[solver], args.shift) if rows else 0.0
        ratio = ""
        if base and base != solver and rows:
            base_mean = shifted_geometric_mean(times[base], args.shift)
            ratio = "; ratio to %s %.3f" % (base, mean / base_mean if base_mean > 0 else float("inf"))
        print("%-10s solved %d / %d, agrees with the manifest %d; shifted geometric mean (shift %g s) %.4f s%s" % (
            solver, solved, total, right, args.shift, mean, ratio))
    if args.own_time:
        print_own_times(rows, [solver for solver, _ in solvers if solver.startswith("linh")])
    if args.csv:
        with open(args.csv, "w", newline="") as handle:
            writer = csv.DictWriter(handle, fieldnames=list(rows[0].keys()) if rows else ["instance"])
            writer.writeheader()
            for r in rows:
                writer.writerow(r)
    first = solvers[0][0]
    return 0 if all(r[first + "_status"] == "OPTIMUM" for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
