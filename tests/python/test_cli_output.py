"""The ``velmar`` command as users meet it: only the answer on standard
output, reasons for failures, usage hints, values, honest relaxations and
Ctrl-C."""

from __future__ import annotations

import os
import pathlib
import re
import signal
import subprocess
import time

import pytest
from cli_helpers import EXAMPLES, command_env, command_line, pigeon_hole_cnf, velmar

QUEENS = os.path.join(EXAMPLES, "queens8.cnf")
PRODUCTION = os.path.join(EXAMPLES, "production.lp")

# What standard output may hold: the answer lines, nothing of the log.
ANSWER_LINE = re.compile(
    r"outcome: .*|objective: \S+|values:( -?\d+)*|witness: .*|\S+ = \S+|\(\d+ more values are 0; .*\)")

# x is pushed to its upper bound 3; y has a negative cost coefficient of 0
# in the objective and ends at 0; z (cost -0 written as -0 x) also 0.
ZERO_VALUES_LP = """\
Minimize
 cost: - x + 0 y - 0 z
Subject To
 c1: x + y + z <= 3
Bounds
 x <= 3
End
"""

# One integer column: the relaxation's optimum x = 1.5 is not integral.
TINY_MIP = """\
Maximize
 obj: x
Subject To
 c1: 2 x <= 3
General
 x
End
"""


def log_files(cache):
    folder = cache / "velmar" / "logs"
    return sorted(folder.iterdir()) if folder.exists() else []


@pytest.mark.parametrize(
    "args",
    [
        pytest.param(["-cnf=" + QUEENS, "-glcs.algorithm_enable=true"], id="sat"),
        pytest.param(["-lp=" + PRODUCTION, "-kova.algorithm_enable=true"], id="lp"),
    ],
)
def test_standard_output_holds_only_the_answer(tmp_path, args):
    cache = tmp_path / "cache"
    result = velmar(args, tmp_path, cache)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0].startswith("outcome: ")
    assert [line for line in lines if not ANSWER_LINE.fullmatch(line)] == []
    assert result.stderr == ""
    assert not (tmp_path / "logs").exists(), "no log folder in the current folder"
    assert any(path.suffix == ".log" for path in log_files(cache)), "the log file is in the per-user folder"

    # -v adds the log on standard error and changes nothing on standard output.
    verbose = velmar([*args, "-v"], tmp_path, cache)
    assert verbose.stdout == result.stdout
    assert "solving started" in verbose.stderr


def test_a_given_log_folder_is_used(tmp_path):
    result = velmar(["-lp=" + PRODUCTION, "-kova.algorithm_enable=true", "-log_file_folder=mine"], tmp_path,
                    tmp_path / "cache")
    assert result.returncode == 0
    assert list((tmp_path / "mine").glob("*.log"))
    assert log_files(tmp_path / "cache") == []


@pytest.mark.parametrize(
    ("name", "text", "option"),
    [
        pytest.param("broken.lp", "Maximize\n obj: 3 x +\nSubject To\n c1: x <= \nEnd\n", "lp", id="lp_syntax"),
        pytest.param("broken.cnf", "p cnf 2 1\n1 x 0\n", "cnf", id="cnf_syntax"),
    ],
)
def test_a_model_file_that_cannot_be_read_gives_its_reasons_and_the_log_file(tmp_path, name, text, option):
    (tmp_path / name).write_text(text)
    solver = "kova" if option == "lp" else "glcs"
    result = velmar([f"-{option}={name}", f"-{solver}.algorithm_enable=true", "-c=(no)"], tmp_path)
    assert result.returncode == 1
    lines = result.stderr.splitlines()
    assert lines[-1] == "velmar: a solver reported an error"
    errors = [line for line in lines if line.startswith("velmar: error: ")]
    assert 1 <= len(errors) <= 5
    logged = [line for line in lines if line.startswith("velmar: log file: ")]
    assert len(logged) == 1
    log_path = pathlib.Path(logged[0].removeprefix("velmar: log file: "))
    assert errors[-1].removeprefix("velmar: error: ") in log_path.read_text()
    assert result.stdout.splitlines() == ["outcome: ERROR (101)"]


@pytest.mark.parametrize(
    ("args", "hint"),
    [
        pytest.param(["model.lp"], "model.lp is not an option: name the model with -lp=model.lp", id="bare_lp"),
        pytest.param(["queens.cnf", "-glcs.algorithm_enable=true"],
                     "queens.cnf is not an option: name the model with -cnf=queens.cnf", id="bare_cnf"),
        pytest.param(["--lp=model.lp"], "options take one dash: write -lp=model.lp instead of --lp=model.lp",
                     id="two_dashes"),
        pytest.param(["-lp", "model.lp", "extra.lp"], "extra.lp is not an option: name the model with -lp=extra.lp",
                     id="after_a_key_value_pair"),
    ],
)
def test_usage_errors_give_a_hint(tmp_path, args, hint):
    (tmp_path / "model.lp").write_text(ZERO_VALUES_LP)
    result = velmar(args, tmp_path)
    assert result.returncode == 2
    assert result.stderr.splitlines() == [f"velmar: {hint}"]
    assert result.stdout == ""
    assert not (tmp_path / ".cache").exists(), "refused before the manager starts"


def test_show_parameters_lists_them_and_runs_nothing(tmp_path):
    result = velmar(["-show_parameters=true", "-glcs.algorithm_enable=true"], tmp_path)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert "glcs.algorithm_enable = true" in [line.split("\t")[0] for line in lines]
    assert any(line.startswith("kova.time_limit = ") for line in lines)
    assert not any(line.startswith("outcome:") for line in lines)

    with_help = velmar(["-show_parameters=true", "-show_parameters_help=true"], tmp_path)
    assert "Enable/disable" in with_help.stdout


@pytest.mark.parametrize(
    ("extra", "expected"),
    [
        pytest.param([], ["outcome: OPTIMUM (30)", "objective: -3", "x = 3",
                          "(2 more values are 0; -all_values=true lists them)"], id="non_zero"),
        pytest.param(["-all_values=true"], ["outcome: OPTIMUM (30)", "objective: -3", "x = 3", "y = 0", "z = 0"],
                     id="all"),
    ],
)
def test_lp_values(tmp_path, extra, expected):
    (tmp_path / "zeros.lp").write_text(ZERO_VALUES_LP)
    result = velmar(["-lp=zeros.lp", "-kova.algorithm_enable=true", "-c=(no)", *extra], tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == expected
    assert "-0" not in result.stdout.split()


def test_a_relaxation_is_not_announced_as_the_optimum(tmp_path):
    (tmp_path / "tiny.lp").write_text(TINY_MIP)
    result = velmar(["-lp=tiny.lp", "-kova.algorithm_enable=true", "-c=(no)"], tmp_path)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM of the LP relaxation: integrality ignored (1 integer columns)"
    assert "x = 1.5" in lines


# A PCS file whose value lists give KSAT a portfolio of eight instances.
PORTFOLIO_PCS = "restart_interval {1,2,5,10,20,50,100,200} [1]\nreduce_interval {100,200,300,400} [300]\n"
KSAT_PORTFOLIO = ["-ksat.algorithm_enable=true", "-ksat.one_plus_one_use=true", "-ksat.instance=8",
                  "-input_pcs_file=ksat.pcs"]


@pytest.mark.parametrize(
    "solver",
    [
        pytest.param(["-glcs.algorithm_enable=true"], id="glcs"),
        pytest.param(["-ksat.algorithm_enable=true"], id="ksat"),
        pytest.param(KSAT_PORTFOLIO, id="ksat_portfolio"),
    ],
)
def test_ctrl_c_stops_a_long_solve(tmp_path, solver):
    (tmp_path / "php.cnf").write_text(pigeon_hole_cnf(12, 11))
    (tmp_path / "ksat.pcs").write_text(PORTFOLIO_PCS)
    process = subprocess.Popen(command_line(["-cnf=php.cnf", *solver, "-c=(no)"]),
                               cwd=tmp_path, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env=command_env(tmp_path / ".cache"))
    try:
        time.sleep(1.5)
        assert process.poll() is None, "the solve should still be running"
        sent = time.monotonic()
        process.send_signal(signal.SIGINT)
        stdout, stderr = process.communicate(timeout=10)
        assert time.monotonic() - sent < 5
    finally:
        if process.poll() is None:
            process.kill()
            process.communicate()
    assert process.returncode == 130, stderr
    assert stdout.splitlines() == ["outcome: TIMEOUT (102)"]
    assert stderr.splitlines()[-1] == "velmar: interrupted: the solvers stopped"


@pytest.mark.parametrize(
    ("pcs", "note"),
    [
        pytest.param(None, "is missing or empty (input_pcs_file)", id="missing"),
        pytest.param("", "is missing or empty (input_pcs_file)", id="empty"),
        pytest.param("objective_weight {1,2} [1]\n", "names no KSAT parameter", id="foreign"),
    ],
)
def test_a_ksat_portfolio_without_usable_pcs_file_says_it_runs_one_instance(tmp_path, pcs, note):
    if pcs is not None:
        (tmp_path / "ksat.pcs").write_text(pcs)
    result = velmar(["-cnf=" + QUEENS, *KSAT_PORTFOLIO, "-c=(no)"], tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines()[0] == "outcome: FEASIBLE (10)"
    assert result.stderr.splitlines() == [f"velmar: KSAT runs one instance, not 8: the PCS file <ksat.pcs> {note}"]


@pytest.mark.parametrize("solver", ["glcs", "cdst", "ksat"])
@pytest.mark.parametrize(
    ("text", "outcome"),
    [
        pytest.param("p cnf 0 0\n", "outcome: FEASIBLE (10)", id="nothing"),
        pytest.param("p cnf 5 0\n", "outcome: FEASIBLE (10)", id="variables_without_clauses"),
        pytest.param("p cnf 2 2\n1 -1 0\n2 -2 0\n", "outcome: FEASIBLE (10)", id="tautologies"),
        pytest.param("p cnf 3 1\n0\n", "outcome: INFEASIBLE (20)", id="empty_clause"),
        pytest.param("p cnf 2 2\n1 -2 0 0\n", "outcome: INFEASIBLE (20)", id="double_zero"),
    ],
)
def test_formulas_without_clauses_or_with_an_empty_clause(tmp_path, solver, text, outcome):
    (tmp_path / "f.cnf").write_text(text)
    result = velmar(["-cnf=f.cnf", f"-{solver}.algorithm_enable=true", "-c=(no)"], tmp_path)
    assert result.stdout.splitlines()[0] == outcome, result.stderr
    assert result.returncode == 0, result.stderr


# The empty formula and declared variables no clause names: satisfiable,
# with a value for every declared variable, from every solver.
@pytest.mark.parametrize(("solver", "outcome"), [("glcs", "outcome: FEASIBLE (10)"), ("cdst", "outcome: FEASIBLE (10)"),
                                                 ("ksat", "outcome: FEASIBLE (10)"),
                                                 ("ziru", "outcome: OPTIMUM (30)")])
@pytest.mark.parametrize(("text", "clauses"), [pytest.param("p cnf 2 0\n", 0, id="empty_formula"),
                                               pytest.param("p cnf 4 1\n1 2 0\n", 1, id="unused_variables")])
def test_every_solver_gives_values_for_the_declared_variables(tmp_path, solver, outcome, text, clauses):
    (tmp_path / "f.cnf").write_text(text)
    result = velmar(["-cnf=f.cnf", f"-{solver}.algorithm_enable=true", "-c=(no)"], tmp_path)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == outcome
    values = next(line for line in lines if line.startswith("values:")).split()[1:]
    declared = int(text.split()[2])
    assert [abs(int(v)) for v in values] == list(range(1, declared + 1))
    assert lines[-1] == f"witness: verified against {clauses} clauses"


@pytest.mark.parametrize(
    ("pcs", "reason"),
    [
        pytest.param("restart_interval {-5,0} [1]\n",
                     "line 1: value <-5> of \"ksat.restart_interval\" is outside its range: it takes a whole number "
                     "from 1 to 10000", id="outside_the_range"),
        pytest.param("reduce_interval {100,200} [100]\nrestart_interval {a,b} [a]\n",
                     "line 2: value <a> of \"ksat.restart_interval\" is not a whole number from 1 to 10000",
                     id="not_numbers"),
        pytest.param("restart_interval {1,2,2} [1]\n",
                     "line 1: value <2> of \"ksat.restart_interval\" is given twice: the values are distinct, each a "
                     "whole number from 1 to 10000", id="not_unique"),
        pytest.param("restart_interval {1,2} [0]\n",
                     "line 1: default value <0> of \"ksat.restart_interval\" is outside its range: it takes a whole "
                     "number from 1 to 10000", id="default_outside_the_range"),
        pytest.param("# values\n\nrestart_interval {1,2,5 [1]\n",
                     "line 3, column 18: the value list of \"ksat.restart_interval\" has no closing \"}\"",
                     id="unclosed_list"),
        pytest.param("restart_interval {1,2}\n",
                     "line 1, column 23: expected \"[\" and the default value of \"ksat.restart_interval\"",
                     id="no_default"),
    ],
)
def test_a_ksat_portfolio_refuses_a_damaged_pcs_file_with_the_line(tmp_path, pcs, reason):
    (tmp_path / "ksat.pcs").write_text(pcs)
    result = velmar(["-cnf=" + QUEENS, *KSAT_PORTFOLIO, "-c=(no)"], tmp_path)
    assert result.returncode == 2, result.stdout
    assert result.stdout == ""
    assert result.stderr.splitlines() == [f"velmar: PCS file <ksat.pcs> {reason}"]
