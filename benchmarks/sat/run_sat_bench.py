#!/usr/bin/env python3
"""GLCS against minisat on the bundled SAT instances.

    run_sat_bench.py GLCS_CNF [--instances DIR] [--manifest FILE]
                     [--timeout 60] [--csv OUT] [--only SUBSTRING]

GLCS_CNF is the glcs_cnf tool of this folder (built with
-DVELMAR_BUILD_BENCHMARKS=ON). For every *.cnf / *.cnf.gz file of DIR
(default: ../shared/bench/sat beside the repository) the script runs GLCS and
then, when the Debian package is installed, `minisat -verb=0`, each as a whole
process, one after the other, with the same wall-clock limit. Compressed
files are unpacked into a temporary folder before any clock starts.

Answers are checked: GLCS checks its own model against the clauses (exit
code 1 on a failed check), minisat's exit code is read, and both must agree
with each other and with the expected answer of MANIFEST.tsv where it gives
one. A wrong answer stops the run with exit code 2.

Output: one line per instance, then the solved counts and PAR-2 (the mean of
the times, an unsolved instance counting twice the limit) of each solver and
the ratio GLCS / minisat. Run it on an otherwise idle machine; the ratio, not
the absolute times, is the figure to compare.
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
DEFAULT_INSTANCES = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "bench", "sat"))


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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("glcs_cnf")
    parser.add_argument("--instances", default=DEFAULT_INSTANCES)
    parser.add_argument("--manifest", default=None)
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--csv", default=None)
    parser.add_argument("--only", default=None)
    args = parser.parse_args()

    manifest = args.manifest or os.path.join(os.path.dirname(os.path.normpath(args.instances)), "MANIFEST.tsv")
    expected = read_manifest(manifest)
    minisat = shutil.which("minisat")
    files = sorted(f for f in os.listdir(args.instances) if f.endswith(".cnf") or f.endswith(".cnf.gz"))
    if args.only:
        files = [f for f in files if args.only in f]
    if not files:
        print("no instances in %s" % args.instances)
        return 1

    rows = []
    wrong = False
    with tempfile.TemporaryDirectory() as scratch:
        print("%-60s %-8s %9s   %-8s %9s" % ("instance", "GLCS", "time", "minisat", "time"))
        for name in files:
            path = os.path.join(args.instances, name)
            if name.endswith(".gz"):
                plain = os.path.join(scratch, name[:-3])
                with gzip.open(path, "rb") as src, open(plain, "wb") as dst:
                    shutil.copyfileobj(src, dst)
                path = plain
            g_answer, g_time = run([args.glcs_cnf, path], args.timeout)
            if minisat:
                result_file = os.path.join(scratch, "minisat.out")
                m_answer, m_time = run([minisat, "-verb=0", path, result_file], args.timeout)
            else:
                m_answer, m_time = "-", 0.0
            answers = {a for a in (g_answer, m_answer) if a in ("SAT", "UNSAT")}
            truth = expected.get(name)
            flag = ""
            if len(answers) > 1 or (truth and answers and answers != {truth}) or g_answer == "ERROR":
                flag = "  WRONG"
                wrong = True
            print("%-60s %-8s %9.3f   %-8s %9.3f%s" % (name, g_answer, g_time, m_answer, m_time, flag), flush=True)
            rows.append((name, g_answer, g_time, m_answer, m_time))
            if path.startswith(scratch):
                os.remove(path)

    limit = args.timeout
    g_times = [(r[1], r[2]) for r in rows]
    g_solved = sum(1 for a, _ in g_times if a in ("SAT", "UNSAT"))
    print()
    print("GLCS    : solved %d / %d, PAR-2 %.3f s" % (g_solved, len(rows), par2(g_times, limit)))
    if minisat:
        m_times = [(r[3], r[4]) for r in rows]
        m_solved = sum(1 for a, _ in m_times if a in ("SAT", "UNSAT"))
        missed = [r[0] for r in rows if r[3] in ("SAT", "UNSAT") and r[1] not in ("SAT", "UNSAT")]
        print("minisat : solved %d / %d, PAR-2 %.3f s" % (m_solved, len(rows), par2(m_times, limit)))
        print("PAR-2 ratio GLCS / minisat: %.3f" % (par2(g_times, limit) / max(par2(m_times, limit), 1e-9)))
        print("solved by minisat only: %s" % (", ".join(missed) if missed else "none"))
    else:
        print("minisat is not installed: no comparison (apt-get install minisat)")
    if args.csv:
        with open(args.csv, "w", newline="") as f:
            out = csv.writer(f)
            out.writerow(["instance", "glcs", "glcs_seconds", "minisat", "minisat_seconds"])
            out.writerows(rows)
    return 2 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
