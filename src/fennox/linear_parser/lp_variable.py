from __future__ import annotations

from typing import List, Optional, Sequence, Tuple, Union

import numpy as np

import velmar.brisel as bw

from ..core.yv_logger import *  # noqa: F401,F403
from .linear_expression import LinearExpression
from .linear_expression_array import LinearExpressionArray, numeric_matmul_operand
from .quad_expression import QuadExpression
from .._exceptions import VariableError
from ._lp_common import *  # noqa: F401,F403
from ._lp_common import _matmul_operands
from ._rows import Rows, combine
from ._owner import keeps_owner, owner_of


def _fail(exc_type, message: str):
    log_e(message)  # noqa: F405
    raise exc_type(message)


_INTEGER_TYPES = ("integer", "binary", "semi_int")


class Variable:
    """One task variable (one column {x} of the LP problem).

        Variable is the owner of data (variable_block) - _create()
        or the wrapper of data - _wrap()
    """

    def __init__(self, storage: "bw.lp_storage", model=None) -> "None":
        self._lp_storage = storage
        self._model = model
        self._var_block_index = -1
        self._index = -1

    def _create(self, name: "str", variable_type: "bw.var_type" = bw.var_type.floating, lower_bound: "float" = 0.0,
                upper_bound: "float" = INFINITY) -> "None":  # noqa: F405
        if not name:
            _fail(VariableError, "Variable name is empty")
        if self._lp_storage.exist_block_name(name):
            _fail(VariableError, "Variable with name <" + str(name) + "> already exists in the model")
        lower = check_number(lower_bound, "create_variable(lower_bound)")  # noqa: F405
        upper = check_number(upper_bound, "create_variable(upper_bound)")  # noqa: F405
        if lower > upper:
            _fail(VariableError, "Lower bound (" + str(lower) + ") > upper bound (" + str(upper) + ") for variable <"
                  + str(name) + ">")
        self._var_block_index = self._lp_storage.create_variable_block(name, [1], variable_type, lower, upper)
        if self._var_block_index == NO_INDEX:  # noqa: F405
            _fail(VariableError, "Variable block <" + str(name) + "> was not created")
        self._index = int(self._get_var_block().get_initial_shift())

    def _wrap(self, var_block_index: "int", col_index: "int") -> "None":
        all_var_count = int(self._lp_storage.get_col_count())
        if col_index < 0 or all_var_count <= col_index:
            _fail(IndexError, "[" + str(col_index) + "] is not valid index ( out of range [0, " + str(all_var_count)
                  + ") )")
        self._var_block_index = int(var_block_index)
        self._index = int(col_index)

    def _get_var_block(self):
        return self._lp_storage.get_var_block_info(self._var_block_index)

    def _get_all_var_indexes(self) -> "List[int]":
        return [self._index]

    def _owner_column(self) -> "Optional[int]":
        """the column that makes an expression of this variable its model's"""
        return self._index if self._index >= 0 else None

    def _to_expr(self) -> "LinearExpression":
        expr = bw.linear_expression()
        expr.set_var_count(int(self._lp_storage.get_col_count()))
        expr.set_name(self.get_name())
        expr.set_one(self._index)
        result = LinearExpression(expr, from_variable=True)
        result._owner = owner_of(self)
        return result

    def to_expr(self) -> "LinearExpression":
        return self._to_expr()

    def get_index(self) -> "int":
        return self._index

    @property
    def index(self) -> "int":
        return self.get_index()

    def get_var_block_index(self) -> "int":
        return self._var_block_index

    def get_var_count(self) -> "int":
        return 1

    def __len__(self) -> "int":
        return 1

    __hash__ = object.__hash__

    def __bool__(self) -> "bool":
        return True

    def get_name(self) -> "str":
        return self._lp_storage.get_var_name(self._index)

    @property
    def name(self) -> "str":
        return self.get_name()

    def get_block_name(self) -> "str":
        return self._get_var_block().get_name()

    def get_type(self) -> "bw.var_type":
        return self._lp_storage.get_var_type(self._index)

    @property
    def type(self) -> "bw.var_type":
        return self.get_type()

    def is_integer(self) -> "bool":
        return self.get_type().name in _INTEGER_TYPES

    def is_binary(self) -> "bool":
        return self.get_type() == bw.var_type.binary

    def is_continuous(self) -> "bool":
        return self.get_type() in (bw.var_type.floating, bw.var_type.semi)

    def lower_bound(self) -> "float":
        return float(self._lp_storage.get_lower_var_bound(self._index))

    def upper_bound(self) -> "float":
        return float(self._lp_storage.get_upper_var_bound(self._index))

    @property
    def lb(self) -> "float":
        return self.lower_bound()

    @lb.setter
    def lb(self, value: "_CoefType"):  # noqa: F405
        self.set_lower_bound(value)

    @property
    def ub(self) -> "float":
        return self.upper_bound()

    @ub.setter
    def ub(self, value: "_CoefType"):  # noqa: F405
        self.set_upper_bound(value)

    def set_lower_bound(self, value: "_CoefType") -> "bool":  # noqa: F405
        return bool(self._lp_storage.set_lower_var_bound(self._index, check_number(value, "set_lower_bound()")))  # noqa: F405

    def set_upper_bound(self, value: "_CoefType") -> "bool":  # noqa: F405
        return bool(self._lp_storage.set_upper_var_bound(self._index, check_number(value, "set_upper_bound()")))  # noqa: F405

    def set_bounds(self, lower: "_CoefType", upper: "_CoefType") -> "bool":  # noqa: F405
        low = check_number(lower, "set_bounds(lower)")  # noqa: F405
        upp = check_number(upper, "set_bounds(upper)")  # noqa: F405
        if low > upp:
            _fail(VariableError, "Lower bound (" + str(low) + ") > upper bound (" + str(upp) + ") for variable <"
                  + self.get_name() + ">")
        return bool(self._lp_storage.set_var_bound_info(self._index, low, upp))

    def fix(self, value: "_CoefType") -> "bool":  # noqa: F405
        return bool(self._lp_storage.set_var_as_fixed(self._index, check_number(value, "fix()")))  # noqa: F405

    def set_free(self) -> "bool":
        return bool(self._lp_storage.set_var_as_free(self._index))

    def set_positive(self) -> "bool":
        return bool(self._lp_storage.set_var_as_positive(self._index))

    def set_negative(self) -> "bool":
        return bool(self._lp_storage.set_var_as_negative(self._index))

    def set_type(self, variable_type: "bw.var_type") -> "bool":
        return bool(self._lp_storage.set_spec_var_type(self._index, variable_type))

    def set_continuous(self) -> "bool":
        return bool(self._lp_storage.set_var_as_double(self._index))

    def set_integer(self) -> "bool":
        return bool(self._lp_storage.set_var_as_integer(self._index))

    def set_binary(self) -> "bool":
        return bool(self._lp_storage.set_var_as_binary(self._index))

    def set_semi(self) -> "bool":
        return bool(self._lp_storage.set_var_as_semi(self._index))

    def set_semi_int(self) -> "bool":
        return bool(self._lp_storage.set_var_as_semi_int(self._index))

    def get_value(self) -> "Optional[float]":
        """value of the variable in the found solution (None if there is no solution)"""
        if self._model is None:
            log_w("Variable <" + self.get_name() + "> has no model reference: the solution value is unknown")  # noqa: F405
            return None
        return self._model.get_solution_value(self._index)

    @property
    def value(self) -> "Optional[float]":
        return self.get_value()

    def __pos__(self):
        return +self._to_expr()

    def __neg__(self):
        return -self._to_expr()

    def __add__(self, other):
        return self._to_expr().__add__(other)

    __radd__ = __add__

    def __sub__(self, other):
        return self._to_expr().__sub__(other)

    def __rsub__(self, other):
        return self._to_expr().__rsub__(other)

    def __mul__(self, other):
        return self._to_expr().__mul__(other)

    __rmul__ = __mul__

    def __truediv__(self, other):
        return self._to_expr().__truediv__(other)

    def __eq__(self, other):
        return self._to_expr().__eq__(other)

    def __ne__(self, other):
        return self._to_expr().__ne__(other)

    def __le__(self, other):
        return self._to_expr().__le__(other)

    def __ge__(self, other):
        return self._to_expr().__ge__(other)

    def __repr__(self) -> "str":
        return (f"Variable(name={self.get_name()}, index={self._index}, type={self.get_type()}, "
                f"[{self.lower_bound()}, {self.upper_bound()}])")


class VariableArray:
    """Array of task variables (a group of columns {x} with a common variable block).

        VariableArray is the owner of data (variable_block) - _create()
        or the wrapper of data (a subset of the block) - _wrap()
    """

    __array_ufunc__ = None

    def __init__(self, storage: "bw.lp_storage", model=None) -> "None":
        self._lp_storage = storage
        self._model = model
        self._var_block_index = -1
        self._bshift = 0
        self._item_count = 0
        self._indexes_subset = np.zeros(0, dtype=np.uint64)

    def _create(self, name: "str", shape: "Sequence[int]", variable_type=bw.var_type.floating, lower_bound=0.0,
                upper_bound=INFINITY) -> "None":  # noqa: F405
        if not name:
            _fail(VariableError, "Variable array name is empty")
        if self._lp_storage.exist_block_name(name):
            _fail(VariableError, "Variable with name <" + str(name) + "> already exists in the model")
        dims = [int(d) for d in shape]
        if not dims or any(d <= 0 for d in dims):
            _fail(VariableError, "Invalid shape " + str(dims) + " for variable array <" + str(name) + ">")
        item_count = 1
        for d in dims:
            item_count *= d
        low = self._bound_values(lower_bound, item_count, "<" + str(name) + "> lower_bound",
                                 "create_variable(lower_bound)")
        upp = self._bound_values(upper_bound, item_count, "<" + str(name) + "> upper_bound",
                                 "create_variable(upper_bound)")
        types = to_value_list(variable_type, item_count, "<" + str(name) + "> variable_type")  # noqa: F405
        wrong = np.flatnonzero(low > upp)
        if wrong.size:
            pos = int(wrong[0])
            _fail(VariableError, "Lower bound (" + str(float(low[pos])) + ") > upper bound (" + str(float(upp[pos]))
                  + ") for variable <" + str(name) + "> item [" + str(pos) + "]")
        self._var_block_index = self._lp_storage.create_variable_block(name, dims, types[0], float(low[0]),
                                                                       float(upp[0]))
        if self._var_block_index == NO_INDEX:  # noqa: F405
            _fail(VariableError, "Variable block <" + str(name) + "> was not created")
        block_info = self._get_var_block()
        self._bshift = int(block_info.get_initial_shift())
        self._item_count = int(block_info.get_item_count())
        self._indexes_subset = np.arange(self._bshift, self._bshift + self._item_count,
                                         dtype=np.uint64).reshape(dims)
        # Only items that differ from item 0 cost a storage call.
        first_type = types[0]
        # One kind for every item (list.count tests identity first, so a
        # repeated single kind is counted without comparing kinds).
        other_type = [] if types.count(first_type) == len(types) else [
            pos for pos, t in enumerate(types) if t != first_type]
        for pos in other_type:
            self._lp_storage.set_spec_var_type(self._bshift + pos, types[pos])
        other_bounds = np.flatnonzero((low != low[0]) | (upp != upp[0]))
        for pos in other_bounds.tolist():
            self._lp_storage.set_var_bound_info(self._bshift + pos, float(low[pos]), float(upp[pos]))

    @staticmethod
    def _bound_values(value, item_count: int, ctx: str, check_ctx: str) -> np.ndarray:
        if is_number(value):  # noqa: F405
            return np.full(item_count, check_number(value, check_ctx))  # noqa: F405
        values = to_value_list(value, item_count, ctx)  # noqa: F405
        return np.asarray([check_number(v, check_ctx) for v in values], dtype=np.float64)  # noqa: F405

    def _wrap(self, var_block_index: "int", subset) -> "None":
        self._var_block_index = int(var_block_index)
        self._bshift = int(self._get_var_block().get_initial_shift())
        self._indexes_subset = np.asarray(subset, dtype=np.uint64)
        self._item_count = int(self._indexes_subset.size)

    def _view(self, subset) -> "VariableArray":
        result = VariableArray(self._lp_storage, self._model)
        result._wrap(self._var_block_index, subset)
        return result

    def _get_var_block(self):
        return self._lp_storage.get_var_block_info(self._var_block_index)

    def _get_all_var_indexes(self) -> "List[int]":
        return list(range(self._bshift, self._bshift + int(self._get_var_block().get_item_count())))

    def _get_indexes(self) -> "List[int]":
        return [int(i) for i in self._indexes_subset.ravel().tolist()]

    def _owner_column(self) -> "Optional[int]":
        """the column that makes an expression of these variables their model's"""
        return int(self._indexes_subset.ravel()[0]) if self._indexes_subset.size else None

    def _to_expr_array(self) -> "LinearExpressionArray":
        cols = self._indexes_subset.ravel()
        n = cols.size
        rows = Rows(int(self._lp_storage.get_col_count()), np.arange(n + 1, dtype=np.uint64), cols, np.ones(n),
                    np.zeros(n), np.full(n, -np.inf), np.full(n, np.inf), np.full(n, 4, dtype=np.uint8))
        result = LinearExpressionArray._from_rows(rows, self._indexes_subset.shape, True)
        result._owner = owner_of(self)
        return result

    def to_expr_array(self) -> "LinearExpressionArray":
        return self._to_expr_array()

    # ------------------------------------------------------------ shape, names, types and bounds

    def get_shape(self) -> "Tuple[int, ...]":
        return tuple(int(d) for d in self._indexes_subset.shape)

    @property
    def shape(self) -> "Tuple[int, ...]":
        return self.get_shape()

    @property
    def ndim(self) -> "int":
        return int(self._indexes_subset.ndim)

    def get_block_shape(self) -> "Tuple[int, ...]":
        info = self._get_var_block()
        dims = [int(d) for d in info.get_shape().get_shape_info()]
        count = int(info.get_item_count())
        total = 1
        for d in dims:
            total *= d
        return tuple(dims) if dims and total == count else (count,)

    def get_var_block_index(self) -> "int":
        return self._var_block_index

    def get_var_count(self) -> "int":
        return self._item_count

    def __len__(self) -> "int":
        return int(self._indexes_subset.shape[0]) if self._indexes_subset.ndim else 0

    @property
    def size(self) -> "int":
        return self._item_count

    def get_indexes(self) -> "List[int]":
        return self._get_indexes()

    def get_name(self) -> "str":
        return self._get_var_block().get_name()

    @property
    def name(self) -> "str":
        return self.get_name()

    def get_names(self) -> "List[str]":
        return [self._lp_storage.get_var_name(i) for i in self._get_indexes()]

    def get_type(self) -> "bw.var_type":
        return self._get_var_block().get_var_type()

    @property
    def type(self) -> "bw.var_type":
        return self.get_type()

    __hash__ = object.__hash__

    def __bool__(self) -> "bool":
        return True

    def lower_bound(self) -> "float":
        return float(self._get_var_block().get_lower_var_bound())

    def upper_bound(self) -> "float":
        return float(self._get_var_block().get_upper_var_bound())

    @property
    def lb(self) -> "float":
        return self.lower_bound()

    @property
    def ub(self) -> "float":
        return self.upper_bound()

    def get_lower_bounds(self) -> "List[float]":
        return [float(self._lp_storage.get_lower_var_bound(i)) for i in self._get_indexes()]

    def get_upper_bounds(self) -> "List[float]":
        return [float(self._lp_storage.get_upper_var_bound(i)) for i in self._get_indexes()]

    def _walk(self, setter, *values) -> bool:
        # Stops at the first column the storage refuses, as a short-circuit "all".
        return all(bool(setter(i, *values)) for i in self._get_indexes())

    def set_lower_bound(self, value: "_CoefType") -> "bool":  # noqa: F405
        return self._walk(self._lp_storage.set_lower_var_bound, check_number(value, "set_lower_bound()"))  # noqa: F405

    def set_upper_bound(self, value: "_CoefType") -> "bool":  # noqa: F405
        return self._walk(self._lp_storage.set_upper_var_bound, check_number(value, "set_upper_bound()"))  # noqa: F405

    def set_bounds(self, lower: "_CoefType", upper: "_CoefType") -> "bool":  # noqa: F405
        low = check_number(lower, "set_bounds(lower)")  # noqa: F405
        upp = check_number(upper, "set_bounds(upper)")  # noqa: F405
        if low > upp:
            _fail(VariableError, "Lower bound (" + str(low) + ") > upper bound (" + str(upp)
                  + ") for variable array <" + self.get_name() + ">")
        return self._walk(self._lp_storage.set_var_bound_info, low, upp)

    def set_type(self, variable_type: "bw.var_type") -> "bool":
        return self._walk(self._lp_storage.set_spec_var_type, variable_type)

    def set_continuous(self) -> "bool":
        return self._walk(self._lp_storage.set_var_as_double)

    def set_integer(self) -> "bool":
        return self._walk(self._lp_storage.set_var_as_integer)

    def set_binary(self) -> "bool":
        return self._walk(self._lp_storage.set_var_as_binary)

    def set_free(self) -> "bool":
        return self._walk(self._lp_storage.set_var_as_free)

    # ------------------------------------------------------------ indexing, reshaping and values

    def __getitem__(self, key) -> "Union[VariableArray, Variable]":
        sel = self._indexes_subset[key]
        if isinstance(sel, np.integer):
            var = Variable(self._lp_storage, self._model)
            var._wrap(self._var_block_index, int(sel))
            return var
        return self._view(sel)

    def __iter__(self):
        for i in range(len(self)):
            yield self[i]

    def tolist(self) -> "List[Variable]":
        """flat list of Variable wrappers"""
        out = []
        for col in self._get_indexes():
            var = Variable(self._lp_storage, self._model)
            var._wrap(self._var_block_index, col)
            out.append(var)
        return out

    def reshape(self, *shape) -> "VariableArray":
        if len(shape) == 1 and isinstance(shape[0], (tuple, list)):
            shape = tuple(shape[0])
        return self._view(self._indexes_subset.reshape(shape))

    def transpose(self, *axes) -> "VariableArray":
        if len(axes) == 1 and (axes[0] is None or isinstance(axes[0], (tuple, list))):
            axes = axes[0]
        return self._view(np.transpose(self._indexes_subset, axes if axes else None))

    @property
    def T(self):
        return self.transpose()

    def ravel(self) -> "VariableArray":
        return self._view(self._indexes_subset.ravel())

    flatten = ravel

    def get_values(self) -> "Optional[np.ndarray]":
        """values of all variables of THIS (sub)array in the found solution (with the array shape)"""
        if self._model is None:
            log_w("Variable array <" + self.get_name()  # noqa: F405
                  + "> has no model reference: the solution values are unknown")
            return None
        x = self._model.get_solution_values()
        if x is None:
            return None
        return x[self._indexes_subset.astype(np.intp)]

    @property
    def values(self) -> "Optional[np.ndarray]":
        return self.get_values()

    # ------------------------------------------------------------ sums and products

    def _column_lines(self, out_count: int, out_ids, cols, weights, name: "Optional[str]"):
        """Lines straight from column indexes; a column met twice in one line accumulates.
        With no name the lines stay unnamed, as the lines an expression array computes."""
        rows = combine(out_count, int(self._lp_storage.get_col_count()), out_ids, cols, weights, np.zeros(out_count))
        if name is not None:
            rows.names = [name] * out_count
        return rows

    def _result(self, rows: Rows, out_shape):
        if out_shape == ():
            return LinearExpressionArray(rows.to_native())[0]
        return LinearExpressionArray._from_rows(rows, out_shape)

    @keeps_owner
    def sum(self, axis=None) -> "Union[LinearExpression, LinearExpressionArray]":
        name = self.get_name()
        if axis is None:
            cols = self._indexes_subset.ravel()
            return self._result(self._column_lines(1, np.zeros(cols.size), cols, np.ones(cols.size),
                                                   "sum(" + name + ")"), ())
        groups, out_shape = group_by_axis(self._indexes_subset, axis)  # noqa: F405
        out_count = groups.shape[1]
        # The triples line by line: the columns of a line in the order of the
        # summed axis, so that the lines of a block come already sorted.
        out_ids = np.repeat(np.arange(out_count), groups.shape[0])
        rows = self._column_lines(out_count, out_ids, groups.T.ravel(), np.ones(groups.size),
                                  "sum(" + name + ", axis=" + str(axis) + ")")
        return self._result(rows, out_shape)

    @keeps_owner
    def dot(self, coefs) -> "Union[LinearExpression, QuadExpression]":
        name = self.get_name()
        cols = self._indexes_subset.ravel()
        all_var_count = int(self._lp_storage.get_col_count())
        if isinstance(coefs, VariableArray):
            other = coefs._indexes_subset.ravel()
            if other.size != cols.size:
                _fail(VariableError, "Variable count (" + str(cols.size) + ") != right operand variable count ("
                      + str(other.size) + ") for dot()")
            qexpr = bw.quad_expression()
            qexpr.set_var_count(all_var_count)
            qexpr.set_name("dot(" + name + ", " + coefs.get_name() + ")")
            for idx1, idx2 in zip(cols.tolist(), other.tolist()):
                row, col = (idx1, idx2) if idx1 >= idx2 else (idx2, idx1)
                qexpr.set_quad_item(row, col, qexpr.get_quad_item(row, col) + 1.0)
            return QuadExpression(qexpr)
        if isinstance(coefs, bw.sp_vec_double):
            full_size = int(coefs.get_full_size())
            if cols.size < full_size:
                _fail(VariableError, "Coefficient count (" + str(full_size) + ") > variable count (" + str(cols.size)
                      + ") for variable " + name)
            positions = np.asarray(coefs.get_nonzero_indexes(), dtype=np.int64)
            values = np.asarray(coefs.get_nonzero_values(), dtype=np.float64)
            label = "dot(" + name + ", " + str(full_size) + ")"
        else:
            values = np.asarray(to_float_list(coefs, "dot()"), dtype=np.float64)  # noqa: F405
            label = "dot(" + name + ", " + str(values.size) + ")"
            if values.size != cols.size:
                _fail(VariableError, "Coefficient count (" + str(values.size) + ") != variable count ("
                      + str(cols.size) + ") for variable " + name)
            positions = np.arange(values.size)
        rows = self._column_lines(1, np.zeros(positions.size), cols[positions], values, label)
        return self._result(rows, ())

    def _matmul_numeric(self, num_array, expr_on_left: "bool", name: "Optional[str]"):
        left, right, out_shape = _matmul_operands(self.get_shape(), num_array, expr_on_left)
        rows_count, cols_count = left.shape[0], right.shape[1]
        flat_cols = self._indexes_subset.ravel()
        if rows_count == cols_count == 1:
            # One line (a vector times a vector): its cells straight from the
            # nonzero numbers, in the order the general case takes them.
            coefs, items = (right[:, 0], left[0]) if expr_on_left else (left[0], right[:, 0])
            used = np.flatnonzero(coefs)
            rows = self._column_lines(1, np.zeros(used.size, dtype=np.int64), flat_cols[items[used]], coefs[used],
                                      name)
            return self._result(rows, out_shape)
        if expr_on_left:
            coef = np.broadcast_to(right.T[np.newaxis, :, :], (rows_count, cols_count, right.shape[0]))
            items = np.broadcast_to(left[:, np.newaxis, :], coef.shape)
        else:
            coef = np.broadcast_to(left[:, np.newaxis, :], (rows_count, cols_count, left.shape[1]))
            items = np.broadcast_to(right.T[np.newaxis, :, :], coef.shape)
        nz = np.nonzero(coef)
        rows = self._column_lines(rows_count * cols_count, nz[0] * cols_count + nz[1], flat_cols[items[nz]],
                                  coef[nz], name)
        return self._result(rows, out_shape)

    @keeps_owner
    def matmul(self, num_array) -> "Union[LinearExpression, LinearExpressionArray]":
        return self._matmul_numeric(num_array, True, "matmul(" + self.get_name() + ")")

    @keeps_owner
    def rmatmul(self, num_array) -> "Union[LinearExpression, LinearExpressionArray]":
        return self._matmul_numeric(num_array, False, "matmul(" + self.get_name() + ")")

    # ------------------------------------------------------------ operators and relations

    def __pos__(self) -> "LinearExpressionArray":
        return +self._to_expr_array()

    def __neg__(self) -> "LinearExpressionArray":
        return -self._to_expr_array()

    def __add__(self, other) -> "LinearExpressionArray":
        return self._to_expr_array().__add__(other)

    def __radd__(self, other) -> "LinearExpressionArray":
        return self._to_expr_array().__radd__(other)

    def __sub__(self, other) -> "LinearExpressionArray":
        return self._to_expr_array().__sub__(other)

    def __rsub__(self, other) -> "LinearExpressionArray":
        return self._to_expr_array().__rsub__(other)

    def __mul__(self, other) -> "LinearExpressionArray":
        return self._to_expr_array().__mul__(other)

    def __rmul__(self, other) -> "LinearExpressionArray":
        return self._to_expr_array().__rmul__(other)

    def __truediv__(self, other) -> "LinearExpressionArray":
        return self._to_expr_array().__truediv__(other)

    # A product with numbers is built from the columns at once (unnamed lines,
    # as the product of the expression array of the variables gives), without
    # one expression per variable first.
    @keeps_owner
    def __matmul__(self, other):
        if not numeric_matmul_operand(other):
            return NotImplemented
        return self._matmul_numeric(other, True, None)

    @keeps_owner
    def __rmatmul__(self, other):
        if not numeric_matmul_operand(other):
            return NotImplemented
        return self._matmul_numeric(other, False, None)

    def __eq__(self, other) -> "LinearExpressionArray":
        return self._to_expr_array().__eq__(other)

    def __ne__(self, other):
        return self._to_expr_array().__ne__(other)

    def __le__(self, other) -> "LinearExpressionArray":
        return self._to_expr_array().__le__(other)

    def __ge__(self, other) -> "LinearExpressionArray":
        return self._to_expr_array().__ge__(other)

    def __repr__(self) -> "str":
        return (f"VariableArray(name={self.name}, shape={self.shape}, type={self.get_type()}, "
                f"indexes={self.get_indexes()})")
