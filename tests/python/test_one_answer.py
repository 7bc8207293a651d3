"""One answer on every face: the command's lines, the solution file and
Python's manager give the run's answer, which the manager chooses once; a
limit, an interrupt or an error of one run does not carry into the next."""

from __future__ import annotations

import gzip
import os
import re

import pytest

from case_files import case_file
from cli_helpers import EXAMPLES, interrupted, interrupted_script, velmar
from corpus_helpers import corpus_file
from reader_table import scip_library

STATUS_NAMES = {10: "FEASIBLE", 20: "INFEASIBLE", 22: "UNBOUNDED", 30: "OPTIMUM", 101: "ERROR", 102: "TIMEOUT"}
WITH_POINT = {10, 30, 102}
KOVA = {"linh.algorithm_enable": "true", "kova.algorithm_enable": "true"}


def scip_keys():
    if not scip_library():
        pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
    return {"linh.algorithm_enable": "true", "scip.algorithm_enable": "true", "scip.lib_scip_path": scip_library()}


def model_path(name, tmp_path):
    if name.startswith("examples/"):
        return os.path.join(EXAMPLES, name.removeprefix("examples/"))
    if name.endswith(".gz"):
        unpacked = tmp_path / os.path.basename(name).removesuffix(".gz")
        unpacked.write_bytes(gzip.decompress(corpus_file(name).read_bytes()))
        return str(unpacked)
    return str(case_file(name))


def command_face(path, keys, tmp_path):
    """The command's answer: (status name, solver or None, objective or None, lines)."""
    done = velmar([f"-lp={path}", "-c=(no)", *(f"-{key}={value}" for key, value in keys.items())], tmp_path)
    lines = done.stdout.splitlines()
    assert lines and lines[0].startswith("outcome: "), done.stdout + done.stderr
    status = lines[0].removeprefix("outcome: ").split()[0]
    solver = next((line.removeprefix("solver: ") for line in lines if line.startswith("solver: ")), None)
    objective = next((float(line.removeprefix("objective: ")) for line in lines if line.startswith("objective: ")),
                     None)
    return status, solver, objective, done


def python_face(brisel, quiet_keys, path, keys):
    """Python's answer: (status name, solver or None, objective or None, last outcome)."""
    manager = brisel.manager()
    try:
        assert manager.init({**quiet_keys, "lp": str(path), **keys})
        code = manager.run()
        outcome = manager.get_last_outcome()
        algorithm = outcome["algorithm"]
        objective = None
        if code in WITH_POINT and algorithm is not None:
            solution = manager.get_lp_solution(algorithm)
            objective = solution.get_objective_value() if solution.is_valid() else None
        return STATUS_NAMES[code], algorithm.name if algorithm is not None else None, objective, outcome
    finally:
        manager.stop()


# Runs of two LP solvers: (model, solvers' keys, status, solver, objective).
# The solver is None where the first certified answer of the two decides
# (either may give it); the objective None where there is none to print.
TWO_SOLVER_RUNS = [
    pytest.param("mip_command_repicks_relaxation.lp", {**KOVA, "linh.objective_target": "1e9",
                                                       "linh.presolve": "false"}, "FEASIBLE", "linh", -1.0,
                 id="linh_stopped_at_its_first_point-kova"),
    pytest.param("mip_sched_wrong_proof.lp", KOVA, "OPTIMUM", "linh", None, id="sched-kova"),
    pytest.param("examples/knapsack.lp", KOVA, "OPTIMUM", "linh", 17.0, id="knapsack-kova"),
    pytest.param("lp_reduced_cost_over_wide_range.lp", KOVA, "OPTIMUM", None, 10.5, id="wide_range-kova"),
    pytest.param("lp_free_column_tiny_cost_unbounded.lp", KOVA, "UNBOUNDED", None, None, id="free_column-kova"),
    pytest.param("lp_two_solvers_one_solution_dir.lp", KOVA, "OPTIMUM", None, -1e6, id="two_columns-kova"),
    pytest.param("lp_reduced_cost_over_wide_range.lp", "scip", "OPTIMUM", None, 10.5, id="wide_range-scip"),
    pytest.param("mip_sched_wrong_proof.lp", "scip", "OPTIMUM", None, 4540120, id="sched-scip"),
]


@pytest.mark.parametrize(("name", "keys", "status", "solver", "objective"), TWO_SOLVER_RUNS)
def test_the_command_and_python_give_one_answer(tmp_path, brisel, quiet_keys, name, keys, status, solver,
                                                objective):
    keys = scip_keys() if keys == "scip" else keys
    path = model_path(name, tmp_path)
    command = command_face(path, keys, tmp_path)
    python = python_face(brisel, quiet_keys, path, keys)
    for face in (command, python):
        assert face[0] == status, command[3].stdout + command[3].stderr
        if solver is not None:
            assert face[1] == solver, command[3].stdout
        if objective is not None:
            assert face[2] == pytest.approx(objective, rel=1e-9)
    # Where either solver may answer first, both faces still print one answer.
    if command[2] is not None:
        assert python[2] == pytest.approx(command[2], rel=1e-9)


def log_text(folder):
    return "".join(path.read_text(errors="replace") for path in sorted(folder.rglob("*.log")))


MAS74 = "mip/regress_mas74.mps.gz"
MAS74_LIMITS = {"linh.time_limit": "3", "scip_limits/time": "6"}


def closing_lines(folder, field):
    """A field of each solver's closing line in the log, by solver."""
    found = re.findall(r"\|\[(\w+)\]\s+full solution : .*?" + field + r" = ([-\w.]+)", log_text(folder))
    return {name: float(value) for name, value in found if value not in ("-inf", "inf")}


def proved_bounds(folder):
    return closing_lines(folder, "dual_bound")


def lowest_incumbent(folder):
    """The solver of the lower incumbent of LINH and SCIP, and that incumbent."""
    points = closing_lines(folder, "model objective value")
    return min(((name, points[name]) for name in ("linh", "scip") if name in points), key=lambda item: item[1])


# LINH stops at 3 s with its incumbent, SCIP at 6 s with the lower 12715.89:
# the run prints SCIP's point and the best bound any solver proved, and the
# log weighs every solver against that answer. Where each search stops
# depends on the machine's load, so the bound is held to what the solvers
# logged in the same run.
@pytest.mark.parametrize("with_kova", [False, True], ids=["linh_scip", "linh_scip_kova"])
def test_of_two_incumbents_the_lower_cost_and_the_best_bound(tmp_path, brisel, quiet_keys, with_kova):
    keys = {**scip_keys(), **MAS74_LIMITS, **({"kova.algorithm_enable": "true"} if with_kova else {})}
    path = model_path(MAS74, tmp_path)
    status, solver, objective, done = command_face(path, keys, tmp_path)
    lines = done.stdout.splitlines()
    assert status == "TIMEOUT", done.stdout + done.stderr
    assert (solver, objective) == pytest.approx(lowest_incumbent(tmp_path / ".cache"), rel=1e-9)
    bound = float(next(line for line in lines if line.startswith("bound: ")).removeprefix("bound: "))
    bounds = proved_bounds(tmp_path / ".cache")
    assert {"linh", "scip"} <= set(bounds), bounds
    assert bound == pytest.approx(max(bounds.values()), rel=1e-9)
    notes = [line for line in log_text(tmp_path / ".cache").splitlines() if "The solvers disagree" in line]
    weighed = {name for note in notes for name in re.findall(r"<(\w+)> answers", note)}
    assert weighed == ({"linh", "scip", "kova"} if with_kova else {"linh", "scip"}), notes

    py_status, py_solver, py_objective, outcome = python_face(brisel, quiet_keys, path, keys)
    assert py_status == "TIMEOUT"
    assert (py_solver, py_objective) == pytest.approx(lowest_incumbent(tmp_path / "logs"), rel=1e-9)
    assert outcome["bound"] == pytest.approx(max(proved_bounds(tmp_path / "logs").values()), rel=1e-9)


def test_an_interrupt_answers_the_lower_incumbent_too(tmp_path):
    keys = {**scip_keys(), **MAS74_LIMITS}
    path = model_path(MAS74, tmp_path)
    done = interrupted([f"-lp={path}", "-c=(no)", *(f"-{key}={value}" for key, value in keys.items())], tmp_path,
                       after=5)
    assert done.returncode == 130, done.stdout + done.stderr
    solver, value = lowest_incumbent(tmp_path / ".cache")
    lines = done.stdout.splitlines()
    assert lines[1] == f"solver: {solver}", done.stdout
    assert float(lines[2].removeprefix("objective: ")) == pytest.approx(value, rel=1e-9), done.stdout


# Both solvers write into one folder under one prefix: the file holds the
# run's answer, whichever solver ended last.
def test_a_shared_solution_file_holds_the_runs_answer(tmp_path):
    folder = tmp_path / "solutions"
    folder.mkdir()
    keys = {**KOVA, "linh.write_solution_dir": str(folder), "kova.write_solution_dir": str(folder)}
    status, _, objective, done = command_face(case_file("lp_two_solvers_one_solution_dir.lp"), keys, tmp_path)
    assert (status, objective) == ("OPTIMUM", -1e6), done.stdout + done.stderr
    text = (folder / "solut_lp_two_solvers_one_solution_dir.sol").read_text()
    assert "# Result_status = OPTIMUM (30)\n" in text
    assert "Objective -1000000.000000000000" in text
    assert re.search(r"^0 x 1$", text, re.MULTILINE), text


# KOVA's answer of a model with integer columns is its LP relaxation's: the
# terminal, the solution file and Python's outcome say so; LINH's is not.
@pytest.mark.parametrize(("solver", "relaxation", "objective"), [("kova", True, 18.625), ("linh", False, 17.0)])
def test_the_relaxation_is_told_on_every_face(tmp_path, brisel, quiet_keys, solver, relaxation, objective):
    folder = tmp_path / "solutions"
    folder.mkdir()
    keys = {f"{solver}.algorithm_enable": "true", f"{solver}.write_solution_dir": str(folder)}
    path = model_path("examples/knapsack.lp", tmp_path)
    _, _, value, done = command_face(path, keys, tmp_path)
    outcome_line = done.stdout.splitlines()[0]
    text = (folder / "solut_knapsack.sol").read_text()
    status_line = next(line for line in text.splitlines() if line.startswith("# Result_status = "))
    if relaxation:
        assert outcome_line.startswith("outcome: OPTIMUM of the LP relaxation: integrality ignored ("), outcome_line
        assert status_line == "# Result_status = OPTIMUM (30) " + outcome_line.removeprefix("outcome: OPTIMUM ")
    else:
        assert outcome_line == "outcome: OPTIMUM (30)"
        assert status_line == "# Result_status = OPTIMUM (30)"
    assert value == pytest.approx(objective)
    _, _, _, outcome = python_face(brisel, quiet_keys, path, keys)
    assert outcome["relaxation"] is relaxation


# A first run that a limit stops, or that fails, leaves the manager as a
# new one: the next run of a small LP answers its optimum.
@pytest.mark.parametrize(("keys", "first", "first_status"), [
    pytest.param({"linh.algorithm_enable": "true", "linh.time_limit": "1"}, MAS74, 102, id="linh_time_limit"),
    pytest.param({"kova.algorithm_enable": "true", "kova.time_limit": "1"}, "lp/netlib_dfl001.mps.gz", 102,
                 id="kova_time_limit"),
    pytest.param({"linh.algorithm_enable": "true"}, "no_such_model.lp", 101, id="linh_error"),
    pytest.param("scip", MAS74, 102, id="scip_time_limit"),
])
def test_a_stop_of_one_run_does_not_carry_into_the_next(tmp_path, manager, quiet_keys, keys, first, first_status):
    if keys == "scip":
        keys = {**scip_keys(), "linh.algorithm_enable": "false", "scip_limits/time": "1"}
    first_path = str(tmp_path / first) if first == "no_such_model.lp" else model_path(first, tmp_path)
    afiro = model_path("lp/netlib_afiro.mps.gz", tmp_path)
    assert manager.init({**quiet_keys, **keys})
    manager.set_lp_file(first_path)
    assert manager.run() == first_status
    for _ in range(2):
        manager.set_lp_file(afiro)
        assert manager.run() == 30
        algorithm = manager.get_last_outcome()["algorithm"]
        assert manager.get_lp_solution(algorithm).get_objective_value() == pytest.approx(-464.753142857, rel=1e-9)


# An iteration limit stops a search as a time limit does, on every LP road.
@pytest.mark.parametrize("keys", [
    pytest.param({"kova.algorithm_enable": "true", "kova.iteration_limit": "1"}, id="kova"),
    pytest.param({"linh.algorithm_enable": "true", "linh.simplex_iteration_limit": "0", "linh.presolve": "false"},
                 id="linh"),
])
def test_an_iteration_limit_is_one_status_on_every_road(tmp_path, brisel, quiet_keys, keys):
    path = model_path("examples/production.lp", tmp_path)
    status, _, _, done = command_face(path, keys, tmp_path)
    assert status == "TIMEOUT", done.stdout + done.stderr
    assert done.returncode == 3
    assert done.stderr.splitlines()[-1].startswith("velmar: the iteration limit stopped the search")
    assert python_face(brisel, quiet_keys, path, keys)[0] == "TIMEOUT"


CTRL_C_SCRIPT = """\
import sys
from cli_helpers import run_until_interrupted
from velmar import brisel
m = brisel.manager()
m.init({"c": "(no)", "log_console_enable": "false", "log_file_folder": "logs",
        sys.argv[1] + ".algorithm_enable": "true"})
m.set_lp_file(sys.argv[2])
run_until_interrupted(m)
m.set_lp_file(sys.argv[3])
code = m.run()
print("next run:", code, round(m.get_lp_solution(m.get_last_outcome()["algorithm"]).get_objective_value(), 6))
"""


# Ctrl-C stops an LP solver's long run; the manager's next run of a small
# LP is not stopped by it.
@pytest.mark.parametrize(("solver", "first"), [("linh", MAS74), ("kova", "lp/netlib_dfl001.mps.gz")])
def test_an_interrupt_of_one_run_does_not_carry_into_the_next(tmp_path, solver, first):
    done, _ = interrupted_script(CTRL_C_SCRIPT, [solver, model_path(first, tmp_path),
                                                 model_path("lp/netlib_afiro.mps.gz", tmp_path)], tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["KeyboardInterrupt", "next run: 30 -464.753143"]
