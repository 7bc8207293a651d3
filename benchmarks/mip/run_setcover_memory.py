#!/usr/bin/env python3
"""Peak memory on set-cover MIPs: the velmar command with LINH against
Debian's cbc (a black-box reference), whole processes, side by side.

    run_setcover_memory.py [--python PYTHON] [--rows 100,200,400,600]
        [--time-limit 60] [--density 0.05] [--keep DIR] [--extra -key=value ...]

Each model has r rows and 5 r binary columns: column j covers each row with
probability `density` (at least two rows), every row is covered by at least
two columns, the costs are integers in [1, 100] (seed fixed); minimise the
cost subject to every row being covered (sum of its columns >= 1). The MPS
file is written before any clock starts.

Commands, each under /usr/bin/time (wall seconds and peak resident memory
of the whole process):
- velmar: PYTHON -m velmar -lp=FILE -linh.algorithm_enable=true
  -linh.time_limit=T -c=(no) -log_file_enable=false, LINH's threads at
  their default (add -linh.threads=1 with --extra);
- cbc: cbc FILE -threads 1 -sec T -solve -quit.

Printed per size: both times, both peaks, the ratio of the peaks and both
objectives (the best point found when the limit stopped a search).

Standard library only.
"""

import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "lp"))
from run_transport_bench import command_arguments, timed, velmar_objective  # noqa: E402

sys.path.insert(0, HERE)
from mip_family_gen import set_cover, write_mps  # noqa: E402


def cbc_objective(text):
    found = re.search(r"Objective value:\s+(\S+)", text)
    return found.group(1) if found else "-"


def main():
    args, folder = command_arguments(__doc__.splitlines()[0], rows=(str, "100,200,400,600"),
                                     time_limit=(float, 60), density=(float, 0.05))
    cbc = shutil.which("cbc")
    limit = f"{args.time_limit:g}"
    print(f"{'rows':>5} {'cols':>5} | {'velmar s':>8} {'MB':>6} | {'cbc s':>6} {'MB':>6} | {'mem x':>6} | objectives")
    for rows in (int(r) for r in args.rows.split(",")):
        path = os.path.join(folder, f"setcover_{rows}.mps")
        if not os.path.exists(path):
            write_mps(set_cover(rows, args.density), path)
        velmar = [args.python, "-m", "velmar", f"-lp={path}", "-linh.algorithm_enable=true",
                  f"-linh.time_limit={limit}", "-c=(no)", "-log_file_enable=false", *args.extra]
        ours = timed(velmar, 10 * args.time_limit + 60)
        line = f"{rows:>5} {5 * rows:>5} | {ours[0]:>8.2f} {ours[1] / 1024:>6.0f} | "
        if cbc:
            theirs = timed([cbc, path, "-threads", "1", "-sec", limit, "-solve", "-quit"], 10 * args.time_limit + 60)
            line += (f"{theirs[0]:>6.2f} {theirs[1] / 1024:>6.0f} | {ours[1] / theirs[1]:>6.2f} | "
                     f"{velmar_objective(ours[2])} {cbc_objective(theirs[2])}")
        else:
            line += f"     -      - |      - | {velmar_objective(ours[2])}"
        print(line, flush=True)
    if not args.keep:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
