from __future__ import annotations

from typing import Iterable, Optional, Union

import numpy as np

import velmar.brisel as bw

from ..core.yv_logger import *  # noqa: F401,F403
from .._exceptions import FormulaError
from .quad_expression import QuadExpression
from ._lp_common import *  # noqa: F401,F403
from ._row_attributes import RowAttributes
from ._owner import joint_owner, keeps_owner


def _fail(exc_type, message: str):
    log_e(message)  # noqa: F405
    raise exc_type(message)


class LinearExpression(RowAttributes):
    """An expression specifying a single row of the constraint matrix.

    {left_bound} <= sum( coef[i] * x[i] ) + constant <= {right_bound}

    An expression without boundaries is a pure linear expression and may be
    used in arithmetic ('+', '-', '*', '/'). As soon as a relational operator
    ('==', '<=', '>=') is applied, the expression becomes a constraint (a row)
    and arithmetic is forbidden. The relational operators update the
    expression in place and return the expression itself, so a range
    constraint may be written as a chained comparison: 1 <= expr <= 10.
    """

    __slots__ = ("_expr", "_from_variable", "_owner")
    _KIND = "LinearExpression"
    __array_ufunc__ = None

    def __init__(self, lin_expression: bw.linear_expression = None, from_variable: bool = False) -> None:
        if lin_expression is None:
            self._expr = bw.linear_expression()
        elif isinstance(lin_expression, LinearExpression):
            self._expr = bw.linear_expression(lin_expression._expr)
        elif isinstance(lin_expression, bw.linear_expression):
            self._expr = lin_expression
        else:
            _fail(TypeError, "Type 'bw.linear_expression' is expected for LinearExpression(), got <"
                  + type(lin_expression).__name__ + ">")
        self._from_variable = bool(from_variable)
        # The model whose variables the expression holds (see _owner).
        self._owner = lin_expression._owner if isinstance(lin_expression, LinearExpression) else None

    @classmethod
    def from_terms(cls, indexes, coefs, constant: _CoefType = 0.0, var_count: Optional[int] = None,  # noqa: F405
                   name: str = "") -> LinearExpression:
        idx_list = to_index_list(indexes, "LinearExpression.from_terms(indexes)")  # noqa: F405
        coef_list = to_float_list(coefs, "LinearExpression.from_terms(coefs)")  # noqa: F405
        if len(idx_list) != len(coef_list):
            _fail(FormulaError, f"Index count ({len(idx_list)}) != coefficient count ({len(coef_list)}) "
                  "for LinearExpression.from_terms()")
        expr = bw.linear_expression()
        if var_count is None:
            count = max(idx_list) + 1 if idx_list else 0
        else:
            count = int(var_count)
        expr.set_var_count(count)
        if name:
            expr.set_name(name)
        if idx_list:
            expr.set_by_coefs(idx_list, coef_list)
        expr.set_constant(check_number(constant, "LinearExpression.from_terms(constant)"))  # noqa: F405
        return cls(expr)

    @property
    def lin_expr(self):
        """the wrapped native <bw.linear_expression> object"""
        return self._expr

    def get_linear_coeffs(self):
        """sparse vector (a copy) of all linear coefficients"""
        return self._expr.get_linear_coefficients()

    # ------------------------------------------------------------ text forms

    def show_data(self) -> str:
        return self._expr.get_linear_coefficients().data_with_index_to_str()

    def to_string(self) -> str:
        return self._expr.to_string() + " : " + self.show_data() + " + (" + str(self.get_constant()) + ")"

    def to_expr_string(self, var_names=None, precision: int = 6) -> str:
        return expr_to_string(self._expr, var_names, precision)  # noqa: F405

    def __repr__(self) -> str:
        return self.to_string()

    def __str__(self) -> str:
        return self.to_expr_string()

    # ------------------------------------------------------------ terms

    def __len__(self) -> int:
        return int(self._expr.get_var_count())

    def __bool__(self) -> bool:
        if self._from_variable:
            left_free = self._expr.get_left_border() == -INFINITY  # noqa: F405
            right_free = self._expr.get_right_border() == INFINITY  # noqa: F405
            if left_free != right_free:
                log_w("A chained comparison of the variable <" + self.get_name()  # noqa: F405
                      + "> loses the first bound: use model.add_range_constraint(variable, lower, upper) instead")
        return True

    __hash__ = object.__hash__

    def __getitem__(self, idx: _IndexType) -> float:  # noqa: F405
        return float(self._expr.get_var(check_index(idx, "LinearExpression[]")))  # noqa: F405

    def _store(self, i: int, v: float) -> None:
        if i >= self._expr.get_var_count():
            self._expr.set_var_count(i + 1)
        self._expr.set_var(i, v)

    def __setitem__(self, idx: _IndexType, val: _CoefType) -> None:  # noqa: F405
        i = check_index(idx, "LinearExpression[]")  # noqa: F405
        self._store(i, check_number(val, "LinearExpression[]"))  # noqa: F405

    def __iter__(self):
        return iter(self.lin_terms())

    def get_nonzero_indexes(self) -> list:
        return [int(i) for i in self._expr.get_linear_coefficients().get_nonzero_indexes()]

    def get_nonzero_coefficients(self) -> list:
        return [float(v) for v in self._expr.get_linear_coefficients().get_nonzero_values()]

    def lin_terms(self) -> list:
        return [(int(c.idx), float(c.value)) for c in self._expr.get_linear_coefficients().get_data()]

    def size(self) -> int:
        return int(self._expr.get_linear_coefficients().get_cell_count())

    def get_term_count(self) -> int:
        return self.size()

    def set_var(self, idx: _IndexType, val: _CoefType):  # noqa: F405
        i = check_index(idx, "set_var()")  # noqa: F405
        self._store(i, check_number(val, "set_var()"))  # noqa: F405

    def get_var(self, idx: _IndexType) -> float:  # noqa: F405
        return float(self._expr.get_var(check_index(idx, "get_var()")))  # noqa: F405

    def update_var(self, idx: _IndexType, k: _CoefType):  # noqa: F405
        i = check_index(idx, "update_var()")  # noqa: F405
        self._expr.update_var(i, check_number(k, "update_var()"))  # noqa: F405

    def add_term(self, idx: _IndexType, coef: _CoefType) -> LinearExpression:  # noqa: F405
        i = check_index(idx, "add_term()")  # noqa: F405
        old = self._expr.get_var(i)
        c = check_number(coef, "add_term()")  # noqa: F405
        self._store(i, old + c)
        return self

    def add_terms(self, indexes, coefs) -> LinearExpression:
        idx_list = to_index_list(indexes, "add_terms(indexes)")  # noqa: F405
        coef_list = to_float_list(coefs, "add_terms(coefs)")  # noqa: F405
        if len(idx_list) != len(coef_list):
            _fail(FormulaError, f"Index count ({len(idx_list)}) != coefficient count ({len(coef_list)}) for add_terms()")
        for i, k in zip(idx_list, coef_list):
            self.add_term(i, k)
        return self

    def set_by_coefs(self, indexes, coefs) -> bool:
        return self._expr.set_by_coefs(to_index_list(indexes, "set_by_coefs(indexes)"),  # noqa: F405
                                       to_float_list(coefs, "set_by_coefs(coefs)"))  # noqa: F405

    def mul_by_coefs(self, indexes, coefs) -> bool:
        return self._expr.mul_by_coefs(to_index_list(indexes, "mul_by_coefs(indexes)"),  # noqa: F405
                                       to_float_list(coefs, "mul_by_coefs(coefs)"))  # noqa: F405

    def set_one(self, idx: _IndexType):  # noqa: F405
        self._store(check_index(idx, "set_one()"), 1.0)  # noqa: F405

    def set_ones(self, indexes, shift: int = 0):
        idx_list = to_index_list(indexes, "set_ones(indexes)")  # noqa: F405
        self._expr.set_ones(idx_list, int(shift))

    def remove_var(self, idx: _IndexType) -> LinearExpression:  # noqa: F405
        self._store(check_index(idx, "remove_var()"), 0.0)  # noqa: F405
        return self

    def get_var_count(self) -> int:
        return int(self._expr.get_var_count())

    def set_var_count(self, var_count: int):
        self._expr.set_var_count(int(var_count))

    def is_empty(self) -> bool:
        return bool(self._expr.is_empty())

    def are_all_coefficients_integers(self) -> bool:
        return bool(self._expr.are_all_coefficients_integers())

    def all_coefficients_equal_to_one(self) -> bool:
        return bool(self._expr.all_coefficients_equal_to_one())

    def clear(self) -> LinearExpression:
        self._expr.clear_data()
        return self

    clear_data = clear

    def get_value(self, x_values) -> float:
        return calc_expr_value(self._expr, x_values)  # noqa: F405

    # ------------------------------------------------------------ row attributes

    def reset_bounds(self) -> LinearExpression:
        self._expr.reset_borders()
        return self

    def get_range(self) -> float:
        return float(self._expr.get_range())

    def is_equality(self) -> bool:
        return bool(self._expr.is_border_fixed())

    def validate_bounds(self) -> bool:
        return bool(self._expr.validate_border())

    # ------------------------------------------------------------ copies

    @keeps_owner
    def __copy__(self) -> LinearExpression:
        return LinearExpression(bw.linear_expression(self._expr))

    def __deepcopy__(self, memo) -> LinearExpression:
        return self.__copy__()

    copy = __copy__

    # ------------------------------------------------------------ arithmetic

    def _check_arith_allowed(self, other, op_name: str, check_operand: bool = True) -> None:
        check_border_free(self._expr, op_name)  # noqa: F405
        if not check_operand:
            return
        native = to_lin_expr(other)  # noqa: F405
        if native is not None:
            check_border_free(native, op_name, "as the right operand")  # noqa: F405

    def _operand_expr(self, other, op_name: str):
        native = to_lin_expr(other)  # noqa: F405
        if native is None:
            _fail(TypeError, "Type 'float', 'int', 'Variable' or 'LinearExpression' is expected for the operand of '"
                  + op_name + "'")
        align_var_count(self._expr, native)  # noqa: F405
        return native

    @keeps_owner
    def __pos__(self) -> LinearExpression:
        return self.__copy__()

    @keeps_owner
    def __neg__(self) -> LinearExpression:
        return LinearExpression(self._expr.mul_num_new(-1.0))

    @keeps_owner
    def __iadd__(self, other) -> LinearExpression:
        if is_quad(other) or is_expr_array(other):  # noqa: F405
            return NotImplemented
        self._check_arith_allowed(other, "iadd")
        if is_number(other):  # noqa: F405
            self._expr.add_num(check_number(other, "'+='"))  # noqa: F405
        else:
            self._expr.add_expr(self._operand_expr(other, "+="))
        return self

    @keeps_owner
    def __add__(self, other: Union[_CoefType, LinearExpression]):  # noqa: F405
        if is_quad(other) or is_expr_array(other):  # noqa: F405
            return NotImplemented
        self._check_arith_allowed(other, "add")
        if is_number(other):  # noqa: F405
            return LinearExpression(self._expr.add_num_new(check_number(other, "'+'")))  # noqa: F405
        return LinearExpression(self._expr.add_expr_new(self._operand_expr(other, "+")))

    __radd__ = __add__

    @keeps_owner
    def __isub__(self, other) -> LinearExpression:
        if is_quad(other) or is_expr_array(other):  # noqa: F405
            return NotImplemented
        self._check_arith_allowed(other, "isub")
        if is_number(other):  # noqa: F405
            self._expr.sub_num(check_number(other, "'-='"))  # noqa: F405
        else:
            self._expr.sub_expr(self._operand_expr(other, "-="))
        return self

    @keeps_owner
    def __sub__(self, other: Union[_CoefType, LinearExpression]):  # noqa: F405
        if is_quad(other) or is_expr_array(other):  # noqa: F405
            return NotImplemented
        self._check_arith_allowed(other, "sub")
        if is_number(other):  # noqa: F405
            return LinearExpression(self._expr.sub_num_new(check_number(other, "'-'")))  # noqa: F405
        return LinearExpression(self._expr.sub_expr_new(self._operand_expr(other, "-")))

    @keeps_owner
    def __rsub__(self, other):
        result = self.__sub__(other)
        if result is NotImplemented:
            return NotImplemented
        return -result

    @keeps_owner
    def __imul__(self, other):
        if is_quad(other) or is_expr_array(other):  # noqa: F405
            return NotImplemented
        self._check_arith_allowed(other, "imul", False)
        if not is_number(other):  # noqa: F405
            _fail(TypeError, "Type 'float' or 'int' is expected for the operand of '*='")
        self._expr.mul_num(check_number(other, "'*='"))  # noqa: F405
        return self

    @keeps_owner
    def __mul__(self, other: Union[_CoefType, LinearExpression]):  # noqa: F405
        if is_quad(other) or is_expr_array(other):  # noqa: F405
            return NotImplemented
        self._check_arith_allowed(other, "mul")
        if is_number(other):  # noqa: F405
            return LinearExpression(self._expr.mul_num_new(check_number(other, "'*'")))  # noqa: F405
        native = self._operand_expr(other, "*")
        product = bw.quad_expression()
        product.set_as_product(bw.linear_expression(self._expr), bw.linear_expression(native))
        return QuadExpression(product)

    __rmul__ = __mul__

    @keeps_owner
    def __itruediv__(self, other):
        self._check_arith_allowed(other, "itruediv", False)
        self._expr.mul_num(1.0 / self._check_divisor(other, "/="))
        return self

    @keeps_owner
    def __truediv__(self, other):
        self._check_arith_allowed(other, "truediv", False)
        return LinearExpression(self._expr.mul_num_new(1.0 / self._check_divisor(other, "/")))

    @staticmethod
    def _check_divisor(value, op_name: str) -> float:
        if not is_number(value):  # noqa: F405
            _fail(TypeError, "Cannot divide LinearExpression by <" + type(value).__name__ + ">")
        divisor = check_number(value, "'" + op_name + "'")  # noqa: F405
        if divisor == 0.0:
            _fail(ZeroDivisionError, "Coefficient for '" + op_name + "' is zero (division by zero)")
        return divisor

    # ------------------------------------------------------------ relations

    def _check_compare_rhs(self, rhs_expr, op_name: str) -> None:
        native = to_lin_expr(rhs_expr)  # noqa: F405
        if native is None:
            check_bound(rhs_expr, op_name)  # noqa: F405
            return None
        check_border_free(native, op_name, "as the right operand")  # noqa: F405
        if op_name != "==" and not self._expr.is_border_free():
            # Moving an expression to the left side would shift the bound
            # already set (1 <= e <= y would become 1 <= e - y <= 0).
            _fail(FormulaError, "The expression <" + self.get_name() + "> already has a bound: a second bound "
                  "given by an expression is not supported, use model.add_range_constraint(expr, lower, upper)")
        align_var_count(self._expr, native)  # noqa: F405
        return None

    def _move_rhs(self, rhs_expr, op_name: str) -> Optional[float]:
        native = to_lin_expr(rhs_expr)  # noqa: F405
        if native is None:
            return check_number(rhs_expr, "'" + op_name + "'")  # noqa: F405
        align_var_count(self._expr, native)  # noqa: F405
        self._expr.sub_expr(native)
        return None

    @keeps_owner
    def __eq__(self, rhs_expr: Union[_CoefType, LinearExpression]) -> LinearExpression:  # noqa: F405
        if is_quad(rhs_expr) or is_expr_array(rhs_expr):  # noqa: F405
            return NotImplemented
        self._check_compare_rhs(rhs_expr, "==")
        if not self._expr.is_border_free():
            _fail(FormulaError, "The expression <" + self.get_name() + "> already has one of the boundaries set.")
        self._expr.set_ineq_type(bw.ineq_type.equality)
        b = self._move_rhs(rhs_expr, "==")
        b = 0.0 if b is None else b
        self._expr.set_borders(b, b)
        return self

    def __ne__(self, rhs_expr):
        _fail(FormulaError, "Operator '!=' is not supported for LinearExpression (use '==', '<=', '>=')")

    @keeps_owner
    def __ge__(self, rhs_expr: Union[_CoefType, LinearExpression]) -> LinearExpression:  # noqa: F405
        if is_quad(rhs_expr) or is_expr_array(rhs_expr):  # noqa: F405
            return NotImplemented
        self._check_compare_rhs(rhs_expr, ">=")
        left = self._expr.get_left_border()
        if left != -INFINITY:  # noqa: F405
            _fail(FormulaError, "The expression <" + self.get_name() + "> already has a lower bound = " + str(left))
        self._expr.set_ineq_type(bw.ineq_type.greater_equal)
        b = self._move_rhs(rhs_expr, ">=")
        self._expr.set_left_border(0.0 if b is None else b)
        return self

    @keeps_owner
    def __le__(self, rhs_expr: Union[_CoefType, LinearExpression]) -> LinearExpression:  # noqa: F405
        if is_quad(rhs_expr) or is_expr_array(rhs_expr):  # noqa: F405
            return NotImplemented
        self._check_compare_rhs(rhs_expr, "<=")
        right = self._expr.get_right_border()
        if right != INFINITY:  # noqa: F405
            _fail(FormulaError, "The expression <" + self.get_name() + "> already has an upper bound = <"
                  + str(right) + ">")
        self._expr.set_ineq_type(bw.ineq_type.less_equal)
        b = self._move_rhs(rhs_expr, "<=")
        self._expr.set_right_border(0.0 if b is None else b)
        return self


def _terms_of(native):
    """Indexes and values of the stored coefficients of a native expression."""
    sp = native.get_linear_coefficients()
    return sp.get_nonzero_indexes(), sp.get_nonzero_values()


def quicksum(items: Iterable) -> LinearExpression:
    """fast sum of variables / expressions / numbers into one LinearExpression
    (much faster than the built-in sum())"""
    # Terms are gathered first and combined once, so the cost grows linearly
    # with the number of terms instead of merging into a growing row per item.
    result = LinearExpression()
    constant = 0.0
    var_count = 0
    index_parts = []
    value_parts = []
    single_indexes = []
    owner = None
    for item in items:
        owner = joint_owner(owner, item) if owner is not None else joint_owner(item)
        if is_number(item):  # noqa: F405
            constant += check_number(item, "quicksum()")  # noqa: F405
            continue
        column = getattr(item, "_index", None)
        storage = getattr(item, "_lp_storage", None)
        if column is not None and storage is not None and callable(getattr(item, "_to_expr", None)) \
                and not hasattr(item, "lin_expr"):
            # A single LP column: coefficient 1, sized for its storage.
            single_indexes.append(int(column))
            var_count = max(var_count, int(storage.get_col_count()))
            continue
        native = to_lin_expr(item)  # noqa: F405
        if native is None:
            _fail(TypeError, "Type 'float', 'int', 'Variable' or 'LinearExpression' is expected for quicksum(), got <"
                  + type(item).__name__ + ">")
        check_border_free(native, "quicksum")  # noqa: F405
        idx, val = _terms_of(native)
        index_parts.append(np.asarray(idx, dtype=np.uint64))
        value_parts.append(np.asarray(val, dtype=np.float64))
        constant += float(native.get_constant())
        var_count = max(var_count, int(native.get_var_count()))
    if single_indexes:
        index_parts.append(np.asarray(single_indexes, dtype=np.uint64))
        value_parts.append(np.ones(len(single_indexes), dtype=np.float64))
    expr = result.lin_expr
    expr.set_var_count(var_count)
    if index_parts:
        indexes = np.concatenate(index_parts)
        values = np.concatenate(value_parts)
        if indexes.size:
            unique, inverse = np.unique(indexes, return_inverse=True)
            sums = np.zeros(unique.size, dtype=np.float64)
            np.add.at(sums, inverse, values)
            expr.set_by_coefs(unique.tolist(), sums.tolist())
    expr.set_constant(constant)
    result._owner = owner
    return result
