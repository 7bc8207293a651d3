#!/usr/bin/env python3
"""The convex QPs of the corpus (qp/ in MANIFEST.tsv) on every QP road of the
command, each OPTIMUM checked against the manifest's reference.

    run_qp_bench.py [--roads linh,scip] [--timeout 300] [--jobs 4] [--only HS21,QAFIRO]
                    [--bench CORPUS] [--set KEY=VALUE ...] [--csv OUT.csv]

The roads: "linh" (LINH's QP solver on the system's reader) and "scip" (the
SCIP adapter, when scripts/find_scip_lib.py finds the library); "plps" (PLPS
in front of LINH, "linh.plps_use" true) on request, which refuses a
quadratic objective (ERROR with its reason). Each run is a whole process of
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
and KILLED, and the wall seconds of the slowest runs.

Standard library and the installed velmar package.
"""

import argparse
import concurrent.futures
import csv
import gzip
import importlib.util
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


def run_one(path, road, timeout, extra, library, folder):
    # The command of the package this interpreter imports.
    command = [sys.executable, "-P", "-m", "velmar", f"-lp={path}", "-c=(no)",
               *road_arguments(road, timeout, extra, library)]
    start = time.monotonic()
    try:
        done = subprocess.run(command, cwd=folder, capture_output=True, text=True, timeout=timeout + KILL_GRACE)
    except subprocess.TimeoutExpired:
        return {"outcome": "KILLED", "objective": None, "seconds": time.monotonic() - start, "reason": ""}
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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--roads", default="linh,scip")
    parser.add_argument("--timeout", type=float, default=300.0)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", default="")
    parser.add_argument("--bench", default=corpus_dir())
    parser.add_argument("--set", action="append", default=[], metavar="KEY=VALUE")
    parser.add_argument("--csv", default="")
    options = parser.parse_args()
    roads = [road for road in options.roads.split(",") if road]
    for road in roads:
        if road not in ROADS:
            parser.error(f"unknown road {road!r}: one of {', '.join(ROADS)}")
    library = scip_library() if "scip" in roads else ""
    if "scip" in roads and not library:
        print("the SCIP library was not found: the scip road is left out", file=sys.stderr)
        roads.remove("scip")
    if importlib.util.find_spec("velmar") is None:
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
            futures = {pool.submit(run_one, plain[file], road, options.timeout, options.set, library, folder):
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
