#!/usr/bin/env python3
"""The parallel dual simplex of LINH beside its serial dual, quiet and with
one busy loop per core running beside it.

    run_parallel_dual_bench.py [--linh build/bench/benchmarks/lp/linh_lp_solve]
        [--bench CORPUS] [--only 25fv47,pilot87] [--threads 2,4] [--rounds 3]
        [--loads quiet,busy] [--timeout 120] [--csv out.csv]

Configurations, each a whole `linh_lp_solve` process (LINH's default
presolve, no log): the serial dual ("linh.simplex_strategy"=1), sliced
pricing (strategy 2), multiple pricing (strategy 3) and "linh.parallel"=true,
each of the three on every thread count of --threads ("linh.threads").

The instances are gunzipped into a temporary folder first. Then for every
load (quiet: nothing started beside the runs; busy: one process per core
this script may run on, pinned to it and spinning in a loop, started before
and ended after that load's runs; run the script under `taskset -c CORES`
to keep the runs and the loops on those cores) and
every round, each instance runs once in every configuration, one process
after the other, serial and parallel interleaved (the order rotates from
round to round), so that each parallel run is measured under the same load
as the serial run beside it.

Printed per load and instance: the 1-minute load average before the
instance's runs (range over the rounds), the serial run's median wall and
CPU time (user + system of the process), and per parallel configuration the
median wall time, median CPU time and the median of its ratio to the serial
wall time of the same round. Then per load and configuration the largest
ratio and the geometric mean of the ratios. Every run's objective must agree
with the serial run's (1e-9 relative); a disagreement is flagged with "!".

Standard library only.
"""

import argparse
import csv
import gzip
import math
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))
from corpus import corpus_dir  # noqa: E402

DEFAULT_INSTANCES = "25fv47,pilot87,d2q06c,degen3,fit2p,greenbea"
OBJECTIVE_TOL = 1e-9


def configurations(threads):
    configs = [("serial", ["linh.simplex_strategy=1"])]
    for name, keys in (("sliced", ["linh.simplex_strategy=2"]), ("multi", ["linh.simplex_strategy=3"]),
                       ("parallel", ["linh.parallel=true"])):
        for count in threads:
            configs.append(("%s %d" % (name, count), keys + ["linh.threads=%d" % count]))
    return configs


def run_measured(binary, mps, keys, timeout, workdir):
    """One whole process: (status, objective, wall seconds, CPU seconds of
    the process, user and system). Only this process's children that ended
    meanwhile count in the CPU time: the busy loops end after the runs."""
    argv = [binary, mps, "linh.time_limit=%g" % timeout] + keys
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    proc = subprocess.run(argv, capture_output=True, text=True, cwd=workdir)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    status = re.search(r"^status: \d+ (\S+)", proc.stdout, re.M)
    objective = re.search(r"^objective: (\S+)", proc.stdout, re.M)
    return (status.group(1) if status else "ERROR", float(objective.group(1)) if objective else None, wall, cpu)


def usable_cores():
    """The cores this process may run on (taskset narrows them): the runs and
    the busy loops beside them share these."""
    try:
        return sorted(os.sched_getaffinity(0))
    except AttributeError:
        return list(range(os.cpu_count() or 1))


def start_busy_loops(cores):
    """One process per usable core spinning in a loop, each pinned to its
    core (they inherit this process's affinity mask; pinning keeps one loop
    on every core); ended by end_busy_loops."""
    loops = []
    for core in cores:
        proc = subprocess.Popen([sys.executable, "-c", "while True:\n    pass\n"])
        if hasattr(os, "sched_setaffinity"):
            os.sched_setaffinity(proc.pid, {core})
        loops.append(proc)
    return loops


def end_busy_loops(loops):
    for proc in loops:
        proc.kill()
    for proc in loops:
        proc.wait()


def median(values):
    ordered = sorted(values)
    mid = len(ordered) // 2
    return ordered[mid] if len(ordered) % 2 else 0.5 * (ordered[mid - 1] + ordered[mid])


def agree(a, b):
    return a is not None and b is not None and abs(a - b) <= OBJECTIVE_TOL * max(1.0, abs(a), abs(b))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--linh", default=os.path.join(SOURCE_ROOT, "build", "bench", "benchmarks", "lp",
                                                       "linh_lp_solve"), help="the linh_lp_solve binary")
    parser.add_argument("--bench", default=corpus_dir(), help="benchmark corpus folder")
    parser.add_argument("--only", default=DEFAULT_INSTANCES, help="netlib instances, comma-separated")
    parser.add_argument("--threads", default="2,4", help="thread counts of the parallel runs")
    parser.add_argument("--rounds", type=int, default=3, help="runs per instance and configuration")
    parser.add_argument("--loads", default="quiet,busy", help="quiet, busy or both")
    parser.add_argument("--timeout", type=float, default=120, help="LINH's time limit per run (s)")
    parser.add_argument("--csv", help="write every run to this CSV file")
    args = parser.parse_args()

    binary = os.path.abspath(args.linh)
    if not os.access(binary, os.X_OK):
        sys.exit("no linh_lp_solve at %s (configure with -DVELMAR_BUILD_BENCHMARKS=ON and build it)" % binary)
    names = [n for n in args.only.split(",") if n]
    configs = configurations([int(t) for t in args.threads.split(",") if t])
    loads = [n for n in args.loads.split(",") if n]
    work = tempfile.mkdtemp(prefix="pdual_bench_")
    records = []
    try:
        models = {}
        for name in names:
            source = os.path.join(args.bench, "lp", "netlib_%s.mps.gz" % name)
            if not os.path.exists(source):
                sys.exit("missing %s" % source)
            models[name] = os.path.join(work, name + ".mps")
            with gzip.open(source, "rb") as src, open(models[name], "wb") as dst:
                shutil.copyfileobj(src, dst)
        for load in loads:
            loops = start_busy_loops(usable_cores()) if load == "busy" else []
            try:
                if loops:
                    time.sleep(2)  # let the loops reach the load average
                for round_no in range(args.rounds):
                    shift = round_no % len(configs)
                    order = configs[shift:] + configs[:shift]
                    for name in names:
                        load_avg = os.getloadavg()[0]
                        for config, keys in order:
                            status, objective, wall, cpu = run_measured(binary, models[name], keys, args.timeout,
                                                                        work)
                            records.append({"load": load, "round": round_no, "instance": name, "config": config,
                                            "status": status, "objective": objective, "wall": wall, "cpu": cpu,
                                            "loadavg": load_avg})
                            print("%-5s %d %-9s %-11s %-8s %.6e %8.3f s %8.3f s cpu  load %.1f" %
                                  (load, round_no, name, config, status, objective or 0.0, wall, cpu, load_avg),
                                  flush=True)
            finally:
                end_busy_loops(loops)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    if args.csv:
        with open(args.csv, "w", newline="") as handle:
            writer = csv.DictWriter(handle, fieldnames=list(records[0].keys()))
            writer.writeheader()
            writer.writerows(records)
    print_tables(records, names, configs, loads)


def print_tables(records, names, configs, loads):
    parallel_configs = [c for c, _ in configs if c != "serial"]
    ratios = {}
    for load in loads:
        print()
        print("%s: wall s (CPU s) median, ratio to serial wall (median of the rounds' ratios)" % load)
        print()
        print("| instance | load avg | serial | " + " | ".join(parallel_configs) + " |")
        print("|---|---|---|" + "---|" * len(parallel_configs))
        for name in names:
            runs = [r for r in records if r["load"] == load and r["instance"] == name]
            serial = {r["round"]: r for r in runs if r["config"] == "serial"}
            loadavgs = sorted({round(r["loadavg"], 1) for r in runs})
            cells = ["%.1f-%.1f" % (loadavgs[0], loadavgs[-1])]
            cells.append("%.2f (%.2f)" % (median([r["wall"] for r in serial.values()]),
                                          median([r["cpu"] for r in serial.values()])))
            for config in parallel_configs:
                mine = [r for r in runs if r["config"] == config]
                rs = [r["wall"] / serial[r["round"]]["wall"] for r in mine if r["round"] in serial]
                ratio = median(rs)
                ratios.setdefault((load, config), []).append(ratio)
                wrong = any(not agree(r["objective"], serial[r["round"]]["objective"]) for r in mine
                            if r["round"] in serial)
                cells.append("%.2f (%.2f) **%.2f**%s" % (median([r["wall"] for r in mine]),
                                                        median([r["cpu"] for r in mine]), ratio, " !" if wrong else ""))
            print("| %s | %s |" % (name, " | ".join(cells)))
    print()
    print("| load | configuration | largest ratio | geometric mean of the ratios |")
    print("|---|---|---|---|")
    for load in loads:
        for config in parallel_configs:
            rs = ratios.get((load, config), [])
            if rs:
                geo = math.exp(sum(math.log(r) for r in rs) / len(rs))
                print("| %s | %s | %.2f | %.2f |" % (load, config, max(rs), geo))


if __name__ == "__main__":
    main()
