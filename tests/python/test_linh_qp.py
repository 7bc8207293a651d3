"""LINH's active-set QP solver through the manager and the command: convex
QPs built here and read from QPS files by both readers, the convexity
refusal, and the portfolio example."""

from __future__ import annotations

import math
import os

import pytest

from cli_helpers import velmar
from test_manager import stopped_log

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")


def qp_storage(brisel, x_upper=math.inf, x_diagonal=1.0):
    """min x^2 + y^2 - 2x - 4y (cells (0, 0) and (1, 1)) s.t. x + y <= 10, x and y free."""
    s = brisel.lp_storage()
    s.set_model_name("qp")
    for name in ("x", "y"):
        s.add_var(name)
    s.set_var_bound_info(0, -math.inf, x_upper)
    s.set_var_bound_info(1, -math.inf, math.inf)
    s.add_row_info(brisel.ineq_type.less_equal, "c1")
    s.set_row_borders(0, -math.inf, 10.0)
    s.add_cell(0, 0, 1.0)
    s.add_cell(0, 1, 1.0)
    s.add_objective_item(0, -2.0)
    s.add_objective_item(1, -4.0)
    s.set_objective_quad_item(0, 0, x_diagonal)
    s.set_objective_quad_item(1, 1, 1.0)
    s.validate_data()
    return s


@pytest.mark.parametrize(
    ("x_upper", "x", "objective"),
    [
        pytest.param(math.inf, [1.0, 2.0], -5.0, id="interior"),
        pytest.param(0.5, [0.5, 2.0], -4.75, id="bound-active"),
    ],
)
def test_a_convex_qp_is_solved_through_the_manager(brisel, manager, quiet_keys, x_upper, x, objective):
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60"})
    manager.set_input_lp_storage(qp_storage(brisel, x_upper))
    assert manager.run() == 30
    solution = manager.get_lp_solution(brisel.algorithm_type.linh)
    assert [solution.get_x(j) for j in range(solution.get_x_size())] == pytest.approx(x, abs=1e-6)
    assert solution.get_objective_value() == pytest.approx(objective, abs=1e-6)


def test_a_negative_diagonal_is_refused_with_its_reason(brisel, manager, quiet_keys, workdir):
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60"})
    manager.set_input_lp_storage(qp_storage(brisel, x_diagonal=-1.0))
    assert manager.run() == 101
    assert ("Hessian has 1 diagonal entries in [-2, 0) so is not positive semidefinite for minimization"
            in stopped_log(manager, workdir))


QPS = """NAME qp
ROWS
 N obj
 L c1
COLUMNS
 x obj -2 c1 1
 y obj -4 c1 1
RHS
 rhs c1 10
BOUNDS
 FR bnd x
 FR bnd y
QUADOBJ
 x x 2
 x y 0.5
 y y 2
ENDATA
"""


@pytest.mark.parametrize(("reader", "name"), [("true", "model.qps"), ("false", "model.mps")],
                         ids=["system-reader", "linh-reader"])
def test_qps_files_are_solved_through_both_readers(tmp_path, reader, name):
    # min x^2 + 0.5 x y + y^2 - 2x - 4y: the off-diagonal entry moves the
    # minimiser off (1, 2), so a halved or doubled one shows. LINH's reader
    # knows QPS text by the extension .mps.
    (tmp_path / name).write_text(QPS)
    done = velmar([f"-lp={name}", "-linh.algorithm_enable=true", f"-linh.use_zb_reader={reader}",
                   "-linh.time_limit=60", "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)"
    values = dict(line.split(" = ") for line in lines[2:])
    # Stationarity: 2x + 0.5y = 2, 0.5x + 2y = 4.
    assert float(values["x"]) == pytest.approx(8 / 15, abs=1e-6)
    assert float(values["y"]) == pytest.approx(28 / 15, abs=1e-6)


def test_the_portfolio_example_is_solved_by_linh(tmp_path):
    done = velmar([f"-lp={os.path.join(EXAMPLES, 'portfolio.lp')}", "-linh.algorithm_enable=true",
                   "-linh.time_limit=60", "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)"
    weights = dict(line.split(" = ") for line in lines[2:])
    assert sum(float(value) for value in weights.values()) == pytest.approx(1.0, abs=1e-9)
    assert float(lines[1].split(": ")[1]) == pytest.approx(0.0104445018069, abs=1e-9)
