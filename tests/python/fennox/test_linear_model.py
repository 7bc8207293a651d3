"""LinearModel end to end with KOVA: small models with known optima, results and the model's refusals."""

import math
import warnings

import numpy as np
import pytest

import velmar.brisel as bw
from fennox import LinearModel, QuadExpression, quicksum
from fennox._exceptions import BuildError, RelaxationWarning


def solve_ok(model):
    assert model.solve() == int(bw.result_status.optimum)
    assert model.is_solved()


def test_diet(model):
    # Two foods, two nutrients: minimise cost with at least 8 of A and 12 of B.
    cost = np.array([2.0, 3.0])
    content = np.array([[1.0, 2.0], [3.0, 2.0]])
    need = np.array([8.0, 12.0])
    food = model.add_vars("food", (2,))
    model.add_constraints(content @ food >= need, names="need")
    model.minimize(food @ cost)
    solve_ok(model)
    assert model.get_objective_value() == pytest.approx(13.0)
    assert model.get_result("food") == pytest.approx([2.0, 3.0])
    assert model.get_constraint_names() == ["need[0]", "need[1]"]


def test_transport(model):
    supply = np.array([20.0, 30.0])
    demand = np.array([10.0, 25.0, 15.0])
    cost = np.array([[8.0, 6.0, 10.0], [9.0, 12.0, 13.0]])
    ship = model.add_vars("ship", (2, 3))
    model.add_constraints(ship.sum(axis=1) <= supply)
    model.add_constraints(ship.sum(axis=0) == demand)
    model.minimize(quicksum((ship * cost.ravel()).to_list()))
    solve_ok(model)
    result = model.get_result("ship")
    assert result.shape == (2, 3)
    assert result.sum(axis=0) == pytest.approx(demand)
    assert model.get_objective_value() == pytest.approx(float((result * cost).sum()))
    assert model.get_objective_value() == pytest.approx(465.0)


def test_knapsack_relaxation(model):
    value = np.array([10.0, 13.0, 7.0])
    weight = np.array([5.0, 8.0, 4.0])
    take = model.add_vars("take", (3,), upper_bound=1)
    model.add_constraint(take.dot(weight) <= 10, "weight")
    model.maximize(take.dot(value))
    solve_ok(model)
    # Greedy by value density: item 2 (1.75), item 0 (2.0 first), then a share of item 1.
    assert model.get_objective_value() == pytest.approx(10 + 7 + 13 / 8)
    assert model.get_result("take") == pytest.approx([1.0, 1 / 8, 1.0])
    assert model.get_variable("take").get_values() == pytest.approx([1.0, 1 / 8, 1.0])


@pytest.mark.parametrize("vtype, count", [(bw.var_type.binary, 3), (bw.var_type.integer, 3)],
                         ids=["binary", "integer"])
def test_integer_columns_solved_by_kova_warn_that_the_answer_is_the_relaxation(model, vtype, count):
    # Knapsack: the relaxation takes 1/8 of item 1 (18.625); the integral optimum is 17.
    take = model.create_variable("take", shape=(3,), vtype=vtype, ub=1)
    model.add_constraint(take.dot(np.array([5.0, 8.0, 4.0])) <= 10)
    model.maximize(take.dot(np.array([10.0, 13.0, 7.0])))
    with pytest.warns(RelaxationWarning) as caught:
        assert model.solve() == int(bw.result_status.optimum)
    assert len(caught) == 1 and issubclass(RelaxationWarning, UserWarning)
    assert str(caught[0].message) == f"OPTIMUM of the LP relaxation: integrality ignored ({count} integer columns)"
    assert caught[0].filename == __file__
    # The answer itself stays the solver's.
    assert model.get_objective_value() == pytest.approx(10 + 7 + 13 / 8)


def _semi_model(m, y_up):
    # min x + 2 y + 5 z with x + y + z >= 1.2, x <= 0, y <= y_up and z 0 or in [2, 5].
    x = m.add_var("x", bw.var_type.floating, 0, 0)
    y = m.add_var("y", bw.var_type.floating, 0, y_up)
    z = m.add_var("z", bw.var_type.semi, 2, 5)
    m.add_constraint(x + y + z >= 1.2)
    m.minimize(x + 2 * y + 5 * z)


@pytest.mark.parametrize(("y_up", "optimum", "z"), [(10, 2.4, 0.0), (1, 10.0, 2.0)], ids=["off", "on"])
def test_semi_continuous_columns_are_zero_or_within_their_limits_with_linh(linh_model, y_up, optimum, z):
    _semi_model(linh_model, y_up)
    with warnings.catch_warnings():
        warnings.simplefilter("error", RelaxationWarning)
        solve_ok(linh_model)
    assert linh_model.get_objective_value() == pytest.approx(optimum, abs=1e-5)
    assert linh_model.get_result("z") == pytest.approx(z, abs=1e-5)


def test_semi_continuous_columns_solved_by_kova_warn_that_the_answer_is_the_relaxation(model):
    # The relaxation lets z take any value in [0, 5]: 0.2 with y <= 1 (3, not 10).
    _semi_model(model, 1)
    with pytest.warns(RelaxationWarning) as caught:
        assert model.solve() == int(bw.result_status.optimum)
    assert str(caught[0].message) == ("OPTIMUM of the LP relaxation: semi-continuity ignored (1 semi-continuous or "
                                      "semi-integer columns)")
    assert model.get_objective_value() == pytest.approx(3.0)


def _unbounded_without_integer_point(model):
    # min -x with 2x - 2y = 1: no integer point, and the relaxation's ray x = y + 1/2 goes on without end.
    x, y = model.add_var("x", bw.var_type.integer, 0, math.inf), model.add_var("y", bw.var_type.integer, 0, math.inf)
    model.add_constraint(2 * x - 2 * y == 1)
    model.minimize(-1 * x)
    return bw.result_status.unbounded, "UNBOUNDED", 2


def _infeasible_bounds(model):
    n = model.add_var("n", bw.var_type.integer, 0, 10)
    model.add_constraint(n >= 11)
    model.minimize(n)
    return bw.result_status.infeasible, "INFEASIBLE", 1


@pytest.mark.parametrize("build", [_unbounded_without_integer_point, _infeasible_bounds],
                         ids=["unbounded", "infeasible"])
def test_every_kova_answer_on_an_integer_model_warns_that_it_is_the_relaxations(model, build):
    code, name, count = build(model)
    with pytest.warns(RelaxationWarning) as caught:
        assert model.solve() == int(code)
    assert [str(w.message) for w in caught] == [
        f"{name} of the LP relaxation: integrality ignored ({count} integer columns)"]


def test_a_kova_answer_on_a_continuous_model_gives_no_relaxation_warning(model):
    x = model.add_var("x", lower_bound=0, upper_bound=math.inf)
    model.minimize(-1 * x)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert model.solve() == int(bw.result_status.unbounded)


@pytest.mark.parametrize("upper, code", [(math.inf, bw.result_status.unbounded), (1.0, bw.result_status.infeasible)],
                         ids=["unbounded", "infeasible"])
def test_a_run_without_optimum_gives_no_objective_value(model, package_log, upper, code):
    # Maximise x + y with x - y <= 1 and x >= 2: x and y grow together without end; x <= 1 leaves no point.
    x, y = model.add_var("x", upper_bound=upper), model.add_var("y")
    model.add_constraint(x - y <= 1)
    model.add_constraint(x >= 2)
    model.maximize(x + y)
    assert model.solve() == int(code)
    assert model.get_objective_value() is None
    assert ("warning", f"The last run found no optimum (result {int(code)}): the problem has no objective value") \
        in package_log


@pytest.mark.parametrize("relation, text", [
    (lambda x, v: x[0] + x[1] <= math.inf, "The right-hand side of '<=' is inf: a relation needs a finite bound"),
    (lambda x, v: x[0] + 2 == -math.inf, "The right-hand side of '==' is -inf: a relation needs a finite bound"),
    (lambda x, v: v >= np.inf, "The right-hand side of '>=' is inf: a relation needs a finite bound"),
    (lambda x, v: x[0] * x[1] <= math.inf, "The right-hand side of '<=' is inf: a relation needs a finite bound"),
    (lambda x, v: x <= np.array([1.0, math.inf]),
     "The right-hand side of '<=' is inf (item [1]): a relation needs a finite bound"),
    (lambda x, v: np.eye(2) @ x >= -math.inf,
     "The right-hand side of '>=' is -inf (item [0]): a relation needs a finite bound"),
], ids=["expression", "equality", "variable", "quadratic", "array_item", "matrix_product"])
def test_relations_refuse_an_infinite_right_hand_side(model, relation, text):
    x, v = model.add_vars("x", (2,)), model.add_var("v")
    with pytest.raises(ValueError) as info:
        relation(x, v)
    assert str(info.value) == text
    assert model.get_constraint_count() == 0


def test_mixed_integer_model_is_stored(model):
    n = model.add_var("n", bw.var_type.integer, 0, 10)
    b = model.create_variable("b", shape=(2,), vtype=bw.var_type.binary)
    model.add_constraint(n + b.sum() <= 4.5)
    model.maximize(n + b.sum())
    assert model.is_mip() and model.calc_variables_by_type_count(bw.var_type.binary) == 2
    assert model.get_upper_variable_bound(1) == 1.0 and model.get_variable_type(0) == bw.var_type.integer


def _mixed_integer(model):
    # max n + b0 + b1 s.t. n + b0 + b1 <= 4.5, n integer in [0, 10], b binary: 4.
    n = model.add_var("n", bw.var_type.integer, 0, 10)
    b = model.create_variable("b", shape=(2,), vtype=bw.var_type.binary)
    model.add_constraint(n + b.sum() <= 4.5)
    model.maximize(n + b.sum())
    return 4.0, None


def _binary_knapsack(model):
    # Values 10, 13, 7 and weights 5, 8, 4 under capacity 10: items 0 and 2.
    take = model.create_variable("take", shape=(3,), vtype=bw.var_type.binary)
    model.add_constraint(take.dot(np.array([5.0, 8.0, 4.0])) <= 10, "weight")
    model.maximize(take.dot(np.array([10.0, 13.0, 7.0])))
    return 17.0, ("take", [1.0, 0.0, 1.0])


def _general_integers(model):
    # max 5x + 4y s.t. 6x + 4y <= 24, x + 2y <= 6 over integers: (4, 0).
    x = model.create_variable("x", shape=(2,), vtype=bw.var_type.integer)
    model.add_constraint(x.dot(np.array([6.0, 4.0])) <= 24)
    model.add_constraint(x.dot(np.array([1.0, 2.0])) <= 6)
    model.maximize(x.dot(np.array([5.0, 4.0])))
    return 20.0, ("x", [4.0, 0.0])


def _fractional_lower_bound(model):
    # min x with x integer >= 0.3, x + y >= 0, x <= 20: x = 1, not 0.3.
    x = model.add_var("x", bw.var_type.integer, 0.3, math.inf)
    y = model.add_var("y", bw.var_type.floating, 0, math.inf)
    model.add_constraint(x + y >= 0)
    model.add_constraint(x <= 20)
    model.minimize(x)
    return 1.0, ("x", 1.0)


def _fractional_bounds_two_columns(model):
    # min -x1 + 3 x4 with -x1 + 0.5 x4 >= -12.1, x1 integer in [-2.5, 7.9],
    # x4 integer in [-10, 10]: x1 = 7, x4 = -10.
    x1 = model.add_var("x1", bw.var_type.integer, -2.5, 7.9)
    x4 = model.add_var("x4", bw.var_type.integer, -10, 10)
    model.add_constraint(-1 * x1 + 0.5 * x4 >= -12.1)
    model.minimize(-1 * x1 + 3 * x4)
    return -37.0, ("x1", 7.0)


@pytest.mark.parametrize("build", [_mixed_integer, _binary_knapsack, _general_integers, _fractional_lower_bound,
                                   _fractional_bounds_two_columns],
                         ids=["mixed_integer", "binary_knapsack", "general_integers", "fractional_lower_bound",
                              "fractional_bounds_two_columns"])
def test_milps_are_solved_to_their_optima_by_linh(linh_model, build):
    optimum, values = build(linh_model)
    with warnings.catch_warnings():
        warnings.simplefilter("error", RelaxationWarning)
        solve_ok(linh_model)
    assert linh_model.get_objective_value() == pytest.approx(optimum, abs=1e-9)
    if values is not None:
        assert linh_model.get_result(values[0]) == pytest.approx(values[1], abs=1e-9)


def test_quadratic_objective_coefficient_convention(model):
    x, y = model.add_var("x"), model.add_var("y")
    # x^2 + 3 x y: the product term is kept once, at (row max, col min), unhalved.
    assert model.minimize(x * x + 3 * x * y + x)
    assert model.is_objective_quadratic()
    quad = model.storage.get_objective_quad()
    assert (model.storage.get_objective_quad_item(0, 0), model.storage.get_objective_quad_item(1, 0)) == (1.0, 3.0)
    assert model.storage.get_objective_quad_item(0, 1) == 3.0 and quad.get_cell_count() == 2
    # The simplex solver does not take a quadratic objective and says so.
    assert model.solve() == int(bw.result_status.error)


@pytest.mark.parametrize("build, point, objective, row", [
    # The off-diagonal term x y is one cell; halved or doubled, the optimum moves.
    (lambda x, y: x * x + x * y + y * y - 3 * x - 3 * y, (1.0, 1.0), -3.0, True),
    (lambda x, y: x * x + y * y - 2 * x - 4 * y, (1.0, 2.0), -5.0, True),
    # The README's snippet: free columns and no row.
    (lambda x, y: x * x + x * y + y * y - 3 * x - 3 * y, (1.0, 1.0), -3.0, False),
], ids=["coupled", "separable", "no-rows"])
def test_convex_quadratic_objective_is_solved_by_linh(linh_model, build, point, objective, row):
    x = linh_model.add_var("x", lower_bound=-math.inf)
    y = linh_model.add_var("y", lower_bound=-math.inf)
    if row:
        linh_model.add_constraint(x + y <= 10)
    assert linh_model.minimize(build(x, y))
    solve_ok(linh_model)
    assert (x.value, y.value) == pytest.approx(point, abs=1e-6)
    assert linh_model.get_objective_value() == pytest.approx(objective, abs=1e-6)


@pytest.mark.parametrize("build, text", [
    # Hessian [[3, 6], [6, 2]]: a positive diagonal, yet indefinite.
    (lambda x, y: -5 * x - 8 * y + 1.5 * x * x + 6 * x * y + y * y,
     "Cannot solve non-convex QP problems with LINH Solver"),
    (lambda x, y: x * x + y * y - 2 * x, "Cannot solve MIQP problems with LINH Solver"),
], ids=["non-convex", "miqp"])
def test_a_model_linh_refuses_gives_no_objective_value(linh_model, package_log, build, text):
    x = linh_model.add_var("x", lower_bound=-4, upper_bound=3)
    y = linh_model.add_var("y", bw.var_type.integer if "MIQP" in text else bw.var_type.floating, -2, 5)
    linh_model.add_constraint(x + y <= 80)
    assert linh_model.minimize(build(x, y))
    assert linh_model.solve() == int(bw.result_status.error)
    assert linh_model.get_objective_value() is None
    assert ("warning", "The last run found no solution (result 101): there is no objective value") in package_log


def test_pure_quadratic_objective_is_stored(model):
    x, y = model.add_var("x"), model.add_var("y")
    assert model.minimize(x * y)
    assert model.storage.get_objective_quad_item(1, 0) == 1.0


def test_new_objective_replaces_the_old_one(model):
    x, y = model.add_var("x"), model.add_var("y")
    model.minimize(2 * x + 1)
    model.minimize(y)
    assert (model.get_objective_coef(0), model.get_objective_coef(1), model.get_objective_offset()) == (0.0, 1.0, 0.0)
    model.minimize(x * x)
    model.minimize(x)
    assert not model.is_objective_quadratic()


def test_results_keep_the_created_shape(model):
    col = model.add_vars("col", (3, 1), upper_bound=[1, 2, 3])
    s = model.add_var("s", upper_bound=4)
    model.add_constraint(col.sum() + s <= 100)
    model.maximize(col.sum() + s)
    solve_ok(model)
    assert model.get_result("col").shape == (3, 1)
    assert model.get_result("col").ravel() == pytest.approx([1, 2, 3])
    assert model.get_result("s").shape == (1,) and model.get_result("s")[0] == pytest.approx(4.0)
    assert set(model.get_results()) == {"col", "s"}
    assert model.get_block_values("col").shape == (3,)
    assert s.value == pytest.approx(4.0)


def test_constraint_refusals_leave_the_model_unchanged(model):
    x = model.add_vars("x", (3,))
    mixed = LinearModelArrays.mixed(x)
    with pytest.raises(BuildError, match="relational operator"):
        model.add_constraints(mixed)
    assert model.get_constraint_count() == 0
    with pytest.raises(BuildError, match="has no relational operator"):
        model.add_constraint(x[0])
    with pytest.raises(BuildError, match="Quadratic constraints are not supported"):
        model.add_constraint(x[0] * x[1] <= 1)
    with pytest.raises(BuildError, match=r"Constraint count \(3\) != name count \(2\)"):
        model.add_constraints(x <= 1, names=["a", "b"])
    assert model.get_constraint_count() == 0
    assert model.add_constraints([]) == []


class LinearModelArrays:
    @staticmethod
    def mixed(x):
        """Three items of which the second carries no relation."""
        from fennox import LinearExpressionArray

        return LinearExpressionArray.from_expressions([x[0] <= 1, x[1] + 0, x[2] >= 0])


def test_range_constraints(model):
    x = model.add_vars("x", (2,))
    r = model.add_range_constraint(x[0] + x[1] + 2, 0, 10)
    assert model.get_constraint_bounds(r) == (-2.0, 8.0)
    rows = model.add_range_constraints(x, [0, 1], 5, names="b")
    assert [model.get_constraint_bounds(i) for i in rows] == [(0.0, 5.0), (1.0, 5.0)]
    assert model.get_constraint_names()[1:] == ["b[0]", "b[1]"]
    with pytest.raises(BuildError, match=r"Lower bound \(5.0\) > upper bound \(3.0\)"):
        model.add_range_constraint(x[0], 5, 3, "r")


def test_model_facts_and_repr(kova_manager):
    m = LinearModel(kova_manager, "diet")
    assert repr(m) == "LinearModel(name=diet, vars=0, rows=0, nonzeros=0, sense=min)"
    assert m.get_result_code() is None and m.get_solution_values() is None


@pytest.mark.parametrize(
    ("sense", "objective", "values"),
    [
        pytest.param("minimize", -6.0, [3.0, -1.0], id="minimize"),
        pytest.param("maximize", 10.0, [-1.0, 3.0], id="maximize"),
    ],
)
@pytest.mark.parametrize("solver", ["model", "linh_model"], ids=["kova", "linh"])
def test_a_model_of_bounds_and_an_objective_without_rows_is_solved(request, solver, sense, objective, values):
    model = request.getfixturevalue(solver)
    x = model.add_vars("x", (2,), lower_bound=-1.0, upper_bound=3.0)
    getattr(model, sense)(x @ np.array([-1.0, 3.0]))
    assert model.get_constraint_count() == 0
    solve_ok(model)
    # The solver's free row is its own: the model keeps none.
    assert model.get_constraint_count() == 0
    assert model.get_objective_value() == pytest.approx(objective)
    assert model.get_result("x") == pytest.approx(values)


@pytest.mark.parametrize("warm_start, seeded", [("true", True), ("false", False)],
                         ids=["warm_start_on", "warm_start_off"])
def test_an_input_solution_seeds_linh_only_with_warm_start(manager, quiet_keys, workdir, warm_start, seeded):
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60",
                         "linh.use_warm_start": warm_start})
    model = LinearModel(manager, "test")
    optimum, _ = _general_integers(model)
    start = bw.lp_solution()
    start.init(2)
    start.set_x(0, 4.0)
    start.set_objective_value(20.0)
    start.set_valid(True)
    model.set_input_solution(start)
    solve_ok(model)
    assert model.get_objective_value() == pytest.approx(optimum, abs=1e-9)
    manager.stop()  # flushes the log before its files are read
    log_text = "".join(path.read_text() for path in sorted((workdir / "logs").iterdir()))
    line = "LINH warm start: seeding preliminary solution (X count = 2, non-zeros = 1, obj = 20)"
    assert (line in log_text) == seeded


# A variable of one model used in another would stand for that model's
# column of the same index: `b.add_constraint(xa <= 1)` would bound yb.
FOREIGN_USES = [
    pytest.param(lambda a, b, xa, yb: b.add_constraint(xa <= 1), "a constraint", id="row_of_a_variable"),
    pytest.param(lambda a, b, xa, yb: b.add_constraint(2 * xa + 1 <= 1), "a constraint", id="row_of_an_expression"),
    pytest.param(lambda a, b, xa, yb: b.add_range_constraint(xa, 0, 1), "a constraint", id="range_row"),
    pytest.param(lambda a, b, xa, yb: b.add_constraints([xa <= 1]), "a constraint", id="list_of_rows"),
    pytest.param(lambda a, b, xa, yb: b.maximize(xa), "the objective", id="objective"),
    pytest.param(lambda a, b, xa, yb: b.minimize(quicksum([xa, xa])), "the objective", id="quicksum_objective"),
    pytest.param(lambda a, b, xa, yb: b.minimize(xa * xa), "the objective", id="quadratic_objective"),
    pytest.param(lambda a, b, xa, yb: b.add_constraints(a.add_vars("za", (3,)) <= 1), "a constraint",
                 id="array_of_rows"),
    pytest.param(lambda a, b, xa, yb: b.add_constraint(a.add_vars("za", (3,)).sum() <= 1), "a constraint",
                 id="sum_of_an_array"),
]


@pytest.mark.parametrize(("use", "where"), FOREIGN_USES)
def test_a_variable_of_another_model_is_refused(kova_manager, brisel, use, where):
    a = LinearModel(kova_manager, "a", brisel.algorithm_type.kova)
    b = LinearModel(kova_manager, "b", brisel.algorithm_type.kova)
    xa = a.add_var("xa", upper_bound=10.0)
    yb = b.add_var("yb", upper_bound=10.0)
    with pytest.raises(ValueError, match=f"^Variable <(xa|za)\\[0\\]> of model <a> is used in {where} of "
                                         "model <b>: a model takes only its own variables$"):
        use(a, b, xa, yb)
    assert b.get_constraint_count() == 0
    # The model's own variables answer as before: max yb is 10, not 1.
    b.maximize(yb)
    assert b.solve() == 30
    assert b.get_objective_value() == pytest.approx(10.0)


@pytest.mark.parametrize(
    "combine",
    [
        pytest.param(lambda xa, yb: xa + yb, id="sum"),
        pytest.param(lambda xa, yb: (2 * yb) - xa, id="difference"),
        pytest.param(lambda xa, yb: yb <= xa, id="relation"),
        pytest.param(lambda xa, yb: quicksum([yb, xa]), id="quicksum"),
        pytest.param(lambda xa, yb: xa * yb, id="product"),
    ],
)
def test_variables_of_two_models_are_not_combined(kova_manager, brisel, combine):
    a = LinearModel(kova_manager, "a", brisel.algorithm_type.kova)
    b = LinearModel(kova_manager, "b", brisel.algorithm_type.kova)
    xa = a.add_var("xa")
    yb = b.add_var("yb")
    with pytest.raises(ValueError, match=r"^Variable <(xa|yb)\[0\]> of model <(a|b)> cannot be combined with "
                                         r"variable <(xa|yb)\[0\]> of model <(a|b)>: an expression holds the "
                                         r"variables of one model only$"):
        combine(xa, yb)


@pytest.mark.parametrize("offset", [None, 5.0, -2.5], ids=["empty", "offset_5", "offset_minus_2_5"])
@pytest.mark.parametrize("solver", ["model", "linh_model"], ids=["kova", "linh"])
def test_a_model_without_variables_is_at_its_optimum_the_objective_offset(request, solver, offset):
    model = request.getfixturevalue(solver)
    if offset is not None:
        model.add_objective_offset(offset)
    solve_ok(model)
    assert model.get_objective_value() == (0.0 if offset is None else offset)
    assert model.get_solution_values().size == 0
