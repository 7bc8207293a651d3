from __future__ import annotations

from typing import Optional

import numpy as np

import velmar.brisel as bw

from ..core.yv_logger import *  # noqa: F401,F403
from .._exceptions import FormulaError
from ._lp_common import *  # noqa: F401,F403
from ._row_attributes import RowAttributes
from ._owner import keeps_owner, owner_of


def _fail(exc_type, message: str):
    log_e(message)  # noqa: F405
    raise exc_type(message)


class QuadExpression(RowAttributes):
    """A quadratic expression over the columns of an LP model.

    value = sum( q[i,j] * x[i] * x[j] ) + sum( coef[i] * x[i] ) + constant

    The quadratic coefficients are kept in the lower-left triangle of a sparse
    matrix (always var1_index >= var2_index): the term q * x[i] * x[j] is one
    item at row max(i, j), column min(i, j). The native solver accepts the
    quadratic part only in the objective function: quadratic constraints are
    not supported.
    """

    __slots__ = ("_expr", "_owner")
    _KIND = "QuadExpression"
    __array_ufunc__ = None

    # ------------------------------------------------------------ construction and text

    def __init__(self, quad_expression: "bw.quad_expression" = None) -> None:
        # The model whose variables the expression holds (see _owner).
        self._owner = quad_expression._owner if isinstance(quad_expression, QuadExpression) else None
        if quad_expression is None:
            self._expr = bw.quad_expression()
        elif isinstance(quad_expression, QuadExpression):
            self._expr = bw.quad_expression(quad_expression._expr)
        elif isinstance(quad_expression, bw.quad_expression):
            self._expr = quad_expression
        else:
            _fail(TypeError, "Type 'bw.quad_expression' is expected for QuadExpression(), got <"
                  + type(quad_expression).__name__ + ">")

    @classmethod
    def from_linear(cls, expr) -> QuadExpression:
        lin = to_lin_expr(expr)  # noqa: F405
        if lin is None or is_quad(expr):  # noqa: F405
            _fail(TypeError, "Type 'Variable' or 'LinearExpression' is expected for QuadExpression.from_linear(), got <"
                  + type(expr).__name__ + ">")
        result = cls(make_quad_expr(lin))  # noqa: F405
        result._owner = owner_of(expr)
        return result

    @property
    def quad_expr(self):
        """the wrapped native <bw.quad_expression> object"""
        return self._expr

    def get_linear_coeffs(self):
        return self._expr.get_linear_coefficients()

    def get_quad_coeffs(self):
        return self._expr.get_quad_coefficients()

    def show_data(self) -> str:
        return self._expr.get_linear_coefficients().data_with_index_to_str()

    def show_quad_data(self) -> str:
        q = self._expr
        rows = cols = int(q.get_quad_var_count())
        cells = int(q.get_quad_count())
        common = rows * cols
        occupancy = cells / common if common else 0.0
        return "[rows=%d; cols=%d]; cells=%d; {common=%d; occupancy=%g}" % (rows, cols, cells, common, occupancy)

    def to_string(self) -> str:
        return (self._expr.to_string() + " : " + self.show_data() + " + (" + str(self.get_constant())
                + ") | quad: " + self.show_quad_data())

    def to_expr_string(self, var_names=None, precision: int = 6) -> str:
        return expr_to_string(self._expr, var_names, precision, True)  # noqa: F405

    def __repr__(self) -> str:
        return self.to_string()

    def __str__(self) -> str:
        return self.to_expr_string()

    def __bool__(self) -> bool:
        return True

    __hash__ = object.__hash__

    # ------------------------------------------------------------ variable count and linear part

    def set_var_count(self, var_count: int):
        """set the variable count for both the linear and the quadratic part (the Hessian items are kept)"""
        set_expr_var_count(self._expr, int(var_count))  # noqa: F405

    def get_var_count(self) -> int:
        return int(self._expr.get_var_count())

    def get_quad_var_count(self) -> int:
        return int(self._expr.get_quad_var_count())

    def __len__(self) -> int:
        return self.get_var_count()

    def set_var(self, var_idx: _IndexType, val: _CoefType):  # noqa: F405
        i = check_index(var_idx, "set_var()")  # noqa: F405
        # The native call raises the linear variable count to i + 1 when needed;
        # the quadratic dimension follows only set_var_count.
        self._expr.set_var(i, check_number(val, "set_var()"))  # noqa: F405

    def get_var(self, var_idx: _IndexType) -> float:  # noqa: F405
        return float(self._expr.get_var(check_index(var_idx, "get_var()")))  # noqa: F405

    def __getitem__(self, var_idx: _IndexType) -> float:  # noqa: F405
        return self.get_var(var_idx)

    def __setitem__(self, var_idx: _IndexType, val: _CoefType) -> None:  # noqa: F405
        self.set_var(var_idx, val)

    def update_var(self, var_idx: _IndexType, k: _CoefType):  # noqa: F405
        i = check_index(var_idx, "update_var()")  # noqa: F405
        self._expr.update_var(i, check_number(k, "update_var()"))  # noqa: F405

    def add_term(self, var_idx: _IndexType, coef: _CoefType) -> QuadExpression:  # noqa: F405
        i = check_index(var_idx, "add_term()")  # noqa: F405
        old = self._expr.get_var(i)
        c = check_number(coef, "add_term()")  # noqa: F405
        self._expr.set_var(i, old + c)
        return self

    def set_one(self, var_idx: _IndexType):  # noqa: F405
        self._expr.set_one(check_index(var_idx, "set_one()"))  # noqa: F405

    def set_by_coefs(self, indexes, coefs) -> bool:
        return self._expr.set_by_coefs(to_index_list(indexes, "set_by_coefs(indexes)"),  # noqa: F405
                                            to_float_list(coefs, "set_by_coefs(coefs)"))  # noqa: F405

    def mul_by_coefs(self, indexes, coefs) -> bool:
        return self._expr.mul_by_coefs(to_index_list(indexes, "mul_by_coefs(indexes)"),  # noqa: F405
                                            to_float_list(coefs, "mul_by_coefs(coefs)"))  # noqa: F405

    def lin_terms(self) -> list:
        return [(int(c.idx), float(c.value)) for c in self._expr.get_linear_coefficients().get_data()]

    def size(self) -> int:
        return int(self._expr.get_linear_coefficients().get_cell_count())

    def get_nonzero_indexes(self) -> list:
        return [int(i) for i in self._expr.get_linear_coefficients().get_nonzero_indexes()]

    def get_nonzero_coefficients(self) -> list:
        return [float(v) for v in self._expr.get_linear_coefficients().get_nonzero_values()]

    def is_empty(self) -> bool:
        if not self._expr.is_empty():
            return False
        return bool(self._expr.is_empty_quad_part())

    def clear(self) -> QuadExpression:
        self._expr.clear_data()
        return self

    clear_data = clear

    # ------------------------------------------------------------ quadratic part

    def init_quad(self, var_count: int):
        self._expr.init_quad(int(var_count))

    def clear_quad(self):
        self._expr.clear_quad()

    def reset_quad_part(self):
        self._expr.reset_quad_part()

    def is_empty_quad_part(self) -> bool:
        return bool(self._expr.is_empty_quad_part())

    def get_quad_count(self) -> int:
        return int(self._expr.get_quad_count())

    def quad_terms(self) -> list:
        return get_quad_items(self._expr)  # noqa: F405

    def set_quad_item(self, var1_index: _IndexType, var2_index: _IndexType, val: _CoefType) -> bool:  # noqa: F405
        i = check_index(var1_index, "set_quad_item()")  # noqa: F405
        j = check_index(var2_index, "set_quad_item()")  # noqa: F405
        v = check_number(val, "set_quad_item()")  # noqa: F405
        return bool(self._expr.set_quad_item(i, j, v))

    def get_quad_item(self, var1_index: _IndexType, var2_index: _IndexType) -> float:  # noqa: F405
        i = check_index(var1_index, "get_quad_item()")  # noqa: F405
        j = check_index(var2_index, "get_quad_item()")  # noqa: F405
        return float(self._expr.get_quad_item(i, j))

    def add_quad_item(self, var1_index: _IndexType, var2_index: _IndexType, val: _CoefType) -> bool:  # noqa: F405
        i = check_index(var1_index, "add_quad_item()")  # noqa: F405
        j = check_index(var2_index, "add_quad_item()")  # noqa: F405
        cur = self._expr.get_quad_item(i, j)
        v = check_number(val, "add_quad_item()")  # noqa: F405
        return bool(self._expr.set_quad_item(i, j, cur + v))

    # ------------------------------------------------------------ bounds

    def reset_bounds(self) -> QuadExpression:
        self._expr.set_borders(-INFINITY, INFINITY)  # noqa: F405
        self._expr.set_ineq_type(bw.ineq_type.unknown)
        return self

    # ------------------------------------------------------------ evaluation, copies and arithmetic

    def get_value(self, x_values) -> float:
        x_arr = np.asarray(x_values, dtype=np.float64).ravel()
        total = calc_expr_value(self._expr, x_arr)  # noqa: F405
        for row, col, value in get_quad_items(self._expr):  # noqa: F405
            if row >= x_arr.size:
                _fail(IndexError, f"Quadratic item index ({row}, {col}) is out of the solution vector size ({x_arr.size})")
            total += value * float(x_arr[row]) * float(x_arr[col])
        return total

    @keeps_owner
    def __copy__(self) -> QuadExpression:
        return QuadExpression(bw.quad_expression(self._expr))

    def __deepcopy__(self, memo) -> QuadExpression:
        return self.__copy__()

    copy = __copy__

    def _check_arith_allowed(self, other, op_name: str, check_operand: bool = True) -> None:
        check_border_free(self._expr, op_name)  # noqa: F405
        if not check_operand:
            return
        native = self._peek_operand(other)
        if native is not None:
            check_border_free(native, op_name, "as the right operand")  # noqa: F405

    @staticmethod
    def _peek_operand(other):
        if isinstance(other, QuadExpression):
            return other._expr
        return to_lin_expr(other)  # noqa: F405

    def _operand_quad(self, other, op_name: str):
        if isinstance(other, QuadExpression):
            operand = bw.quad_expression(other._expr)
        else:
            lin = to_lin_expr(other)  # noqa: F405
            if lin is None:
                _fail(TypeError, "Type 'float', 'int', 'Variable', 'LinearExpression' or 'QuadExpression' "
                      "is expected for the operand of '" + op_name + "'")
            operand = make_quad_expr(lin)  # noqa: F405
        own = self._expr
        count = max(int(own.get_var_count()), int(operand.get_var_count()),
                    int(own.get_quad_var_count()), int(operand.get_quad_var_count()))
        set_expr_var_count(own, count)  # noqa: F405
        set_expr_var_count(operand, count)  # noqa: F405
        return operand

    @keeps_owner
    def __pos__(self) -> QuadExpression:
        return self.__copy__()

    @keeps_owner
    def __neg__(self) -> QuadExpression:
        return QuadExpression(self._expr.mul_num_new(-1.0))

    @keeps_owner
    def __iadd__(self, other) -> QuadExpression:
        if is_expr_array(other):  # noqa: F405
            return NotImplemented
        self._check_arith_allowed(other, "iadd")
        if is_number(other):  # noqa: F405
            q = self._expr
            q.set_constant(q.get_constant() + check_number(other, "'+='"))  # noqa: F405
            return self
        self._expr.add_expr(self._operand_quad(other, "+="))
        return self

    @keeps_owner
    def __add__(self, other) -> QuadExpression:
        if is_expr_array(other):  # noqa: F405
            return NotImplemented
        self._check_arith_allowed(other, "add")
        if is_number(other):  # noqa: F405
            return QuadExpression(self._expr.add_num_new(check_number(other, "'+'")))  # noqa: F405
        return QuadExpression(self._expr.add_expr_new(self._operand_quad(other, "+")))

    __radd__ = __add__

    @keeps_owner
    def __isub__(self, other) -> QuadExpression:
        if is_expr_array(other):  # noqa: F405
            return NotImplemented
        self._check_arith_allowed(other, "isub")
        if is_number(other):  # noqa: F405
            q = self._expr
            q.set_constant(q.get_constant() - check_number(other, "'-='"))  # noqa: F405
            return self
        self._expr.sub_expr(self._operand_quad(other, "-="))
        return self

    @keeps_owner
    def __sub__(self, other) -> QuadExpression:
        if is_expr_array(other):  # noqa: F405
            return NotImplemented
        self._check_arith_allowed(other, "sub")
        if is_number(other):  # noqa: F405
            return QuadExpression(self._expr.sub_num_new(check_number(other, "'-'")))  # noqa: F405
        return QuadExpression(self._expr.sub_expr_new(self._operand_quad(other, "-")))

    @keeps_owner
    def __rsub__(self, other) -> QuadExpression:
        result = self.__sub__(other)
        if result is NotImplemented:
            return NotImplemented
        return -result

    @keeps_owner
    def __imul__(self, other) -> QuadExpression:
        self._check_arith_allowed(other, "imul", False)
        self._check_mul_operand(other, "*=")
        self._expr.mul_num(check_number(other, "'*='"))  # noqa: F405
        return self

    @keeps_owner
    def __mul__(self, other) -> QuadExpression:
        if is_expr_array(other):  # noqa: F405
            return NotImplemented
        self._check_arith_allowed(other, "mul", False)
        self._check_mul_operand(other, "*")
        return QuadExpression(self._expr.mul_num_new(check_number(other, "'*'")))  # noqa: F405

    __rmul__ = __mul__

    @staticmethod
    def _check_mul_operand(other, op_name: str) -> None:
        if is_number(other):  # noqa: F405
            return None
        if is_quad(other) or to_lin_expr(other) is not None:  # noqa: F405
            _fail(FormulaError, "Multiplication ('" + op_name + "') of a quadratic expression by a variable "
                  "or by an expression (cubic term) is not supported.")
        _fail(TypeError, "Type 'float' or 'int' is expected for the operand of '" + op_name + "' with QuadExpression")

    @keeps_owner
    def __itruediv__(self, other) -> QuadExpression:
        self._check_arith_allowed(other, "itruediv", False)
        divisor = self._check_divisor(other, "/=")
        self._expr.mul_num(1.0 / divisor)
        return self

    @keeps_owner
    def __truediv__(self, other) -> QuadExpression:
        self._check_arith_allowed(other, "truediv", False)
        divisor = self._check_divisor(other, "/")
        return QuadExpression(self._expr.mul_num_new(1.0 / divisor))

    @staticmethod
    def _check_divisor(value, op_name: str) -> float:
        if not is_number(value):  # noqa: F405
            _fail(TypeError, "Cannot divide QuadExpression by <" + type(value).__name__ + ">")
        divisor = check_number(value, "'" + op_name + "'")  # noqa: F405
        if divisor == 0.0:
            _fail(ZeroDivisionError, "Coefficient for '" + op_name + "' is zero (division by zero)")
        return divisor

    def _apply_rhs(self, rhs_expr, op_name: str) -> Optional[float]:
        if is_number(rhs_expr):  # noqa: F405
            return check_bound(rhs_expr, op_name)  # noqa: F405
        native = self._peek_operand(rhs_expr)
        if native is None:
            _fail(TypeError, "A float or integer bound (or an expression) is expected for '" + op_name + "'")
        check_border_free(native, op_name, "as the right operand")  # noqa: F405
        self._expr.sub_expr(self._operand_quad(rhs_expr, op_name))
        return None

    @keeps_owner
    def __eq__(self, other) -> QuadExpression:
        if is_expr_array(other):  # noqa: F405
            return NotImplemented
        check_border_free(self._expr, "==")  # noqa: F405
        self._expr.set_ineq_type(bw.ineq_type.equality)
        b = self._apply_rhs(other, "==")
        b = 0.0 if b is None else b
        self._expr.set_borders(b, b)
        return self

    def __ne__(self, rhs_expr):
        _fail(FormulaError, "Operator '!=' is not supported for QuadExpression (use '==', '<=', '>=')")

    def __ge__(self, other) -> QuadExpression:
        if is_expr_array(other):  # noqa: F405
            return NotImplemented
        left = self._expr.get_left_border()
        if left != -INFINITY:  # noqa: F405
            _fail(FormulaError, "The expression <" + self.get_name() + "> already has a lower bound = " + str(left))
        self._expr.set_ineq_type(bw.ineq_type.greater_equal)
        b = self._apply_rhs(other, ">=")
        self._expr.set_left_border(0.0 if b is None else b)
        return self

    def __le__(self, other) -> QuadExpression:
        if is_expr_array(other):  # noqa: F405
            return NotImplemented
        right = self._expr.get_right_border()
        if right != INFINITY:  # noqa: F405
            _fail(FormulaError, "The expression <" + self.get_name() + "> already has an upper bound = <"
                  + str(right) + ">")
        self._expr.set_ineq_type(bw.ineq_type.less_equal)
        b = self._apply_rhs(other, "<=")
        self._expr.set_right_border(0.0 if b is None else b)
        return self
