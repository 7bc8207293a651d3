"""linear_expression, linear_expression_array and quad_expression of velmar.brisel."""

import math

import pytest

from velmar import brisel as b

from lp_helpers import sp_vec

INF = math.inf
IT = b.ineq_type


def expr(coefs, var_count=None, constant=0.0, name="e", iet=IT.less_equal, left=-INF, right=INF):
    """A linear expression with the given {index: value} coefficients."""
    e = b.linear_expression(name, iet, left, right)
    if var_count is not None:
        e.set_var_count(var_count)
    for index, value in coefs.items():
        e.set_var(index, value)
    e.set_constant(constant)
    return e


def coefs_of(e):
    return {i: e.get_var(i) for i in range(e.get_var_count()) if e.get_var(i) != 0.0}


# ---- linear_expression


def test_new_expression():
    e = b.linear_expression("c", IT.less_equal, right_border=10)
    assert isinstance(e, b.row_info)
    assert (e.get_var_count(), e.get_constant(), e.is_empty()) == (0, 0.0, True)
    assert (e.get_name(), e.get_left_border(), e.get_right_border()) == ("c", -INF, 10.0)
    d = b.linear_expression()
    assert (d.get_name(), d.get_ineq_type(), d.get_var_count()) == ("", IT.unknown, 0)


def test_set_var_grows_count_and_near_zero_removes():
    e = b.linear_expression("c", IT.less_equal)
    e.set_var(4, 2.5)
    assert (e.get_var_count(), e.get_var(4), e.is_empty()) == (5, 2.5, False)
    e.set_var(4, 1e-17)
    assert (e.get_var(4), e.is_empty(), e.get_var_count()) == (0.0, True, 5)
    assert e.get_var(100) == 0.0


def test_init_keeps_count_and_clears_cells_and_constant():
    e = expr({1: 2.0, 4: 3.0}, constant=7)
    e.init("n", IT.equality, 1, 1)
    assert (e.get_var_count(), e.is_empty(), e.get_constant()) == (5, True, 0.0)
    assert (e.get_name(), e.get_ineq_type(), e.get_left_border(), e.get_right_border()) == ("n", IT.equality, 1.0, 1.0)


def test_clear_data_keeps_only_the_name():
    e = expr({1: 2.0}, constant=7, iet=IT.equality, left=1, right=1)
    e.clear_data()
    assert (e.get_name(), e.get_var_count(), e.get_constant(), e.get_ineq_type()) == ("e", 0, 0.0, IT.unknown)
    assert (e.get_left_border(), e.get_right_border()) == (-INF, INF)


def test_set_var_count_drops_cells_above():
    e = expr({1: 2.0, 4: 3.0})
    e.set_var_count(3)
    assert coefs_of(e) == {1: 2.0}


def test_set_ones_with_shift():
    e = b.linear_expression()
    e.set_ones([0, 2], 3)
    assert coefs_of(e) == {3: 1.0, 5: 1.0}
    assert e.get_var_count() >= 6


@pytest.mark.parametrize(
    "start, call, indexes, values, result, after",
    [
        pytest.param({}, "set_by_coefs", [0, 1], [1.0], False, {}, id="length-mismatch"),
        pytest.param({}, "set_by_coefs", [0, 5], [1.0, 2.0], False, {0: 1.0}, id="index-past-count"),
        pytest.param({}, "set_by_coefs", [1, 0], [3.0, 4.0], True, {0: 4.0, 1: 3.0}, id="set"),
        pytest.param({0: 2.0, 1: 3.0}, "mul_by_coefs", [0, 1], [2.0, -1.0], True, {0: 4.0, 1: -3.0}, id="mul"),
        pytest.param({0: 2.0}, "mul_by_coefs", [0], [1.0, 2.0], False, {0: 2.0}, id="mul-length-mismatch"),
        pytest.param({0: 2.0}, "mul_by_coefs", [1], [5.0], True, {0: 2.0}, id="mul-no-cell"),
    ],
)
def test_by_coefs(start, call, indexes, values, result, after):
    e = expr(start, var_count=2)
    assert getattr(e, call)(indexes, values) is result
    assert coefs_of(e) == after


@pytest.mark.parametrize(
    "call, shift, full_size, result, after",
    [
        pytest.param("set_by_sp_coefs", 1, 3, True, {0: 1.0, 1: 5.0, 2: 2.0, 3: 6.0}, id="set"),
        pytest.param("set_by_sp_coefs", 2, 3, False, {0: 1.0, 2: 2.0}, id="set-too-long"),
        pytest.param("mul_by_sp_coefs", 0, 3, True, {0: 5.0, 2: 12.0}, id="mul"),
    ],
)
def test_by_sp_coefs(call, shift, full_size, result, after):
    e = expr({0: 1.0, 2: 2.0}, var_count=4)
    assert getattr(e, call)(shift, sp_vec(full_size, {0: 5.0, 2: 6.0})) is result
    assert coefs_of(e) == after


NAN = math.nan


@pytest.mark.parametrize(
    "call, args",
    [
        pytest.param("set_var", (1, NAN), id="set_var-nan"),
        pytest.param("set_var", (1, INF), id="set_var-inf"),
        pytest.param("update_var", (0, -INF), id="update_var"),
        pytest.param("set_constant", (NAN,), id="set_constant"),
        pytest.param("add_num", (INF,), id="add_num"),
        pytest.param("add_num_new", (NAN,), id="add_num_new"),
        pytest.param("sub_num", (-INF,), id="sub_num"),
        pytest.param("sub_num_new", (INF,), id="sub_num_new"),
        pytest.param("mul_num", (NAN,), id="mul_num"),
        pytest.param("mul_num_new", (INF,), id="mul_num_new"),
        pytest.param("set_by_coefs", ([0, 1], [1.0, NAN]), id="set_by_coefs"),
        pytest.param("mul_by_coefs", ([0], [INF]), id="mul_by_coefs"),
        pytest.param("set_by_sp_coefs", (0, sp_vec(3, {1: NAN})), id="set_by_sp_coefs"),
        pytest.param("mul_by_sp_coefs", (0, sp_vec(3, {2: -INF})), id="mul_by_sp_coefs"),
    ],
)
def test_non_finite_numbers_are_refused_at_the_call(call, args):
    e = expr({0: 1.0, 2: 2.0}, var_count=4, constant=3.0)
    with pytest.raises(ValueError, match=f"linear_expression.{call}: the value"):
        getattr(e, call)(*args)
    assert (coefs_of(e), e.get_constant()) == ({0: 1.0, 2: 2.0}, 3.0)


def test_coefficient_statistics():
    e = expr({0: 1.0, 1: 1.0, 2: 3.0})
    assert (e.get_1_coefficient_count(), e.all_coefficients_equal_to_one(), e.are_all_coefficients_integers()) == (
        2,
        False,
        True,
    )
    e.set_var(2, 0.5)
    assert not e.are_all_coefficients_integers()
    e.update_var(2, 2.0)
    assert e.all_coefficients_equal_to_one()


def test_constant_arithmetic_in_place_and_new():
    e = expr({0: 1.0}, constant=1)
    e.add_num(2)
    e.sub_num(0.5)
    assert e.get_constant() == 2.5
    up = e.add_num_new(1)
    down = e.sub_num_new(1)
    assert (up.get_constant(), down.get_constant(), e.get_constant()) == (3.5, 1.5, 2.5)
    assert coefs_of(up) == {0: 1.0}


@pytest.mark.parametrize(
    "factor, iet, left, right, coefs",
    [
        pytest.param(2.0, IT.less_equal, -INF, 8.0, {0: 2.0, 1: -4.0}, id="positive"),
        pytest.param(-1.0, IT.greater_equal, -4.0, INF, {0: -1.0, 1: 2.0}, id="negative-swaps"),
        pytest.param(0.0, IT.less_equal, -INF, 0.0, {}, id="zero-removes"),
    ],
)
def test_mul_num(factor, iet, left, right, coefs):
    e = expr({0: 1.0, 1: -2.0}, iet=IT.less_equal, right=4)
    product = e.mul_num_new(factor)
    assert coefs_of(e) == {0: 1.0, 1: -2.0}  # mul_num_new leaves the original alone
    e.mul_num(factor)
    for got in (e, product):
        assert (got.get_ineq_type(), got.get_left_border(), got.get_right_border()) == (iet, left, right)
        assert coefs_of(got) == coefs


def test_add_expr_returns_the_same_object_and_new_returns_another():
    e = expr({0: 1.0}, var_count=2)
    f = expr({1: 2.0}, var_count=2)
    assert e.add_expr(f) is e
    assert coefs_of(e) == {0: 1.0, 1: 2.0}
    assert e.sub_expr(f) is e
    assert coefs_of(e) == {0: 1.0}
    s = e.add_expr_new(f)
    d = e.sub_expr_new(f)
    assert s is not e and d is not e
    assert (coefs_of(s), coefs_of(d), coefs_of(e)) == ({0: 1.0, 1: 2.0}, {0: 1.0, 1: -2.0}, {0: 1.0})


def test_sum_and_diff_expr_overwrite_the_object():
    a = expr({0: 1.0}, var_count=2, constant=1)
    c = expr({1: 2.0}, var_count=2, constant=3)
    r = expr({0: 9.0}, var_count=2)
    r.sum_expr(a, c)
    assert (coefs_of(r), r.get_constant()) == ({0: 1.0, 1: 2.0}, 4.0)
    r.diff_expr(a, c)
    assert (coefs_of(r), r.get_constant()) == ({0: 1.0, 1: -2.0}, -2.0)


def test_linear_coefficients_are_a_copy():
    e = expr({0: 1.0, 2: 3.0})
    coefs = e.get_linear_coefficients()
    assert (coefs.get_full_size(), coefs.get_cell_count()) == (3, 2)
    coefs.set_cell(1, 5.0, True)
    assert coefs_of(e) == {0: 1.0, 2: 3.0}


def test_copy_constructor_is_independent():
    e = expr({0: 1.0})
    c = b.linear_expression(e)
    c.set_var(1, 2.0)
    c.set_name("c")
    assert (coefs_of(e), e.get_name()) == ({0: 1.0}, "e")


# ---- linear_expression_array


def test_empty_array():
    a = b.linear_expression_array()
    found, item = a.get_linear_expression(0)
    assert found is False
    assert (item.get_name(), item.get_var_count(), item.get_ineq_type()) == ("", 0, IT.unknown)
    assert (a.get_var_count(), len(a), a.size(), a.is_empty()) == (0, 0, 0, True)


def test_get_linear_expression_gives_copies():
    a = b.linear_expression_array()
    a.add_linear_expression(expr({0: 1.0}, name="first"))
    found, item = a.get_linear_expression(0)
    assert found and item.get_name() == "first"
    item.set_var(0, 9.0)
    listed = a.get_linear_expression_vector()
    listed[0].set_name("changed")
    assert coefs_of(a.get_linear_expression(0)[1]) == {0: 1.0}
    assert a.get_linear_expression(0)[1].get_name() == "first"
    assert a.get_linear_expression(1)[0] is False


def test_builders():
    a = b.linear_expression_array()
    assert a.init_all_expressions_by_name(["x", "y"])
    assert [e.get_name() for e in a.get_linear_expression_vector()] == ["x", "y"]
    assert a.create_individual_expressions_by_one_var([2, 0])
    assert [coefs_of(e) for e in a.get_linear_expression_vector()] == [{2: 1.0}, {0: 1.0}]
    assert a.init_all_expressions_with_borders(["p", "q"], [IT.less_equal, IT.equality], [-INF, 1.0], [3.0, 1.0])
    q = a.get_linear_expression(1)[1]
    assert (q.get_name(), q.get_ineq_type(), q.get_left_border(), q.get_right_border()) == ("q", IT.equality, 1.0, 1.0)


def test_init_with_borders_length_mismatch_leaves_array_empty():
    a = b.linear_expression_array()
    a.init_all_expressions_by_name(["old"])
    assert not a.init_all_expressions_with_borders(["a", "b"], [IT.less_equal], [0.0, 0.0], [1.0, 1.0])
    assert len(a) == 0


@pytest.mark.parametrize(
    "indexes, result, coefs",
    [
        pytest.param([1, 0], True, [{1: 1.0}, {0: 1.0}], id="one-each"),
        pytest.param([1], False, [{}, {}], id="length-mismatch"),
    ],
)
def test_set_one_for_each_separately(indexes, result, coefs):
    a = b.linear_expression_array()
    a.init_all_expressions_by_name(["a", "b"])
    assert a.set_one_for_each_separately(indexes) is result
    assert [coefs_of(e) for e in a.get_linear_expression_vector()] == coefs


def array_of(*coef_maps):
    a = b.linear_expression_array()
    for coefs in coef_maps:
        a.add_linear_expression(expr(coefs, var_count=2))
    return a


@pytest.mark.parametrize(
    "sizes, result, length",
    [
        pytest.param((2, 3), False, 1, id="length-mismatch"),
        pytest.param((2, 2), True, 3, id="appends"),
    ],
)
@pytest.mark.parametrize("call", ["sum_expr", "diff_expr"])
def test_array_sum_and_diff_append(call, sizes, result, length):
    target = array_of({0: 5.0})
    a = array_of(*[{0: 1.0}] * sizes[0])
    c = array_of(*[{1: 1.0}] * sizes[1])
    assert getattr(target, call)(a, c) is result
    assert len(target) == length


def test_array_add_expr_in_place_and_new():
    a = array_of({0: 1.0}, {1: 1.0})
    c = array_of({1: 2.0}, {0: 2.0})
    assert a.add_expr(c) is a
    assert [coefs_of(e) for e in a.get_linear_expression_vector()] == [{0: 1.0, 1: 2.0}, {0: 2.0, 1: 1.0}]
    assert a.sub_expr(c) is a
    assert [coefs_of(e) for e in a.get_linear_expression_vector()] == [{0: 1.0}, {1: 1.0}]
    s = a.add_expr_new(c)
    assert s is not a and len(s) == 2
    assert len(a.add_expr_new(array_of({0: 1.0}))) == 0  # length mismatch: empty result
    before = [coefs_of(e) for e in a.get_linear_expression_vector()]
    a.add_expr(array_of({0: 1.0}))
    assert [coefs_of(e) for e in a.get_linear_expression_vector()] == before


def test_array_element_wise_numbers():
    a = array_of({0: 1.0}, {1: 2.0})
    a.add_num(1)
    assert [e.get_constant() for e in a.get_linear_expression_vector()] == [1.0, 1.0]
    m = a.mul_num_new(-2)
    assert [coefs_of(e) for e in m.get_linear_expression_vector()] == [{0: -2.0}, {1: -4.0}]
    a.sub_num(3)
    a.mul_num(2)
    assert [e.get_constant() for e in a.get_linear_expression_vector()] == [-4.0, -4.0]
    assert [e.get_constant() for e in a.add_num_new(4).get_linear_expression_vector()] == [0.0, 0.0]
    assert [e.get_constant() for e in a.sub_num_new(1).get_linear_expression_vector()] == [-5.0, -5.0]
    a.set_var_count(7)
    assert a.get_var_count() == 7
    a.clear_data()
    assert [e.get_var_count() for e in a.get_linear_expression_vector()] == [0, 0]
    a.clear()
    assert a.is_empty()


# ---- quad_expression


def test_quad_init_and_items():
    q = b.quad_expression()
    q.init(3, "obj", IT.objective)
    assert (q.get_var_count(), q.get_quad_var_count(), q.is_empty_quad_part()) == (3, 3, True)
    assert q.set_quad_item(2, 0, 4.0)
    assert (q.get_quad_item(0, 2), q.get_quad_item(2, 0), q.get_quad_count()) == (4.0, 4.0, 1)
    assert not q.set_quad_item(3, 0, 1.0)
    assert not q.set_quad_item(1, 1, 1e-17)
    assert q.get_quad_item(5, 5) == 0.0
    m = q.get_quad_coefficients()
    assert (m.get_rows(), m.get_cols(), m.get_cell_count()) == (3, 3, 1)


def test_quad_init_keywords_and_zero_dimension():
    q = b.quad_expression("q", IT.less_equal)
    q.init_quad(2)
    q.set_quad_item(1, 1, 2.0)
    q.init(vars=0, name="z", iet=IT.equality, right_border=4.0)
    # A zero dimension is refused by the matrix: the quadratic part stays.
    assert (q.get_var_count(), q.get_quad_var_count(), q.get_quad_count()) == (0, 2, 1)
    assert (q.get_name(), q.get_right_border()) == ("z", 4.0)


def test_quad_set_var_count_and_clearing():
    q = b.quad_expression()
    q.set_var_count(2)
    q.set_quad_item(0, 1, 3.0)
    q.set_var(1, 2.0)
    q.set_var_count(3)
    assert (q.get_var_count(), q.get_quad_var_count(), q.get_quad_count()) == (3, 3, 0)
    q.set_quad_item(0, 1, 3.0)
    q.reset_quad_part()
    assert (q.get_quad_count(), q.get_quad_var_count()) == (0, 3)
    q.set_quad_item(0, 1, 3.0)
    q.clear_quad()
    assert q.is_empty_quad_part()
    q.set_quad_item(0, 1, 3.0)
    q.clear_data()
    assert (q.get_quad_count(), q.get_var_count()) == (0, 0)


def quad(n, items, linear=None, constant=0.0):
    q = b.quad_expression("q", IT.objective)
    q.init(n, "q", IT.objective)
    for (i, j), v in items.items():
        q.set_quad_item(i, j, v)
    for i, v in (linear or {}).items():
        q.set_var(i, v)
    q.set_constant(constant)
    return q


def test_quad_arithmetic_takes_and_gives_quad_expressions():
    p = quad(2, {(0, 1): 1.0}, {0: 1.0}, 1.0)
    r = quad(3, {(2, 2): 2.0}, {}, 2.0)
    s = p.add_expr_new(r)
    assert isinstance(s, b.quad_expression)
    assert (s.get_quad_var_count(), s.get_quad_item(1, 0), s.get_quad_item(2, 2), s.get_constant()) == (3, 1.0, 2.0, 3.0)
    d = p.sub_expr_new(r)
    assert (d.get_quad_item(2, 2), d.get_constant()) == (-2.0, -1.0)
    assert p.add_expr(r) is p
    assert p.get_quad_item(2, 2) == 2.0
    assert p.sub_expr(r) is p
    t = b.quad_expression()
    t.sum_expr(p, r)
    assert t.get_quad_item(2, 2) == 2.0
    t.diff_expr(p, r)
    assert t.get_quad_item(2, 2) == -2.0
    for new in (p.add_num_new(1), p.sub_num_new(1), p.mul_num_new(2)):
        assert isinstance(new, b.quad_expression)
    assert p.mul_num_new(2).get_quad_item(0, 1) == 2.0


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda q, e: q.sum_expr(e, e), id="sum_expr"),
        pytest.param(lambda q, e: q.diff_expr(q, e), id="diff_expr"),
        pytest.param(lambda q, e: q.add_expr(e), id="add_expr"),
        pytest.param(lambda q, e: q.add_expr_new(e), id="add_expr_new"),
        pytest.param(lambda q, e: q.sub_expr(e), id="sub_expr"),
        pytest.param(lambda q, e: q.sub_expr_new(e), id="sub_expr_new"),
        pytest.param(lambda q, e: b.quad_expression(e), id="copy-from-linear"),
    ],
)
def test_quad_members_refuse_linear_expressions(call):
    with pytest.raises(TypeError):
        call(quad(2, {}), expr({0: 1.0}, var_count=2))


@pytest.mark.parametrize(
    "factor, count", [
        pytest.param(3.0, 1, id="scales"),
        pytest.param(1e-17, 0, id="near-zero-removes"),
    ]
)
def test_quad_mul_num(factor, count):
    q = quad(2, {(1, 0): 2.0}, {0: 1.0})
    q.mul_num(factor)
    assert q.get_quad_count() == count
    if count:
        assert (q.get_quad_item(0, 1), q.get_var(0)) == (6.0, 3.0)


def test_set_as_product():
    a = expr({0: 1.0}, var_count=2, constant=1)  # x0 + 1
    c = expr({1: 2.0}, var_count=2)  # 2 x1
    q = b.quad_expression()
    assert q.set_as_product(a, c)
    assert (q.get_quad_item(1, 0), q.get_var(1), q.get_constant()) == (2.0, 2.0, 0.0)
    # A quad_expression is accepted where a linear_expression is expected.
    assert b.quad_expression().set_as_product(q, c)


def test_set_as_product_refuses_itself_as_operand():
    q = quad(2, {(1, 1): 5.0}, {0: 1.0})
    other = expr({0: 1.0}, var_count=2)
    assert not q.set_as_product(q, other)
    assert not q.set_as_product(other, q)
    assert (q.get_quad_item(1, 1), q.get_var(0)) == (5.0, 1.0)


def test_quad_inherits_row_and_linear_members():
    q = b.quad_expression("q", IT.less_equal, right_border=2)
    q.set_var(3, 1.5)
    q.set_borders(-1, 1)
    assert (q.get_var(3), q.get_left_border(), q.get_name()) == (1.5, -1.0, "q")
    assert isinstance(q, b.linear_expression) and isinstance(q, b.row_info)


# ---- argument conversion


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda: b.linear_expression("e", 1), id="int-for-ineq_type"),
        pytest.param(lambda: b.linear_expression().set_var(-1, 1.0), id="negative-index"),
        pytest.param(lambda: b.linear_expression().set_var_count(-2), id="negative-count"),
        pytest.param(lambda: b.linear_expression().set_ones([-1], 0), id="negative-in-list"),
        pytest.param(lambda: b.linear_expression().set_by_coefs([0], ["a"]), id="str-in-values"),
        pytest.param(lambda: b.linear_expression().init("e", IT.equality), id="init-without-borders"),  # type: ignore[call-arg]
        pytest.param(lambda: b.linear_expression().set_by_sp_coefs(0, [1.0]), id="list-for-sp_vec"),
        pytest.param(lambda: b.linear_expression_array().init_all_expressions_with_borders(["a"], [1], [0.0], [1.0]), id="int-in-type-list"),
        pytest.param(lambda: b.linear_expression_array().get_linear_expression(-1), id="negative-array-index"),
        pytest.param(lambda: b.quad_expression().set_quad_item(-1, 0, 1.0), id="negative-quad-index"),
    ],
)
def test_unconvertible_arguments_raise_type_error(call):
    with pytest.raises(TypeError):
        call()
