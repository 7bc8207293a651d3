#!/usr/bin/env python3
"""GLCS, CDST and KSAT against minisat and cryptominisat5 on the bundled SAT instances.

    run_sat_bench.py --glcs GLCS_CNF --cdst CDST_CNF --ksat KSAT_CNF [--instances DIR]
                     [--manifest FILE] [--timeout 60] [--csv OUT] [--only SUBSTRING]

GLCS_CNF, CDST_CNF and KSAT_CNF are the glcs_cnf, cdst_cnf and ksat_cnf tools of
this folder (built with -DVELMAR_BUILD_BENCHMARKS=ON); any may be left out. For every
*.cnf / *.cnf.gz file of DIR (default: sat/ of the benchmark corpus,
$VELMAR_CORPUS_DIR or tests/data/corpus of the repository) the script runs each of them and, when the Debian packages are
installed, `minisat -verb=0` and `cryptominisat5 --verb 0 --threads 1`, each as
a whole process, one after the other, with the same wall-clock limit.
Compressed files are unpacked into a temporary folder before any clock starts.

Answers are checked: the two velmar tools check their own models against the
clauses (exit code 1 on a failed check), the peers' exit codes are read, and
all answers must agree with each other and with the expected answer of
MANIFEST.tsv where it gives one. A wrong answer makes the run end with exit
code 2.

Output: one line per instance, then the solved counts and PAR-2 (the mean of
the times, an unsolved instance counting twice the limit) of each solver, the
PAR-2 ratios of GLCS, CDST and KSAT to each peer, and the instances a peer
solved that they did not. Run it on an otherwise idle machine; the ratios,
not the absolute times, are the figures to compare.
"""

import argparse
import csv
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from corpus import corpus_dir  # noqa: E402
DEFAULT_INSTANCES = corpus_dir("sat")


def read_manifest(path):
    expected = {}
    if not path or not os.path.exists(path):
        return expected
    with open(path, newline="") as f:
        rows = [line for line in f if not line.startswith("#")]
    for row in csv.DictReader(rows, delimiter="\t"):
        name = os.path.basename(row.get("file", ""))
        answer = (row.get("expected") or "").strip().upper()
        if answer in ("SAT", "UNSAT"):
            expected[name] = answer
    return expected


def run(command, limit):
    """(answer, seconds): answer is SAT, UNSAT, TIMEOUT, or ERROR."""
    start = time.monotonic()
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=limit)
    except subprocess.TimeoutExpired:
        return "TIMEOUT", time.monotonic() - start
    seconds = time.monotonic() - start
    if done.returncode == 10:
        return "SAT", seconds
    if done.returncode == 20:
        return "UNSAT", seconds
    if done.returncode == 0:
        return "TIMEOUT", seconds
    return "ERROR", seconds


def par2(times, limit):
    return sum(t if a in ("SAT", "UNSAT") else 2 * limit for a, t in times) / max(len(times), 1)


def solvers(args, scratch):
    """(name, command builder) of every solver that takes part."""
    out = []
    if args.glcs:
        out.append(("GLCS", lambda path: [args.glcs, path]))
    if args.cdst:
        out.append(("CDST", lambda path: [args.cdst, path]))
    if args.ksat:
        out.append(("KSAT", lambda path: [args.ksat, path]))
    minisat = shutil.which("minisat")
    if minisat:
        result_file = os.path.join(scratch, "minisat.out")
        out.append(("minisat", lambda path: [minisat, "-verb=0", path, result_file]))
    cms = shutil.which("cryptominisat5")
    if cms:
        out.append(("cms5", lambda path: [cms, "--verb", "0", "--threads", "1", path]))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--glcs", default=None)
    parser.add_argument("--cdst", default=None)
    parser.add_argument("--ksat", default=None)
    parser.add_argument("--instances", default=DEFAULT_INSTANCES)
    parser.add_argument("--manifest", default=None)
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--csv", default=None)
    parser.add_argument("--only", default=None)
    args = parser.parse_args()

    manifest = args.manifest or os.path.join(os.path.dirname(os.path.normpath(args.instances)), "MANIFEST.tsv")
    expected = read_manifest(manifest)
    files = sorted(f for f in os.listdir(args.instances) if f.endswith(".cnf") or f.endswith(".cnf.gz"))
    if args.only:
        files = [f for f in files if args.only in f]
    if not files:
        print("no instances in %s" % args.instances)
        return 1

    results = {}
    wrong = False
    with tempfile.TemporaryDirectory() as scratch:
        entrants = solvers(args, scratch)
        if not entrants:
            print("nothing to run: name --glcs, --cdst or --ksat, or install minisat / cryptominisat")
            return 1
        names = [n for n, _ in entrants]
        print("%-58s" % "instance" + "".join(" %-8s %8s" % (n, "time") for n in names))
        for name in files:
            path = os.path.join(args.instances, name)
            if name.endswith(".gz"):
                plain = os.path.join(scratch, name[:-3])
                with gzip.open(path, "rb") as src, open(plain, "wb") as dst:
                    shutil.copyfileobj(src, dst)
                path = plain
            row = {}
            for solver, command in entrants:
                row[solver] = run(command(path), args.timeout)
            answers = {a for a, _ in row.values() if a in ("SAT", "UNSAT")}
            truth = expected.get(name)
            flag = ""
            own_error = any(row[n][0] == "ERROR" for n in ("GLCS", "CDST", "KSAT") if n in row)
            if len(answers) > 1 or (truth and answers and answers != {truth}) or own_error:
                flag = "  WRONG"
                wrong = True
            print("%-58s" % name + "".join(" %-8s %8.3f" % row[n] for n in names) + flag, flush=True)
            results[name] = row
            if path.startswith(scratch):
                os.remove(path)

    limit = args.timeout
    print()
    scores = {}
    for n in names:
        times = [results[f][n] for f in files]
        solved = sum(1 for a, _ in times if a in ("SAT", "UNSAT"))
        scores[n] = par2(times, limit)
        print("%-8s: solved %d / %d, PAR-2 %.3f s" % (n, solved, len(files), scores[n]))
    peers = [n for n in names if n in ("minisat", "cms5")]
    for own in (n for n in names if n in ("GLCS", "CDST", "KSAT")):
        for peer in peers:
            print("PAR-2 ratio %s / %s: %.3f" % (own, peer, scores[own] / max(scores[peer], 1e-9)))
            missed = [f for f in files if results[f][peer][0] in ("SAT", "UNSAT")
                      and results[f][own][0] not in ("SAT", "UNSAT")]
            print("  solved by %s, not by %s: %s" % (peer, own, ", ".join(missed) if missed else "none"))
    if not peers:
        print("no peer installed: no comparison (apt-get install minisat cryptominisat)")
    if args.csv:
        with open(args.csv, "w", newline="") as f:
            out = csv.writer(f)
            out.writerow(["instance"] + [c for n in names for c in (n, n + "_seconds")])
            for name in files:
                out.writerow([name] + [c for n in names for c in results[name][n]])
    return 2 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
