#!/usr/bin/env python3
"""ZIRU against cbc on the bundled weighted MaxSAT instances.

    run_maxsat_bench.py [--instances DIR] [--timeout 60] [--glcs] [--only SUBSTRING]
                        [--type N] [--unweighted] [--no-cbc] [--set KEY=VALUE ...]

For every *.wcnf file of DIR (default: maxsat/ of the benchmark corpus,
$VELMAR_CORPUS_DIR or tests/data/corpus of the repository) the script runs, one after the other and single-threaded:

- ZIRU through the installed `velmar` command (`python -m velmar -cnf=FILE
  -ziru.algorithm_enable=true`, on CDST, or on GLCS with --glcs), which
  checks the witness against the hard clauses and recomputes its cost from
  the soft clauses (exit code 1 on a failed check);
- Debian's `cbc` (when installed) on the 0/1 ILP that `wcnf_to_lp` of
  tests/data/corpus/run_peers.py writes; its cost is the objective plus the
  encoding's constant offset.

--type N runs "ziru.ziru_algorithm_type" N (0 WBO, 1 CBLIN, 2 LinearSU,
3 MSU3, 4 PartMSU3, 5 OLL, 6 OLL_ITER); types 2, 3 and 5 run on GLCS only,
so they imply --glcs. --unweighted keeps the instances whose soft clauses
all weigh 1 (the only ones MSU3 and PartMSU3 take). --no-cbc skips the peer
(its figures are in benchmarks/README.md).

Both get the same wall-clock limit. Output: one line per instance (times,
costs, whether they agree), the solved counts, and the shifted geometric
mean of the times (shift 1 s, an unsolved instance counting the limit) with
the ratio ZIRU/cbc. A disagreement on an instance both solved ends the run
with exit code 2.
"""

import argparse
import glob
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


sys.path.insert(0, os.path.dirname(HERE))
from corpus import corpus_dir  # noqa: E402

SHARED = corpus_dir()


def load_peers(path):
    spec = importlib.util.spec_from_file_location("run_peers", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def unweighted(path):
    """True when every soft clause of the WCNF file weighs 1."""
    top = None
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields or fields[0] == "c":
                continue
            if fields[0] == "p":
                top = int(fields[4]) if len(fields) > 4 else None
                continue
            if fields[0] == "h":  # a hard clause of the format without a header
                continue
            weight = int(fields[0])
            if weight != top and weight != 1:
                return False
    return True


def run_ziru(path, timeout, glcs, settings):
    args = [sys.executable, "-P", "-m", "velmar", f"-cnf={path}", "-ziru.algorithm_enable=true",
            f"-ziru.global_time_limit={timeout}", "-c=(no)"]
    if glcs:
        args.append("-ziru.use_c_solver=false")
    args += [f"-{setting}" for setting in settings]
    start = time.monotonic()
    try:
        done = subprocess.run(args, capture_output=True, text=True, timeout=timeout + 10)
    except subprocess.TimeoutExpired:
        return None, timeout, "timeout"
    elapsed = time.monotonic() - start
    if done.returncode == 1:
        return None, elapsed, "check failed: " + done.stderr.strip().splitlines()[-1]
    optimum = "outcome: OPTIMUM (30)" in done.stdout
    match = re.search(r"^objective: (-?\d+)", done.stdout, re.M)
    if not optimum or not match:
        return None, elapsed, "no optimum"
    return int(match.group(1)), elapsed, "ok"


def run_cbc(peers, path, timeout, scratch):
    lp = os.path.join(scratch, os.path.basename(path) + ".lp")
    offset = peers.wcnf_to_lp(path, lp)
    start = time.monotonic()
    try:
        done = subprocess.run(["cbc", lp, "-threads", "1", "-solve", "-quit"], capture_output=True, text=True,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, timeout, "timeout"
    elapsed = time.monotonic() - start
    if "Result - Optimal solution found" not in done.stdout:
        return None, elapsed, "no optimum"
    match = re.search(r"Objective value:\s*(-?[\d.eE+]+)", done.stdout)
    if not match:
        return None, elapsed, "no objective"
    return int(round(float(match.group(1)) + offset)), elapsed, "ok"


def shifted_geomean(times, shift=1.0):
    if not times:
        return float("nan")
    return math.exp(sum(math.log(t + shift) for t in times) / len(times)) - shift


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--instances", default=os.path.join(SHARED, "maxsat"))
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--glcs", action="store_true", help="run ZIRU on GLCS instead of CDST")
    parser.add_argument("--only", default="")
    parser.add_argument("--type", type=int, default=None, help='"ziru.ziru_algorithm_type" (0-6)')
    parser.add_argument("--unweighted", action="store_true", help="only instances whose soft clauses weigh 1")
    parser.add_argument("--no-cbc", action="store_true", help="do not run cbc")
    parser.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                        help="a further ZIRU setting, e.g. ziru.core_g_linear_strategy=1 (repeatable)")
    options = parser.parse_args()

    if options.type is not None:
        options.set.append(f"ziru.ziru_algorithm_type={options.type}")
        options.glcs = options.glcs or options.type in (2, 3, 5)
    peers = load_peers(os.path.join(SHARED, "run_peers.py"))
    have_cbc = shutil.which("cbc") is not None and not options.no_cbc
    files = sorted(f for f in glob.glob(os.path.join(options.instances, "*.wcnf")) if options.only in f)
    if options.unweighted:
        files = [f for f in files if unweighted(f)]
    ziru_times, cbc_times = [], []
    solved = {"ziru": 0, "cbc": 0}
    wrong = 0
    unit = "glcs" if options.glcs or options.type in (0, 4, 6) else "cdst"
    print(f"{'instance':32} {'ziru/' + unit:>12} {'cost':>8} {'cbc':>9} {'cost':>8}  agree")
    with tempfile.TemporaryDirectory() as scratch:
        for path in files:
            z_cost, z_time, z_note = run_ziru(path, options.timeout, options.glcs, options.set)
            if have_cbc:
                c_cost, c_time, c_note = run_cbc(peers, path, options.timeout, scratch)
            else:
                c_cost, c_time, c_note = None, options.timeout, "not run"
            solved["ziru"] += z_cost is not None
            solved["cbc"] += c_cost is not None
            ziru_times.append(z_time if z_cost is not None else options.timeout)
            cbc_times.append(c_time if c_cost is not None else options.timeout)
            agree = "-" if z_cost is None or c_cost is None else ("yes" if z_cost == c_cost else "NO")
            wrong += agree == "NO"
            print(f"{os.path.basename(path):32} {z_time:11.2f}s {z_cost if z_cost is not None else z_note:>8} "
                  f"{c_time:8.2f}s {c_cost if c_cost is not None else c_note:>8}  {agree}")
    z = shifted_geomean(ziru_times)
    c = shifted_geomean(cbc_times)
    print(f"solved within {options.timeout:g} s: ziru {solved['ziru']}/{len(files)}, cbc {solved['cbc']}/{len(files)}")
    print(f"shifted geometric mean (1 s): ziru {z:.3f} s, cbc {c:.3f} s, ratio ziru/cbc {z / c:.3f}"
          if have_cbc else f"shifted geometric mean (1 s): ziru {z:.3f} s (cbc not run)")
    return 2 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
