"""LINH's first-order LP solvers through the manager and the command: an LP
solved to the first-order tolerance, infeasible rows, and the limits."""

from __future__ import annotations

import gzip
import math

import pytest

from cli_helpers import velmar
from corpus_helpers import corpus_file


def two_row_storage(brisel):
    """min x + y s.t. x + 2y >= 2, 3x + y >= 3, x, y >= 0: optimum (0.8, 0.6), 1.4."""
    s = brisel.lp_storage()
    s.set_model_name("two_rows")
    for j, name in enumerate(("x", "y")):
        s.add_var(name)
        s.set_var_bound_info(j, 0.0, math.inf)
    for i, (name, rhs) in enumerate((("c1", 2.0), ("c2", 3.0))):
        s.add_row_info(brisel.ineq_type.greater_equal, name)
        s.set_row_borders(i, rhs, math.inf)
    for row, col, value in ((0, 0, 1.0), (0, 1, 2.0), (1, 0, 3.0), (1, 1, 1.0)):
        s.add_cell(row, col, value)
    for col in range(2):
        s.add_objective_item(col, 1.0)
    s.validate_data()
    return s


@pytest.mark.parametrize("solver", ["pdlp", "duzero"])
def test_a_small_lp_is_solved_to_the_first_order_tolerance(brisel, manager, quiet_keys, solver):
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60",
                         "linh.solver": solver})
    manager.set_input_lp_storage(two_row_storage(brisel))
    assert manager.run() == 30
    solution = manager.get_lp_solution(brisel.algorithm_type.linh)
    assert [solution.get_x(j) for j in range(solution.get_x_size())] == pytest.approx([0.8, 0.6], abs=1e-4)
    assert solution.get_objective_value() == pytest.approx(1.4, abs=1e-4)


INFEASIBLE_LP = "Minimize\n obj: x + y\nSubject To\n c1: x + y <= 1\n c2: x + y >= 2\nEnd\n"


@pytest.mark.parametrize(("solver", "status"), [("pdlp", 20), ("duzero", 102)])
def test_infeasible_rows_end_within_the_iteration_limit(tmp_path, solver, status):
    # FOLP-C proves the rows infeasible by a primal certificate; DuZERO has no
    # infeasibility test, so its iteration limit ends the solve.
    (tmp_path / "model.lp").write_text(INFEASIBLE_LP)
    done = velmar(["-lp=model.lp", "-linh.algorithm_enable=true", f"-linh.solver={solver}", "-linh.presolve=false",
                   "-linh.pdlp_iteration_limit=4000", "-linh.time_limit=60", "-c=(no)"], tmp_path)
    assert done.stdout.splitlines()[0].endswith(f"({status})"), done.stdout + done.stderr




@pytest.mark.parametrize("solver", ["pdlp", "duzero"])
def test_a_reduced_lp_without_a_first_order_answer_is_solved_as_read_by_the_simplex(tmp_path, solver):
    # Ten iterations leave PLPS's reduced LP of afiro without an answer (the
    # iteration limit); the model as read, solved by the simplex in the time
    # left, gives its optimum.
    (tmp_path / "afiro.mps").write_bytes(gzip.decompress(corpus_file("lp/netlib_afiro.mps.gz").read_bytes()))
    done = velmar(["-lp=afiro.mps", "-linh.algorithm_enable=true", f"-linh.solver={solver}", "-linh.plps_use=true",
                   "-linh.pdlp_iteration_limit=10", "-linh.time_limit=60", "-c=(no)"], tmp_path)
    lines = done.stdout.splitlines()
    assert lines[:2] == ["outcome: OPTIMUM (30)", "objective: -464.753142857"], done.stdout + done.stderr
