"""Checks, conversions, grouping, matrix-product planning and printing shared by the linear classes."""

import math

import numpy as np
import pytest

import velmar.brisel as bw
from fennox._exceptions import FormulaError
from fennox.linear_parser import _lp_common as c


@pytest.mark.parametrize("value, expected", [
    (3, 3.0), (True, 1.0), (np.int64(4), 4.0), (np.float32(0.5), 0.5), (math.inf, math.inf), (-math.inf, -math.inf),
])
def test_check_number_accepts(value, expected):
    result = c.check_number(value, "ctx")
    assert result == expected and type(result) is float


@pytest.mark.parametrize("value, error, text", [
    (math.nan, ValueError, "Value for f() is NaN"),
    ("1", TypeError, "A float or integer number is expected for f(), got <str>"),
    (None, TypeError, "A float or integer number is expected for f(), got <NoneType>"),
    (1j, TypeError, "A float or integer number is expected for f(), got <complex>"),
    (np.array([1.0]), TypeError, "A float or integer number is expected for f(), got <ndarray>"),
])
def test_check_number_refuses(value, error, text):
    with pytest.raises(error) as info:
        c.check_number(value, "f()")
    assert str(info.value) == text


@pytest.mark.parametrize("value, error, text", [
    (-1, IndexError, "A non-negative index is expected for g(), got -1"),
    (2.0, TypeError, "An integer index is expected for g(), got <float>"),
    ("0", TypeError, "An integer index is expected for g(), got <str>"),
])
def test_check_index(value, error, text):
    assert c.check_index(np.int64(7), "g()") == 7 and c.check_index(True, "g()") == 1
    with pytest.raises(error) as info:
        c.check_index(value, "g()")
    assert str(info.value) == text


def test_list_conversions():
    assert c.to_float_list((1, 2), "v") == [1.0, 2.0]
    assert c.to_float_list(np.array([[1, 2], [3, 4]]), "v") == [1.0, 2.0, 3.0, 4.0]
    assert c.to_float_list(5, "v") == [5.0] and c.to_float_list([], "v") == []
    assert c.to_index_list([3, 3, 1], "i") == [3, 3, 1]
    assert c.to_index_list(np.array([2, 0], dtype=np.int32), "i") == [2, 0]
    assert c.to_index_list([1.9], "i") == [1]
    with pytest.raises(ValueError, match="contains NaN"):
        c.to_float_list([1, math.nan], "v")
    for bad in ([None], [[1], [2, 3]], (x for x in [1]), np.array([1, None], dtype=object)):
        with pytest.raises(TypeError, match="A sequence of numbers is expected for v: "):
            c.to_float_list(bad, "v")
    for bad in ([1 + 2j], np.array([0.5, 1j])):
        with pytest.raises(TypeError, match="^A sequence of real numbers is expected for v: complex numbers"):
            c.to_float_list(bad, "v")
    for bad in (-1, np.int64(-1), np.array([1, -2]), [math.nan], [math.inf], [2.0 ** 64]):
        with pytest.raises(TypeError, match="A sequence of non-negative indexes is expected for i: "):
            c.to_index_list(bad, "i")


def test_to_value_list():
    assert c.to_value_list(2.5, 3, "b") == [2.5, 2.5, 2.5]
    assert c.to_value_list("ab", 2, "b") == ["ab", "ab"]
    assert c.to_value_list([[1, 2], [3, 4]], 2, "b") == [[1, 2], [3, 4]]
    assert len(c.to_value_list(np.zeros((2, 2)), 4, "b")) == 4
    with pytest.raises(ValueError) as info:
        c.to_value_list([1, 2], 3, "lower bound")
    assert str(info.value) == "lower bound: value count (2) != item count (3)"


@pytest.mark.parametrize("shape, axis, groups, out_shape", [
    ((2, 3), 0, [[0, 1, 2], [3, 4, 5]], (3,)),
    ((2, 3), -1, [[0, 3], [1, 4], [2, 5]], (2,)),
    ((2, 3), (1, 0), [[0], [3], [1], [4], [2], [5]], ()),
    ((5,), 0, [[0], [1], [2], [3], [4]], ()),
])
def test_group_by_axis(shape, axis, groups, out_shape):
    got, got_shape = c.group_by_axis(np.arange(np.prod(shape)).reshape(shape), axis)
    assert got.tolist() == groups and got_shape == out_shape


def test_group_by_axis_refusals():
    with pytest.raises(ValueError) as info:
        c.group_by_axis(np.zeros((2, 3)), 2)
    assert str(info.value) == "Invalid axis 2 for an array of shape (2, 3): axis 2 is out of range for 2 dimension(s)"
    with pytest.raises(ValueError, match=r"^Invalid axis \(0, -2\)"):
        c.group_by_axis(np.zeros((2, 3)), (0, -2))
    with pytest.raises(ValueError, match="Axis is not applicable to a scalar array"):
        c.group_by_axis(7, 0)


@pytest.mark.parametrize("expr_shape, num, left, out_shape, plans", [
    ((3,), [2, 0, -1], True, (), [[(0, 2.0), (2, -1.0)]]),
    ((2, 3), [1, 2], False, (3,), [[(0, 1.0), (3, 2.0)], [(1, 1.0), (4, 2.0)], [(2, 1.0), (5, 2.0)]]),
    ((2, 2), [[1, 0], [0, 3]], True, (2, 2), [[(0, 1.0)], [(1, 3.0)], [(2, 1.0)], [(3, 3.0)]]),
    ((0,), np.zeros(0), True, (), [[]]),
])
def test_matmul_plan(expr_shape, num, left, out_shape, plans):
    assert c.matmul_plan(expr_shape, num, left) == (out_shape, plans)


@pytest.mark.parametrize("expr_shape, num, text", [
    ((3,), [math.nan, 1, 1], "The numeric operand of the matrix product contains NaN"),
    ((2, 2, 2), [1, 2], "The matrix product supports 1D and 2D operands only: (2, 2, 2) and (2,)"),
    ((3,), [1, 2, 3, 4], "Shapes are not aligned for the matrix product: (1, 3) and (4, 1)"),
])
def test_matmul_plan_refusals(expr_shape, num, text):
    with pytest.raises(ValueError) as info:
        c.matmul_plan(expr_shape, num, True)
    assert str(info.value) == text


_OPERAND = "the numeric operand of the matrix product"


@pytest.mark.parametrize("num, text", [
    ([1, None], f"A sequence of numbers is expected for {_OPERAND}: None is not a number"),
    (np.array([[1], [None]], dtype=object), f"A sequence of numbers is expected for {_OPERAND}: None is not a number"),
    (np.array([1, "a"], dtype=object), f"A sequence of numbers is expected for {_OPERAND}: <str> is not a number"),
    (np.array([1, 2j]), f"A sequence of real numbers is expected for {_OPERAND}: complex numbers are not supported"),
    ([1, complex(0, 1)], f"A sequence of real numbers is expected for {_OPERAND}: complex numbers are not supported"),
], ids=["none_in_a_list", "none_in_an_object_array", "text_in_an_object_array", "complex_array", "complex_item"])
def test_matmul_plan_refuses_operands_that_are_no_real_numbers(num, text):
    with pytest.raises(TypeError) as info:
        c.matmul_plan((2,), num, True)
    assert str(info.value) == text


@pytest.mark.parametrize("value, precision, text", [
    (2.0, 6, "2"), (1 / 3, 6, "0.333333"), (1234567, 6, "1.23457e+06"), (0.00001, 6, "1e-05"),
    (3.14159, 3, "3.14"), (100, 2, "1e+02"), (3.7, 0, "4"), (-0.0, 6, "-0"), (math.inf, 6, "inf"),
])
def test_format_number(value, precision, text):
    assert c.format_number(value, precision) == text


def _line(coefs, constant=0.0, left=-math.inf, right=math.inf, iet=bw.ineq_type.unknown):
    e = bw.linear_expression()
    e.set_var_count(max(coefs, default=-1) + 1)
    for i, v in coefs.items():
        e.set_var(i, v)
    e.set_constant(constant)
    e.set_borders(left, right)
    e.set_ineq_type(iet)
    return e


@pytest.mark.parametrize("line, names, text", [
    (_line({0: 2, 1: 3}, -4, right=10, iet=bw.ineq_type.less_equal), None, "2*x0 + 3*x1 - 4 <= 10"),
    (_line({}), None, "0"),
    (_line({}, left=5, right=5), None, "0 == 5"),
    (_line({0: 1, 2: -1}), None, "x0 - x2"),
    (_line({0: 1}, left=0, right=5), None, "0 <= x0 <= 5"),
    (_line({0: 1}, left=0, right=5, iet=bw.ineq_type.equality), None, "x0 == 5"),
    (_line({0: 1}, left=2), None, "x0 >= 2"),
    (_line({0: 1, 1: 1, 2: 1}), ["a", "b"], "a + b + x2"),
    (_line({0: 1, 1: 1}), {1: "y"}, "x0 + y"),
])
def test_expr_to_string(line, names, text):
    assert c.expr_to_string(line, names) == text


def test_expr_to_string_with_quadratic_part():
    q = bw.quad_expression()
    q.set_var_count(2)
    q.set_quad_item(0, 0, 1.0)
    q.set_quad_item(0, 1, -4.0)
    q.set_var(1, 1.0)
    q.set_constant(-7.0)
    assert c.expr_to_string(q, with_quad=True) == "x0^2 - 4*x1*x0 + x1 - 7"
    assert c.get_quad_items(q) == [(0, 0, 1.0), (1, 0, -4.0)]


def test_border_check_and_alignment():
    bounded = _line({0: 1}, left=1)
    with pytest.raises(FormulaError) as info:
        c.check_border_free(bounded, "+", "left")
    assert str(info.value) == ("Operation ('+') with an expression left having defined boundaries (lower, upper) "
                               "is not allowed.")
    c.check_border_free(_line({0: 1}), "+")
    a, b, d = _line({2: 1}), _line({4: 1}), _line({3: 1})
    assert c.align_var_count(a, b, d) == 5
    assert [e.get_var_count() for e in (a, b, d)] == [5, 5, 5]
    q = bw.quad_expression()
    q.set_var_count(2)
    q.set_quad_item(1, 0, 2.0)
    c.set_expr_var_count(q, 4)
    assert c.get_quad_items(q) == [(1, 0, 2.0)] and q.get_quad_var_count() == 4
    with pytest.raises(IndexError, match=r"Variable index \(2\) is out of the solution vector size \(2\)"):
        c.calc_expr_value(_line({2: 1.0}), [1, 2])
