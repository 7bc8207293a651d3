"""VariableArray and LinearExpressionArray: shapes, bulk sums and products, relations."""

import math

import numpy as np
import pytest

import velmar.brisel as bw
from fennox import LinearExpression, LinearExpressionArray, Variable, VariableArray
from fennox._exceptions import FormulaError, VariableError


def terms(expr):
    return expr.lin_terms()


def test_variable_array_creation_and_views(model):
    x = model.add_vars("x", (2, 3), lower_bound=list(range(6)), upper_bound=10)
    assert isinstance(x, VariableArray) and x.shape == (2, 3) and x.size == 6 and len(x) == 2
    assert x.get_lower_bounds() == [0.0, 1.0, 2.0, 3.0, 4.0, 5.0]
    assert model.get_variable_names()[:2] == ["x[0,0]", "x[0,1]"]
    assert isinstance(x[1, 2], Variable) and x[1, 2].index == 5
    assert x[:, 1].shape == (2,) and x[:, 1].get_indexes() == [1, 4]
    assert x.T.get_indexes() == [0, 3, 1, 4, 2, 5] and x.reshape(3, 2).shape == (3, 2)
    with pytest.raises(VariableError, match=r"Invalid shape \[0, 3\] for variable array <y>"):
        model.add_vars("y", (0, 3))
    with pytest.raises(VariableError, match="already exists"):
        model.add_vars("x", (2,))
    with pytest.raises(VariableError, match=r"Lower bound \(5.0\) > upper bound \(1.0\) for variable <z> item \[1\]"):
        model.add_vars("z", (2,), lower_bound=[0, 5], upper_bound=1)
    assert model.get_variable_count() == 6


@pytest.mark.parametrize("axis, shape, rows", [
    (0, (3,), [[(0, 1.0), (3, 1.0)], [(1, 1.0), (4, 1.0)], [(2, 1.0), (5, 1.0)]]),
    (1, (2,), [[(0, 1.0), (1, 1.0), (2, 1.0)], [(3, 1.0), (4, 1.0), (5, 1.0)]]),
])
def test_sum_along_an_axis(model, axis, shape, rows):
    x = model.add_vars("x", (2, 3))
    s = x.sum(axis=axis)
    assert isinstance(s, LinearExpressionArray) and s.shape == shape
    assert [terms(e) for e in s.to_list()] == rows
    total = x.sum()
    assert isinstance(total, LinearExpression) and len(terms(total)) == 6


def test_views_that_repeat_a_column_accumulate(model):
    x = model.add_vars("x", (3,))
    view = x[[0, 0, 2]]
    assert terms(view.sum()) == [(0, 2.0), (2, 1.0)]
    assert terms(view.dot([1.0, 2.0, 5.0])) == [(0, 3.0), (2, 5.0)]
    assert terms((np.array([[1.0, 1.0, 1.0]]) @ view)[0]) == [(0, 2.0), (2, 1.0)]


def test_matrix_products_with_numbers(model):
    x = model.add_vars("x", (3,))
    a = np.array([[1.0, 0.0, 2.0], [0.0, -1.0, 0.0]])
    ax = a @ x
    assert ax.shape == (2,)
    assert [terms(e) for e in ax.to_list()] == [[(0, 1.0), (2, 2.0)], [(1, -1.0)]]
    assert terms(x @ np.array([1.0, 2.0, 3.0])) == [(0, 1.0), (1, 2.0), (2, 3.0)]
    y = model.add_vars("y", (2, 2))
    yy = y @ np.array([[1.0, 2.0], [3.0, 4.0]])
    assert yy.shape == (2, 2) and terms(yy[0, 1]) == [(3, 2.0), (4, 4.0)]
    with pytest.raises(ValueError, match="Shapes are not aligned"):
        np.ones((2, 4)) @ x


def test_item_wise_arithmetic_broadcasts(model):
    x = model.add_vars("x", (3,))
    z = model.add_var("z")
    e = 2 * x + [1, 2, 3] - z
    assert e.shape == (3,)
    assert [(terms(i), i.get_constant()) for i in e.to_list()] == [
        ([(0, 2.0), (3, -1.0)], 1.0), ([(1, 2.0), (3, -1.0)], 2.0), ([(2, 2.0), (3, -1.0)], 3.0)]
    f = x * np.array([1.0, 0.0, 3.0]) + x
    assert [terms(i) for i in f.to_list()] == [[(0, 2.0)], [(1, 1.0)], [(2, 4.0)]]
    with pytest.raises(FormulaError, match=r"Array size \(3\) != right operand sequence size \(2\)"):
        x + [1, 2]
    with pytest.raises(FormulaError, match="quadratic rows"):
        x * z


def test_relations_per_item(model):
    x = model.add_vars("x", (2, 2))
    r = x <= np.array([[1, 2], [3, 4]])
    assert r.shape == (2, 2)
    assert [i.get_right_bound() for i in r.to_list()] == [1.0, 2.0, 3.0, 4.0]
    assert all(i.sense == "<=" for i in r.to_list())
    s = (x.sum(axis=1) == model.add_var("t"))
    assert [i.get_left_bound() for i in s.to_list()] == [0.0, 0.0] and terms(s[0])[-1] == (4, -1.0)
    with pytest.raises(FormulaError, match="Operator '!=' is not supported for LinearExpressionArray"):
        x != 1


def test_chained_comparison_of_an_array_never_keeps_one_side(model):
    x = model.add_vars("x", (3,))
    a = np.eye(3)
    with pytest.raises(FormulaError, match=r"add_range_constraints\(array, lower, upper\)"):
        0 <= a @ x <= 1
    both = (a @ x >= 0) <= 1
    assert [(i.get_left_bound(), i.get_right_bound()) for i in both.to_list()] == [(0.0, 1.0)] * 3
    assert bool(both) and bool(a @ x)


def test_values_of_items(model):
    x = model.add_vars("x", (2,))
    e = LinearExpressionArray.from_expressions([x[0] + 1, 2 * x[1]])
    assert e.get_values([3.0, 4.0]) == [4.0, 8.0]
    assert e.to_expr_string(precision=3) == "x0 + 1\n2*x1"
    with pytest.raises(IndexError):
        e.get_values([1.0])


def test_native_row_exchange_round_trips_and_refuses_bad_rows():
    arr = bw.linear_expression_array()
    u64 = np.uint64
    arr.assign_csr(4, np.array([0, 2, 3], u64), np.array([0, 3, 1], u64), np.array([1.0, -2.0, 5.0]),
                   np.array([0.5, 0.0]), np.array([-np.inf, 1.0]), np.array([3.0, 1.0]),
                   np.array([1, 0], np.uint8), ["a", "b"])
    indptr, indices, values, constants, lefts, rights, types, counts = arr.get_csr()
    assert indptr.tolist() == [0, 2, 3] and indices.tolist() == [0, 3, 1] and values.tolist() == [1.0, -2.0, 5.0]
    assert constants.tolist() == [0.5, 0.0] and rights.tolist() == [3.0, 1.0] and types.tolist() == [1, 0]
    assert counts.tolist() == [4, 4] and arr.get_names() == ["a", "b"]
    good = dict(indptr=np.array([0, 1], u64), indices=np.array([0], u64), values=np.array([1.0]),
                constants=np.zeros(1), lefts=np.zeros(1), rights=np.zeros(1), types=np.zeros(1, np.uint8))
    for change, text in [
        (dict(indices=np.array([4], u64)), "not below the variable count"),
        (dict(values=np.array([np.nan])), "NaN"),
        (dict(indptr=np.array([0, 2], u64)), "do not match"),
        (dict(types=np.array([9], np.uint8)), "unknown inequality type"),
        (dict(constants=np.zeros(2)), "do not match"),
    ]:
        with pytest.raises(ValueError, match=text):
            arr.assign_csr(4, **{**good, **change})
    assert arr.size() == 2


def test_variable_array_products_and_their_refusals(model):
    y = model.add_vars("y", (3,))
    assert y.sum().get_name() == "sum(y)" and y.sum().lin_terms() == [(0, 1.0), (1, 1.0), (2, 1.0)]
    sp = bw.sp_vec_double()
    sp.set_full_size(2)
    sp.set_cell(1, 4.0, True)
    assert y.dot(sp).lin_terms() == [(1, 4.0)]
    q = y.dot(y[[0, 0, 2]])
    assert q.quad_terms() == [(0, 0, 1.0), (1, 0, 1.0), (2, 2, 1.0)]
    assert y[[0, 0]].dot(y[[1, 1]]).quad_terms() == [(1, 0, 2.0)]
    big = bw.sp_vec_double()
    big.set_full_size(4)
    for call, text in [
        (lambda: y.dot(big), r"Coefficient count \(4\) > variable count \(3\) for variable y"),
        (lambda: y.dot([1, 2]), r"Coefficient count \(2\) != variable count \(3\) for variable y"),
        (lambda: y.dot(y[:2]), r"Variable count \(3\) != right operand variable count \(2\) for dot\(\)"),
    ]:
        with pytest.raises(VariableError, match=text):
            call()


def test_bound_and_kind_setters(model):
    y = model.add_vars("y", (3,), upper_bound=5)
    assert y.set_binary() and y.get_upper_bounds() == [5.0] * 3        # kind only
    assert y.set_type(bw.var_type.binary) and y.get_upper_bounds() == [1.0] * 3
    assert y.set_free() and y.get_lower_bounds() == [-math.inf] * 3
    with pytest.raises(VariableError, match=r"Lower bound \(2.0\) > upper bound \(1.0\) for variable array <y>"):
        y.set_bounds(2, 1)
    with pytest.raises(ValueError, match=r"Value for set_lower_bound\(\) is NaN"):
        y.set_lower_bound(math.nan)
    v = model.add_var("v", upper_bound=5)
    assert v.fix(3) and (v.lb, v.ub) == (3.0, 3.0)
    assert v.set_negative() and (v.lb, v.ub) == (-math.inf, 0.0)
    v.lb = -2
    assert v.lower_bound() == -2.0
    with pytest.raises(VariableError, match=r"for variable <v\[0\]>"):
        v.set_bounds(1, 0)


def csr_and_names(result):
    """The native rows of a product or sum (one line or an array) with their names."""
    native = result.lin_expr_array if isinstance(result, LinearExpressionArray) else None
    if native is None:
        native = bw.linear_expression_array()
        native.add_linear_expression(result.lin_expr)
    return [part.tolist() for part in native.get_csr()], native.get_names()


# Products and sums of a variable array with numbers are built from its
# columns; they must give the rows its expression array gives, whether the
# columns come sorted (a block), permuted, repeated or cancel each other. A
# product is unnamed as the expression array's; a sum keeps its own name.
@pytest.mark.parametrize("pick, operation, same_names", [
    (lambda x: x.ravel(), lambda v: v @ np.arange(1.0, 7.0), True),
    (lambda x: x, lambda v: v @ np.array([[1.0, 0.0], [2.0, -1.0], [0.0, 3.0]]), True),
    (lambda x: x, lambda v: np.array([[1.0, 2.0], [0.0, -4.0]]) @ v, True),
    (lambda x: x.T, lambda v: v @ np.array([1.0, -2.0]), True),
    (lambda x: x.ravel()[[4, 1, 4, 0]], lambda v: v @ np.array([1.0, 2.0, -1.0, 5.0]), True),
    (lambda x: x.ravel()[[2, 2]], lambda v: np.array([[1.0, -1.0], [0.5, 0.25]]) @ v, True),
    (lambda x: x.ravel()[[3, 0, 3, 5]], lambda v: np.array([0.0, 2.0, -1.0, 4.0]) @ v, True),
    (lambda x: x, lambda v: v.sum(axis=0), False),
    (lambda x: x, lambda v: v.sum(axis=1), False),
    (lambda x: x.T, lambda v: v.sum(axis=1), False),
    (lambda x: x[:, [2, 0, 2]], lambda v: v.sum(axis=1), False),
    (lambda x: x.ravel()[[5, 3, 3]], lambda v: v.sum(), False),
], ids=["block @ vector", "block @ matrix", "matrix @ block", "transposed @ vector", "repeats @ vector",
        "matrix @ cancelling repeats", "vector @ repeats", "sum axis 0", "sum axis 1", "transposed sum axis 1", "repeats sum axis 1",
        "repeats sum"])
def test_variable_array_numeric_results_match_their_expression_array(model, pick, operation, same_names):
    view = pick(model.add_vars("x", (2, 3)))
    ours, theirs = operation(view), operation(view.to_expr_array())
    assert type(ours) is type(theirs)
    assert getattr(ours, "shape", None) == getattr(theirs, "shape", None)
    (our_rows, our_names), (their_rows, their_names) = csr_and_names(ours), csr_and_names(theirs)
    assert our_rows == their_rows
    assert (our_names == their_names) == same_names


@pytest.mark.parametrize("values", [
    np.array([[True, False], [False, True]]),
    np.array([[1, -2], [3, 4]], dtype=np.int32),
    np.array([[1, 2], [2 ** 60 + 1, 4]], dtype=np.uint64),
    np.array([[0.5, 1.5], [2.5, 3.5]], dtype=np.float32),
    np.array([[0.1, -2.7], [1e-300, 3.3]]),
])
def test_numeric_array_operands_act_as_their_items(model, values):
    x = model.add_vars("x", (2, 2))
    for op in (lambda a, b: a <= b, lambda a, b: a >= b, lambda a, b: a == b, lambda a, b: a + b,
               lambda a, b: a - b, lambda a, b: a * b):
        ours, theirs = op(x, values), op(x, values.ravel().tolist())
        assert csr_and_names(ours) == csr_and_names(theirs)


def test_numeric_array_operands_are_refused_as_their_items(model):
    x = model.add_vars("x", (3,))
    with pytest.raises(ValueError, match="Value for '__le__' is NaN"):
        x <= np.array([1.0, np.nan, np.nan])
    with pytest.raises(ValueError, match=r"The right-hand side of '>=' is inf \(item \[2\]\)"):
        x >= np.array([1.0, 2.0, np.inf])
    with pytest.raises(FormulaError, match=r"Array size \(3\) != right operand sequence size \(4\) for '__add__'"):
        x + np.ones((2, 2))


def test_native_rows_keep_no_coefficient_within_the_zero_tolerance():
    tiny = 2.0 ** -51
    values = [tiny / 2, -tiny, tiny * 2, 1.0, -tiny * 1.5]
    arr = bw.linear_expression_array()
    u64 = np.uint64
    arr.assign_csr(6, np.array([0, 5], u64), np.arange(5, dtype=u64), np.array(values), np.zeros(1),
                   np.full(1, -np.inf), np.full(1, np.inf), np.full(1, 4, np.uint8))
    one = bw.linear_expression()
    one.set_var_count(6)
    for index, value in enumerate(values):
        one.set_var(index, value)
    assert arr.get_csr()[1].tolist() == [2, 3, 4]
    assert LinearExpression(arr.get_linear_expression(0)[1]).lin_terms() == LinearExpression(one).lin_terms()
    assert arr.get_var_count() == 6


def test_native_types_are_those_of_the_rows(model):
    x = model.add_vars("x", (3,))
    rows = LinearExpressionArray.from_expressions([x[0] <= 1, x[1] >= 2, x[2] == 3, x[0] + x[1]])
    native = rows.lin_expr_array
    assert native.get_types().tolist() == native.get_csr()[6].tolist() == [1, 2, 0, 4]
    assert bw.linear_expression_array().get_types().tolist() == []
