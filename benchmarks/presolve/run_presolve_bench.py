#!/usr/bin/env python3
"""Presolves the bundled LP and MIP instances with PLPS and prints the sizes.

    run_presolve_bench.py --plps build/bench/benchmarks/presolve/plps_presolve \
        [--bench CORPUS] [--only afiro,egout] [--timeout 120]

Each instance is gunzipped into a temporary folder first. PLPS runs with
"plps.max_threads" 1 and 2; printed per instance: rows, columns and nonzeros
before and after, and the presolve time of each thread count. Where the
clp and cbc programs are installed, the sizes they report for their own
presolve of the same file ("clp FILE -dualsimplex -quit", "cbc FILE -threads
1 -solve -quit") are printed beside; otherwise those columns say "-".

Standard library only.
"""

import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from corpus import corpus_dir  # noqa: E402


def run_plps(binary, mps, threads, timeout, workdir):
    try:
        proc = subprocess.run([os.path.abspath(binary), mps, "plps.max_threads=%d" % threads], capture_output=True,
                              text=True, timeout=timeout, cwd=workdir)
    except subprocess.TimeoutExpired:
        return None
    out = proc.stdout
    before = re.search(r"^before: (\d+) (\d+) (\d+)", out, re.M)
    after = re.search(r"^after: (\d+) (\d+) (\d+)", out, re.M)
    status = re.search(r"^status: (\d+)", out, re.M)
    seconds = re.search(r"^presolve_seconds: (\S+)", out, re.M)
    return {
        "status": int(status.group(1)) if status else -1,
        "before": tuple(int(x) for x in before.groups()) if before else None,
        "after": tuple(int(x) for x in after.groups()) if after else None,
        "seconds": float(seconds.group(1)) if seconds else None,
    }


# "Presolve 27 (-0) rows, 32 (0) columns and 83 (0) elements" (clp and cbc).
PRESOLVE_LINE = re.compile(r"Presolve (\d+) \(-?\d+\) rows, (\d+) \(-?\d+\) columns and (\d+) \(-?\d+\) elements")


def run_reference(command, timeout, workdir):
    if shutil.which(command[0]) is None:
        return "-"
    try:
        proc = subprocess.run(command, capture_output=True, text=True, timeout=timeout, cwd=workdir)
    except subprocess.TimeoutExpired:
        return "timeout"
    found = PRESOLVE_LINE.search(proc.stdout)
    return "%s/%s/%s" % found.groups() if found else "?"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--plps", required=True, help="path of the plps_presolve executable")
    parser.add_argument("--bench", default=corpus_dir(), help="benchmark folder with lp/ and mip/")
    parser.add_argument("--only", default="", help="comma-separated instance names (e.g. afiro,egout)")
    parser.add_argument("--timeout", type=float, default=120.0, help="time limit per run (s)")
    args = parser.parse_args()
    only = {name for name in args.only.split(",") if name}

    print("%-24s %-22s %-22s %9s %9s %-16s %-16s" % ("instance", "before r/c/nz", "after r/c/nz", "t1 (s)",
                                                      "t2 (s)", "clp r/c/nz", "cbc r/c/nz"))
    work = tempfile.mkdtemp(prefix="plps_bench_")
    try:
        for kind in ("lp", "mip"):
            folder = os.path.join(args.bench, kind)
            for name in sorted(os.listdir(folder)):
                if not name.endswith(".mps.gz"):
                    continue
                short = name[: -len(".mps.gz")]
                if only and not any(o in short for o in only):
                    continue
                mps = os.path.join(work, short + ".mps")
                with gzip.open(os.path.join(folder, name), "rb") as src, open(mps, "wb") as dst:
                    shutil.copyfileobj(src, dst)
                one = run_plps(args.plps, mps, 1, args.timeout, work)
                two = run_plps(args.plps, mps, 2, args.timeout, work)
                clp = run_reference(["clp", mps, "-dualsimplex", "-quit"], args.timeout, work)
                cbc = run_reference(["cbc", mps, "-threads", "1", "-solve", "-quit"], args.timeout, work)

                def sizes(run, key):
                    if run is None or run[key] is None:
                        return "status %s" % (run["status"] if run else "timeout")
                    return "%d/%d/%d" % run[key]

                def secs(run):
                    return "%9.3f" % run["seconds"] if run and run["seconds"] is not None else "%9s" % "-"

                print("%-24s %-22s %-22s %s %s %-16s %-16s" % (short, sizes(one, "before"), sizes(one, "after"),
                                                               secs(one), secs(two), clp, cbc), flush=True)
                os.remove(mps)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
