"""The ``velmar`` command: run the solver portfolio of velmar.brisel.

The arguments become the manager's initialisation key map exactly as its
command-line initialisation makes it; the manager runs once, and the command
prints the answer on standard output: the outcome and, for a solved model,
the objective and the values. The log goes to a log file in a per-user
folder and, on request, to standard error.
"""

from __future__ import annotations

import os
import sys
from collections.abc import Sequence

PROGRAM = "velmar"

HELP = f"""\
usage: {PROGRAM} [-cnf=FILE | -lp=FILE] [-c=FILE] [-v] [-all_values=true] [-key=value ...]

Runs the enabled solvers on a model and prints the answer: the outcome name
and code; for a solved model also the objective and the values (of an LP
solution the non-zero ones).

Reserved keys:
  -cnf=FILE    CNF or WCNF model file (DIMACS) for the SAT and MaxSAT solvers
  -lp=FILE     LP model file (lp, mps, qps, mpsc, mtx, zblp) for the LP solvers
  -c=FILE      configuration file: one "key = value" per line
               (default: brisel.cfg in the current folder; -c=(no) reads none)
  -v           show the log on standard error (as -log_console_enable=true)
  -all_values=true
               list every value of an LP solution, the zero ones too

Every other -key=value (or -key value) sets the parameter named key. Each
solver takes part only when enabled, for example:
  -glcs.algorithm_enable=true    (also cdst, ksat, ziru, kova, plps, linh, scip)
Time limits in seconds: -glcs.search_time_limit=60 (GLCS), -kova.time_limit=60
(KOVA). KOVA solves the LP relaxation of a model with integer columns, and
says so.

Output: standard output carries only the answer. The log is silent on the
terminal unless -v (or -log_console_enable=true) is given; its file goes to
$XDG_CACHE_HOME/velmar/logs (default ~/.cache/velmar/logs) unless
-log_file_folder=DIR is given; -log_file_enable=false writes no log file.
When a run fails, its error messages and the log file's path are printed on
standard error.

To list all parameters with their values and help texts:
  {PROGRAM} -show_parameters=true -show_parameters_help=true

Exit codes: 0 a definite answer, 1 an error (a damaged model file included),
2 bad arguments (also an unknown parameter or a value that is not of its
parameter's type), 3 no definite answer (unknown, timeout, abort),
130 interrupted (Ctrl-C).
"""

_HELP_WORDS = frozenset({"-h", "-help", "--help"})
_VERBOSE_WORDS = frozenset({"-v", "-verbose"})
_ALL_VALUES_WORDS = frozenset({"-all_values", "-all_values=true"})
_CNF_SUFFIXES = (".cnf", ".wcnf", ".dimacs")


class UsageError(Exception):
    """Arguments the command refuses before any solver starts (exit code 2)."""


def _usage_hint(args: Sequence[str]) -> None:
    """Raises UsageError with a hint for the common slips: a model file named
    without its option, an option written with two dashes."""
    value_expected = False
    for arg in args:
        if arg.startswith("--"):
            raise UsageError(f"options take one dash: write -{arg[2:]} instead of {arg}")
        if arg.startswith("-") and len(arg) > 1:
            value_expected = "=" not in arg
            continue
        if value_expected:
            value_expected = False
            continue
        option = "cnf" if arg.lower().endswith(_CNF_SUFFIXES) else "lp"
        raise UsageError(f"{arg} is not an option: name the model with -{option}={arg}")


def log_folder() -> str:
    """The per-user folder of the command's log files."""
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache, PROGRAM, "logs")


def command_arguments(args: Sequence[str]) -> tuple[list[str], bool]:
    """The manager's arguments and whether all values are listed: the
    command's own words taken out, its log settings added after the caller's
    (the first value given for a key is the one that counts)."""
    verbose = any(arg in _VERBOSE_WORDS for arg in args)
    all_values = any(arg in _ALL_VALUES_WORDS for arg in args)
    rest = [arg for arg in args if arg not in _VERBOSE_WORDS and arg not in _ALL_VALUES_WORDS]
    _usage_hint(rest)
    rest.append(f"-log_console_enable={'true' if verbose else 'false'}")
    rest.append(f"-log_file_folder={log_folder()}")
    return rest, all_values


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
    try:
        manager_args, all_values = command_arguments(args)
    except UsageError as error:
        sys.stderr.write(f"{PROGRAM}: {error}\n")
        return 2

    try:
        from velmar import brisel

        sys.stdout.flush()
        # During the run Ctrl-C stops the solvers and gives exit code 130.
        code, lines, details, reason = brisel._run_command_line([PROGRAM, *manager_args], all_values)
    except KeyboardInterrupt:
        sys.stderr.write(f"{PROGRAM}: interrupted\n")
        return 130
    for line in lines:
        sys.stdout.write(line + "\n")
    sys.stdout.flush()
    for line in details:
        sys.stderr.write(f"{PROGRAM}: {line}\n")
    if code != 0:
        sys.stderr.write(f"{PROGRAM}: {reason}\n")
    return code
