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
from typing import NoReturn

PROGRAM = "velmar"
# The native extension's version (velmar.brisel.__version__), kept here so
# that -version and -help answer without loading the extension; a test of the
# command holds the two equal.
VERSION = "0.3.1.2975"

HELP = f"""\
usage: {PROGRAM} [-cnf=FILE | -lp=FILE] [-c=FILE] [-v] [-all_values=true] [-key=value ...]
       {PROGRAM} -version

Runs the enabled solvers on a model and prints the answer: the outcome name
and code; for a solved model also the objective and the values (of an LP
solution the non-zero ones), and for a search a limit stopped (TIMEOUT) the
best point found, with the limit named on standard error.

Reserved keys:
  -cnf=FILE    CNF or WCNF model file (DIMACS) for the SAT and MaxSAT solvers
  -lp=FILE     LP model file (lp, mps, qps, mpsc, mtx, zblp) for the LP solvers
  -c=FILE      configuration file: one "key = value" per line
               (default: brisel.cfg in the current folder; -c=(no) reads none)
  -v           show the log on standard error (as -log_console_enable=true)
  -all_values=true
               list every value of an LP solution, the zero ones too

Every other -key=value (or -key value) sets the parameter named key. Each
option is given once: an option given twice is refused (exit code 2). Each
solver takes part only when enabled, for example:
  -glcs.algorithm_enable=true    (also cdst, ksat, ziru, kova, plps, linh, scip)
Time limits in seconds, each solver its own (default in brackets):
  -cdst.search_time_limit=60     CDST   (86400)
  -glcs.search_time_limit=60     GLCS   (3600)
  -ksat.search_time_limit=60     KSAT   (86400)
  -ziru.global_time_limit=60     ZIRU   (18005)
  -kova.time_limit=60            KOVA   (none)
  -linh.time_limit=60            LINH   (none)
  -scip_limits/time=60           SCIP   (none; every -scip_NAME=VALUE sets the
                                 SCIP library's own parameter NAME)
KOVA solves the LP relaxation of a model with integer or semi-continuous
columns, and says so.
When several solvers run, the answer names the one that gave it (solver:
NAME); for a weighted CNF or an LP model it is the best answer of the run: an
OPTIMUM before a FEASIBLE one, else the FEASIBLE one of the lowest cost.

Output: standard output carries only the answer. The log is silent on the
terminal unless -v (or -log_console_enable=true) is given; its file goes to
$XDG_CACHE_HOME/velmar/logs (default ~/.cache/velmar/logs) unless
-log_file_folder=DIR is given; -log_file_enable=false writes no log file.
When a run fails, its error messages and the log file's path are printed on
standard error.

To list all parameters with their values and help texts:
  {PROGRAM} -show_parameters=true -show_parameters_help=true

Exit codes: 0 a definite answer, 1 an error (a damaged model file included,
and one that is compressed or not UTF-8 text; also a solution, statistics or
log file asked for that could not be written, after the answer), 2 bad
arguments (also an unknown parameter, on the command line or in the
configuration file, a value that is not of its parameter's type, outside its
range or one the solver refuses, a configuration file that cannot be read or
an option given twice), 3 no definite answer (unknown, timeout, abort), 130
interrupted (Ctrl-C).
"""

_HELP_WORDS = frozenset({"-h", "-help", "--help"})
_VERSION_WORDS = frozenset({"-version", "--version"})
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


def _given_keys(args: Sequence[str]) -> set[str]:
    """The keys the arguments name (-key=value and -key value)."""
    return {arg[1:].split("=", 1)[0] for arg in args if arg.startswith("-") and len(arg) > 1}


def command_arguments(args: Sequence[str]) -> tuple[list[str], bool]:
    """The manager's arguments and whether all values are listed: the
    command's own words taken out, its log settings added for the keys the
    caller did not give (an option given twice is refused)."""
    verbose = any(arg in _VERBOSE_WORDS for arg in args)
    all_values = any(arg in _ALL_VALUES_WORDS for arg in args)
    rest = [arg for arg in args if arg not in _VERBOSE_WORDS and arg not in _ALL_VALUES_WORDS]
    _usage_hint(rest)
    given = _given_keys(rest)
    if "log_console_enable" in given:
        if verbose:
            raise UsageError("option -log_console_enable is given more than once (-v sets it too): give it once")
    else:
        rest.append(f"-log_console_enable={'true' if verbose else 'false'}")
    if "log_file_folder" not in given:
        rest.append(f"-log_file_folder={log_folder()}")
    return rest, all_values


def _version() -> str:
    return f"{PROGRAM} {VERSION}"


def _write_answer(code: int, lines: Sequence[str], details: Sequence[str], reason: str) -> int:
    """Prints the answer on standard output and the failure's details and
    reason on standard error; returns the exit code."""
    try:
        for line in lines:
            # Apart: the values line of a huge model is not copied once more.
            sys.stdout.write(line)
            sys.stdout.write("\n")
        sys.stdout.flush()
    except BrokenPipeError:
        # The reader stopped early (| head): the rest of the answer has no
        # one to go to. Standard output points at nothing from here on, so
        # the interpreter's own flush at exit stays quiet too.
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())
        os.close(devnull)
    for line in details:
        sys.stderr.write(f"{PROGRAM}: {line}\n")
    if code != 0:
        sys.stderr.write(f"{PROGRAM}: {reason}\n")
    return code


def _end_process(code: int) -> NoReturn:
    """Ends the process with `code` once the answer is out. The run has done
    all its own work by then (the log file written and closed); the
    interpreter's teardown of the extension's types would only add about ten
    milliseconds to every run of the command."""
    for stream in (sys.stdout, sys.stderr):
        try:
            if stream is not None:
                stream.flush()
        except (OSError, ValueError):
            # Nothing more reaches a closed or broken stream.
            pass
    os._exit(code)


def main(argv: Sequence[str] | None = None) -> int:
    """Runs the command on `argv` and returns the exit code. Without `argv`,
    as the installed command and ``python -m velmar`` call it, it runs on the
    process arguments, and a run that loaded the extension ends the process
    with the exit code."""
    args = list(sys.argv[1:] if argv is None else argv)
    if any(arg in _HELP_WORDS for arg in args):
        return _write_answer(0, HELP.splitlines(), [], "")
    if any(arg in _VERSION_WORDS for arg in args):
        return _write_answer(0, [_version()], [], "")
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
        # As bytes: an argument that is not UTF-8 (a file name) is passed on
        # as the bytes the system gave.
        command = [os.fsencode(arg) for arg in (PROGRAM, *manager_args)]
        code, lines, details, reason = brisel._run_command_line(command, all_values)
    except KeyboardInterrupt:
        sys.stderr.write(f"{PROGRAM}: interrupted\n")
        code = 130
    except MemoryError:
        # The run lets its memory go before it answers so; what is left is
        # enough for these lines.
        code = _write_answer(1, ["outcome: ERROR (101)"], [], "Memory allocation error: the process ran out of memory")
    else:
        code = _write_answer(code, lines, details, reason)
    if argv is None:
        _end_process(code)
    return code

