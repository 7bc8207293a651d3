"""Memory that runs out ends a SAT solver's run with ERROR (101), its reason
and a clean exit of the process, through the command and through Python.
Each run is a child process under an address-space cap (RLIMIT_AS)."""

from __future__ import annotations

import os
import subprocess
import sys
import textwrap

import pytest

# The most variables a model may have: its tables take gigabytes.
VARIABLES = 33554432
GIB = 1 << 30


def capped(limit):
    """A preexec function that caps the child's address space at `limit` bytes."""
    def apply():
        import resource
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


def run_capped(args, cwd, limit):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True, timeout=240, preexec_fn=capped(limit),
                          env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path),
                               "XDG_CACHE_HOME": str(cwd / ".cache")})


# A solver that runs out ends with its own error line; one that solves ends
# with the answer's lines out of reach (the witness of 2^25 values): either
# way the command answers ERROR (101) with a reason, exit code 1, and no
# abort or Python traceback.
@pytest.mark.parametrize("solver", ["cdst", "ziru", "glcs", "ksat"])
def test_the_command_answers_an_error_when_memory_runs_out(tmp_path, solver):
    (tmp_path / "model.cnf").write_text(f"p cnf {VARIABLES} 1\n1 {VARIABLES} 0\n")
    result = run_capped([sys.executable, "-P", "-m", "velmar", "-cnf=model.cnf", f"-{solver}.algorithm_enable=true",
                         "-c=(no)"], tmp_path, GIB)
    assert result.returncode == 1, (result.returncode, result.stderr[-2000:])
    assert result.stdout.splitlines() == ["outcome: ERROR (101)"]
    assert "Traceback" not in result.stderr and "free()" not in result.stderr
    assert "Memory allocation error" in result.stderr


# Through Python the run returns 101 and the process goes on to its normal
# end: the solver's teardown after the failed allocation frees what it
# holds. KSAT needs less memory per variable than the others: it gets lower
# caps, one where the search itself runs out and ones where only the
# witness of its answer does (that allocation once escaped as an exception).
@pytest.mark.parametrize(("solver", "limit"), [("cdst", GIB), ("ziru", GIB), ("glcs", GIB), ("ksat", GIB // 4),
                                               ("ksat", 3 * GIB // 8), ("ksat", GIB // 2)])
def test_a_python_run_returns_an_error_and_the_process_ends_cleanly(tmp_path, solver, limit):
    script = textwrap.dedent(f"""
        from velmar import brisel
        manager = brisel.manager()
        assert manager.init({{"c": "(no)", "log_console_enable": "false", "{solver}.algorithm_enable": "true"}})
        cnf = brisel.cnf_storage()
        cnf.add_clause([1, {VARIABLES}])
        cnf.set_variable_count({VARIABLES})
        cnf.set_clause_count(1)
        manager.set_input_cnf_storage(cnf)
        print(int(manager.run()))
        del manager
        print("done")
    """)
    result = run_capped([sys.executable, "-P", "-c", script], tmp_path, limit)
    assert result.returncode == 0, (result.returncode, result.stderr[-2000:])
    assert result.stdout.splitlines() == ["101", "done"]
