from __future__ import annotations

from typing import Iterable, List, Optional, Tuple, Union

import numpy as np

import velmar.brisel as bw

from ..core.yv_logger import *  # noqa: F401,F403
from .._exceptions import FormulaError
from .linear_expression import LinearExpression
from .quad_expression import QuadExpression
from ._lp_common import *  # noqa: F401,F403
from ._lp_common import _matmul_operands
from ._rows import EQUALITY, GREATER_EQUAL, LESS_EQUAL, ZERO_TOLERANCE, Rows, combine, weighted_sum
from ._owner import joint_owner, keeps_owner


def _fail(exc_type, message: str):
    log_e(message)  # noqa: F405
    raise exc_type(message)


_RELATIONS = {"__eq__": ("==", EQUALITY), "__le__": ("<=", LESS_EQUAL), "__ge__": (">=", GREATER_EQUAL)}
_SCALAR_OPS = {"__add__": "add", "__sub__": "sub", "__mul__": "mul"}


def _border_text(value: float) -> str:
    return str(float(value))


class LinearExpressionArray:
    """An array of expressions defining multiple rows of the constraint matrix.

    Every item is an independent LinearExpression (one row). All arithmetic
    and relational operators are applied item by item; the right operand may
    be a number (the same value for every item), a sequence of numbers (one
    value per item, sizes must be equal), a Variable or LinearExpression (the
    same expression for every item), or a VariableArray or
    LinearExpressionArray (item by item, sizes must be equal).

    The native container is flat; the multi-dimensional shape is held by the
    wrapper (shape, ndim, reshape, transpose), the same way as in VariableArray.
    Whole-array operations run in bulk over NumPy row data, not item by item.
    """

    __slots__ = ("_expr_array", "_shape", "_from_variable", "_owner")
    __array_ufunc__ = None

    def __init__(self, lin_expr_arr: "bw.linear_expression_array" = None, from_variable: "bool" = False) -> "None":
        # The model whose variables the items hold (see _owner).
        self._owner = None
        if lin_expr_arr is None:
            native = bw.linear_expression_array()
        elif isinstance(lin_expr_arr, LinearExpressionArray):
            native = bw.linear_expression_array(lin_expr_arr._expr_array)
            self._owner = lin_expr_arr._owner
        elif isinstance(lin_expr_arr, bw.linear_expression_array):
            native = lin_expr_arr
        elif isinstance(lin_expr_arr, (list, tuple, np.ndarray)):
            native = self._build_array(self._to_cpp_lines(lin_expr_arr))
            self._owner = joint_owner(*self._items_of(lin_expr_arr))
        else:
            _fail(TypeError, "Type 'bw.linear_expression_array' is expected for LinearExpressionArray(), got <"
                  + type(lin_expr_arr).__name__ + ">")
        self._expr_array = native
        self._shape = (int(native.size()),)
        self._from_variable = bool(from_variable)

    @classmethod
    def from_expressions(cls, items: "Iterable") -> "LinearExpressionArray":
        seq = cls._items_of(items)
        result = cls(cls._build_array(cls._to_cpp_lines(seq)))
        result._owner = joint_owner(*seq)
        return result

    @staticmethod
    def _items_of(items) -> "List":
        return items.ravel().tolist() if isinstance(items, np.ndarray) else list(items)

    @classmethod
    def _wrap(cls, cpp_array, shape) -> "LinearExpressionArray":
        result = cls(cpp_array)
        result._set_shape(shape)
        return result

    @classmethod
    def _from_rows(cls, rows: Rows, shape, from_variable: bool = False) -> "LinearExpressionArray":
        result = cls._wrap(rows.to_native(), shape)
        result._from_variable = bool(from_variable)
        return result

    def _set_shape(self, shape) -> "None":
        entries = shape if isinstance(shape, (tuple, list)) else (shape,)
        dims = tuple(int(e) for e in entries)
        total = 1
        for d in dims:
            total *= d
        if total != self.size:
            _fail(FormulaError, "Shape " + str(dims) + " does not match the item count (" + str(self.size) + ")")
        self._shape = dims

    @property
    def lin_expr_array(self):
        """the wrapped native <bw.linear_expression_array> object"""
        return self._expr_array

    @staticmethod
    def _to_cpp_lines(items) -> "List":
        """convert any sequence of expressions / variables to a list of <bw.linear_expression>"""
        seq = items.ravel().tolist() if isinstance(items, np.ndarray) else list(items)
        lines = []
        for element in seq:
            line = to_lin_expr(element)  # noqa: F405
            if line is None:
                _fail(TypeError, "Type 'Variable' or 'LinearExpression' is expected for LinearExpressionArray item, got <"
                      + type(element).__name__ + ">")
            lines.append(bw.linear_expression(line))
        return lines

    @staticmethod
    def _build_array(lines: "List"):
        """a new native array of the expressions; all items get a common variable count"""
        arr = bw.linear_expression_array()
        if not lines:
            return arr
        arr.reserve(len(lines))
        var_count = 0
        for line in lines:
            var_count = max(var_count, int(line.get_var_count()))
            arr.add_linear_expression(line)
        arr.set_var_count(var_count)
        return arr

    def _cpp_lines(self) -> "List":
        """copies of all native expressions of the array"""
        arr = self._expr_array
        lines = []
        for i in range(int(arr.size())):
            found, line = arr.get_linear_expression(i)
            if not found:
                _fail(IndexError, "Linear expression [" + str(i) + "] is not found in the array of "
                      + str(int(arr.size())) + " items")
            lines.append(line)
        return lines

    def _rows(self, with_names: bool = False) -> Rows:
        return Rows.of(self._expr_array, with_names)

    # ------------------------------------------------------------ sizes and shape

    @property
    def shape(self) -> "Tuple[int, ...]":
        return self._shape

    @property
    def ndim(self) -> "int":
        return len(self._shape)

    @property
    def size(self) -> "int":
        """total number of rows"""
        return int(self._expr_array.size())

    def get_item_count(self) -> "int":
        return self.size

    def __len__(self) -> "int":
        """length of the first dimension (numpy semantics)"""
        return self._shape[0] if self._shape else 0

    def is_empty(self) -> "bool":
        return bool(self._expr_array.is_empty())

    def __bool__(self) -> "bool":
        if self._expr_array.is_empty():
            return True
        rows = self._rows()
        one_sided = (rows.lefts == -INFINITY) != (rows.rights == INFINITY)  # noqa: F405
        if one_sided.any():
            # A chained comparison lo <= arr <= hi yields the second relation
            # alone; keeping one side silently would drop the other bound.
            _fail(FormulaError, "A chained comparison of an expression array loses the first bound: "
                  "use model.add_range_constraints(array, lower, upper) instead")
        return True

    __hash__ = object.__hash__

    def get_var_count(self) -> "int":
        return int(self._expr_array.get_var_count())

    def set_var_count(self, var_count: "int"):
        return self._expr_array.set_var_count(int(var_count))

    # ------------------------------------------------------------ indexing and reshaping

    def _flat_indexes(self, key):
        idx = np.arange(self.size, dtype=np.intp).reshape(self._shape)[key]
        if isinstance(idx, np.integer):
            return int(idx), None
        sel = np.asarray(idx)
        return sel.ravel(), tuple(int(d) for d in sel.shape)

    @keeps_owner
    def __getitem__(self, key) -> "Union[LinearExpression, LinearExpressionArray]":
        positions, shape = self._flat_indexes(key)
        if shape is None:
            found, line = self._expr_array.get_linear_expression(positions)
            if not found:
                _fail(IndexError, "[" + str(positions) + "] is not a valid index ( out of range [0, "
                      + str(self.size) + ") )")
            return LinearExpression(line)
        rows = self._rows(True).take(np.atleast_1d(positions))
        return LinearExpressionArray._from_rows(rows, shape)

    def __setitem__(self, key, value) -> "None":
        positions, shape = self._flat_indexes(key)
        if shape is not None:
            _fail(FormulaError, "Only a single item of LinearExpressionArray may be assigned")
        new_line = to_lin_expr(value)  # noqa: F405
        if new_line is None:
            _fail(TypeError, "Type 'Variable' or 'LinearExpression' is expected for LinearExpressionArray[], got <"
                  + type(value).__name__ + ">")
        lines = self._cpp_lines()
        lines[int(positions)] = bw.linear_expression(new_line)
        kept = self._shape
        self._expr_array = self._build_array(lines)
        self._shape = kept

    def __iter__(self):
        for i in range(len(self)):
            yield self[i]

    def to_list(self) -> "List[LinearExpression]":
        """flat list of all items"""
        items = [LinearExpression(line) for line in self._cpp_lines()]
        for item in items:
            item._owner = self._owner
        return items

    @keeps_owner
    def reshape(self, *shape) -> "LinearExpressionArray":
        if len(shape) == 1 and isinstance(shape[0], (tuple, list)):
            shape = tuple(shape[0])
        dims = np.arange(self.size, dtype=np.intp).reshape(shape).shape
        result = LinearExpressionArray(self._expr_array, self._from_variable)
        result._set_shape(dims)
        return result

    @keeps_owner
    def transpose(self, *axes) -> "LinearExpressionArray":
        if len(axes) == 1 and (axes[0] is None or isinstance(axes[0], (tuple, list))):
            axes = axes[0]
        grid = np.arange(self.size, dtype=np.intp).reshape(self._shape)
        moved = np.transpose(grid, axes if axes else None)
        rows = self._rows(True).take(moved.ravel())
        return LinearExpressionArray._from_rows(rows, moved.shape, self._from_variable)

    @property
    def T(self):
        return self.transpose()

    @keeps_owner
    def ravel(self) -> "LinearExpressionArray":
        result = LinearExpressionArray(self._expr_array, self._from_variable)
        return result

    flatten = ravel

    # ------------------------------------------------------------ content, names and values

    @keeps_owner
    def append(self, expr) -> "LinearExpressionArray":
        line = to_lin_expr(expr)  # noqa: F405
        if line is None:
            _fail(TypeError, "Type 'Variable' or 'LinearExpression' is expected for append(), got <"
                  + type(expr).__name__ + ">")
        target = max(self.get_var_count(), int(line.get_var_count()))
        self._expr_array.add_linear_expression(bw.linear_expression(line))
        self._expr_array.set_var_count(target)
        self._shape = (self.size,)
        return self

    add_expression = append

    def reserve(self, capacity: "int"):
        return self._expr_array.reserve(int(capacity))

    def clear(self) -> "LinearExpressionArray":
        self._expr_array.clear()
        self._shape = (0,)
        return self

    def clear_data(self) -> "LinearExpressionArray":
        self._expr_array.clear_data()
        return self

    def reset_bounds(self) -> "LinearExpressionArray":
        self._expr_array.reset_border()
        return self

    @keeps_owner
    def __copy__(self) -> "LinearExpressionArray":
        return LinearExpressionArray._wrap(bw.linear_expression_array(self._expr_array), self._shape)

    copy = __copy__

    def __deepcopy__(self, memo) -> "LinearExpressionArray":
        return self.__copy__()

    def get_names(self) -> "List[str]":
        return list(self._expr_array.get_names())

    def set_names(self, names: "Iterable") -> "LinearExpressionArray":
        names = [str(n) for n in names]
        if len(names) != self.size:
            _fail(FormulaError, "Array size (" + str(self.size) + ") != name count (" + str(len(names))
                  + ") for set_names()")
        rows = self._rows()
        rows.names = names
        kept = self._shape
        self._expr_array = rows.to_native()
        self._shape = kept
        return self

    def create_by_one_var(self, var_indexes, var_count: "Optional[int]" = None) -> "LinearExpressionArray":
        converted = np.asarray(var_indexes, dtype=np.uint64)
        indexes = [int(i) for i in converted.ravel().tolist()]
        self._expr_array.create_individual_expressions_by_one_var(indexes)
        count = int(var_count) if var_count is not None else (max(indexes) + 1 if indexes else 0)
        self._expr_array.set_var_count(count)
        self._shape = tuple(int(d) for d in converted.shape) if converted.ndim else (1,)
        return self

    def get_linear_coeffs(self) -> "List":
        """sparse coefficient vector of every item"""
        return [line.get_linear_coefficients() for line in self._cpp_lines()]

    def get_values(self, x_values) -> "List[float]":
        x_arr = np.asarray(x_values, dtype=np.float64).ravel()
        rows = self._rows()
        if rows.indices.size and int(rows.indices.max()) >= x_arr.size:
            bad = int(rows.indices[np.argmax(rows.indices >= x_arr.size)])
            _fail(IndexError, f"Variable index ({bad}) is out of the solution vector size ({x_arr.size})")
        totals = rows.constants.copy()
        np.add.at(totals, rows.row_ids(), rows.values * x_arr[rows.indices.astype(np.int64)])
        return totals.tolist()

    # ------------------------------------------------------------ item-wise operands

    def _broadcast(self, other, op_name: "str") -> "List":
        kind, data = self._broadcast_rows(other, op_name)
        if kind == "num":
            return data.tolist()
        if kind == "rows":
            return list(LinearExpressionArray(data.to_native())._cpp_lines())
        return data

    def _broadcast_rows(self, other, op_name: str):
        """One right-hand side per item: ('num', floats), ('rows', Rows) or ('mixed', list)."""
        count = self.size
        if is_number(other):  # noqa: F405
            return "num", np.full(count, check_number(other, "'" + op_name + "'"))  # noqa: F405
        other_arr = to_lin_expr_array(other)  # noqa: F405
        if other_arr is not None:
            if int(other_arr.size()) != count:
                _fail(FormulaError, "Array size (" + str(count) + ") != right operand array size ("
                      + str(int(other_arr.size())) + ") for '" + op_name + "'")
            return "rows", Rows.of(other_arr)
        other_expr = to_lin_expr(other)  # noqa: F405
        if other_expr is not None:
            single = bw.linear_expression_array()
            single.add_linear_expression(other_expr)
            return "rows", Rows.of(single).take(np.zeros(count, dtype=np.int64))
        if isinstance(other, np.ndarray) and other.dtype.kind in "biuf":
            return "num", _numeric_items(other, count, op_name)
        if isinstance(other, (list, tuple, np.ndarray)):
            seq = other.ravel().tolist() if isinstance(other, np.ndarray) else list(other)
            if len(seq) != count:
                _fail(FormulaError, "Array size (" + str(count) + ") != right operand sequence size ("
                      + str(len(seq)) + ") for '" + op_name + "'")
            items = []
            all_numbers = True
            for item in seq:
                if is_number(item):  # noqa: F405
                    items.append(check_number(item, "'" + op_name + "'"))  # noqa: F405
                    continue
                line = to_lin_expr(item)  # noqa: F405
                if line is None:
                    _fail(TypeError, "Unsupported item type <" + type(item).__name__ + "> in the right operand of '"
                          + op_name + "'")
                all_numbers = False
                items.append(line)
            if all_numbers:
                return "num", np.asarray(items, dtype=np.float64).reshape(count)
            return "mixed", items
        _fail(TypeError, "Unsupported type <" + type(other).__name__ + "> for the right operand of '" + op_name + "'")

    def _row_apply(self, rhs_list, op_name: str) -> "LinearExpressionArray":
        out_lines = []
        for line, rhs in zip(self._cpp_lines(), rhs_list):
            answer = getattr(LinearExpression(line), op_name)(rhs)
            if answer is NotImplemented:
                _fail(FormulaError, "Operation '" + op_name + "' is not supported for the item of LinearExpressionArray")
            out_lines.append(answer.lin_expr)
        result = LinearExpressionArray._wrap(self._build_array(out_lines), self._shape)
        result._from_variable = self._from_variable
        return result

    def _check_rows_free(self, rows: Rows, op: str, side: str = "") -> None:
        bad = np.flatnonzero(~rows.border_free())
        if bad.size:
            line = bw.linear_expression()
            line.set_borders(float(rows.lefts[bad[0]]), float(rows.rights[bad[0]]))
            check_border_free(line, op, side)  # noqa: F405

    def _apply(self, other, op_name: "str") -> "LinearExpressionArray":
        if op_name in _RELATIONS:
            return self._relation(other, op_name)
        kind, data = self._broadcast_rows(other, op_name)
        if kind == "mixed":
            return self._row_apply(data, op_name)
        op = _SCALAR_OPS[op_name]
        rows = self._rows(True)
        self._check_rows_free(rows, op)
        if kind == "num":
            if op_name == "__mul__":
                out = weighted_sum(rows, rows.count, np.arange(rows.count), np.arange(rows.count), data)
            else:
                out = Rows(rows.var_count, rows.indptr, rows.indices, rows.values,
                           rows.constants + data if op_name == "__add__" else rows.constants - data,
                           rows.lefts, rows.rights, rows.types)
        else:
            if op_name == "__mul__":
                _fail(FormulaError, "Multiplication of an expression array by a variable or by an expression "
                      "(quadratic rows) is not supported.")
            self._check_rows_free(data, op, "as the right operand")
            sign = 1.0 if op_name == "__add__" else -1.0
            out = _sum_rows(rows, data, sign)
        out.names = rows.names
        return LinearExpressionArray._from_rows(out, self._shape, self._from_variable)

    def _relation(self, other, op_name: str) -> "LinearExpressionArray":
        op, code = _RELATIONS[op_name]
        kind, data = self._broadcast_rows(other, op_name)
        if kind == "mixed":
            if any(is_quad(item) for item in data):  # noqa: F405
                _fail(FormulaError, "Operation '" + op_name + "' is not supported for the item of LinearExpressionArray")
            return self._row_apply(data, op_name)
        if kind == "num" and not np.isfinite(data).all():
            k = int(np.flatnonzero(~np.isfinite(data))[0])
            _fail(ValueError, "The right-hand side of '" + op + "' is " + str(float(data[k])) + " (item ["
                  + str(k) + "]): a relation needs a finite bound")
        rows = self._rows(True)
        count = rows.count
        if kind == "rows":
            rhs_bad = ~data.border_free()
        else:
            rhs_bad = np.zeros(count, dtype=bool)
        if code == EQUALITY:
            row_bad = ~rows.border_free()
        elif code == LESS_EQUAL:
            row_bad = rows.rights != INFINITY  # noqa: F405
        else:
            row_bad = rows.lefts != -INFINITY  # noqa: F405
        first = np.flatnonzero(rhs_bad | row_bad)
        if first.size:
            k = int(first[0])
            if rhs_bad[k]:
                self._check_rows_free(data.take([k]), op, "as the right operand")
            name = rows.names[k]
            if code == EQUALITY:
                _fail(FormulaError, "The expression <" + name + "> already has one of the boundaries set.")
            if code == LESS_EQUAL:
                _fail(FormulaError, "The expression <" + name + "> already has an upper bound = <"
                      + _border_text(rows.rights[k]) + ">")
            _fail(FormulaError, "The expression <" + name + "> already has a lower bound = "
                  + _border_text(rows.lefts[k]))
        if kind == "rows":
            out = _sum_rows(rows, data, -1.0)
            bounds = np.zeros(count)
        else:
            out = Rows(rows.var_count, rows.indptr, rows.indices, rows.values, rows.constants, rows.lefts,
                       rows.rights, rows.types)
            bounds = data
        lefts = rows.lefts.copy()
        rights = rows.rights.copy()
        if code in (EQUALITY, GREATER_EQUAL):
            lefts = bounds.astype(np.float64)
        if code in (EQUALITY, LESS_EQUAL):
            rights = bounds.astype(np.float64)
        if code == EQUALITY:
            lefts = bounds.astype(np.float64).copy()
        out.lefts, out.rights = lefts, rights
        out.types = np.full(count, code, dtype=np.uint8)
        out.names = rows.names
        return LinearExpressionArray._from_rows(out, self._shape, self._from_variable)

    def _native_operand(self, other):
        other_arr = to_lin_expr_array(other)  # noqa: F405
        if other_arr is None:
            return None
        if int(other_arr.size()) != self.size:
            _fail(FormulaError, "Array size (" + str(self.size) + ") != right operand array size ("
                  + str(int(other_arr.size())) + ")")
        var_count = max(self.get_var_count(), int(other_arr.get_var_count()))
        self._expr_array.set_var_count(var_count)
        other_arr.set_var_count(var_count)
        return other_arr

    def _wrap_native(self, native) -> "LinearExpressionArray":
        result = LinearExpressionArray._wrap(native, self._shape)
        result._from_variable = self._from_variable
        return result

    # ------------------------------------------------------------ arithmetic

    @keeps_owner
    def add_num(self, val: "_CoefType") -> "LinearExpressionArray":  # noqa: F405
        self._expr_array.add_num(check_number(val, "add_num()"))  # noqa: F405
        return self

    @keeps_owner
    def sub_num(self, val: "_CoefType") -> "LinearExpressionArray":  # noqa: F405
        self._expr_array.sub_num(check_number(val, "sub_num()"))  # noqa: F405
        return self

    @keeps_owner
    def mul_num(self, val: "_CoefType") -> "LinearExpressionArray":  # noqa: F405
        self._expr_array.mul_num(check_number(val, "mul_num()"))  # noqa: F405
        return self

    @keeps_owner
    def __pos__(self) -> "LinearExpressionArray":
        return self.copy()

    @keeps_owner
    def __neg__(self) -> "LinearExpressionArray":
        return self._wrap_native(self._expr_array.mul_num_new(-1.0))

    @keeps_owner
    def __add__(self, other) -> "LinearExpressionArray":
        if is_quad(other):  # noqa: F405
            return NotImplemented
        if is_number(other):  # noqa: F405
            return self._wrap_native(self._expr_array.add_num_new(check_number(other, "'+'")))  # noqa: F405
        native = self._native_operand(other)
        if native is not None:
            return self._wrap_native(self._expr_array.add_expr_new(native))
        return self._apply(other, "__add__")

    __radd__ = __add__

    @keeps_owner
    def __iadd__(self, other) -> "LinearExpressionArray":
        if is_quad(other):  # noqa: F405
            return NotImplemented
        if is_number(other):  # noqa: F405
            return self.add_num(other)
        native = self._native_operand(other)
        if native is not None:
            self._expr_array.add_expr(native)
            return self
        self._expr_array = self._apply(other, "__add__")._expr_array
        return self

    @keeps_owner
    def __sub__(self, other) -> "LinearExpressionArray":
        if is_quad(other):  # noqa: F405
            return NotImplemented
        if is_number(other):  # noqa: F405
            return self._wrap_native(self._expr_array.sub_num_new(check_number(other, "'-'")))  # noqa: F405
        native = self._native_operand(other)
        if native is not None:
            return self._wrap_native(self._expr_array.sub_expr_new(native))
        return self._apply(other, "__sub__")

    @keeps_owner
    def __rsub__(self, other) -> "LinearExpressionArray":
        result = self.__sub__(other)
        if result is NotImplemented:
            return NotImplemented
        return -result

    @keeps_owner
    def __isub__(self, other) -> "LinearExpressionArray":
        if is_quad(other):  # noqa: F405
            return NotImplemented
        if is_number(other):  # noqa: F405
            return self.sub_num(other)
        native = self._native_operand(other)
        if native is not None:
            self._expr_array.sub_expr(native)
            return self
        self._expr_array = self._apply(other, "__sub__")._expr_array
        return self

    @keeps_owner
    def __mul__(self, other) -> "LinearExpressionArray":
        if is_quad(other):  # noqa: F405
            return NotImplemented
        if is_number(other):  # noqa: F405
            return self._wrap_native(self._expr_array.mul_num_new(check_number(other, "'*'")))  # noqa: F405
        if isinstance(other, (list, tuple, np.ndarray)):
            return self._apply(other, "__mul__")
        _fail(FormulaError, "Multiplication of an expression array by a variable or by an expression "
              "(quadratic rows) is not supported.")

    __rmul__ = __mul__

    @keeps_owner
    def __imul__(self, other) -> "LinearExpressionArray":
        if is_number(other):  # noqa: F405
            return self.mul_num(other)
        if is_quad(other):  # noqa: F405
            return NotImplemented
        self._expr_array = self.__mul__(other)._expr_array
        return self

    @keeps_owner
    def __truediv__(self, other) -> "LinearExpressionArray":
        if not is_number(other):  # noqa: F405
            _fail(TypeError, "Cannot divide LinearExpressionArray by <" + type(other).__name__ + ">")
        divisor = check_number(other, "'/'")  # noqa: F405
        if divisor == 0.0:
            _fail(ZeroDivisionError, "Coefficient for '/' is zero (division by zero)")
        return self._wrap_native(self._expr_array.mul_num_new(1.0 / divisor))

    @keeps_owner
    def __itruediv__(self, other) -> "LinearExpressionArray":
        self._expr_array = self.__truediv__(other)._expr_array
        return self

    # ------------------------------------------------------------ sums and products

    @keeps_owner
    def sum(self, axis=None) -> "Union[LinearExpression, LinearExpressionArray]":
        rows = self._rows()
        _note_dropped_borders(rows)
        if axis is None:
            out = weighted_sum(rows, 1, np.zeros(rows.count), np.arange(rows.count), np.ones(rows.count))
            return LinearExpressionArray(out.to_native())[0]
        groups, out_shape = group_by_axis(np.arange(self.size, dtype=np.intp).reshape(self._shape), axis)  # noqa: F405
        out_count = groups.shape[1]
        out_ids = np.broadcast_to(np.arange(out_count), groups.shape).ravel()
        out = weighted_sum(rows, out_count, out_ids, groups.ravel(), np.ones(groups.size))
        if out_shape == ():
            return LinearExpressionArray(out.to_native())[0]
        return LinearExpressionArray._from_rows(out, out_shape)

    @keeps_owner
    def dot(self, other) -> "Union[LinearExpression, QuadExpression]":
        other_arr = to_lin_expr_array(other)  # noqa: F405
        if other_arr is not None:
            if int(other_arr.size()) != self.size:
                _fail(FormulaError, "Array size (" + str(self.size) + ") != right operand array size ("
                      + str(int(other_arr.size())) + ") for dot()")
            result = QuadExpression()
            result.set_var_count(max(self.get_var_count(), int(other_arr.get_var_count())))
            for a, b in zip(self._cpp_lines(), LinearExpressionArray(other_arr)._cpp_lines()):
                product = bw.quad_expression()
                product.set_as_product(a, b)
                result += QuadExpression(product)
            return result
        coefs = np.asarray(to_float_list(other, "dot()"), dtype=np.float64)  # noqa: F405
        if coefs.size != self.size:
            _fail(FormulaError, "Array size (" + str(self.size) + ") != coefficient count (" + str(coefs.size)
                  + ") for dot()")
        rows = self._rows()
        _note_dropped_borders(rows)
        out = weighted_sum(rows, 1, np.zeros(rows.count), np.arange(rows.count), coefs)
        return LinearExpressionArray(out.to_native())[0]

    def _matmul_numeric(self, num_array, expr_on_left: "bool"):
        left, right, out_shape = _matmul_operands(self._shape, num_array, expr_on_left)
        if expr_on_left:
            # out[i, j] = sum_k item(left[i, k]) * right[k, j]
            coef = right.T[np.newaxis, :, :]                      # (1, cols, K)
            items = left[:, np.newaxis, :]                        # (rows, 1, K)
        else:
            # out[i, j] = sum_k left[i, k] * item(right[k, j])
            coef = left[:, np.newaxis, :]                         # (rows, 1, K)
            items = right.T[np.newaxis, :, :]                     # (1, cols, K)
        rows_count, cols_count = left.shape[0], right.shape[1]
        full_coef = np.broadcast_to(coef, (rows_count, cols_count, coef.shape[2]))
        full_items = np.broadcast_to(items, (rows_count, cols_count, items.shape[2]))
        nz = np.nonzero(full_coef)
        out_ids = nz[0] * cols_count + nz[1]
        rows = self._rows()
        _note_dropped_borders(rows)
        out = weighted_sum(rows, rows_count * cols_count, out_ids, full_items[nz], full_coef[nz])
        if out_shape == ():
            return LinearExpressionArray(out.to_native())[0]
        return LinearExpressionArray._from_rows(out, out_shape)

    @keeps_owner
    def matmul(self, num_array) -> "Union[LinearExpression, LinearExpressionArray]":
        return self._matmul_numeric(num_array, True)

    @keeps_owner
    def rmatmul(self, num_array) -> "Union[LinearExpression, LinearExpressionArray]":
        return self._matmul_numeric(num_array, False)

    @keeps_owner
    def __matmul__(self, other):
        if not numeric_matmul_operand(other):
            return NotImplemented
        return self.matmul(other)

    @keeps_owner
    def __rmatmul__(self, other):
        if not numeric_matmul_operand(other):
            return NotImplemented
        return self.rmatmul(other)

    # ------------------------------------------------------------ relations and text

    @keeps_owner
    def __eq__(self, other) -> "LinearExpressionArray":
        return self._apply(other, "__eq__")

    @keeps_owner
    def __le__(self, other) -> "LinearExpressionArray":
        return self._apply(other, "__le__")

    @keeps_owner
    def __ge__(self, other) -> "LinearExpressionArray":
        return self._apply(other, "__ge__")

    def __ne__(self, other):
        _fail(FormulaError, "Operator '!=' is not supported for LinearExpressionArray (use '==', '<=', '>=')")

    def to_expr_string(self, var_names=None, precision: "int" = 6) -> "str":
        return "\n".join(expr_to_string(line, var_names, precision) for line in self._cpp_lines())  # noqa: F405

    def __repr__(self) -> "str":
        return "LinearExpressionArray(shape=" + str(self._shape) + ")"

    def __str__(self) -> "str":
        return self.to_expr_string()


def numeric_matmul_operand(other) -> bool:
    """Whether a matrix product takes `other` as its numbers: anything but an
    expression, an expression array or a quadratic expression."""
    return not (is_expr_array(other) or to_lin_expr(other) is not None or is_quad(other))  # noqa: F405


def _numeric_items(values: np.ndarray, count: int, op_name: str) -> np.ndarray:
    """One float per item from a numeric NumPy operand, checked at once as each
    item would be on its own: the count first, then the first NaN."""
    if values.size != count:
        _fail(FormulaError, "Array size (" + str(count) + ") != right operand sequence size ("
              + str(values.size) + ") for '" + op_name + "'")
    items = values.astype(np.float64).reshape(count)
    nan = np.flatnonzero(np.isnan(items))
    if nan.size:
        check_number(float(items[nan[0]]), "'" + op_name + "'")  # noqa: F405
    return items


def _note_dropped_borders(rows: Rows) -> None:
    """Sums and products of lines are free rows; bounded items lose their borders, as in a native line sum."""
    if not rows.border_free().all():
        log_e("calc_borders: both borders of linear expression will be reset")  # noqa: F405


def _sum_rows(rows: Rows, other: Rows, sign: float) -> Rows:
    """Item-wise rows + sign * other (free borders, the receiver's kinds dropped)."""
    count = rows.count
    var_count = max(rows.var_count, other.var_count)
    out = combine(count, var_count,
                  np.concatenate((rows.row_ids(), other.row_ids())),
                  np.concatenate((rows.indices, other.indices)),
                  np.concatenate((rows.values, sign * other.values)),
                  rows.constants + sign * other.constants)
    out.lefts, out.rights, out.types = rows.lefts.copy(), rows.rights.copy(), rows.types.copy()
    return out
