"""Helpers of the command's tests: running ``python -m velmar`` in a
subprocess with its log folder below the test's folder, and model texts."""

from __future__ import annotations

import itertools
import os
import subprocess
import sys

EXAMPLES = os.path.join(os.path.dirname(__file__), os.pardir, os.pardir, "examples")


def command_env(cache):
    """The environment of a command run: the installed package on the path,
    the per-user cache (and so the log folder) below `cache`."""
    return {**os.environ, "PYTHONPATH": os.pathsep.join(sys.path), "XDG_CACHE_HOME": str(cache)}


def command_line(args):
    return [sys.executable, "-P", "-m", "velmar", *args]


def velmar(args, cwd, cache=None):
    """Runs the command in `cwd` and waits for it; bounded in time."""
    cache = cache if cache is not None else os.path.join(cwd, ".cache")
    return subprocess.run(command_line(args), cwd=cwd, capture_output=True, text=True, timeout=120,
                          env=command_env(cache))


def pigeon_hole_cnf(pigeons, holes):
    """The unsatisfiable pigeon-hole formula: every pigeon sits in a hole, no
    two pigeons share one. Long for a CDCL solver from about 11 pigeons."""
    def var(pigeon, hole):
        return pigeon * holes + hole + 1

    clauses = [[var(p, h) for h in range(holes)] for p in range(pigeons)]
    for h in range(holes):
        for p, q in itertools.combinations(range(pigeons), 2):
            clauses.append([-var(p, h), -var(q, h)])
    lines = [f"p cnf {pigeons * holes} {len(clauses)}"]
    lines += [" ".join(map(str, clause)) + " 0" for clause in clauses]
    return "\n".join(lines) + "\n"
