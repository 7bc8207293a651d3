"""LinearExpression, quicksum and QuadExpression on the columns of a model."""

import math
import time

import numpy as np
import pytest

import velmar.brisel as bw
from fennox import LinearExpression, QuadExpression, quicksum
from fennox._exceptions import FormulaError


@pytest.fixture
def xyz(model):
    return model.add_var("x"), model.add_var("y"), model.add_var("z")


def test_construction_and_from_terms():
    native = bw.linear_expression()
    assert LinearExpression(native).lin_expr is native
    e = LinearExpression.from_terms([3, 1], [2, 5])
    assert e.get_var_count() == 4 and e.lin_terms() == [(1, 5.0), (3, 2.0)]
    assert LinearExpression.from_terms([0, 0], [1, 2]).lin_terms() == [(0, 2.0)]
    copy = LinearExpression(e)
    copy.set_var(0, 1.0)
    assert e[0] == 0.0 and copy[0] == 1.0
    with pytest.raises(TypeError, match=r"^Type 'bw.linear_expression' is expected for LinearExpression\(\), got <int>$"):
        LinearExpression(5)
    with pytest.raises(FormulaError, match=r"Index count \(3\) != coefficient count \(2\)"):
        LinearExpression.from_terms([0, 1, 2], [1, 2])


def test_arithmetic_builds_new_expressions(xyz):
    x, y, z = xyz
    e = 2 * x + 3 * y - 1
    assert e.lin_terms() == [(0, 2.0), (1, 3.0)] and e.get_constant() == -1.0
    f = e - e / 2
    assert f.lin_terms() == [(0, 1.0), (1, 1.5)]
    assert (5 - x).lin_terms() == [(0, -1.0)] and (5 - x).get_constant() == 5.0
    assert (np.float64(2.0) * x).lin_terms() == [(0, 2.0)]
    with pytest.raises(ZeroDivisionError):
        e / 0
    with pytest.raises(TypeError):
        e + "a"


def test_product_of_two_linear_expressions_is_quadratic(xyz):
    x, y, z = xyz
    q = (x + 1) * (y + z)
    assert isinstance(q, QuadExpression)
    # x*y is stored once, at (max, min), with the coefficient itself.
    assert q.quad_terms() == [(1, 0, 1.0), (2, 0, 1.0)]
    assert q.lin_terms() == [(1, 1.0), (2, 1.0)]
    sq = x * x
    assert sq.quad_terms() == [(0, 0, 1.0)]


def test_relations_set_bounds_in_place(xyz):
    x, y, z = xyz
    e = x + y + 2
    assert (e <= 10) is e
    assert (e.get_left_bound(), e.get_right_bound(), e.sense) == (-math.inf, 10.0, "<=")
    r = 1 <= (x + y) <= 10
    assert (r.get_left_bound(), r.get_right_bound()) == (1.0, 10.0)
    eq = (x + y == z)
    assert eq.lin_terms() == [(0, 1.0), (1, 1.0), (2, -1.0)] and eq.get_left_bound() == eq.get_right_bound() == 0.0
    with pytest.raises(FormulaError, match=r"already has an upper bound = <10.0>"):
        e <= 11
    with pytest.raises(FormulaError, match="Operator '!=' is not supported for LinearExpression"):
        e != 1
    with pytest.raises(FormulaError, match="having defined boundaries"):
        e + 1


def test_second_bound_from_an_expression_is_refused_before_any_change(xyz):
    x, y, z = xyz
    e = x + z
    first = 1 <= e
    before = (e.lin_terms(), e.get_var_count(), e.get_left_bound(), e.get_right_bound(), e.get_ineq_type())
    with pytest.raises(FormulaError, match="add_range_constraint"):
        first <= y
    assert (e.lin_terms(), e.get_var_count(), e.get_left_bound(), e.get_right_bound(), e.get_ineq_type()) == before


def test_chained_comparison_of_a_variable_warns(xyz, monkeypatch):
    import fennox.linear_parser.linear_expression as mod

    warnings = []
    monkeypatch.setattr(mod, "log_w", warnings.append)
    x = xyz[0]
    r = 1 <= x <= 10
    assert r.get_left_bound() == -math.inf and r.get_right_bound() == 10.0
    assert warnings and "loses the first bound" in warnings[0]


def test_quicksum(xyz):
    x, y, z = xyz
    e = quicksum([x, y, 2 * x, 1, 2.5, True, np.float64(1)])
    assert e.lin_terms() == [(0, 3.0), (1, 1.0)] and e.get_constant() == 5.5
    assert quicksum([x, -x]).lin_terms() == []
    assert quicksum([]).get_var_count() == 0
    with pytest.raises(TypeError, match="<QuadExpression>$"):
        quicksum([x * y])
    with pytest.raises(FormulaError, match="'quicksum'"):
        quicksum([x <= 1])
    with pytest.raises(ValueError, match=r"Value for quicksum\(\) is NaN"):
        quicksum([math.nan])


def test_quicksum_is_linear_in_the_number_of_terms(model):
    v = model.add_vars("v", [20000]).tolist()

    def timed(n):
        start = time.perf_counter()
        quicksum(v[:n])
        return time.perf_counter() - start

    timed(1000)
    small, large = min(timed(2000) for _ in range(3)), min(timed(20000) for _ in range(3))
    # Ten times the terms; a quadratic sum would take about a hundred times as long.
    assert large < 30 * small


def test_quadratic_expression_operations(xyz):
    x, y, z = xyz
    q = x * y + 2 * x
    assert (q * 2).quad_terms() == [(1, 0, 2.0)]
    assert (q / 4).get_quad_item(0, 1) == 0.25
    with pytest.raises(FormulaError, match="cubic term"):
        q * x
    with pytest.raises(ZeroDivisionError, match=r"Coefficient for '/' is zero"):
        q / 0
    with pytest.raises(TypeError, match="Cannot divide QuadExpression by <Variable>"):
        q / x
    assert (q <= 10) is q and q.get_right_bound() == 10.0
    with pytest.raises(FormulaError, match="Operator '!=' is not supported for QuadExpression"):
        q != 0
    value = (x * y + 2 * x + 1).get_value([3.0, 4.0, 0.0])
    assert value == 3 * 4 + 2 * 3 + 1


@pytest.mark.parametrize("make", [LinearExpression, QuadExpression], ids=["linear", "quadratic"])
def test_name_constant_and_bounds_of_either_expression_kind(make):
    e = make()
    e.name, e.constant = "row", 2
    assert (e.get_name(), e.get_constant(), e.is_bound_free()) == ("row", 2.0, True)
    cases = [((4, 4), "=="), ((1, math.inf), ">="), ((-math.inf, 3), "<="), ((-1, 3), "<=")]
    for (left, right), sense in cases:
        assert e.set_bounds(left, right) is e
        assert (e.get_left_bound(), e.get_right_bound(), e.sense) == (left, right, sense)
        assert e.is_constraint()
    kind = type(e).__name__
    with pytest.raises(FormulaError, match=rf"^Lower bound \(5.0\) > upper bound \(3.0\) for {kind} <row>$"):
        e.set_range(5, 3)
    assert (e.get_left_bound(), e.get_right_bound()) == (-1.0, 3.0)
    with pytest.raises(TypeError):
        e.set_constant("two")


def test_text_forms(model):
    y = model.add_vars("y", (3,), bw.var_type.integer, 0, 10)
    assert repr(y[1:]) == "VariableArray(name=y, shape=(2,), type=var_type.integer, indexes=[1, 2])"
    assert repr(y[0]) == "Variable(name=y[0], index=0, type=var_type.integer, [0.0, 10.0])"
    e = LinearExpression.from_terms([0, 2], [1.5, -2], constant=3, name="r")
    e <= 10
    assert repr(e) == "<r>    -inf  <=      10 : [0] 1.500000; [2] -2.000000;  + (3.0)"
    assert str(e) == "1.5*x0 - 2*x2 + 3 <= 10"
    q = QuadExpression()
    q.set_var_count(2)
    q.set_quad_item(1, 0, 2.0)
    q.set_var(0, 1.0)
    assert repr(q).endswith(" : [0] 1.000000;  + (0.0) | quad: [rows=2; cols=2]; cells=1; {common=4; occupancy=0.25}")
    assert str(q) == "2*x1*x0 + x0"
    assert model.expr_to_string(2 * y[0] + y[2]) == "2*y[0] + y[2]"
