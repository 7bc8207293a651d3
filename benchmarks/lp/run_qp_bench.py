#!/usr/bin/env python3
"""The convex QPs of the corpus (qp/ in MANIFEST.tsv) on every QP road of the
command, each OPTIMUM checked against the manifest's reference.

    run_qp_bench.py [--roads linh,scip] [--timeout 300] [--jobs 4] [--only HS21,QAFIRO]
                    [--bench CORPUS] [--set KEY=VALUE ...] [--csv OUT.csv]
                    [--peer-python PYTHON] [--shift 10]

The roads: "linh" (LINH's QP solver on the system's reader) and "scip" (the
SCIP adapter, when scripts/find_scip_lib.py finds the library); "plps" (PLPS
in front of LINH, "linh.plps_use" true) on request, which refuses a
quadratic objective (ERROR with its reason); and the QP solvers users pick,
"clarabel" and "piqp" (the PyPI packages, at their default settings), run
as black boxes through their Python APIs by the interpreter of a venv of
their own (--peer-python; benchmarks/lp/setup_qp_peers.sh makes it), which
reads the file with the small free-MPS reader below. Each run is a whole process of
the `velmar` command of the package this interpreter imports with the road's time limit ("linh.time_limit"
or "scip_limits/time") at --timeout seconds; the process itself is killed 60 s
past it, which the table shows as KILLED: a run that outlives its own limit
that far is a fault of its own. --jobs runs that many processes at once (the
answers, not the times, are what this counts; the times are wall seconds).

Per run: the outcome, the objective, its relative distance above the
reference (negative below it), the seconds, and, for ERROR, the reason line
the command gave. An OPTIMUM more than 1e-6 relative above the reference, or
below it by more than the feasibility tolerances allow (1e-6 relative), is
counted wrong; a file without a reference (empty in the manifest) is not
checked. At the end: per road the files solved right, wrong, ERROR, TIMEOUT
and KILLED, and the share of successes (right or unchecked within the
limit) with the shifted geometric mean of the wall seconds (--shift, 10 s;
a run without success counts at the limit).

Standard library and the installed velmar package; the peers' side (this
file run as `PYTHON run_qp_bench.py --peer-solve NAME FILE LIMIT`) needs
numpy, scipy and the peer's package.
"""

import argparse
import concurrent.futures
import csv
import gzip
import importlib.util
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
from corpus import corpus_dir  # noqa: E402

ROADS = {
    "linh": ["-linh.algorithm_enable=true"],
    "plps": ["-linh.algorithm_enable=true", "-linh.plps_use=true"],
    "scip": ["-scip.algorithm_enable=true"],
}
# The QP solvers of the index, run by the peer venv's interpreter.
PEERS = ("clarabel", "piqp")
# What a run may still take past its own limit before it is killed.
KILL_GRACE = 60.0
TOLERANCE = 1e-6


def scip_library():
    spec = importlib.util.spec_from_file_location("find_scip_lib", os.path.join(SOURCE_ROOT, "scripts", "find_scip_lib.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return str(module.find_scip_lib() or "")


def manifest(bench):
    """(file, reference or None) of every qp row of the manifest."""
    rows = []
    with open(os.path.join(bench, "MANIFEST.tsv"), encoding="utf-8") as handle:
        header = None
        for line in handle:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            if header is None:
                header = fields
                continue
            row = dict(zip(header, fields))
            if row.get("class") != "qp":
                continue
            expected = row.get("expected", "").strip()
            rows.append((row["file"], float(expected) if expected else None))
    return rows


def road_arguments(road, timeout, extra, library):
    args = list(ROADS[road])
    if road == "scip":
        args += [f"-scip.lib_scip_path={library}", f"-scip_limits/time={timeout:g}"]
    else:
        args.append(f"-linh.time_limit={timeout:g}")
    return args + [f"-{item}" for item in extra]


def read_qps(path):
    """A free-MPS file with QUADOBJ (the corpus's form) as dense vectors and
    sparse triplets: min c'x + 1/2 x'Px + constant, lo <= Ax <= hi,
    lower <= x <= upper (P from its lower triangle, made symmetric)."""
    rows, kinds, columns = {}, [], {}
    cost, cells, quad, rhs, ranges, bounds = {}, [], [], {}, {}, []
    objective, section, constant = None, None, 0.0
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as handle:
        for line in handle:
            if not line.strip() or line.startswith("*"):
                continue
            if not line[0].isspace():
                section = line.split()[0]
                continue
            f = line.split()
            if section == "ROWS":
                if f[0] == "N":
                    objective = objective or f[1]
                    continue
                rows[f[1]] = len(kinds)
                kinds.append(f[0])
            elif section == "COLUMNS":
                if "MARKER" in f:
                    continue
                j = columns.setdefault(f[0], len(columns))
                for name, value in zip(f[1::2], f[2::2]):
                    if name == objective:
                        cost[j] = cost.get(j, 0.0) + float(value)
                    elif name in rows:
                        cells.append((rows[name], j, float(value)))
            elif section in ("RHS", "RANGES"):
                for name, value in zip(f[1::2], f[2::2]):
                    if section == "RHS" and name == objective:
                        constant = -float(value)
                    elif name in rows:
                        (rhs if section == "RHS" else ranges)[rows[name]] = float(value)
            elif section == "BOUNDS":
                bounds.append((f[0], f[2], float(f[3]) if len(f) > 3 else 0.0))
            elif section == "QUADOBJ":
                quad.append((columns[f[0]], columns[f[1]], float(f[2])))
    n, m = len(columns), len(kinds)
    lower, upper = [0.0] * n, [math.inf] * n
    for kind, name, value in bounds:
        j = columns[name]
        if kind in ("UP", "FX", "UI"):
            upper[j] = value
        if kind in ("LO", "FX", "LI"):
            lower[j] = value
        if kind == "FR":
            lower[j], upper[j] = -math.inf, math.inf
        if kind == "MI":
            lower[j] = -math.inf
        if kind == "PL":
            upper[j] = math.inf
    lo, hi = [-math.inf] * m, [math.inf] * m
    for i, kind in enumerate(kinds):
        b, r = rhs.get(i, 0.0), ranges.get(i)
        if kind == "E":
            lo[i] = hi[i] = b
            if r is not None:
                lo[i], hi[i] = (b, b + abs(r)) if r > 0 else (b - abs(r), b)
        elif kind == "G":
            lo[i] = b
            hi[i] = b + abs(r) if r is not None else math.inf
        else:
            hi[i] = b
            lo[i] = b - abs(r) if r is not None else -math.inf
    full = []
    for i, j, v in quad:
        full.append((i, j, v))
        if i != j:
            full.append((j, i, v))
    return {"n": n, "m": m, "c": [cost.get(j, 0.0) for j in range(n)], "P": full, "A": cells,
            "lo": lo, "hi": hi, "lower": lower, "upper": upper, "constant": constant}


def peer_solve(name, path, limit):
    """One file on one peer, in the peer venv: prints the outcome and the
    objective the way the command does."""
    import numpy as np
    import scipy.sparse as sp

    qp = read_qps(path)
    n, m = qp["n"], qp["m"]

    def matrix(triplets, shape):
        if not triplets:
            return sp.csc_matrix(shape)
        r, c, v = zip(*triplets)
        return sp.csc_matrix((v, (r, c)), shape=shape)

    P, A = matrix(qp["P"], (n, n)), matrix(qp["A"], (m, n))
    c = np.array(qp["c"])
    lo, hi = np.array(qp["lo"]), np.array(qp["hi"])
    lower, upper = np.array(qp["lower"]), np.array(qp["upper"])
    equal = lo == hi
    if name == "clarabel":
        import clarabel

        # Equalities in the zero cone, then a'x <= hi, -a'x <= -lo and the
        # finite column bounds in the nonnegative cone.
        up, down = ~equal & np.isfinite(hi), ~equal & np.isfinite(lo)
        eye = sp.identity(n, format="csc")
        top, bottom = np.isfinite(upper), np.isfinite(lower)
        blocks = [A[equal], A[up], -A[down], eye[top], -eye[bottom]]
        sides = [hi[equal], hi[up], -lo[down], upper[top], -lower[bottom]]
        settings = clarabel.DefaultSettings()
        settings.verbose = False
        settings.time_limit = limit
        solver = clarabel.DefaultSolver(sp.triu(P, format="csc"), c, sp.vstack(blocks, format="csc"),
                                        np.concatenate(sides),
                                        [clarabel.ZeroConeT(int(equal.sum())),
                                         clarabel.NonnegativeConeT(int(sum(b.shape[0] for b in blocks[1:])))],
                                        settings)
        result = solver.solve()
        status = str(result.status)
        solved = status == "Solved"
        x = np.array(result.x)
    else:
        import piqp

        solver = piqp.SparseSolver()
        solver.settings.verbose = False
        inequal = ~equal
        big = 1e30
        solver.setup(P, c, A[equal], hi[equal], A[inequal], np.where(np.isfinite(lo), lo, -big)[inequal],
                     np.where(np.isfinite(hi), hi, big)[inequal], np.where(np.isfinite(lower), lower, -big),
                     np.where(np.isfinite(upper), upper, big))
        status = str(solver.solve())
        solved = status.endswith("PIQP_SOLVED")
        x = np.array(solver.result.x)
    if not solved:
        print(f"outcome: {'TIMEOUT' if 'Time' in status else 'ERROR'}")
        print(f"velmar: error: {name} ended {status}", file=sys.stderr)
        return 0
    print("outcome: OPTIMUM")
    print(f"objective: {c @ x + 0.5 * x @ (P @ x) + qp['constant']:.17g}")
    return 0


def run_one(path, road, timeout, extra, library, folder, peer_python=""):
    if road in PEERS:
        # The peer's own limit where it has one; the kill at the limit
        # itself, so that a run past it is a TIMEOUT as on the other roads.
        command = [peer_python, os.path.abspath(__file__), "--peer-solve", road, path, f"{timeout:g}"]
        grace = 0.0
    else:
        # The command of the package this interpreter imports.
        command = [sys.executable, "-P", "-m", "velmar", f"-lp={path}", "-c=(no)",
                   *road_arguments(road, timeout, extra, library)]
        grace = KILL_GRACE
    start = time.monotonic()
    try:
        done = subprocess.run(command, cwd=folder, capture_output=True, text=True, timeout=timeout + grace)
    except subprocess.TimeoutExpired:
        outcome = "TIMEOUT" if road in PEERS else "KILLED"
        return {"outcome": outcome, "objective": None, "seconds": time.monotonic() - start, "reason": ""}
    seconds = time.monotonic() - start
    outcome = re.search(r"^outcome: (\S+)", done.stdout, re.M)
    objective = re.search(r"^objective: (\S+)", done.stdout, re.M)
    # The first error line names the cause; the last one is the summary.
    lines = done.stderr.strip().splitlines()
    errors = [line for line in lines if line.startswith("velmar: error: ")]
    reason = errors[0] if errors else lines[-1] if lines else ""
    return {
        "outcome": outcome.group(1) if outcome else f"exit {done.returncode}",
        "objective": float(objective.group(1)) if objective else None,
        "seconds": seconds,
        "reason": reason,
    }


def distance(objective, reference):
    if objective is None or reference is None:
        return None
    return (objective - reference) / max(abs(reference), 1e-12)


def verdict(result, reference):
    if result["outcome"] != "OPTIMUM":
        return result["outcome"]
    gap = distance(result["objective"], reference)
    if gap is None:
        return "unchecked"
    return "right" if abs(gap) <= TOLERANCE else "WRONG"


def shifted_geometric_mean(values, shift):
    logs = [math.log(v + shift) for v in values]
    return math.exp(sum(logs) / len(logs)) - shift


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--peer-solve":
        return peer_solve(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--roads", default="linh,scip")
    parser.add_argument("--timeout", type=float, default=300.0)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", default="")
    parser.add_argument("--bench", default=corpus_dir())
    parser.add_argument("--set", action="append", default=[], metavar="KEY=VALUE")
    parser.add_argument("--csv", default="")
    parser.add_argument("--peer-python", default=os.path.join(SOURCE_ROOT, "build", "qp_peers_venv", "bin", "python"))
    parser.add_argument("--shift", type=float, default=10.0, help="shift of the geometric mean (s)")
    options = parser.parse_args()
    roads = [road for road in options.roads.split(",") if road]
    for road in roads:
        if road not in ROADS and road not in PEERS:
            parser.error(f"unknown road {road!r}: one of {', '.join((*ROADS, *PEERS))}")
    if any(road in PEERS for road in roads) and not os.access(options.peer_python, os.X_OK):
        parser.error(f"no peer interpreter at {options.peer_python}: run benchmarks/lp/setup_qp_peers.sh")
    library = scip_library() if "scip" in roads else ""
    if "scip" in roads and not library:
        print("the SCIP library was not found: the scip road is left out", file=sys.stderr)
        roads.remove("scip")
    if any(road in ROADS for road in roads) and importlib.util.find_spec("velmar") is None:
        parser.error("this interpreter has no velmar package")
    wanted = {name for name in options.only.split(",") if name}
    rows = [(file, reference) for file, reference in manifest(options.bench)
            if not wanted or os.path.basename(file).removeprefix("maros_").split(".")[0] in wanted]
    if not rows:
        parser.error("no QP file of the manifest matches")
    with tempfile.TemporaryDirectory(prefix="qp_bench_") as folder:
        # The command reads plain files: each one decompressed once.
        plain = {}
        for file, _ in rows:
            target = os.path.join(folder, os.path.basename(file).removesuffix(".gz"))
            with gzip.open(os.path.join(options.bench, file)) as source, open(target, "wb") as out:
                shutil.copyfileobj(source, out)
            plain[file] = target
        tasks = [(file, reference, road) for file, reference in rows for road in roads]
        results = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
            futures = {pool.submit(run_one, plain[file], road, options.timeout, options.set, library, folder,
                                   options.peer_python):
                       (file, reference, road) for file, reference, road in tasks}
            for future in concurrent.futures.as_completed(futures):
                file, reference, road = futures[future]
                result = future.result()
                results[(file, road)] = result
                gap = distance(result["objective"], reference)
                name = os.path.basename(file).removeprefix("maros_").split(".")[0]
                shown = f"{gap:+.1e}" if gap is not None else "-"
                objective = f"{result['objective']:.10g}" if result["objective"] is not None else "-"
                line = (f"{name:10s} {road:5s} {verdict(result, reference):10s} {result['outcome']:8s} "
                        f"{objective:>18s} {shown:>9s} {result['seconds']:7.1f}s")
                if result["outcome"] not in ("OPTIMUM", "TIMEOUT"):
                    line += f"  {result['reason']}"
                print(line, flush=True)
    print()
    print(f"{'road':6s} {'right':>6s} {'wrong':>6s} {'unchecked':>9s} {'ERROR':>6s} {'TIMEOUT':>8s} {'KILLED':>7s} "
          f"{'other':>6s}")
    for road in roads:
        counts = {}
        for file, reference in rows:
            key = verdict(results[(file, road)], reference)
            key = key if key in ("right", "WRONG", "unchecked", "ERROR", "TIMEOUT", "KILLED") else "other"
            counts[key] = counts.get(key, 0) + 1
        print(f"{road:6s} {counts.get('right', 0):6d} {counts.get('WRONG', 0):6d} {counts.get('unchecked', 0):9d} "
              f"{counts.get('ERROR', 0):6d} {counts.get('TIMEOUT', 0):8d} {counts.get('KILLED', 0):7d} "
              f"{counts.get('other', 0):6d}")
    print()
    for road in roads:
        good = [verdict(results[(file, road)], reference) in ("right", "unchecked") for file, reference in rows]
        seconds = [results[(file, road)]["seconds"] if ok else options.timeout
                   for (file, _), ok in zip(rows, good)]
        print(f"{road:9s} success {100.0 * sum(good) / len(rows):5.1f} % of {len(rows)}, shifted geometric mean "
              f"(shift {options.shift:g} s) {shifted_geometric_mean(seconds, options.shift):.3f} s")
    if options.csv:
        with open(options.csv, "w", newline="", encoding="utf-8") as handle:
            writer = csv.writer(handle)
            writer.writerow(["file", "road", "verdict", "outcome", "objective", "reference", "seconds", "reason"])
            for file, reference in rows:
                for road in roads:
                    result = results[(file, road)]
                    writer.writerow([file, road, verdict(result, reference), result["outcome"], result["objective"],
                                     reference, f"{result['seconds']:.2f}", result["reason"]])
    wrong = sum(verdict(results[(file, road)], reference) == "WRONG" for file, reference in rows for road in roads)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
