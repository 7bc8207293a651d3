"""LINH's active-set QP solver through the manager and the command: convex
QPs built here and read from QPS files by both readers, the convexity
refusal on every road, the portfolio example, models LINH refuses, and
models without rows."""

from __future__ import annotations

import gzip
import math
import os

import pytest

from case_files import case_file
from cli_helpers import velmar
from large_models import large_banded_qp
from mip_roads import (QP_FILE_ROADS, QP_PLPS_ROADS, QP_READER_ROADS, QP_REFUSAL_ROADS, command_roads, road_keys,
                       road_params)
from test_manager import stopped_log

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")


READER_ROADS = road_params(QP_READER_ROADS)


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


# The name of the QPS file each reader is given.
QPS_FILE_NAMES = {"system-reader": "model.qps", "linh-reader": "model.mps"}


@pytest.mark.parametrize(("road", "name"), [pytest.param(args, QPS_FILE_NAMES[ident], id=ident)
                                           for ident, args in command_roads(QP_READER_ROADS).items()])
def test_qps_files_are_solved_through_both_readers(tmp_path, road, name):
    # min x^2 + 0.5 x y + y^2 - 2x - 4y: the off-diagonal entry moves the
    # minimiser off (1, 2), so a halved or doubled one shows. LINH's reader
    # knows QPS text by the extension .mps.
    (tmp_path / name).write_text(QPS)
    done = velmar([f"-lp={name}", *road, "-linh.time_limit=60", "-c=(no)"], tmp_path)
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


SMALL_ENTRIES_LP = """Minimize
 obj: 0.00133 x0 - 0.00373 x1 + 0.00273 x2 + [ 0.000113 x0 ^ 2 - 0.000633 x0 * x1 + 0.000464 x0 * x2
      + 0.000887 x1 ^ 2 - 0.0013 x1 * x2 + 0.000477 x2 ^ 2 ] / 2
Subject To
 c1: x0 + x1 + x2 <= 1000
Bounds
 -10 <= x0 <= 10
 -10 <= x1 <= 10
 -10 <= x2 <= 10
End
"""


def test_a_qp_with_small_hessian_entries_ends_at_its_optimum(tmp_path):
    """A Hessian with entries near 1e-3 and two eigenvalues near 0, without a
    time limit: the solve ends (the command's own timeout bounds the test)
    at the optimum, x1 at its upper bound."""
    (tmp_path / "small.lp").write_text(SMALL_ENTRIES_LP)
    done = velmar(["-lp=small.lp", "-linh.algorithm_enable=true", "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)"
    assert float(lines[1].removeprefix("objective: ")) == pytest.approx(-0.00785405844155844, abs=1e-10)
    assert float(dict(line.split(" = ") for line in lines[2:])["x1"]) == pytest.approx(10.0, abs=1e-6)


def box_qp_storage(brisel, quad, linear, bounds, rows=()):
    """min linear'x + the quadratic polynomial `quad` ({(row, col): coefficient},
    row >= col) over the boxes `bounds` and the rows (coefficients, upper)."""
    s = brisel.lp_storage()
    s.set_model_name("box_qp")
    for j, (lower, upper) in enumerate(bounds):
        s.add_var(f"x{j}")
        s.set_var_bound_info(j, lower, upper)
        if linear[j]:
            s.add_objective_item(j, linear[j])
    for i, (coefficients, upper) in enumerate(rows):
        s.add_row_info(brisel.ineq_type.less_equal, f"c{i}")
        s.set_row_borders(i, -math.inf, upper)
        for j, a in enumerate(coefficients):
            s.add_cell(i, j, a)
    for (r, c), value in quad.items():
        s.set_objective_quad_item(r, c, value)
    s.validate_data()
    return s


# The objectives are polynomials: {(1, 0): 6} is 6 x0 x1, {(0, 0): 1.5} is
# 1.5 x0^2 (half the Hessian's diagonal).
BOX_QPS = [
    # Hessian [[3, 6], [6, 2]]: positive diagonal, eigenvalue -3.52. A local
    # search stops at (3, -2) with -17.5; (-4, 5) gives -91.
    pytest.param({(0, 0): 1.5, (1, 0): 6.0, (1, 1): 1.0}, [-5.0, -8.0], [(-4.0, 3.0), (-2.0, 5.0)],
                 [([1.0, 1.0], 80.0)], None, id="indefinite-positive-diagonal"),
    # Hessian [[1, 1], [1, 1]]: singular and convex; min (x0 + x1)^2 / 2 - 2 (x0 + x1) is -2.
    pytest.param({(0, 0): 0.5, (1, 0): 1.0, (1, 1): 0.5}, [-2.0, -2.0], [(0.0, 5.0), (0.0, 5.0)],
                 [([1.0, 1.0], 80.0)], -2.0, id="singular-semidefinite"),
    pytest.param({(0, 0): -1.0, (1, 1): 1.0}, [1.0, 1.0], [(-1.0, 1.0), (-1.0, 1.0)],
                 [([1.0, 1.0], 80.0)], None, id="negative-diagonal"),
    # The README's QP on free columns, without a row.
    pytest.param({(0, 0): 1.0, (1, 0): 1.0, (1, 1): 1.0}, [-3.0, -3.0], [(-math.inf, math.inf)] * 2,
                 [], -3.0, id="no-rows"),
]


@pytest.mark.parametrize("road", road_params(QP_PLPS_ROADS, road_keys))
@pytest.mark.parametrize(("quad", "linear", "bounds", "rows", "objective"), BOX_QPS)
def test_qps_are_solved_only_when_convex(brisel, manager, quiet_keys, workdir, road, quad, linear, bounds, rows,
                                         objective):
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60", **road})
    manager.set_input_lp_storage(box_qp_storage(brisel, quad, linear, bounds, rows))
    code = manager.run()
    if objective is None:
        assert code == 101
        assert "Cannot solve non-convex QP problems with LINH Solver" in stopped_log(manager, workdir)
    else:
        assert code == 30
        solution = manager.get_lp_solution(brisel.algorithm_type.linh)
        assert solution.get_objective_value() == pytest.approx(objective, abs=1e-6)


# Storages whose linear objective was never set: a feasibility LP and a QP
# with a quadratic part only (x0^2 + x1^2 over x0 + x1 >= 2 is least at (1, 1)).
@pytest.mark.parametrize(("algorithm", "quad", "objective"), [
    pytest.param("linh", {}, 0.0, id="linh-feasibility-lp"),
    pytest.param("kova", {}, 0.0, id="kova-feasibility-lp"),
    pytest.param("linh", {(0, 0): 1.0, (1, 1): 1.0}, 2.0, id="linh-quadratic-part-only"),
])
def test_a_storage_without_a_linear_objective_is_solved(brisel, manager, quiet_keys, algorithm, quad, objective):
    assert manager.init({**quiet_keys, f"{algorithm}.algorithm_enable": "true", "linh.time_limit": "60"})
    storage = box_qp_storage(brisel, quad, [0.0, 0.0], [(-5.0, 5.0), (-5.0, 5.0)], [([-1.0, -1.0], -2.0)])
    manager.set_input_lp_storage(storage)
    assert manager.run() == 30
    solution = manager.get_lp_solution(getattr(brisel.algorithm_type, algorithm))
    assert solution.get_objective_value() == pytest.approx(objective, abs=1e-6)
    assert solution.get_x(0) + solution.get_x(1) >= 2.0 - 1e-6


NON_CONVEX_LP = """Minimize
 obj: - 5 x0 - 8 x1 + [ 3 x0 ^ 2 + 12 x0 * x1 + 2 x1 ^ 2 ] / 2
Subject To
 c1: x0 + x1 <= 80
Bounds
 -4 <= x0 <= 3
 -2 <= x1 <= 5
End
"""

MIQP_LP = """Minimize
 obj: x + [ 2 x ^ 2 ] / 2
Subject To
 c1: x >= 0.5
Bounds
 x <= 4
General
 x
End
"""


@pytest.mark.parametrize("road", road_params(QP_REFUSAL_ROADS))
@pytest.mark.parametrize(("text", "reason"), [
    pytest.param(NON_CONVEX_LP, "Cannot solve non-convex QP problems with LINH Solver", id="non-convex"),
    pytest.param(MIQP_LP, "Cannot solve MIQP problems with LINH Solver", id="miqp"),
])
def test_a_model_linh_refuses_is_an_error_with_its_reason_once(tmp_path, road, text, reason):
    (tmp_path / "model.lp").write_text(text)
    done = velmar(["-lp=model.lp", *road, "-linh.time_limit=60", "-c=(no)"], tmp_path)
    assert done.returncode == 1, done.stderr
    assert done.stdout.splitlines()[0] == "outcome: ERROR (101)"
    assert done.stderr.count(reason) == 1, done.stderr


@pytest.mark.parametrize("road", road_params([("default", "default"), ("presolve-off", "presolve off")]))
@pytest.mark.parametrize("name", ["qp_infeasible_by_rows.lp", "qp_turnover_portfolio_infeasible.qps"])
def test_a_qp_whose_rows_have_no_point_is_infeasible_by_their_farkas_ray(tmp_path, road, name):
    # The QP solver finds no point and gives no Farkas ray: the LP of the
    # rows and bounds alone gives it (x >= 3 and x <= 2; a turnover budget
    # below what the holdings need).
    done = velmar([f"-lp={case_file(name)}", *road, "-linh.time_limit=60", "-c=(no)"], tmp_path)
    assert done.stdout.splitlines()[0] == "outcome: INFEASIBLE (20)", done.stdout + done.stderr


def test_a_portfolio_whose_first_point_leaves_a_gap_is_proven_from_a_fresh_start(tmp_path):
    # 300 assets, a covariance rounded in its file, an optimum near 0: the
    # hot-started run without the regularisation leaves the gap at 7.6e-6;
    # a run from the start closes it.
    model = tmp_path / "model.lp"
    model.write_bytes(gzip.decompress(case_file("qp_portfolio_gap_near_zero.lp.gz").read_bytes()))
    done = velmar(["-lp=model.lp", "-linh.algorithm_enable=true", "-linh.time_limit=60", "-c=(no)"], tmp_path)
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)", done.stdout + done.stderr
    assert float(lines[1].split(": ")[1]) == pytest.approx(-3.3425e-7, abs=1e-6)


# OPTIMA that only the QP's dual bound on the model as read proves, so that
# the answer goes out with its certificate, with KOVA beside LINH too: 31
# equality rows over 60 free columns whose reduced costs are the rounding of
# their multipliers (9e-12 of their terms), and a portfolio whose optimum
# lies near 0 beside terms of order 1e-2.
@pytest.mark.parametrize("beside", [pytest.param([], id="linh"), pytest.param(["-kova.algorithm_enable=true"],
                                                                              id="linh-and-kova")])
@pytest.mark.parametrize(("name", "objective", "within"), [
    ("qp_equality_rows_semidefinite.lp", -20.591075843, 1e-8),
    ("qp_portfolio_gap_near_zero.lp.gz", -3.3425e-7, 1e-6),
])
def test_a_qp_optimum_goes_out_with_its_certificate(tmp_path, beside, name, objective, within):
    data = case_file(name).read_bytes()
    (tmp_path / "model.lp").write_bytes(gzip.decompress(data) if name.endswith(".gz") else data)
    done = velmar(["-lp=model.lp", "-v", "-linh.algorithm_enable=true", *beside, "-linh.time_limit=60", "-c=(no)"],
                  tmp_path)
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)", done.stdout + done.stderr
    value = next(float(line.split(": ")[1]) for line in lines if line.startswith("objective: "))
    assert value == pytest.approx(objective, abs=within * max(1.0, abs(objective)))
    assert "<linh> answers OPTIMUM with its certificate" in done.stderr


@pytest.mark.parametrize("road", READER_ROADS)
@pytest.mark.parametrize(("text", "objective", "values"), [
    pytest.param("Maximize\n obj: x + 2 y\nBounds\n 0 <= x <= 3\n -1 <= y <= 2\nEnd\n", 7.0, {"x": 3.0, "y": 2.0},
                 id="bounds-only-lp"),
    # x - y + x^2 + y^2 is least at (-0.5, 0.5).
    pytest.param("Minimize\n obj: x - y + [ 2 x ^ 2 + 2 y ^ 2 ] / 2\nBounds\n -5 <= x <= 5\n -5 <= y <= 5\nEnd\n",
                 -0.5, {"x": -0.5, "y": 0.5}, id="qp"),
])
def test_a_model_file_without_rows_is_solved(tmp_path, road, text, objective, values):
    (tmp_path / "model.lp").write_text(text)
    done = velmar(["-lp=model.lp", *road, "-linh.time_limit=60", "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)"
    assert float(lines[1].split(": ")[1]) == pytest.approx(objective, abs=1e-6)
    printed = dict(line.split(" = ") for line in lines[2:])
    assert {name: float(value) for name, value in printed.items()} == pytest.approx(values, abs=1e-6)


# x - x^2 on [-2, 3] is concave: its least value, -6, lies at both ends, so
# the minimisation is refused as non-convex, and the maximisation has 0.25 at
# x = 0.5. Read with the minus dropped, as x + x^2, it would give -0.25 at
# x = -0.5.
CONCAVE_LP = """{sense}
 obj: {objective}
Subject To
 c1: x <= 3
Bounds
 -2 <= x <= 3
End
"""


@pytest.mark.parametrize("road", READER_ROADS)
@pytest.mark.parametrize("objective", ["x - [ 2 x ^ 2 ] / 2", "-[ 2 x ^ 2 ]/2 + x"],
                         ids=["minus-between", "minus-first"])
def test_a_minus_before_the_bracket_negates_the_quadratic_part(tmp_path, road, objective):
    keys = [*road, "-linh.time_limit=60", "-c=(no)"]
    (tmp_path / "min.lp").write_text(CONCAVE_LP.format(sense="Minimize", objective=objective))
    done = velmar(["-lp=min.lp", *keys], tmp_path)
    assert done.returncode == 1, done.stderr
    assert done.stdout.splitlines()[0] == "outcome: ERROR (101)"
    assert "Cannot solve non-convex QP problems with LINH Solver" in done.stderr
    (tmp_path / "max.lp").write_text(CONCAVE_LP.format(sense="Maximize", objective=objective))
    done = velmar(["-lp=max.lp", *keys], tmp_path)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)"
    assert float(lines[1].split(": ")[1]) == pytest.approx(0.25, abs=1e-6)
    assert lines[2].split(" = ")[0] == "x"
    assert float(lines[2].split(" = ")[1]) == pytest.approx(0.5, abs=1e-6)


# A long-only portfolio whose covariance is 2 F F' of 3 factors over 10
# assets, written with 10 decimals: the rounding alone gives it an eigenvalue
# of -7e-11, which the convexity test refused as negative curvature. The
# reference is the SCIP adapter's answer.
PORTFOLIO_OPTIMUM = -0.0494454020


def qps_sections(path):
    """The costs, rows (name -> sense, cells, rhs), upper bounds and
    QUADOBJ cells of a small free-format QPS file with one objective row."""
    costs, rows, upper, quad, section = {}, {}, {}, {}, None
    for line in path.read_text().splitlines():
        if not line.startswith(" "):
            section = line.split()[0]
            continue
        fields = line.split()
        if section == "ROWS" and fields[0] != "N":
            rows[fields[1]] = [fields[0], {}, 0.0]
        elif section == "COLUMNS":
            for row, value in zip(fields[1::2], fields[2::2]):
                if row in rows:
                    rows[row][1][fields[0]] = float(value)
                else:
                    costs[fields[0]] = float(value)
        elif section == "RHS":
            for row, value in zip(fields[1::2], fields[2::2]):
                rows[row][2] = float(value)
        elif section == "BOUNDS":
            upper[fields[2]] = float(fields[3])
        elif section == "QUADOBJ":
            quad[(fields[0], fields[1])] = float(fields[2])
    return costs, rows, upper, quad


@pytest.mark.parametrize("road", road_params(QP_FILE_ROADS))
def test_a_covariance_rounded_in_its_file_is_semidefinite(tmp_path, road):
    done = velmar([f"-lp={case_file('qp_factor_portfolio.qps')}", *road, "-linh.time_limit=60", "-c=(no)"],
                  tmp_path)
    assert done.stdout.splitlines()[0] == "outcome: OPTIMUM (30)", done.stderr
    assert float(done.stdout.splitlines()[1].split(": ")[1]) == pytest.approx(PORTFOLIO_OPTIMUM, rel=1e-9)


def test_a_covariance_rounded_in_its_data_is_semidefinite_through_fennox(manager, quiet_keys, brisel):
    from fennox import LinearModel

    costs, rows, upper, quad = qps_sections(case_file("qp_factor_portfolio.qps"))
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60"})
    model = LinearModel(manager, "portfolio", brisel.algorithm_type.linh)
    x = {name: model.add_var(name, lower_bound=0.0, upper_bound=upper[name]) for name in costs}
    for sense, cells, rhs in rows.values():
        total = sum(value * x[name] for name, value in cells.items())
        model.add_constraint(total == rhs if sense == "E" else total >= rhs)
    # QUADOBJ holds Q of 1/2 x'Qx: a diagonal cell counts half, a cell off
    # it once (it stands for both of its places).
    objective = sum(cost * x[name] for name, cost in costs.items())
    for (a, b), value in quad.items():
        objective = objective + (0.5 * value if a == b else value) * x[a] * x[b]
    assert model.minimize(objective)
    assert model.solve() == 30
    assert model.get_objective_value() == pytest.approx(PORTFOLIO_OPTIMUM, rel=1e-9)


# The answer is the model's own minimiser, not the regularised one: each of
# these printed 0.99999995 for 1, the minimiser of the Hessian's diagonal 2
# plus the regularisation 1e-7, while the take-back rounds' steps (5e-8)
# counted as none.
@pytest.mark.parametrize("road", READER_ROADS)
@pytest.mark.parametrize(("text", "values"), [
    pytest.param("Minimize\n obj: -2 x - 2 y + [ 2 x ^ 2 + 2 y ^ 2 ] / 2\nBounds\n -5 <= x <= 5\n -5 <= y <= 5\nEnd\n",
                 {"x": 1.0, "y": 1.0}, id="bound-only"),
    pytest.param("Minimize\n obj: -2 x + [ 2 x ^ 2 ] / 2\nSubject To\n c: x + y <= 4\nEnd\n", {"x": 1.0, "y": 0.0},
                 id="row-and-bound"),
    pytest.param("Minimize\n obj: -2 x - 2 y + [ 2 x ^ 2 + 2 y ^ 2 ] / 2\nSubject To\n c: x + y <= 4\n"
                 "Bounds\n x free\n y free\nEnd\n", {"x": 1.0, "y": 1.0}, id="free-with-row"),
])
def test_the_answer_is_the_models_point_not_the_regularised_one(tmp_path, road, text, values):
    (tmp_path / "model.lp").write_text(text)
    done = velmar(["-lp=model.lp", *road, "-linh.time_limit=60", "-c=(no)", "-all_values=true"], tmp_path)
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)", done.stderr
    printed = dict(line.split(" = ") for line in lines[2:])
    assert {name: float(value) for name, value in printed.items()} == pytest.approx(values, abs=1e-12)


def qps_text(costs, quad, lower, upper, rows=()):
    """A free-format QPS file: costs and bounds per column, QUADOBJ from the
    lower triangle of the dense matrix `quad`, and rows (name, sense, cells,
    rhs). Every value is written in full (repr), so the file holds exactly
    the doubles given."""
    n = len(costs)
    lines = ["NAME table", "ROWS", " N obj"] + [f" {sense} {name}" for name, sense, _, _ in rows] + ["COLUMNS"]
    for j in range(n):
        lines.append(f" x{j} obj {costs[j]!r}")
        lines += [f" x{j} {name} {cells[j]!r}" for name, _, cells, _ in rows if cells[j] != 0]
    lines += ["RHS"] + [f" rhs {name} {rhs!r}" for name, _, _, rhs in rows]
    lines.append("BOUNDS")
    for j in range(n):
        if lower[j] == -math.inf and upper[j] == math.inf:
            lines.append(f" FR bnd x{j}")
            continue
        if lower[j] == -math.inf:
            lines.append(f" MI bnd x{j}")
        elif lower[j] != 0:
            lines.append(f" LO bnd x{j} {lower[j]!r}")
        if upper[j] != math.inf:
            lines.append(f" UP bnd x{j} {upper[j]!r}")
    lines.append("QUADOBJ")
    lines += [f" x{i} x{j} {quad[i][j]!r}" for j in range(n) for i in range(j, n) if quad[i][j] != 0]
    return "\n".join(lines + ["ENDATA"]) + "\n"


def solve_qps(folder, text):
    (folder / "table.qps").write_text(text)
    done = velmar(["-lp=table.qps", "-linh.algorithm_enable=true", "-linh.time_limit=60", "-c=(no)"], folder)
    assert done.stdout.splitlines()[0] == "outcome: OPTIMUM (30)", done.stderr
    return float(done.stdout.splitlines()[1].split(": ")[1])


def factor_model(n, k, decimals, seed):
    """min 1/2 x'Qx + c'x over sum x = 1, 0 <= x <= 1, Q = 2 F F' (F of n x k)
    rounded to `decimals` places, with its optimum made: a point x* on the
    simplex with a third of its columns at 0, and c = lambda 1 - Q x* + mu,
    mu > 0 on the columns at 0, so x* meets the optimality conditions of the
    model as written; the reference f(x*) is exact (fractions)."""
    import random
    from fractions import Fraction

    rng = random.Random(seed)
    f = [[rng.uniform(-0.3, 0.3) for _ in range(k)] for _ in range(n)]
    scale = 10 ** decimals
    q = [[round(2 * sum(f[i][l] * f[j][l] for l in range(k)) * scale) / scale for j in range(n)] for i in range(n)]
    zero = set(rng.sample(range(n), n // 3))
    weights = [0.0 if j in zero else rng.uniform(0.5, 1.5) for j in range(n)]
    x = [Fraction(w) / Fraction(sum(weights)) for w in weights]
    qx = [sum(Fraction(q[i][j]) * x[j] for j in range(n)) for i in range(n)]
    costs = [float(Fraction(1, 10) - qx[j] + (Fraction(1, 100) if j in zero else 0)) for j in range(n)]
    objective = sum(x[i] * qx[i] for i in range(n)) / 2 + sum(Fraction(costs[j]) * x[j] for j in range(n))
    text = qps_text(costs, q, [0.0] * n, [1.0] * n, [("budget", "E", [1.0] * n, 1.0)])
    return text, float(objective)


# Covariances of k = 1..5 factors over 5 to 40 assets written with 6 to 12
# decimals: the rounding makes most of them indefinite by about 10^-decimals,
# which the convexity test refused as negative curvature. Written with 6 or
# 7 decimals the rounding curves Q down along directions the regularisation
# curves up, where the working sets went round between two objectives (20/5/7,
# 40/5/6, 10/5/7 and 40/3/6).
@pytest.mark.parametrize(("n", "k", "decimals"), [(5, 1, 6), (10, 3, 10), (10, 5, 7), (12, 2, 8), (20, 4, 12),
                                                  (20, 5, 7), (30, 3, 9), (40, 3, 6), (40, 5, 6), (40, 1, 11),
                                                  (40, 2, 10)])
def test_factor_models_rounded_in_their_files_are_solved_to_their_optimum(tmp_path, n, k, decimals):
    text, reference = factor_model(n, k, decimals, seed=n * 100 + k * 10 + decimals)
    # x* meets the conditions of the model as written; where the rounding
    # made Q indefinite the objective can fall below f(x*) by at most the
    # rounding's curvature over the simplex, n 10^-decimals / 2.
    assert solve_qps(tmp_path, text) == pytest.approx(reference, rel=1e-9, abs=n * 0.5 * 10.0 ** -decimals)


def ill_conditioned(exponent, lower, upper):
    """Three columns, Q = [[1 + a, 1 - a, 0], [1 - a, 1 + a, 0], [0, 0, 4]] / 2
    with a = 2^-exponent (eigenvalues 1, a, 2: a condition of 2^exponent),
    every entry exact in binary, and c = -Q (3, -1, 2), so the unconstrained
    minimiser is (3, -1, 2). The reference is the exact minimiser over the
    bounds: each column at a bound that cuts it off is fixed there and the
    rest solved exactly (fractions), its multiplier checked for sign."""
    from fractions import Fraction

    a = Fraction(1, 2 ** exponent)
    q = [[(1 + a) / 2, (1 - a) / 2, Fraction(0)], [(1 - a) / 2, (1 + a) / 2, Fraction(0)],
         [Fraction(0), Fraction(0), Fraction(2)]]
    target = [Fraction(3), Fraction(-1), Fraction(2)]
    c = [-sum(q[i][j] * target[j] for j in range(3)) for i in range(3)]
    fixed = {j: Fraction(upper[j]) if target[j] > upper[j] else Fraction(lower[j])
             for j in range(3) if not lower[j] <= target[j] <= upper[j]}
    free = [j for j in range(3) if j not in fixed]
    x = dict(fixed)
    # Q_ff x_f = -(c_f + Q_fb x_b) over at most two free columns.
    rhs = [-(c[i] + sum(q[i][j] * x[j] for j in fixed)) for i in free]
    if len(free) == 3:
        x = dict(enumerate(target))
    elif len(free) == 1:
        x[free[0]] = rhs[0] / q[free[0]][free[0]]
    elif len(free) == 2:
        (p, r), (s, t) = [[q[i][j] for j in free] for i in free]
        det = p * t - r * s
        x[free[0]] = (t * rhs[0] - r * rhs[1]) / det
        x[free[1]] = (p * rhs[1] - s * rhs[0]) / det
    for j in free:
        assert lower[j] <= x[j] <= upper[j]
    for j, value in fixed.items():
        slope = sum(q[j][i] * x[i] for i in range(3)) + c[j]
        assert slope <= 0 if value == upper[j] else slope >= 0
    objective = sum(x[i] * q[i][j] * x[j] for i in range(3) for j in range(3)) / 2 + sum(c[j] * x[j] for j in range(3))
    text = qps_text([float(v) for v in c], [[float(v) for v in row] for row in q], lower, upper)
    return text, float(objective)


INF = math.inf


# Unconstrained and bound-only QPs whose Hessian has a condition of 1e10 to
# 1e12, against the exact minimiser.
@pytest.mark.parametrize(("exponent", "lower", "upper"), [
    pytest.param(33, [-INF] * 3, [INF] * 3, id="free-1e10"),
    pytest.param(37, [-INF] * 3, [INF] * 3, id="free-1e11"),
    pytest.param(40, [-INF] * 3, [INF] * 3, id="free-1e12"),
    pytest.param(37, [-INF, -INF, 0.0], [2.0, INF, INF], id="upper-bound-1e11"),
    pytest.param(40, [-INF, 0.0, -INF], [INF, INF, 1.0], id="lower-and-upper-1e12"),
    pytest.param(33, [0.0, -5.0, 0.0], [1.0, 5.0, 5.0], id="box-1e10"),
])
def test_ill_conditioned_qps_without_rows_end_at_their_exact_minimiser(tmp_path, exponent, lower, upper):
    text, reference = ill_conditioned(exponent, lower, upper)
    assert solve_qps(tmp_path, text) == pytest.approx(reference, rel=1e-9, abs=1e-9)


def exact_solve(matrix, rhs):
    """The exact solution of a square system of fractions (Gauss-Jordan)."""
    n = len(rhs)
    rows = [list(matrix[i]) + [rhs[i]] for i in range(n)]
    for k in range(n):
        pivot = next(i for i in range(k, n) if rows[i][k] != 0)
        rows[k], rows[pivot] = rows[pivot], rows[k]
        for i in range(n):
            if i != k and rows[i][k] != 0:
                factor = rows[i][k] / rows[k][k]
                rows[i] = [a - factor * b for a, b in zip(rows[i], rows[k])]
    return [rows[i][n] / rows[i][i] for i in range(n)]


def least_squares(n, condition, bounded, seed):
    """min 1/2 x'Qx + c'x, Q = A'A of a random A with singular values whose
    squares fall evenly from 100 to 100 / condition (Q's condition), n
    columns, no rows, c = z - Q x* for a point x* in [-10, 10]^n. Free: z = 0.
    Bounded: a fifth of the columns of x* at their lower bound 0 with
    multipliers z of 0.1 to 1, the rest inside [-50, 50]. The reference is the exact minimiser of
    the model as written (fractions over the file's doubles): the columns at
    their bounds fixed, the rest solved exactly, every bound and multiplier
    checked."""
    from fractions import Fraction

    import numpy as np

    rng = np.random.default_rng(seed)
    v, _ = np.linalg.qr(rng.standard_normal((n, n)))
    eigen = 100.0 * np.logspace(0.0, -math.log10(condition), n)
    q = (v * eigen) @ v.T
    q = (q + q.T) / 2.0
    target = rng.uniform(-10.0, 10.0, n)
    z = np.zeros(n)
    lower, upper, at_bound = [-INF] * n, [INF] * n, set()
    if bounded:
        at_bound = set(int(j) for j in rng.choice(n, n // 5, replace=False))
        for j in at_bound:
            target[j] = 0.0
            z[j] = rng.uniform(0.1, 1.0)
        lower = [0.0 if j in at_bound else -50.0 for j in range(n)]
        upper = [50.0] * n
    c = z - q @ target
    qf = [[Fraction(float(q[i][j])) for j in range(n)] for i in range(n)]
    cf = [Fraction(float(value)) for value in c]
    free = [j for j in range(n) if j not in at_bound]
    x = {j: Fraction(0) for j in at_bound}
    solved = exact_solve([[qf[i][j] for j in free] for i in free], [-cf[i] for i in free])
    x.update(zip(free, solved))
    for j in free:
        assert lower[j] <= x[j] <= upper[j]
    for j in at_bound:
        assert sum(qf[j][i] * x[i] for i in range(n)) + cf[j] > 0
    objective = sum(x[i] * qf[i][j] * x[j] for i in range(n) for j in range(n)) / 2 + sum(cf[j] * x[j]
                                                                                         for j in range(n))
    text = qps_text([float(value) for value in c], [[float(value) for value in row] for row in q], lower, upper)
    return text, float(objective)


# Least squares of 30 columns whose Hessian has a condition of 1e6 to 1e12,
# free and with a fifth of the columns at a bound, against the exact
# minimiser of the model as written: the optimality test must bound the
# distance to the optimum, not only the gradient against its terms.
@pytest.mark.parametrize("bounded", [False, True], ids=["free", "bounded"])
@pytest.mark.parametrize("condition", [1e6, 1e9, 1e12])
def test_ill_conditioned_least_squares_end_at_their_exact_optimum(tmp_path, condition, bounded):
    text, reference = least_squares(30, condition, bounded, seed=int(math.log10(condition)) * 2 + bounded)
    assert solve_qps(tmp_path, text) == pytest.approx(reference, rel=1e-9, abs=1e-9)


def test_the_least_squares_case_of_condition_1e12_ends_at_its_closed_form(tmp_path):
    done = velmar([f"-lp={case_file('qp_least_squares_cond_1e12.qps')}", "-linh.algorithm_enable=true",
                   "-linh.time_limit=60", "-c=(no)"], tmp_path)
    assert done.stdout.splitlines()[0] == "outcome: OPTIMUM (30)", done.stderr
    assert float(done.stdout.splitlines()[1].split(": ")[1]) == pytest.approx(-58.723847893, abs=2e-9)


# The time limit is read inside every long step: a run stops near it in the
# feasibility LP of a large control problem (at 3 s in its iterations, at
# 20 s in a refactorisation of its basis that alone takes several seconds)
# and in the active-set iteration of a large banded QP (which then prints the
# point it holds). The slack is generous; the command's own timeout bounds
# the test.
@pytest.mark.parametrize("model, limit, slack",
                         [("CONT-101", 3.0, 20.0), ("CONT-101", 20.0, 8.0), ("banded", 3.0, 20.0)])
def test_a_short_time_limit_stops_a_large_qp_near_it(tmp_path, model, limit, slack):
    import gzip
    import time

    from corpus_helpers import corpus_file

    path = tmp_path / "model.qps"
    if model == "banded":
        path.write_text(large_banded_qp(20000))
    else:
        path.write_bytes(gzip.decompress(corpus_file(f"qp/maros_{model}.qps.gz").read_bytes()))
    start = time.monotonic()
    done = velmar([f"-lp={path}", "-linh.algorithm_enable=true", f"-linh.time_limit={limit:g}", "-c=(no)"], tmp_path)
    seconds = time.monotonic() - start
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: TIMEOUT (102)", done.stderr
    assert seconds < limit + slack
    if model == "banded":
        assert lines[1].startswith("objective: ")


def test_liswet5_ends_at_its_optimum_with_the_gap_closed(tmp_path):
    """The point the iteration ends at is 6.9e-6 above the optimum (its
    primal-dual gap 1.7e-4); the answer is the point whose gap is closed."""
    import gzip

    path = tmp_path / "LISWET5.qps"
    path.write_bytes(gzip.decompress(case_file("maros_LISWET5.qps.gz").read_bytes()))
    done = velmar([f"-lp={path}", "-linh.algorithm_enable=true", "-linh.time_limit=60", "-c=(no)"], tmp_path)
    assert done.stdout.splitlines()[0] == "outcome: OPTIMUM (30)", done.stderr
    assert float(done.stdout.splitlines()[1].split(": ")[1]) == pytest.approx(25.0342534044, rel=1e-9)
