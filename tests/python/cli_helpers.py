"""Helpers of the command's tests: running ``python -m velmar`` in a
subprocess with its log folder below the test's folder, and model texts."""

from __future__ import annotations

import itertools
import os
import signal
import subprocess
import sys
import time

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


def _wait(process, timeout, interrupt_after=None, started=lambda _: None):
    """Waits for `process` at most `timeout` seconds, killed if it has not
    ended by then; with `interrupt_after`, once `started(process)` holds,
    sends it Ctrl-C (SIGINT) that many seconds later, while it must still be
    running. Its exit code and outputs, and the seconds from the call (or
    from the signal) to its end."""
    start = time.monotonic()
    try:
        if interrupt_after is not None:
            started(process)
            time.sleep(interrupt_after)
            assert process.poll() is None, "the solve should still be running"
            start = time.monotonic()
            process.send_signal(signal.SIGINT)
        stdout, stderr = process.communicate(timeout=timeout)
    finally:
        if process.poll() is None:
            process.kill()
            process.communicate()
    seconds = time.monotonic() - start
    return subprocess.CompletedProcess(process.args, process.returncode, stdout, stderr), seconds


def interrupted(args, cwd, after=1.5, timeout=20):
    """Runs the command in `cwd`, sends it Ctrl-C (SIGINT) `after` seconds
    in, once the library is loaded and the solve running, and waits for it
    at most `timeout` seconds more; its exit code and outputs."""
    return timed_run(args, cwd, after, timeout)[0]


def timed_run(args, cwd, interrupt_after=None, timeout=20):
    """Runs the command in `cwd` and waits for it at most `timeout` seconds;
    with `interrupt_after`, sends it Ctrl-C (SIGINT) that many seconds in,
    while the solve must still be running. Its exit code and outputs, and
    the seconds from its start (or from the signal) to its end."""
    process = subprocess.Popen(command_line(args), cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env=command_env(os.path.join(cwd, ".cache")))
    return _wait(process, timeout, interrupt_after)


def _prints_running(process):
    assert process.stdout.readline() == "running\n"


def interrupted_script(script, args, cwd, after=1.0, timeout=30):
    """Runs the Python `script` with `args` in `cwd`; once it prints
    "running" (run_until_interrupted), sends it Ctrl-C (SIGINT) `after`
    seconds later and waits for it at most `timeout` seconds more; its exit
    code and outputs, and the seconds from the signal to its end."""
    process = subprocess.Popen([sys.executable, "-P", "-c", script, *map(str, args)], cwd=cwd,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    return _wait(process, timeout, after, _prints_running)


def run_until_interrupted(manager) -> None:
    """The run of a script that interrupted_script starts: prints "running",
    runs the manager's model, then prints "finished", or "KeyboardInterrupt"
    where Ctrl-C stopped the run."""
    print("running", flush=True)
    try:
        manager.run()
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("KeyboardInterrupt", flush=True)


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


def market_split(rows, columns, seed=7):
    """A market-split MIP in LP text: equality rows of pseudo-random
    coefficients in [0, 99] over binary columns with half their sum on the
    right, and a minimised slack pair per row. Long for branch and bound
    from about 30 columns on four rows."""
    state = seed
    lines = ["Minimize", " obj: " + " + ".join(f"sp{i} + sm{i}" for i in range(rows)), "Subject To"]
    for i in range(rows):
        coefficients = []
        for _ in range(columns):
            state = (state * 1664525 + 1013904223) % 2**32
            coefficients.append((state >> 8) % 100)
        terms = " + ".join(f"{a} x{j}" for j, a in enumerate(coefficients))
        lines.append(f" r{i}: {terms} + sp{i} - sm{i} = {sum(coefficients) // 2}")
    lines += ["Binary", " " + " ".join(f"x{j}" for j in range(columns)), "End"]
    return "\n".join(lines) + "\n"
