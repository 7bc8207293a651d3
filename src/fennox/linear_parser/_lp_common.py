"""Shared checks, conversions and printing of the linear modelling classes.

The module works on the native velmar.brisel objects only (expressions,
expression arrays, sparse containers) and never imports the wrapper classes
of the package: a wrapper is recognised by the attributes it offers, so every
wrapper module may import this one without an import cycle.
"""

from __future__ import annotations

import math
from numbers import Integral, Real
from typing import Any, List, Optional, Union

import numpy as np

import velmar.brisel as bw

from ..core.yv_logger import *  # noqa: F401,F403
from .._exceptions import FormulaError

_CoefType = Union[int, float, np.integer, np.floating]
_IndexType = Union[int, np.integer]
_COEF_TYPES = (Integral, Real, np.integer, np.floating)
INFINITY = bw.infin
NO_INDEX = bw.no_index

__all__ = [
    "_CoefType", "_IndexType", "_COEF_TYPES", "INFINITY", "NO_INDEX",
    "is_number", "is_nan", "check_number", "check_bound", "check_index", "to_float_array", "to_float_list", "to_index_list",
    "to_value_list",
    "is_quad", "is_expr_array", "to_lin_expr", "to_lin_expr_array", "set_expr_var_count", "align_var_count",
    "get_quad_items", "make_quad_expr", "check_border_free", "calc_expr_value", "ineq_type_to_str",
    "group_by_axis", "matmul_plan", "var_name_getter", "format_number", "expr_to_string",
]

_U64_LIMIT = 2.0 ** 64


def _fail(exc_type, message: str):
    log_e(message)  # noqa: F405
    raise exc_type(message)


# ---------------------------------------------------------------- numbers


def is_number(value) -> bool:
    return isinstance(value, _COEF_TYPES)


def is_nan(value) -> bool:
    try:
        return math.isnan(value)
    except (TypeError, OverflowError):
        return False


def check_number(value, ctx: str) -> float:
    """validate a scalar coefficient / bound and return it as float"""
    if not is_number(value):
        _fail(TypeError, f"A float or integer number is expected for {ctx:}, got <{type(value).__name__}>")
    result = float(value)
    if math.isnan(result):
        _fail(ValueError, f"Value for {ctx:} is NaN")
    return result


def check_bound(value, op_name: str) -> float:
    """validate the number on the right-hand side of a relation: a row's bound must be finite"""
    result = check_number(value, "'" + op_name + "'")
    if math.isinf(result):
        _fail(ValueError, f"The right-hand side of '{op_name:}' is {result:}: a relation needs a finite bound")
    return result


def check_index(value, ctx: str) -> int:
    """validate a non-negative index and return it as int"""
    if not isinstance(value, (Integral, np.integer)):
        _fail(TypeError, f"An integer index is expected for {ctx:}, got <{type(value).__name__}>")
    index = int(value)
    if index < 0:
        _fail(IndexError, f"A non-negative index is expected for {ctx:}, got {index}")
    return index


def to_float_array(values, ctx: str, refuse_nan: bool = True) -> np.ndarray:
    """convert any numeric sequence (list, tuple, ndarray) to a float64 array of the same shape;
    None, other objects that are no numbers, complex numbers and (with refuse_nan) NaN are refused"""
    try:
        arr = np.asarray(values)
    except (TypeError, ValueError) as ex:
        _fail(TypeError, f"A sequence of numbers is expected for {ctx:}: {ex}")
    if arr.dtype.kind == "c":
        _fail(TypeError, f"A sequence of real numbers is expected for {ctx:}: complex numbers are not supported")
    if arr.dtype.kind not in "biuf":
        # NumPy would read None as NaN and take the real part of a complex
        # object: every item of an object array must be a real number.
        for item in arr.ravel():
            if item is None:
                _fail(TypeError, f"A sequence of numbers is expected for {ctx:}: None is not a number")
            if isinstance(item, (complex, np.complexfloating)):
                _fail(TypeError, f"A sequence of real numbers is expected for {ctx:}: complex numbers are not supported")
            if not is_number(item):
                _fail(TypeError, f"A sequence of numbers is expected for {ctx:}: <{type(item).__name__}> is not a number")
    try:
        result = arr.astype(np.float64)
    except (TypeError, ValueError, OverflowError) as ex:
        _fail(TypeError, f"A sequence of numbers is expected for {ctx:}: {ex}")
    if refuse_nan and np.isnan(result).any():
        _fail(ValueError, f"A sequence for {ctx:} contains NaN")
    return result


def to_float_list(values, ctx: str) -> list:
    """convert any numeric sequence (list, tuple, ndarray) to a flat list of float"""
    return to_float_array(values, ctx).ravel().tolist()


def _to_u64_array(values) -> np.ndarray:
    """All entries as unsigned 64-bit integers, refusing what a plain cast would wrap."""
    if isinstance(values, (np.ndarray, np.generic)):
        arr = np.asarray(values)
        if arr.dtype.kind == "u":
            return arr.astype(np.uint64).ravel()
        if arr.dtype.kind in "ib":
            if arr.size and (arr < 0).any():
                raise ValueError("negative index")
            return arr.astype(np.uint64).ravel()
        as_float = arr.astype(np.float64)
        if as_float.size and (~np.isfinite(as_float) | (as_float < 0) | (as_float >= _U64_LIMIT)).any():
            raise ValueError("the entries must be finite values from 0 to 2^64 - 1")
        return np.trunc(as_float).astype(np.uint64).ravel()
    try:
        return np.asarray(values, dtype=np.uint64).ravel()
    except OverflowError:
        raise
    except (TypeError, ValueError):
        # Floats and mixed entries: checked as doubles, then cut toward zero.
        as_float = np.asarray(values, dtype=np.float64)
        if as_float.size and (~np.isfinite(as_float) | (as_float < 0) | (as_float >= _U64_LIMIT)).any():
            raise ValueError("the entries must be finite values from 0 to 2^64 - 1")
        return np.trunc(as_float).astype(np.uint64).ravel()


def to_index_list(values, ctx: str) -> list:
    """convert any integer sequence (list, tuple, ndarray) to a flat list of int"""
    try:
        arr = _to_u64_array(values)
    except (TypeError, ValueError, OverflowError) as ex:
        message = f"A sequence of non-negative indexes is expected for {ctx:}: {ex}"
        log_e(message)  # noqa: F405
        raise TypeError(message)
    return [int(v) for v in arr.tolist()]


# ---------------------------------------------------------------- adapters


def is_quad(obj) -> bool:
    if isinstance(obj, bw.quad_expression):
        return True
    return isinstance(getattr(obj, "quad_expr", None), bw.quad_expression)


def to_lin_expr(obj) -> Optional[Any]:
    if isinstance(obj, bw.linear_expression):
        return obj
    lin = getattr(obj, "lin_expr", None)
    if isinstance(lin, bw.linear_expression):
        return lin
    to_expr = getattr(obj, "_to_expr", None)
    if callable(to_expr):
        return to_expr().lin_expr
    return None


def to_lin_expr_array(obj) -> Optional[Any]:
    if isinstance(obj, bw.linear_expression_array):
        return obj
    arr = getattr(obj, "lin_expr_array", None)
    if isinstance(arr, bw.linear_expression_array):
        return arr
    to_array = getattr(obj, "_to_expr_array", None)
    if callable(to_array):
        return to_array().lin_expr_array
    return None


def is_expr_array(obj) -> bool:
    return to_lin_expr_array(obj) is not None


def set_expr_var_count(expr, var_count: int) -> None:
    if not isinstance(expr, bw.quad_expression):
        expr.set_var_count(var_count)
        return
    if expr.get_var_count() == var_count and expr.get_quad_var_count() == var_count:
        return
    items = get_quad_items(expr)
    expr.set_var_count(var_count)
    for row, col, value in items:
        expr.set_quad_item(row, col, value)


def align_var_count(*exprs) -> int:
    var_count = 0
    for expr in exprs:
        var_count = max(var_count, int(expr.get_var_count()))
    for expr in exprs:
        if int(expr.get_var_count()) < var_count:
            set_expr_var_count(expr, var_count)
    return var_count


def get_quad_items(qexpr) -> List[tuple]:
    out = []
    if qexpr.get_quad_count() == 0:
        return out
    qmat = qexpr.get_quad_coefficients()
    for col in range(int(qmat.get_cols())):
        for cell in qmat.get_block(col):
            out.append((int(cell.row), int(col), float(cell.value)))
    return out


def make_quad_expr(lin_expr) -> Any:
    if isinstance(lin_expr, bw.quad_expression):
        return bw.quad_expression(lin_expr)
    qexpr = bw.quad_expression()
    qexpr.set_var_count(lin_expr.get_var_count())
    qexpr.set_by_sp_coefs(0, lin_expr.get_linear_coefficients())
    qexpr.set_constant(lin_expr.get_constant())
    qexpr.set_name(lin_expr.get_name())
    qexpr.set_ineq_type(lin_expr.get_ineq_type())
    qexpr.set_borders(lin_expr.get_left_border(), lin_expr.get_right_border())
    return qexpr


def check_border_free(expr, op_name: str, side: str = "") -> None:
    if expr.is_border_free():
        return None
    where = " " + str(side) if side else ""
    _fail(FormulaError,
          "Operation ('" + str(op_name) + "') with an expression" + where
          + " having defined boundaries (lower, upper) is not allowed.")


def calc_expr_value(expr, x_values) -> float:
    x_arr = np.asarray(x_values, dtype=np.float64).ravel()
    total = float(expr.get_constant())
    for cell in expr.get_linear_coefficients().get_data():
        idx = int(cell.idx)
        if idx >= x_arr.size:
            _fail(IndexError, f"Variable index ({idx}) is out of the solution vector size ({x_arr.size})")
        total += float(cell.value) * float(x_arr[idx])
    return total


def ineq_type_to_str(iet) -> str:
    if iet == bw.ineq_type.equality:
        return "=="
    if iet == bw.ineq_type.less_equal:
        return "<="
    if iet == bw.ineq_type.greater_equal:
        return ">="
    if iet == bw.ineq_type.objective:
        return "objective"
    return "unknown"


def to_value_list(value, count: int, ctx: str) -> List[Any]:
    """one value for all items, or an individual value for every item"""
    if isinstance(value, np.ndarray):
        items = list(value.ravel())
    elif isinstance(value, (list, tuple)):
        items = list(value)
    else:
        return [value] * count
    if len(items) != count:
        _fail(ValueError, f"{ctx:}: value count ({len(items)}) != item count ({count})")
    return items


# ---------------------------------------------------------------- array planning


def group_by_axis(index_array, axis):
    """Groups the items of a multi-dimensional index array along `axis` and
    returns (groups[axis_size, out_count], out_shape), one column per resulting item."""
    arr = np.asarray(index_array)
    if arr.ndim == 0:
        _fail(ValueError, "Axis is not applicable to a scalar array")
    axes = (axis,) if isinstance(axis, (int, np.integer)) else tuple(axis)
    try:
        for a in axes:
            if not -arr.ndim <= int(a) < arr.ndim:
                raise ValueError(f"axis {a} is out of range for {arr.ndim} dimension(s)")
        axes = tuple(int(a) % arr.ndim for a in axes)
        moved = np.moveaxis(arr, axes, list(range(len(axes))))
    except (TypeError, ValueError, IndexError) as ex:
        message = f"Invalid axis {axis} for an array of shape {arr.shape}: {ex}"
        log_e(message)  # noqa: F405
        raise ValueError(message)
    group_size = 1
    for a in axes:
        group_size *= int(arr.shape[a])
    groups = moved.reshape(group_size, -1)
    out_shape = tuple(int(d) for d in moved.shape[len(axes):])
    return groups, out_shape


def _tuple_text(shape) -> str:
    return str(tuple(int(d) for d in shape))


def _matmul_operands(expr_shape, num_array, expr_on_left: bool):
    """Promoted position and number matrices of a matrix product and the dimensions to drop."""
    num = to_float_array(num_array, "the numeric operand of the matrix product", refuse_nan=False)
    if np.isnan(num).any():
        _fail(ValueError, "The numeric operand of the matrix product contains NaN")
    expr_shape = tuple(expr_shape)
    if num.ndim not in (1, 2) or len(expr_shape) not in (1, 2):
        _fail(ValueError, "The matrix product supports 1D and 2D operands only: "
              + _tuple_text(expr_shape) + " and " + _tuple_text(num.shape))
    item_count = 1
    for d in expr_shape:
        item_count *= int(d)
    idx = np.arange(item_count, dtype=np.intp).reshape(tuple(int(d) for d in expr_shape))
    if expr_on_left:
        drop_first = idx.ndim == 1
        left = idx.reshape(1, -1) if drop_first else idx
        drop_last = num.ndim == 1
        right = num.reshape(-1, 1) if drop_last else num
    else:
        drop_first = num.ndim == 1
        left = num.reshape(1, -1) if drop_first else num
        drop_last = idx.ndim == 1
        right = idx.reshape(-1, 1) if drop_last else idx
    if left.shape[1] != right.shape[0]:
        _fail(ValueError, "Shapes are not aligned for the matrix product: "
              + _tuple_text(left.shape) + " and " + _tuple_text(right.shape))
    out_shape = tuple(([] if drop_first else [left.shape[0]]) + ([] if drop_last else [right.shape[1]]))
    return left, right, out_shape


def matmul_plan(expr_shape, num_array, expr_on_left: bool):
    left, right, out_shape = _matmul_operands(expr_shape, num_array, expr_on_left)
    plans = []
    for i in range(left.shape[0]):
        for j in range(right.shape[1]):
            if expr_on_left:
                items, coefs = left[i, :], right[:, j]
            else:
                items, coefs = right[:, j], left[i, :]
            plans.append([(int(items[k]), float(coefs[k])) for k in range(len(coefs)) if coefs[k] != 0.0])
    return out_shape, plans


# ---------------------------------------------------------------- printing


def var_name_getter(var_names=None):
    if var_names is None:
        return lambda i: "x" + str(i)
    if callable(var_names):
        return var_names
    if isinstance(var_names, dict):
        return lambda i: str(var_names[i]) if i in var_names else "x" + str(i)
    names = list(var_names)
    return lambda i: str(names[i]) if 0 <= i < len(names) else "x" + str(i)


def format_number(value, precision: int = 6) -> str:
    return format(float(value), "." + str(int(precision)) + "g")


def _term_text(value: float, name: str, precision: int) -> str:
    magnitude = abs(value)
    return name if magnitude == 1.0 else format_number(magnitude, precision) + "*" + name


def expr_to_string(expr, var_names=None, precision: int = 6, with_quad: bool = False) -> str:
    get_name = var_name_getter(var_names)
    parts = []
    if with_quad:
        for row, col, value in get_quad_items(expr):
            name = get_name(row) + "^2" if row == col else get_name(row) + "*" + get_name(col)
            parts.append((value < 0, _term_text(value, name, precision)))
    for cell in expr.get_linear_coefficients().get_data():
        value = float(cell.value)
        if value == 0:
            continue
        parts.append((value < 0, _term_text(value, get_name(int(cell.idx)), precision)))
    constant = float(expr.get_constant())
    if constant != 0:
        parts.append((constant < 0, format_number(abs(constant), precision)))
    if not parts:
        body = "0"
    else:
        body = ("-" if parts[0][0] else "") + parts[0][1]
        for negative, text in parts[1:]:
            body += (" - " if negative else " + ") + text
    left = expr.get_left_border()
    right = expr.get_right_border()
    if left == -INFINITY and right == INFINITY:
        return body
    if expr.get_ineq_type() == bw.ineq_type.equality or left == right:
        return body + " == " + format_number(right, precision)
    if left != -INFINITY and right != INFINITY:
        return format_number(left, precision) + " <= " + body + " <= " + format_number(right, precision)
    if right != INFINITY:
        return body + " <= " + format_number(right, precision)
    return body + " >= " + format_number(left, precision)
