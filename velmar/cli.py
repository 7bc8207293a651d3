"""The ``velmar`` command: run the solver portfolio of velmar.brisel.

The arguments become the manager's initialisation key map exactly as its
command-line initialisation makes it; the manager runs once, and the command
prints the outcome and, for a solved model, the objective and the values.
"""

from __future__ import annotations

import sys
from collections.abc import Sequence

PROGRAM = "velmar"

HELP = f"""\
usage: {PROGRAM} [-cnf=FILE | -lp=FILE] [-c=FILE] [-key=value ...]

Runs the enabled solvers on a model and prints the outcome name and code;
for a solved model also the objective and the values.

Reserved keys:
  -cnf=FILE    CNF or WCNF model file (DIMACS) for the SAT and MaxSAT solvers
  -lp=FILE     LP model file (lp, mps, qps, mpsc, mtx, zblp) for the LP solvers
  -c=FILE      configuration file: one "key = value" per line
               (default: brisel.cfg in the current folder; -c=(no) reads none)

Every other -key=value (or -key value) sets the parameter named key. Each
solver takes part only when enabled, for example:
  -glcs.algorithm_enable=true    (also cdst, ksat, ziru, kova, plps, linh, scip)

To list all parameters with their values and help texts:
  {PROGRAM} -show_parameters=true -show_parameters_help=true

Exit codes: 0 a definite answer, 1 an error (a damaged model file included),
2 bad arguments (also an unknown parameter or a value that is not of its
parameter's type), 3 no definite answer (unknown, timeout, abort).
"""

_HELP_WORDS = frozenset({"-h", "-help", "--help"})


def main(argv: Sequence[str] | None = None) -> int:
    """Runs the command on `argv` (default: the process arguments); returns the exit code."""
    args = list(sys.argv[1:] if argv is None else argv)
    if any(arg in _HELP_WORDS for arg in args):
        sys.stdout.write(HELP)
        return 0
    if not args:
        sys.stderr.write(HELP)
        sys.stderr.write(f"{PROGRAM}: no arguments: name a model with -cnf=FILE or -lp=FILE\n")
        return 2

    from velmar import brisel

    sys.stdout.flush()
    code, lines, reason = brisel._run_command_line([PROGRAM, *args])
    for line in lines:
        sys.stdout.write(line + "\n")
    sys.stdout.flush()
    if code != 0:
        sys.stderr.write(f"{PROGRAM}: {reason}\n")
    return code
