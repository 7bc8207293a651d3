#!/usr/bin/env python3
"""Dense transportation LPs side by side: the velmar command with LINH
against Debian's clp (a black-box reference), whole processes, wall time and
peak memory of each.

    run_transport_bench.py [--python PYTHON] [--sizes 100x500,300x1000,500x1000]
        [--repeat 3] [--no-presolve] [--keep DIR] [--extra -key=value ...]

Each size SxD is a transportation problem of S sources and D sinks: a column
x_i_j for every pair (cost uniform in [1, 10), seed fixed), a supply row
sum_j x_i_j <= s_i per source and a demand row sum_i x_i_j >= d_j per sink,
2 S D non-zeros in all; the demand takes 90 % of the supply, so the LP is
feasible and bounded. The MPS file is written before any clock starts.

Commands (the time is the whole process, start-up and exit included, from
/usr/bin/time, and so is the peak resident memory):
- velmar: PYTHON -m velmar -lp=FILE -linh.algorithm_enable=true -c=(no)
  -log_file_enable=false (with -linh.presolve=false under --no-presolve);
- clp: clp FILE -dualsimplex -quit (-presolve off under --no-presolve).

The objectives are compared (1e-6 relative); per size the best of the
repeats is printed with the ratios velmar / clp.

Standard library only.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

REL_TOL = 1e-6


def write_transport_mps(path, sources, sinks, seed=7):
    rng = random.Random(seed)
    supply = [rng.uniform(50.0, 100.0) for _ in range(sources)]
    demand = sum(supply) / sinks * 0.9
    with open(path, "w") as out:
        out.write(f"NAME          transport_{sources}x{sinks}\nROWS\n N  cost\n")
        for i in range(sources):
            out.write(f" L  s{i}\n")
        for j in range(sinks):
            out.write(f" G  d{j}\n")
        out.write("COLUMNS\n")
        lines = []
        for i in range(sources):
            for j in range(sinks):
                name = f"x{i}_{j}"
                lines.append(f"    {name:<8}  cost      {rng.uniform(1.0, 10.0):.6f}   s{i:<8}  1\n")
                lines.append(f"    {name:<8}  d{j:<8}  1\n")
            if len(lines) > 100000:
                out.writelines(lines)
                lines.clear()
        out.writelines(lines)
        out.write("RHS\n")
        for i in range(sources):
            out.write(f"    rhs       s{i:<8}  {supply[i]:.6f}\n")
        for j in range(sinks):
            out.write(f"    rhs       d{j:<8}  {demand:.6f}\n")
        out.write("ENDATA\n")


def timed(command, timeout):
    """(wall seconds, peak KB, stdout) of one run under /usr/bin/time."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        run = subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", report.name, *command], capture_output=True,
                             text=True, timeout=timeout)
        wall, peak = report.read().split()[-2:]
    return float(wall), int(peak), run.stdout


def velmar_objective(text):
    found = re.search(r"^objective: (\S+)", text, re.MULTILINE)
    return float(found.group(1)) if found else None


def clp_objective(text):
    found = re.findall(r"Optimal objective\s+(\S+)", text)
    return float(found[-1]) if found else None


def command_arguments(description, **defaults):
    """The arguments of the side-by-side scripts: the Python of the velmar
    command, a folder that keeps the model files, more settings for velmar,
    and each script's own (name: (type, default))."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--python", default=sys.executable)
    parser.add_argument("--keep", help="folder for the MPS files (kept)")
    parser.add_argument("--extra", nargs="*", default=[], help="more -key=value for velmar")
    for name, (kind, default) in defaults.items():
        if kind is bool:
            parser.add_argument("--" + name.replace("_", "-"), action="store_true")
        else:
            parser.add_argument("--" + name.replace("_", "-"), type=kind, default=default)
    args = parser.parse_args()
    folder = args.keep or tempfile.mkdtemp(prefix="velmar_bench_")
    os.makedirs(folder, exist_ok=True)
    return args, folder


def main():
    args, folder = command_arguments(__doc__.splitlines()[0], sizes=(str, "100x500,300x1000,500x1000"),
                                     repeat=(int, 3), timeout=(float, 600), no_presolve=(bool, False))
    clp = shutil.which("clp")
    print(f"{'size':>10} {'nonzeros':>9} | {'velmar s':>8} {'MB':>6} | {'clp s':>6} {'MB':>6} | "
          f"{'time x':>6} {'mem x':>6} | objectives")
    for size in args.sizes.split(","):
        sources, sinks = (int(v) for v in size.split("x"))
        path = os.path.join(folder, f"transport_{sources}x{sinks}.mps")
        if not os.path.exists(path):
            write_transport_mps(path, sources, sinks)
        velmar = [args.python, "-m", "velmar", f"-lp={path}", "-linh.algorithm_enable=true", "-c=(no)",
                  "-log_file_enable=false", *args.extra]
        peer = [clp, path, "-dualsimplex", "-quit"] if clp else None
        if args.no_presolve:
            velmar.append("-linh.presolve=false")
            if peer:
                peer[2:2] = ["-presolve", "off"]
        ours, theirs = [], []
        ours_objective = theirs_objective = None
        for _ in range(args.repeat):
            wall, peak, out = timed(velmar, args.timeout)
            ours.append((wall, peak))
            ours_objective = velmar_objective(out)
            if peer:
                wall, peak, out = timed(peer, args.timeout)
                theirs.append((wall, peak))
                theirs_objective = clp_objective(out)
        best_ours = min(t for t, _ in ours), max(m for _, m in ours) / 1024
        line = f"{size:>10} {2 * sources * sinks:>9} | {best_ours[0]:>8.2f} {best_ours[1]:>6.0f} | "
        if theirs:
            best_theirs = min(t for t, _ in theirs), max(m for _, m in theirs) / 1024
            agree = (ours_objective is not None and theirs_objective is not None and
                     abs(ours_objective - theirs_objective) <= REL_TOL * max(1.0, abs(theirs_objective)))
            line += (f"{best_theirs[0]:>6.2f} {best_theirs[1]:>6.0f} | {best_ours[0] / best_theirs[0]:>6.2f} "
                     f"{best_ours[1] / best_theirs[1]:>6.2f} | {ours_objective} {theirs_objective} "
                     f"{'agree' if agree else 'DIFFER'}")
        else:
            line += "     -      - |      -      - | " + str(ours_objective)
        print(line, flush=True)
    if not args.keep:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
